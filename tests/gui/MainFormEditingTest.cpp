// SPDX-License-Identifier: GPL-3.0-or-later
// Safe data entry in the main window, driven through real key, mouse and clipboard events:
// Enter moving down, pasting blocks with any line end, Undo and Redo, Delete on a range, and
// the recovery copy of unsaved data (written, offered back, removed, and a folder that cannot
// take it).
#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/Recovery.h"
#include "app/ScriptedPlatformServices.h"
#include "files/NativeFile.h"
#include "gui/ANOVAForm.h"
#include "gui/MainForm.h"
#include "gui/QtProgram.h"
#include "gui/QtSheetGrid.h"
#include "support/FileBytes.h"
#include "support/TempFolder.h"

namespace {

// Scripted boxes and dialogs, but the system's clipboard, as the program reads it.
class TSystemClipboardServices : public TScriptedPlatformServices {
public:
    std::string ClipboardText() override { return QApplication::clipboard()->text().toStdString(); }
    void SetClipboardText(const std::string& text) override {
        QApplication::clipboard()->setText(QString::fromStdString(text));
    }
};

void WhenModal(std::function<void()> action) { QTimer::singleShot(0, std::move(action)); }

class MainFormEditingTest : public ::testing::Test {
protected:
    void SetUp() override {
        state = dir.File("state/varidex");
        context.RecoveryFolder = state;
    }
    void TearDown() override { windows.reset(); }

    void Start() {
        windows = std::make_unique<TProgramWindows>(platform, std::vector<std::string>{},
                                                    std::string(), context);
        form = windows->MainForm.get();
        form->RecoveryTimer->setInterval(5);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form));
        QCoreApplication::processEvents();   // the first showing's work
    }
    // Ends the program as a crash would: no close, no clean-up of the recovery copy.
    void Crash() {
        windows.reset();
        form = nullptr;
    }

    TSheet& Sheet() { return form->Document.Sheet; }
    void ClickCell(int col, int row, Qt::KeyboardModifiers modifiers = {}) {
        QTest::mouseClick(form->DataGrid->viewport(), Qt::LeftButton, modifiers,
                          form->DataGrid->CellRect(col, row).center());
    }
    void Type(const char* keys) { QTest::keyClicks(form->DataGrid, keys); }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(form->DataGrid, key, modifiers);
    }
    // Lets the recovery timer run out.
    void WaitForRecoveryCopy() {
        QTest::qWait(50);
        QCoreApplication::processEvents();
    }
    QStringList StateFiles() const {
        return QDir(QString::fromStdString(state)).entryList(QDir::Files, QDir::Name);
    }
    std::vector<std::string> Column(int col, int fromRow, int toRow) {
        std::vector<std::string> texts;
        for (int r = fromRow; r <= toRow; ++r) texts.emplace_back(Sheet().Cell(col, r));
        return texts;
    }

    TSystemClipboardServices platform;
    TTempFolder dir;
    std::string state;
    TProgramContext context;
    std::unique_ptr<TProgramWindows> windows;
    TMainForm* form = nullptr;
};

