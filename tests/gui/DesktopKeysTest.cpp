// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop program as a keyboard user and a screen reader meet it: Save writes a named file
// in place and Save As asks, Ctrl+Q asks before unsaved data goes, Tab leaves every grid of
// the dialogs, every menu opens by its access key, and every control has an accessible name,
// with the data sheet readable cell by cell through its table interface; the results and
// graph windows and the graph settings explain every control in a tooltip.
#include <gtest/gtest.h>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSet>
#include <QTableWidget>
#include <QTest>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/ScriptedPlatformServices.h"
#include "gui/ANOVAForm.h"
#include "gui/GraphForm.h"
#include "gui/GraphSettingsForm.h"
#include "gui/ImportForm.h"
#include "gui/MainForm.h"
#include "gui/QtProgram.h"
#include "gui/QtResultsMemo.h"
#include "gui/QtSheetGrid.h"
#include "gui/ResultsForm.h"
#include "support/FileBytes.h"
#include "support/TempFolder.h"

namespace {

// A between (Group: young, old), B within (Time: t1..t3); two full rows.
const char GroupsFile[] =
    "#Version:B\r\n#Factor1:2:Group:young:old:b\r\n#Factor2:3:Time:t1:t2:t3:w\r\n"
    "#Factor3:0:C:w\r\n#UNUSEDv:2\r\n5.1\t6.2\t7.0\t4.8\t5.9\t6.6\r\n5.3\t6.0\t7.4\t4.4\t6.1\t6.9\r\n";

// Start must run first in each test: key presses reach only an active window, so it waits until
// the main form is exposed and active. windows owns every form, and form is a plain pointer into
// it.
class DesktopTest : public ::testing::Test {
protected:
    // An ASSERT failure here returns only from Start, and the test goes on with a form that may
    // not be ready.
    void Start() {
        windows =
            std::make_unique<TProgramWindows>(platform, std::vector<std::string>{}, std::string());
        form = windows->MainForm.get();
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form));
        QCoreApplication::processEvents();
    }

    // Opens a copy of the groups file under name; returns its path.
    std::string OpenGroups(const char* name = "groups.vrz") {
        // Each call writes a fresh copy into the temporary folder, so a test may change and save
        // it freely.
        const std::string path = dir.File(name);
        WriteBytes(path, GroupsFile);
        form->OpenTextFile(path);
        return path;
    }

    // Arguments are column first, then row, in sheet coordinates: (1, 4) holds the first data
    // value, 5.1. The click selects the cell and the keys go to the grid; empty keys only select
    // it.
    void TypeIntoCell(int col, int row, const char* keys) {
        QTest::mouseClick(form->DataGrid->viewport(), Qt::LeftButton, {},
                          form->DataGrid->CellRect(col, row).center());
        QTest::keyClicks(form->DataGrid, keys);
    }

    std::string Title() const { return form->windowTitle().toStdString(); }

    TScriptedPlatformServices platform;
    TTempFolder dir;
    std::unique_ptr<TProgramWindows> windows;
    TMainForm* form = nullptr;
};

