// SPDX-License-Identifier: GPL-3.0-or-later
// Nothing typed, pasted or confirmed in the main window changes data without a word, driven
// through real keys and the system clipboard: what spreadsheets copy pastes as their cells, a
// refused block changes nothing, a block larger than the sheet asks first, New and the design
// dialog are all or nothing, typing with no selected cell starts at the first data cell, and
// Results keeps the text of a cell it cannot read.
#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/ScriptedPlatformServices.h"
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

// Two within factors of 2 levels (four columns), two rows of data.
const char SmallFile[] =
    "#Version:B\r\n#Factor1:2:A:a1:a2:w\r\n#Factor2:2:B:b1:b2:w\r\n"
    "#Factor3:0:C:w\r\n#UNUSEDv:2\r\n1\t2\t3\t4\r\n5\t6\t7\t8\r\n";

void WhenModal(std::function<void()> action) { QTimer::singleShot(0, std::move(action)); }

class PasteAndDialogsTest : public ::testing::Test {
protected:
    void TearDown() override { windows.reset(); }

    void Start(const std::vector<std::string>& arguments = {}) {
        windows = std::make_unique<TProgramWindows>(platform, arguments, std::string(), context);
        form = windows->MainForm.get();
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form));
        QCoreApplication::processEvents();
    }
    void StartWithSmallFile() {
        WriteBytes(dir.File("small.vrz"), SmallFile);
        Start({dir.File("small.vrz")});
    }

    TDocument& Doc() { return form->Document; }
    TSheet& Sheet() { return form->Document.Sheet; }
    TANOVAForm& Dialog() { return *windows->ANOVAForm; }
    void ClickCell(int col, int row) {
        QTest::mouseClick(form->DataGrid->viewport(), Qt::LeftButton, {},
                          form->DataGrid->CellRect(col, row).center());
    }
    void Type(const char* keys) { QTest::keyClicks(form->DataGrid, keys); }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(form->DataGrid, key, modifiers);
    }
    void PasteAt(int col, int row, const char* text) {
        ClickCell(col, row);
        QApplication::clipboard()->setText(QString::fromUtf8(text));
        Key(Qt::Key_V, Qt::ControlModifier);
    }
    std::vector<std::string> Row(int row, int fromCol, int toCol) {
        std::vector<std::string> texts;
        for (int c = fromCol; c <= toCol; ++c) texts.emplace_back(Sheet().Cell(c, row));
        return texts;
    }

    TSystemClipboardServices platform;
    TTempFolder dir;
    TProgramContext context;
    std::unique_ptr<TProgramWindows> windows;
    TMainForm* form = nullptr;
};

using Cells = std::vector<std::vector<std::string>>;