TEST_F(MainFormEditingTest, EnterPasteDeleteUndoAndRedoThroughKeysAndTheClipboard) {
    Start();
    EXPECT_FALSE(form->Undo1->isEnabled());
    EXPECT_FALSE(form->Redo1->isEnabled());
    // 15 Enter 7: two cells of one column.
    ClickCell(1, 4);
    Type("15");
    Key(Qt::Key_Return);
    Type("7");
    EXPECT_EQ(Column(1, 4, 5), (std::vector<std::string>{"15", "7"}));
    EXPECT_TRUE(form->Undo1->isEnabled());

    // A block whose lines end in a line feed alone pastes as rows; the final line feed adds none.
    ClickCell(2, 12);
    QApplication::clipboard()->setText("20\t13\n21\t14\n");
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Column(2, 12, 14), (std::vector<std::string>{"20", "21", ""}));
    EXPECT_EQ(Column(3, 12, 14), (std::vector<std::string>{"13", "14", ""}));
    // At the last row only the first line has room (No to adding rows); CR alone also ends a
    // line.
    ClickCell(4, 14);
    QApplication::clipboard()->setText("5\r6\r");
    platform.Answers.push_back(TAnswer::No);
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Column(4, 13, 14), (std::vector<std::string>{"", "5"}));
    EXPECT_EQ(Sheet().RowCount(), 15);

    // Ctrl+Z takes each paste back in turn, Ctrl+Y and Ctrl+Shift+Z apply them again.
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Sheet().Cell(4, 14), "");
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Column(2, 12, 13), (std::vector<std::string>{"", ""}));
    EXPECT_TRUE(form->Redo1->isEnabled());
    Key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(Column(2, 12, 13), (std::vector<std::string>{"20", "21"}));
    Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Sheet().Cell(4, 14), "5");
    EXPECT_FALSE(form->Redo1->isEnabled());

    // Delete on a range empties it as one step; Backspace too; one cell keeps its meaning.
    ClickCell(2, 12);
    ClickCell(3, 13, Qt::ShiftModifier);
    Key(Qt::Key_Delete);
    EXPECT_EQ(Column(2, 12, 13), (std::vector<std::string>{"", ""}));
    EXPECT_EQ(Column(3, 12, 13), (std::vector<std::string>{"", ""}));
    EXPECT_EQ(Sheet().Cell(2, 14), "");
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Column(3, 12, 13), (std::vector<std::string>{"13", "14"}));
    ClickCell(1, 4);
    ClickCell(1, 5, Qt::ShiftModifier);
    Key(Qt::Key_Backspace);
    EXPECT_EQ(Column(1, 4, 5), (std::vector<std::string>{"", ""}));
    ClickCell(3, 12);
    Key(Qt::Key_Backspace);
    EXPECT_EQ(Sheet().Cell(3, 12), "");
    EXPECT_EQ(Sheet().Cell(3, 13), "14");

    // The menu items do the same; every step goes back to the empty sheet, one typed value at
    // a time.
    form->Undo1->trigger();
    EXPECT_EQ(Sheet().Cell(3, 12), "13");
    form->Undo1->trigger();
    EXPECT_EQ(Column(1, 4, 5), (std::vector<std::string>{"15", "7"}));
    while (form->Undo1->isEnabled()) form->Undo1->trigger();
    EXPECT_EQ(Column(1, 4, 5), (std::vector<std::string>{"", ""}));
    EXPECT_EQ(Sheet().Cell(2, 12), "");
    form->Redo1->trigger();
    EXPECT_EQ(Column(1, 4, 5), (std::vector<std::string>{"15", ""}));
}

TEST_F(MainFormEditingTest, UndoAndRedoLeadTheEditMenuWithTheirShortcuts) {
    Start();
    const QList<QAction*> items = form->Edit1->actions();
    ASSERT_GE(items.size(), 6);
    EXPECT_EQ(items[0], form->Undo1);
    EXPECT_EQ(items[1], form->Redo1);
    EXPECT_EQ(form->Undo1->text().toStdString(), "&Undo");
    EXPECT_EQ(form->Redo1->text().toStdString(), "&Redo");
    EXPECT_EQ(form->Undo1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
    EXPECT_EQ(form->Redo1->shortcuts(),
              (QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_Y),
                                   QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)}));
}

TEST_F(MainFormEditingTest, UndoAfterADesignChangeBringsBackRowsColumnsAndDesign) {
    Start();
    ClickCell(8, 14);
    Type("9");
    ClickCell(1, 4);
    Type("3");
    WhenModal([this] {
        windows->ANOVAForm->DesignDrop->setCurrentIndex(3);   // 1 Within Subject Factor
        windows->ANOVAForm->RowEdit->setValue(4);
        windows->ANOVAForm->OKBtn->click();
    });
    QTest::keyClick(form, Qt::Key_D, Qt::ControlModifier);
    ASSERT_EQ(Sheet().ColCount(), 3);
    ASSERT_EQ(Sheet().RowCount(), 8);
    EXPECT_EQ(form->DesignBtn->text().toStdString(), "Design 1 Within Subject Factor");
    // The menu items (the offscreen platform does not give the keyboard back to the window
    // after a modal dialog; the keys are driven in the test above).
    form->Undo1->trigger();
    EXPECT_EQ(Sheet().ColCount(), 9);
    EXPECT_EQ(Sheet().RowCount(), 15);
    EXPECT_EQ(Sheet().Cell(8, 14), "9");
    EXPECT_EQ(Sheet().Cell(1, 4), "3");
    EXPECT_EQ(Sheet().Cell(8, 3), "H");
    EXPECT_EQ(form->DesignBtn->text().toStdString(), "Design 3 Between Subject Factors");
    EXPECT_EQ(windows->ANOVAForm->DesignDrop->currentIndex(), 2);
    form->Redo1->trigger();
    EXPECT_EQ(Sheet().ColCount(), 3);
    EXPECT_EQ(Sheet().RowCount(), 8);
    // New is one step of its own, which Undo takes back.
    WhenModal([this] { windows->ANOVAForm->OKBtn->click(); });
    form->New1->trigger();
    EXPECT_EQ(Sheet().RowCount(), 16);
    EXPECT_FALSE(form->Redo1->isEnabled());
    form->Undo1->trigger();
    EXPECT_EQ(Sheet().RowCount(), 8);
}