TEST_F(DesktopTest, SaveWritesANamedFileInPlaceWithoutADialog) {
    Start();
    const std::string path = OpenGroups();
    EXPECT_EQ(Title(), "Varidex: groups.vrz");
    EXPECT_FALSE(form->isWindowModified());
    // The edit marks the window modified, and the title gains a leading asterisk.
    TypeIntoCell(1, 4, "9");
    EXPECT_EQ(Title(), "*Varidex: groups.vrz");
    EXPECT_TRUE(form->isWindowModified());

    QTest::keyClick(form, Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(platform.Dialogs.empty());
    EXPECT_TRUE(platform.Questions.empty());
    // The first data value is now 9 and the next one on that row is still 6.2.
    EXPECT_NE(ReadBytes(path).find("\r\n9\t6.2\t"), std::string::npos) << ReadBytes(path);
    EXPECT_EQ(Title(), "Varidex: groups.vrz");
    EXPECT_FALSE(form->isWindowModified());
}

// Ctrl+Shift+S uses the queued file name even though the data already has one; afterwards a plain
// Ctrl+S writes to the new name without asking again.
TEST_F(DesktopTest, SaveAsAlwaysAsksAndTheDataTakesTheNewName) {
    Start();
    const std::string path = OpenGroups();
    const std::string copy = dir.File("copy.vrz");
    platform.DialogAnswers.push_back(TScriptedPlatformServices::TDialogAnswer{copy, 1});
    QTest::keyClick(form, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(platform.Dialogs.size(), 1u);
    EXPECT_EQ(ReadBytes(copy), ReadBytes(path));
    EXPECT_EQ(Title(), "Varidex: copy.vrz");
    // The next Save goes to the new name.
    TypeIntoCell(2, 5, "1");
    QTest::keyClick(form, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(platform.Dialogs.size(), 1u);
    EXPECT_NE(ReadBytes(copy), ReadBytes(path));
}

TEST_F(DesktopTest, UnnamedDataSavesThroughTheDialog) {
    Start();
    TypeIntoCell(1, 4, "3");
    EXPECT_EQ(Title(), "*Varidex");
    // An empty answer stands for a cancelled dialog, so the title keeps its asterisk.
    platform.DialogAnswers.push_back(std::nullopt);   // cancelled: nothing written
    QTest::keyClick(form, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(platform.Dialogs.size(), 1u);
    EXPECT_EQ(Title(), "*Varidex");
}

// The first answer (Cancel) keeps the window open. The second (Yes) saves to the file's own name
// and closes, so two questions and no file dialog are expected.
TEST_F(DesktopTest, CtrlQWithUnsavedDataAsksAndSaveWritesTheNamedFile) {
    Start();
    const std::string path = OpenGroups();
    TypeIntoCell(1, 4, "8");
    platform.Answers.push_back(TAnswer::Cancel);
    QTest::keyClick(form, Qt::Key_Q, Qt::ControlModifier);
    ASSERT_EQ(platform.Questions.size(), 1u);
    EXPECT_EQ(platform.Questions[0].Text, "Save changes?");
    EXPECT_TRUE(form->isVisible());

    platform.Answers.push_back(TAnswer::Yes);
    QTest::keyClick(form, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(platform.Questions.size(), 2u);
    EXPECT_TRUE(platform.Dialogs.empty());   // the file has a name: no dialog
    EXPECT_NE(ReadBytes(path).find("\r\n8\t6.2\t"), std::string::npos);
    EXPECT_FALSE(form->isVisible());
}

// The drag selects two columns by two rows. One Ctrl+Z restores both emptied cells, which shows
// the cut is a single undo step.
TEST_F(DesktopTest, CutCopiesAndEmptiesTheCellsAsOneUndoStep) {
    Start();
    OpenGroups();
    auto* grid = form->DataGrid;
    QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(1, 4).center());
    QTest::mouseMove(grid->viewport(), grid->CellRect(2, 5).center());
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(2, 5).center());
    QTest::keyClick(form, Qt::Key_X, Qt::ControlModifier);
    EXPECT_NE(platform.Clipboard.find("5.1"), std::string::npos);
    const TSheet& sheet = form->Document.Sheet;
    EXPECT_EQ(sheet.Cell(1, 4), "");
    EXPECT_EQ(sheet.Cell(2, 5), "");
    QTest::keyClick(form, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(sheet.Cell(1, 4), "5.1");
    EXPECT_EQ(sheet.Cell(2, 5), "6.0");
}

// Presses Tab from the widget that has the focus until it reaches target or a number of
// presses has passed; true when target got the focus.
bool TabReaches(QWidget* target, int presses = 40) {
    // Each press goes to whatever has the focus, which may be a cell editor. processEvents lets
    // the focus move before the check, and the press limit makes a focus trap fail the test rather
    // than loop forever.
    for (int i = 0; i < presses; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCoreApplication::processEvents();
        if (QApplication::focusWidget() == target) return true;
    }
    return false;
}

// For each grid, both Tab and Shift+Tab must leave it. Later parts type into a cell so that a cell
// editor, not the grid, has the focus when Tab or Esc is pressed.
TEST(DialogTabTest, TabLeavesEveryLevelNameGridOfTheDesignDialog) {
    TScriptedPlatformServices platform;
    TDocument document{platform};
    TANOVAForm dialog{document};
    dialog.LoadControls();
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    // Found by object name, so the search does not depend on the dialog's member layout.
    auto* ok = dialog.findChild<QPushButton*>("OKBtn");
    ASSERT_NE(ok, nullptr);
    for (QTableWidget* grid : {dialog.ALevelNames, dialog.BLevelNames, dialog.CLevelNames}) {
        ASSERT_TRUE(grid->isVisible());
        grid->setFocus();
        QCoreApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), grid);
        EXPECT_TRUE(TabReaches(ok)) << grid->objectName().toStdString();
        // Shift+Tab leaves it backwards as well.
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_NE(QApplication::focusWidget(), grid);
    }
    // A name being typed in the last cell: Tab keeps it and leaves the grid.
    QTableWidget* b = dialog.BLevelNames;
    b->setFocus();
    b->setCurrentCell(0, b->columnCount() - 1);
    // Keys go to whatever has the focus: the grid, or the cell editor that typing opens.
    for (char c : std::string("late")) {
        QTest::keyClick(QApplication::focusWidget(), c);
        QCoreApplication::processEvents();
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCoreApplication::processEvents();
    EXPECT_EQ(b->item(0, b->columnCount() - 1)->text().toStdString(), "late");
    EXPECT_NE(QApplication::focusWidget(), b);
    // The editor is a child of the grid, so this shows the focus left the grid itself and not just
    // the editor.
    EXPECT_FALSE(b->isAncestorOf(QApplication::focusWidget()));
    // A name being typed: Esc ends the editing, and Tab then leaves the grid.
    dialog.CLevelNames->setFocus();
    QTest::keyClick(dialog.CLevelNames, Qt::Key_X);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    // Esc only ended the editing; the dialog did not take it as a rejection.
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(TabReaches(ok));
    dialog.reject();
}

// The preview must not keep Tab to itself; the test data folder comes from VARIDEX_TEST_DATA.
TEST(DialogTabTest, TabLeavesTheImportPreview) {
    TScriptedPlatformServices platform;
    const std::string text =
        ReadBytes(std::string(VARIDEX_TEST_DATA) + "/tables/co2_long_comma.csv");
    TImportForm form("co2_long_comma.csv", text, '.', platform);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    auto* ok = form.findChild<QPushButton*>("OKBtn");
    ASSERT_NE(ok, nullptr);
    form.Preview->setFocus();
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), form.Preview);
    EXPECT_TRUE(TabReaches(ok));
    form.reject();
}

// The access key of a caption ("&File" -> 'F'); 0 without one.
QChar AccessKey(const QString& caption) {
    // "&&" is a literal ampersand and is skipped. A '&' at the very end has no following character
    // and is ignored. The key is upper-cased, so 'f' and 'F' count as the same key.
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != '&') continue;
        if (caption[i + 1] == '&') {
            ++i;
            continue;
        }
        return caption[i + 1].toUpper();
    }
    return {};
}