TEST_F(PasteAndDialogsTest, PasteReadsWhatSpreadsheetsAndEditorsCopy) {
    Start();
    const struct {
        const char* what;
        const char* clipboard;
        Cells expected;   // from cell (1, 4) on
        bool header;
    } cases[] = {
        {"decimal commas between tabs",
         "21,4\t24,6\r\n22,0\t25,1\r\n",
         {{"21.4", "24.6"}, {"22.0", "25.1"}},
         false},
        {"comma-separated points", "21.4,24.6,24.7", {{"21.4", "24.6", "24.7"}}, false},
        {"semicolons with decimal commas", "21,4;24,6;24,7", {{"21.4", "24.6", "24.7"}}, false},
        {"a header line over numbers",
         "subject\tt1\tt2\n1\t5.5\t6\n2\t7\t8.25\n",
         {{"1", "5.5", "6"}, {"2", "7", "8.25"}},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        form->StatusBar1->clearMessage();
        PasteAt(1, 4, c.clipboard);
        for (std::size_t r = 0; r < c.expected.size(); ++r)
            EXPECT_EQ(Row(4 + static_cast<int>(r), 1, static_cast<int>(c.expected[r].size())),
                      c.expected[r]);
        EXPECT_EQ(form->StatusBar1->currentMessage().contains("header"), c.header);
        EXPECT_TRUE(platform.Messages.empty());
        // Each paste is one step: Undo brings back the empty cells.
        Key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(Row(4, 1, 3), (std::vector<std::string>{"", "", ""}));
    }
}

TEST_F(PasteAndDialogsTest, MissingValuesClearCellsAndTextRefusesTheWholeBlock) {
    Start();
    PasteAt(1, 4, "21.4\t3\n");
    // NA over 21.4 empties the cell; 99 beside it lands.
    PasteAt(1, 4, "NA\t99\n");
    EXPECT_EQ(Row(4, 1, 2), (std::vector<std::string>{"", "99"}));
    // A subject code is no number: nothing of the block is pasted, and the message names it.
    Doc().DataModified = false;
    PasteAt(1, 4, "5\t6\ns01\t7\n");
    EXPECT_EQ(Row(4, 1, 2), (std::vector<std::string>{"", "99"}));
    EXPECT_EQ(Row(5, 1, 2), (std::vector<std::string>{"", ""}));
    EXPECT_FALSE(Doc().DataModified);
    ASSERT_EQ(platform.Messages.size(), 1u);
    EXPECT_NE(platform.Messages[0].Text.find("line 2, column 1 holds \"s01\""), std::string::npos)
        << platform.Messages[0].Text;
    EXPECT_EQ(platform.Messages[0].Kind, TMessageKind::Error);
}

TEST_F(PasteAndDialogsTest, ABlockLargerThanTheSheetAsksAndEitherAnswerIsOneStep) {
    StartWithSmallFile();   // 2 data rows, 4 columns
    const int observations = Doc().Design.Observations;
    std::string block;
    for (int i = 1; i <= 15; ++i)
        block += std::to_string(i) + "\t" + std::to_string(100 + i) + "\t0\t0\t0\t0\n";

    // No: what fits is pasted, and what was left out is said.
    platform.Answers.push_back(TAnswer::No);
    PasteAt(1, 4, block.c_str());
    ASSERT_EQ(platform.Questions.size(), 1u);
    EXPECT_EQ(platform.Questions[0].Text,
              "The pasted block has 15 rows and 6 columns; the sheet has room for 2 \u00d7 4 from "
              "the selected cell. Add the rows?");
    EXPECT_EQ(Sheet().RowCount(), 6);
    EXPECT_EQ(Row(5, 1, 4), (std::vector<std::string>{"2", "102", "0", "0"}));
    ASSERT_EQ(platform.Messages.size(), 1u);
    EXPECT_NE(platform.Messages[0].Text.find("rows 3 to 15 and columns 5 to 6"), std::string::npos)
        << platform.Messages[0].Text;
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Row(5, 1, 4), (std::vector<std::string>{"5", "6", "7", "8"}));

    // Yes: the rows grow, the columns stay those of the design; one Undo takes all of it back.
    platform.Messages.clear();
    platform.Answers.push_back(TAnswer::Yes);
    PasteAt(1, 4, block.c_str());
    EXPECT_EQ(Sheet().RowCount(), 19);
    EXPECT_EQ(Sheet().ColCount(), 5);
    EXPECT_EQ(Doc().Design.Observations, 15);
    EXPECT_EQ(Row(18, 1, 2), (std::vector<std::string>{"15", "115"}));
    ASSERT_EQ(platform.Messages.size(), 1u);
    EXPECT_NE(platform.Messages[0].Text.find("columns 5 to 6"), std::string::npos);
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Sheet().RowCount(), 6);
    EXPECT_EQ(Doc().Design.Observations, observations);
    EXPECT_EQ(Row(4, 1, 4), (std::vector<std::string>{"1", "2", "3", "4"}));
    Key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(Sheet().RowCount(), 19);
    EXPECT_EQ(Row(18, 1, 2), (std::vector<std::string>{"15", "115"}));

    // Closing the question pastes nothing.
    const std::uint64_t revision = Sheet().Revision();
    platform.Answers.push_back(TAnswer::Cancel);
    PasteAt(1, 18, "1\n2\n");
    EXPECT_EQ(Sheet().Revision(), revision);
}