TEST_F(MainFormEditingTest, RecoveredDataTakesBackTheNameOfItsFile) {
    Start();
    const std::string path = dir.File("named.vrz");
    WriteBytes(path,
               "#Version:B\r\n#Factor1:2:Group:young:old:b\r\n#Factor2:0:B:w\r\n"
               "#Factor3:0:C:w\r\n#UNUSEDv:2\r\n1\t2\r\n3\t4\r\n");
    form->OpenTextFile(path);
    ClickCell(1, 4);
    Type("7");
    WaitForRecoveryCopy();
    Crash();

    platform.Answers = {TAnswer::Yes};
    Start();
    ASSERT_EQ(platform.Questions.size(), 1u);
    EXPECT_EQ(platform.Questions[0].Text.rfind(
                  "Varidex ended without saving changes to named.vrz (kept ", 0),
              0u)
        << platform.Questions[0].Text;
    EXPECT_NE(platform.Questions[0].Text.find(", 2 rows by 2 columns)"), std::string::npos);
    EXPECT_EQ(form->windowTitle().toStdString(), "*Varidex: named.vrz");
    EXPECT_EQ(Sheet().Cell(1, 4), "7");
    // Save writes the data back to its file.
    platform.Answers = {};
    form->Save1->trigger();
    EXPECT_TRUE(platform.Dialogs.empty());
    EXPECT_NE(ReadBytes(path).find("\r\n7\t2\r\n"), std::string::npos) << ReadBytes(path);
    EXPECT_EQ(form->windowTitle().toStdString(), "Varidex: named.vrz");
}

TEST_F(MainFormEditingTest, RecoveryCopyIsOfferedBackAfterACrash) {
    Start();
    ClickCell(2, 5);
    Type("42");
    Key(Qt::Key_Return);
    Type("4.5");
    EXPECT_TRUE(StateFiles().isEmpty());   // not while typing
    WaitForRecoveryCopy();
    ASSERT_EQ(StateFiles().size(), 2) << StateFiles().join(' ').toStdString();   // copy + lock
    const std::string header = NativeHeaderText(form->Document.Design);
    Crash();

    platform.Answers = {TAnswer::Yes};
    Start();
    ASSERT_EQ(platform.Questions.size(), 1u);
    // The offer names the data, when it was kept and the sheet's size.
    const std::string& question = platform.Questions[0].Text;
    EXPECT_EQ(question.rfind("Varidex ended without saving changes to unnamed data (kept 20", 0),
              0u)
        << question;
    EXPECT_NE(question.find(", 11 rows by 8 columns). Restore the unsaved data?"),
              std::string::npos)
        << question;
    EXPECT_EQ(Column(2, 5, 6), (std::vector<std::string>{"42", "4.5"}));
    EXPECT_EQ(NativeHeaderText(form->Document.Design), header);
    EXPECT_TRUE(form->Document.DataModified);
    EXPECT_EQ(form->windowTitle().toStdString(), "*Varidex");
    EXPECT_TRUE(form->Document.RecentFiles[0].empty());
    // The data has moved into this program's own copy.
    EXPECT_EQ(StateFiles().size(), 2);
    const std::string own = form->RecoveryCopyPath();
    EXPECT_TRUE(std::filesystem::exists(own));

    // A running program's copy is not offered to a second one.
    TProgramWindows second(platform, {}, {}, context);
    second.MainForm->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(second.MainForm.get()));
    QCoreApplication::processEvents();
    EXPECT_EQ(platform.Questions.size(), 1u);
    second.MainForm->DataGrid->SetSelection({1, 4, 1, 4});
    second.MainForm->Document.DataGridSelectCell(1, 4);
    second.MainForm->Document.DataGridKeyPress('8');
    second.MainForm->RecoveryTimer->setInterval(5);
    second.MainForm->RecoveryTimer->start();
    WaitForRecoveryCopy();
    EXPECT_EQ(StateFiles().size(), 4);   // two copies, two locks, neither overwritten
    EXPECT_NE(second.MainForm->RecoveryCopyPath(), own);

    // A clean exit without saving removes the copy; so does a successful save.
    platform.Answers = {TAnswer::No};
    second.MainForm->close();
    EXPECT_EQ(StateFiles().size(), 2);
    const std::string saved = dir.File("saved.vrz");
    platform.DialogAnswers.push_back(TScriptedPlatformServices::TDialogAnswer{saved, 1});
    form->Save1->trigger();
    EXPECT_FALSE(form->Document.DataModified);
    EXPECT_TRUE(StateFiles().isEmpty());
}