// Every visible menu of the bar and every item of those menus has an access key of its own;
// Alt with the menu's key opens it.
void CheckAccessKeys(QMainWindow& window, QMenuBar* bar) {
    const std::string name = window.objectName().toStdString();
    QSet<QChar> menuKeys;
    for (QAction* menuAction : bar->actions()) {
        if (!menuAction->isVisible()) continue;
        const QChar key = AccessKey(menuAction->text());
        ASSERT_FALSE(key.isNull()) << name << ": " << menuAction->text().toStdString();
        EXPECT_FALSE(menuKeys.contains(key)) << name << ": " << menuAction->text().toStdString();
        menuKeys.insert(key);
        QSet<QChar> itemKeys;
        QMenu* menu = menuAction->menu();
        for (QAction* item : menu->actions()) {
            // Separators, and the recent files and examples (named by their files), have none.
            if (item->isSeparator() || !item->isVisible() || item->objectName().startsWith("MRU"))
                continue;
            const QChar itemKey = AccessKey(item->text());
            EXPECT_FALSE(itemKey.isNull()) << name << ": " << item->text().toStdString();
            EXPECT_FALSE(itemKeys.contains(itemKey)) << name << ": " << item->text().toStdString();
            itemKeys.insert(itemKey);
        }
        // Turns the letter into its Qt key code by its distance from 'A': 'F' gives Qt::Key_F.
        QTest::keyClick(&window, Qt::Key_A + (key.unicode() - 'A'), Qt::AltModifier);
        QCoreApplication::processEvents();
        EXPECT_TRUE(menu->isVisible()) << name << ": Alt+" << QString(key).toStdString();
        menu->hide();
        QCoreApplication::processEvents();
    }
}