TEST_F(PasteAndDialogsTest, NewAndTheDesignDialogAreAllOrNothing) {
    StartWithSmallFile();
    EXPECT_EQ(form->windowTitle().toStdString(), "Varidex: small.vrz");
    EXPECT_FALSE(Doc().DataModified);
    // OK with nothing changed changes nothing: caption, unsaved state, history.
    WhenModal([this] { Dialog().OKBtn->click(); });
    form->DesignBtn->click();
    EXPECT_EQ(form->windowTitle().toStdString(), "Varidex: small.vrz");
    EXPECT_FALSE(Doc().DataModified);
    EXPECT_FALSE(form->Undo1->isEnabled());

    // Twenty rows of data, the last one filled.
    WhenModal([this] {
        Dialog().RowEdit->setValue(20);
        Dialog().OKBtn->click();
    });
    form->DesignBtn->click();
    ASSERT_EQ(Sheet().RowCount(), 24);
    ClickCell(1, 23);
    Type("9.5");
    Key(Qt::Key_Return);

    // New, then Esc: every row and the design stay, and so does the history. (The menu items:
    // the offscreen platform does not give the keyboard back to the window after a modal
    // dialog.)
    const TDesign design = Doc().Design;
    bool shown = false;
    WhenModal([&] {
        shown = true;
        EXPECT_EQ(Dialog().RowEdit->value(), 12);
        Dialog().RowEdit->setValue(5);
        QTest::keyClick(&Dialog(), Qt::Key_Escape);
    });
    form->New1->trigger();
    ASSERT_TRUE(shown);
    EXPECT_EQ(Sheet().RowCount(), 24);
    EXPECT_EQ(Sheet().Cell(1, 23), "9.5");
    EXPECT_EQ(Doc().Design.Observations, 20);
    EXPECT_EQ(Doc().Design.Factors[0].LevelNames, design.Factors[0].LevelNames);
    EXPECT_TRUE(form->Undo1->isEnabled());

    // New with OK at 12 rows cuts rows 13 to 20 as one step, which Undo takes back.
    WhenModal([this] { Dialog().OKBtn->click(); });
    form->New1->trigger();
    EXPECT_EQ(Sheet().RowCount(), 16);
    form->Undo1->trigger();
    EXPECT_EQ(Sheet().RowCount(), 24);
    EXPECT_EQ(Sheet().Cell(1, 23), "9.5");
    EXPECT_EQ(Doc().Design.Observations, 20);
}

TEST_F(PasteAndDialogsTest, TypingWithNoCellSelectedStartsAtTheFirstDataCell) {
    const struct {
        const char* what;
        bool withFile;
    } cases[] = {{"after start-up", false}, {"after opening a file", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.withFile)
            StartWithSmallFile();
        else
            Start();
        form->DataGrid->SetSelection(TGridRect{});
        form->DataGrid->setFocus();
        Type("5.5");
        Key(Qt::Key_Return);
        Type("6.5");
        Key(Qt::Key_Return);
        EXPECT_EQ(Sheet().Cell(1, 4), "5.5");
        EXPECT_EQ(Sheet().Cell(1, 5), "6.5");
        windows.reset();
    }
}

TEST_F(PasteAndDialogsTest, ResultsKeepsTheTextOfACellItCannotRead) {
    StartWithSmallFile();
    ClickCell(2, 4);
    Type("1.2.3");
    Key(Qt::Key_Return);
    form->ResultsBtn->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(Sheet().Cell(2, 4), "1.2.3");
    bool named = false;
    for (const auto& message : platform.Messages)
        named = named || message.Text.find("Cell B1") != std::string::npos;
    EXPECT_TRUE(named);
    // The user corrects it in place, and Undo still knows the typed text.
    ClickCell(2, 4);
    Type("1.2");
    EXPECT_EQ(Sheet().Cell(2, 4), "1.2");
    form->Undo1->trigger();
    EXPECT_EQ(Sheet().Cell(2, 4), "1.2.3");
}

}   // namespace