TEST_F(MainFormEditingTest, NoDeletesTheLeftCopyAndASheetWithoutADesignComesBackWithoutOne) {
    const std::string csv = dir.File("plain.csv");
    WriteBytes(csv, "1,2,3\r\n4,5,6\r\n");
    Start();
    platform.Messages.clear();
    form->OpenTextFile(csv);
    ASSERT_TRUE(form->Document.DesignUnspecified);
    ClickCell(3, 5);
    Type("9");
    WaitForRecoveryCopy();
    EXPECT_TRUE(StateFiles().filter("nodesign").size() == 1)
        << StateFiles().join(' ').toStdString();
    Crash();

    platform.Answers = {TAnswer::Yes};
    Start();
    EXPECT_TRUE(form->Document.DesignUnspecified);
    EXPECT_EQ(form->DesignBtn->text().toStdString(), "Design: not specified");
    EXPECT_EQ(Sheet().ColCount(), 4);
    EXPECT_EQ(Column(3, 4, 5), (std::vector<std::string>{"3", "9"}));
    EXPECT_EQ(Column(1, 4, 5), (std::vector<std::string>{"1", "4"}));
    Crash();

    platform.Answers = {TAnswer::No};
    platform.Questions.clear();
    Start();
    EXPECT_EQ(platform.Questions.size(), 1u);
    EXPECT_TRUE(StateFiles().isEmpty());
    EXPECT_EQ(Sheet().Cell(3, 5), "");
}

TEST_F(MainFormEditingTest, AnUnwritableRecoveryFolderShowsOneMessageAndTypingGoesOn) {
    // A plain file where the folder should be: no copy can ever be written there.
    WriteBytes(dir.File("blocked"), "");
    context.RecoveryFolder = dir.File("blocked/varidex");
    Start();
    ClickCell(1, 4);
    for (const char* value : {"1", "2", "3"}) {
        Type(value);
        Key(Qt::Key_Return);
        WaitForRecoveryCopy();
    }
    EXPECT_EQ(Column(1, 4, 6), (std::vector<std::string>{"1", "2", "3"}));
    ASSERT_EQ(platform.Messages.size(), 1u);
    EXPECT_EQ(platform.Messages[0].Kind, TMessageKind::Warning);
    EXPECT_NE(platform.Messages[0].Text.find("recovery copy"), std::string::npos);
    EXPECT_NE(platform.Messages[0].Text.find(dir.File("blocked/varidex")), std::string::npos);
    EXPECT_TRUE(form->Document.DataModified);
    // Saving still works.
    const std::string saved = dir.File("kept.vrz");
    platform.DialogAnswers.push_back(TScriptedPlatformServices::TDialogAnswer{saved, 1});
    form->Save1->trigger();
    EXPECT_TRUE(std::filesystem::exists(saved));
    EXPECT_EQ(platform.Messages.size(), 1u);
}

}   // namespace