// The results and graph windows are opened through the main form and activated, because Alt keys
// go to the active window.
TEST_F(DesktopTest, EveryMenuOfEveryWindowHasAnAccessKeyThatOpensIt) {
    Start();
    OpenGroups();
    CheckAccessKeys(*form, form->MainMenu1);

    form->ResultsBtnClick();
    TResultsForm& results = *windows->ResultsForm;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&results));
    results.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&results));
    CheckAccessKeys(results, results.MainMenu1);
    results.close();

    form->GraphBtnClick();
    TGraphForm& graph = *windows->GraphForm;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&graph));
    graph.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&graph));
    CheckAccessKeys(graph, graph.MainMenu1);
    graph.close();
}

// The controls of a window (the widgets shown that take the focus) that lack something, by
// class and object name.
std::vector<std::string> ControlsWithout(QWidget& window,
                                         const std::function<bool(QWidget*)>& has) {
    std::vector<std::string> without;
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(&window) || widget->focusPolicy() == Qt::NoFocus) continue;
        // The text field inside a spin box or a combo box is read out as that control.
        if (qobject_cast<QAbstractSpinBox*>(widget->parentWidget()) ||
            qobject_cast<QComboBox*>(widget->parentWidget()))
            continue;
        if (!has(widget))
            without.push_back(std::string(widget->metaObject()->className()) + " " +
                              widget->objectName().toStdString());
    }
    return without;
}

// A name made only of blanks counts as none, as does a widget with no accessible interface.
std::vector<std::string> UnnamedControls(QWidget& window) {
    return ControlsWithout(window, [](QWidget* widget) {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
        return face && !face->text(QAccessible::Name).trimmed().isEmpty();
    });
}

std::vector<std::string> ControlsWithoutTooltip(QWidget& window) {
    return ControlsWithout(window,
                           [](QWidget* widget) { return !widget->toolTip().trimmed().isEmpty(); });
}

TEST_F(DesktopTest, EveryControlOfEveryWindowHasAnAccessibleName) {
    Start();
    OpenGroups();
    EXPECT_EQ(UnnamedControls(*form), std::vector<std::string>{});

    TANOVAForm& design = *windows->ANOVAForm;
    design.LoadControls();
    design.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&design));
    EXPECT_EQ(UnnamedControls(design), std::vector<std::string>{});
    design.reject();

    const std::string text =
        ReadBytes(std::string(VARIDEX_TEST_DATA) + "/tables/co2_long_comma.csv");
    TImportForm import("co2_long_comma.csv", text, '.', platform);
    import.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&import));
    EXPECT_EQ(UnnamedControls(import), std::vector<std::string>{});
    import.reject();

    form->ResultsBtnClick();
    TResultsForm& results = *windows->ResultsForm;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&results));
    EXPECT_EQ(UnnamedControls(results), std::vector<std::string>{});
    results.close();

    form->GraphBtnClick();
    TGraphForm& graph = *windows->GraphForm;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&graph));
    // The factor drop must be shown, so its own name is checked as well.
    ASSERT_TRUE(graph.FactorDrop->isVisible());
    EXPECT_EQ(UnnamedControls(graph), std::vector<std::string>{});
    // The picture takes no focus; it has a name all the same.
    EXPECT_FALSE(
        QAccessible::queryAccessibleInterface(graph.Image1)->text(QAccessible::Name).isEmpty());

    TGraphSettingsForm& settings = *windows->GraphSettingsForm;
    settings.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&settings));
    EXPECT_EQ(UnnamedControls(settings), std::vector<std::string>{});
    // The rows of the lines tell them apart.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(settings.ColorEdits[2])
                  ->text(QAccessible::Name)
                  .toStdString(),
              "Color of line 3");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(settings.ColorEdits[2])
                  ->text(QAccessible::Description)
                  .toStdString(),
              "Green");
    settings.reject();
    graph.close();
}

// The grid and status panels are checked by name as well, so they need a tooltip whether or not
// they take the focus.
TEST_F(DesktopTest, EveryControlOfTheResultsAndGraphWindowsAndTheGraphSettingsHasATooltip) {
    Start();
    OpenGroups();
    form->ResultsBtnClick();
    TResultsForm& results = *windows->ResultsForm;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&results));
    EXPECT_EQ(ControlsWithoutTooltip(results), std::vector<std::string>{});
    for (QWidget* view :
         {static_cast<QWidget*>(results.DescriptiveGrid),
          static_cast<QWidget*>(results.StatusPanel0), static_cast<QWidget*>(results.StatusPanel1)})
        EXPECT_FALSE(view->toolTip().isEmpty()) << view->objectName().toStdString();
    results.close();

    form->GraphBtnClick();
    TGraphForm& graph = *windows->GraphForm;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&graph));
    EXPECT_EQ(ControlsWithoutTooltip(graph), std::vector<std::string>{});
    EXPECT_FALSE(graph.Image1->toolTip().isEmpty());

    TGraphSettingsForm& settings = *windows->GraphSettingsForm;
    settings.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&settings));
    EXPECT_EQ(ControlsWithoutTooltip(settings), std::vector<std::string>{});
    settings.reject();
    graph.close();
}

// The table interface counts only data: 2 rows by 6 columns, and column descriptions built from
// the factor levels. The columns run through Time within Group, so column 4 is old and t2.
TEST_F(DesktopTest, TheSheetReadsCellByCellThroughItsTableInterface) {
    Start();
    OpenGroups();
    QAccessibleInterface* sheet = QAccessible::queryAccessibleInterface(form->DataGrid);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->role(), QAccessible::Table);
    EXPECT_FALSE(sheet->text(QAccessible::Name).isEmpty());
    QAccessibleTableInterface* table = sheet->tableInterface();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rowCount(), 2);
    EXPECT_EQ(table->columnCount(), 6);
    EXPECT_EQ(table->columnDescription(4).toStdString(), "Group = old, Time = t2");
    const struct {
        int row, column;
        const char* value;
        const char* condition;
    } cells[] = {
        {0, 0, "5.1", "Group = young, Time = t1"},
        {1, 2, "7.4", "Group = young, Time = t3"},
        {1, 5, "6.9", "Group = old, Time = t3"},
    };
    for (const auto& c : cells) {
        QAccessibleInterface* cell = table->cellAt(c.row, c.column);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->role(), QAccessible::Cell);
        EXPECT_EQ(cell->text(QAccessible::Value).toStdString(), c.value);
        EXPECT_TRUE(cell->text(QAccessible::Name).startsWith(c.condition))
            << cell->text(QAccessible::Name).toStdString();
        QAccessibleTableCellInterface* position = cell->tableCellInterface();
        ASSERT_NE(position, nullptr);
        EXPECT_EQ(position->rowIndex(), c.row);
        EXPECT_EQ(position->columnIndex(), c.column);
        // Going from cell to index and back must give the same cell.
        EXPECT_EQ(sheet->child(sheet->indexOfChild(cell)), cell);
    }
    // The selected cell is the focused child.
    TypeIntoCell(2, 5, "");
    form->DataGrid->setFocus();
    QAccessibleInterface* focused = sheet->focusChild();
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(focused->tableCellInterface()->rowIndex(), 1);
    EXPECT_EQ(focused->tableCellInterface()->columnIndex(), 1);
    EXPECT_TRUE(focused->tableCellInterface()->isSelected());
}

// The results reach a screen reader as plain text; the factor name Group must appear in it.
TEST_F(DesktopTest, TheResultsAreReachableAsText) {
    Start();
    OpenGroups();
    form->ResultsBtnClick();
    TResultsForm& results = *windows->ResultsForm;
    QAccessibleInterface* memo = QAccessible::queryAccessibleInterface(results.Memo1);
    ASSERT_NE(memo, nullptr);
    QAccessibleTextInterface* text = memo->textInterface();
    ASSERT_NE(text, nullptr);
    const QString all = text->text(0, text->characterCount());
    EXPECT_NE(all.indexOf("Group"), -1) << all.left(200).toStdString();
    results.close();
}

}   // namespace
