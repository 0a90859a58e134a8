// SPDX-License-Identifier: GPL-3.0-or-later
// The main window driven through real key, mouse and menu events: start-up state, the Design
// and New commands, key entry and the edit commands, the recent-file menu, dropped files,
// closing with unsaved changes, the transform menu, the about box and the file association.
#include <gtest/gtest.h>
#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/ScriptedPlatformServices.h"
#include "gui/ANOVAForm.h"
#include "gui/AboutForm.h"
#include "gui/MainForm.h"
#include "gui/QtProgram.h"
#include "gui/QtSheetGrid.h"
#include "support/FileBytes.h"
#include "support/TempFolder.h"

namespace {

// Kind 6: A between (Group: young, old), B within (Time: t1..t3); two rows, one empty cell.
const char ExampleFile[] =
    "#Version:B\r\n#Factor1:2:Group:young:old:b\r\n#Factor2:3:Time:t1:t2:t3:w\r\n"
    "#Factor3:0:C:w\r\n#UNUSEDv:2\r\n5.1\t6.2\t7.0\t4.8\t5.9\t6.6\r\n5.3\t\t7.4\t4.4\t6.1\t6.9\r\n";

// Writes the text into the folder; returns the file's path.
std::string WriteFile(const TTempFolder& dir, const std::string& name, const std::string& text) {
    // The file is written through dir.File(name), and the same call builds the returned path, so
    // the path handed to Start, AddMRU or a drop always names the file that was just written.
    WriteBytes(dir.File(name), text);
    return dir.File(name);
}

// Runs action once the modal dialog has started its event loop.
void WhenModal(std::function<void()> action) { QTimer::singleShot(0, std::move(action)); }

// Collects the texts of one sheet row from column 1 up to ColCount()-1, skipping column 0, which
// holds the row numbers. For example, a sheet with ColCount 9 gives eight texts, one per data
// column.
std::vector<std::string> Row(const TSheet& sheet, int row) {
    std::vector<std::string> texts;
    for (int c = 1; c < sheet.ColCount(); ++c) texts.emplace_back(sheet.Cell(c, row));
    return texts;
}

// form points into windows->MainForm, so it is valid only while windows lives. Each test must call
// Start, or build windows itself, before it uses any helper.
class MainWindowTest : public ::testing::Test {
protected:

    // Creates the windows as the program does at start-up, and shows the main window.
    void Start(const std::vector<std::string>& arguments = {}, const std::string& recent = {}) {
        // Each call replaces windows, destroying any earlier program. The command-line arguments
        // are read during construction, so a file named there is already open before show.
        windows = std::make_unique<TProgramWindows>(platform, arguments, std::string());
        form = windows->MainForm.get();
        // This must come before show, because the most recent file is reopened on the first
        // showing. Setting it after show would leave the start-up sheet in place.
        if (!recent.empty()) form->Document.RecentFiles[0] = recent;   // as from the settings
        form->show();
        // Waits for the window to be exposed so that the first showing's queued work exists before
        // processEvents runs it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
        // Without this, a recent file reopened on first showing would not be loaded yet when the
        // test checks the title or the sheet.
        QCoreApplication::processEvents();   // the first showing's work
    }

    TDocument& Doc() { return form->Document; }
    TSheet& Sheet() { return form->Document.Sheet; }
    // Row heights and column widths come from the grid's geometry, not from the sheet, so hidden
    // rows and font changes are checked here.
    const TSheetGeometry& Layout() { return form->DataGrid->Geometry(); }
    // Design and New both use this one dialog object, so its widgets can be driven from a
    // WhenModal action while either command is running.
    TANOVAForm& Dialog() { return *windows->ANOVAForm; }

    // Clicks the centre of the cell's rectangle on the viewport, so selection goes through the
    // grid's own mouse handling as a user's click would. Row 4 is the first data row in these
    // tests.
    void ClickCell(int col, int row) {
        QTest::mouseClick(form->DataGrid->viewport(), Qt::LeftButton, {},
                          form->DataGrid->CellRect(col, row).center());
    }
    // Keys go to the grid rather than the form, so digits reach the grid's cell entry and not the
    // menu shortcuts.
    void Type(const char* keys) { QTest::keyClicks(form->DataGrid, keys); }

    // The File menu's captions after its fixed items ("-" for the separator).
    std::vector<std::string> RecentMenu() {
        // Starts after the fixed items. With no recent files it is empty, and with three it is
        // {"-", newest, ..., oldest}.
        std::vector<std::string> captions;
        const QList<QAction*> items = form->File1->actions();
        for (qsizetype i = TMainForm::FileMenuFixedItems; i < items.size(); ++i)
            captions.push_back(items[i]->isSeparator() ? "-" : items[i]->text().toStdString());
        return captions;
    }

    // Scripted answers, questions, messages and clipboard text all pass through this object, so
    // tests load answers before the action that asks.
    TScriptedPlatformServices platform;
    // A fresh temporary folder for each test holds every file that is written, so tests never
    // share paths.
    TTempFolder dir;
    std::unique_ptr<TProgramWindows> windows;
    TMainForm* form = nullptr;
};

// The start-up design is three between factors of two levels. That gives 2×2×2 = 8 data columns
// plus the label column (9 in all), and four header rows plus 11 numbered data rows (15 in all).
TEST_F(MainWindowTest, StartsWithTheInitialDesignAndAnEmptySheet) {
    Start();
    EXPECT_EQ(Sheet().ColCount(), 9);
    EXPECT_EQ(Sheet().RowCount(), 15);
    EXPECT_EQ(form->DesignBtn->text().toStdString(), "Design 3 Between Subject Factors");
    EXPECT_EQ(form->windowTitle().toStdString(), "Varidex");
    EXPECT_EQ(form->ResultsBtn->text().toStdString(), "Results");
    EXPECT_EQ(form->GraphBtn->text().toStdString(), " Graph ");
    // Row 0 holds factor A's levels, each spanning four columns; row 2 alternates C's levels; row
    // 3 holds the column letters.
    EXPECT_EQ(Row(Sheet(), 0),
              (std::vector<std::string>{"a1", "a1", "a1", "a1", "a2", "a2", "a2", "a2"}));
    EXPECT_EQ(Row(Sheet(), 2),
              (std::vector<std::string>{"c1", "c2", "c1", "c2", "c1", "c2", "c1", "c2"}));
    EXPECT_EQ(Row(Sheet(), 3), (std::vector<std::string>{"A", "B", "C", "D", "E", "F", "G", "H"}));
    EXPECT_EQ(Sheet().Cell(0, 4), "1");
    EXPECT_EQ(Sheet().Cell(0, 14), "11");
    // Rows 4 to 14 are the data rows, and each must hold eight empty texts at start-up.
    for (int r = 4; r < 15; ++r) EXPECT_EQ(Row(Sheet(), r), std::vector<std::string>(8));
    EXPECT_FALSE(Doc().DataModified);
    EXPECT_FALSE(Doc().DesignUnspecified);
    EXPECT_EQ(Doc().Transform, TTransform::None);
    EXPECT_EQ(Doc().Buffer, nullptr);
    EXPECT_EQ(RecentMenu(), std::vector<std::string>{});
    // The AppleMenu's entry in the menu bar is expected to be hidden in this environment.
    EXPECT_FALSE(form->AppleMenu->menuAction()->isVisible());
    EXPECT_TRUE(form->DataGrid->hasFocus());
    EXPECT_TRUE(platform.Messages.empty());
}

// The reopened file has 2 between levels × 3 within levels = 6 data columns plus the label column,
// giving 7 columns. Its two data rows under four header rows give 6 rows. Row 5 keeps the empty
// cell that the file's two adjacent tabs leave.
TEST_F(MainWindowTest, FirstShowingReopensTheMostRecentFileWhenItExists) {
    const std::string path = WriteFile(dir, "example.vrz", ExampleFile);
    Start({}, path);
    EXPECT_EQ(form->windowTitle().toStdString(), "Varidex: example.vrz");
    EXPECT_EQ(form->DesignBtn->text().toStdString(), "Design 2 Factors 1 Within, 1 Between");
    EXPECT_EQ(Sheet().ColCount(), 7);
    EXPECT_EQ(Sheet().RowCount(), 6);
    EXPECT_EQ(Row(Sheet(), 5), (std::vector<std::string>{"5.3", "", "7.4", "4.4", "6.1", "6.9"}));
    // The dialog shows the design that was read.
    EXPECT_EQ(Dialog().DesignDrop->currentIndex(), 6);
}

// A recent file that no longer exists is passed over silently: there is no message and no title
// change.
TEST_F(MainWindowTest, AMissingRecentFileLeavesTheStartUpSheet) {
    Start({}, dir.File("gone.vrz"));
    EXPECT_EQ(form->windowTitle().toStdString(), "Varidex");
    EXPECT_EQ(form->DesignBtn->text().toStdString(), "Design 3 Between Subject Factors");
    EXPECT_EQ(Sheet().RowCount(), 15);
    EXPECT_TRUE(platform.Messages.empty());
}

// The file named on the command line opens during construction, before the window is shown.
TEST_F(MainWindowTest, OpensTheFileNamedOnTheCommandLine) {
    const std::string path = WriteFile(dir, "cli.vrz", ExampleFile);
    Start({path});
    EXPECT_EQ(form->windowTitle().toStdString(), "Varidex: cli.vrz");
    EXPECT_EQ(Sheet().ColCount(), 7);
    // A native file becomes the first recent file.
    EXPECT_EQ(Doc().RecentFiles[0], path);
}

// Start is not used here, because the recent file must be set between construction, which opens
// the text file, and the first showing, which opens the recent one.
TEST_F(MainWindowTest, ARecentFileReplacesATextFileNamedOnTheCommandLine) {
    const std::string text = WriteFile(dir, "plain.csv", "1,2\r\n3,4\r\n");
    const std::string recent = WriteFile(dir, "example.vrz", ExampleFile);
    windows =
        std::make_unique<TProgramWindows>(platform, std::vector<std::string>{text}, std::string());
    form = windows->MainForm.get();
    EXPECT_EQ(form->windowTitle().toStdString(), "Varidex: plain.csv");
    EXPECT_EQ(form->DesignBtn->text().toStdString(), "Design: not specified");
    // The text file's second line "3,4" lands in data row 2 (sheet row 5), column 2.
    EXPECT_EQ(Sheet().Cell(2, 5), "4");
    // A text file does not enter the recent-file list; the recent file opens on first showing.
    form->Document.RecentFiles[0] = recent;
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    QCoreApplication::processEvents();
    EXPECT_EQ(form->windowTitle().toStdString(), "Varidex: example.vrz");
    EXPECT_EQ(form->DesignBtn->text().toStdString(), "Design 2 Factors 1 Within, 1 Between");
    EXPECT_EQ(Sheet().ColCount(), 7);
}

// WhenModal is queued before the trigger, because the trigger blocks in the dialog's event loop.
// The zero-delay timer fires inside that loop and drives the dialog.
TEST_F(MainWindowTest, DesignCancelledChangesNothingOnTheSheet) {
    Start();
    Doc().DataModified = false;
    WhenModal([this] {
        Dialog().RowEdit->setValue(5);
        Dialog().CancelBtn->click();
    });
    // Returns only after the dialog has closed, so the checks below see the final state.
    form->DesignMenu->trigger();
    EXPECT_EQ(Sheet().RowCount(), 15);
    EXPECT_FALSE(Doc().DataModified);
    EXPECT_EQ(form->windowTitle().toStdString(), "Varidex");
    EXPECT_EQ(form->DesignBtn->text().toStdString(), "Design 3 Between Subject Factors");
}

// OK with nothing changed adds no history step, which the disabled Undo item confirms, and it
// leaves the title unmarked.
TEST_F(MainWindowTest, DesignConfirmedWithoutAChangeChangesNothing) {
    const std::string path = WriteFile(dir, "example.vrz", ExampleFile);
    Start({}, path);
    ASSERT_EQ(form->windowTitle().toStdString(), "Varidex: example.vrz");
    int shownRows = 0;
    WhenModal([&] {
        shownRows = Dialog().RowEdit->value();
        Dialog().OKBtn->click();
    });
    form->DesignBtn->click();
    // The dialog is filled from the open document, so its row count is the file's two data rows,
    // not a default.
    EXPECT_EQ(shownRows, 2);   // the sheet's data rows
    EXPECT_EQ(Sheet().RowCount(), 6);
    EXPECT_EQ(Row(Sheet(), 4),
              (std::vector<std::string>{"5.1", "6.2", "7.0", "4.8", "5.9", "6.6"}));
    EXPECT_FALSE(Doc().DataModified);
    EXPECT_EQ(form->windowTitle().toStdString(), "Varidex: example.vrz");
    EXPECT_FALSE(form->Undo1->isEnabled());
}

// Index 4 is the kind shown as "2 Within Subject Factors". With A set to 3 levels and 20 rows, the
// sheet becomes 4 header rows + 20 = 24 rows and 7 columns. The value 7 typed beforehand in cell
// (1, 4) survives the resize.
TEST_F(MainWindowTest, DesignWithNewObservationsAndKindResizesAndRelabelsTheSheet) {
    Start();
    ClickCell(1, 4);
    Type("7");
    WhenModal([this] {
        Dialog().DesignDrop->setCurrentIndex(4);   // 2 Within Subject Factors
        Dialog().AVal->setValue(3);
        Dialog().RowEdit->setValue(20);
        Dialog().OKBtn->click();
    });
    form->DesignMenu->trigger();
    EXPECT_EQ(Sheet().RowCount(), 24);
    EXPECT_EQ(Sheet().ColCount(), 7);
    EXPECT_EQ(Sheet().Cell(1, 4), "7");
    EXPECT_EQ(Row(Sheet(), 3), (std::vector<std::string>{"Aa", "Ba", "Ca", "Da", "Ea", "Fa"}));
    // A height of 0 means the third factor's header row is hidden in a two-factor design.
    EXPECT_EQ(Layout().RowHeight(2), 0);
    EXPECT_EQ(form->DesignBtn->text().toStdString(), "Design 2 Within Subject Factors");
}

// With the defaults confirmed, New gives 4 header rows + 12 data rows = 16 rows. The file's data
// is kept, and no save question is asked even though the data was marked modified.
TEST_F(MainWindowTest, NewGivesTwelveRowsAndKeepsCaptionFlagAndTexts) {
    const std::string path = WriteFile(dir, "example.vrz", ExampleFile);
    Start({}, path);
    Doc().DataModified = true;
    WhenModal([this] { Dialog().OKBtn->click(); });
    // Sent to the form rather than the grid, so Ctrl+N reaches New1 through its shortcut.
    QTest::keyClick(form, Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(Sheet().RowCount(), 16);
    EXPECT_EQ(Row(Sheet(), 4),
              (std::vector<std::string>{"5.1", "6.2", "7.0", "4.8", "5.9", "6.6"}));
    // The leading "*" follows DataModified, which the test set to true above.
    EXPECT_EQ(form->windowTitle().toStdString(), "*Varidex: example.vrz");
    EXPECT_TRUE(Doc().DataModified);
    EXPECT_TRUE(platform.Questions.empty());
    // Cancelled, New changes nothing, whatever the dialog showed.
    WhenModal([this] {
        Dialog().RowEdit->setValue(3);
        Dialog().CancelBtn->click();
    });
    form->New1->trigger();
    EXPECT_EQ(Sheet().RowCount(), 16);
    // A cancelled New leaves the design's observation count at the 12 that the confirmed New set,
    // even though the dialog showed 3.
    EXPECT_EQ(Doc().Design.Observations, 12);
}

// The status panel numbers data rows from 1 at sheet row 4, so cell (2, 6) shows as "B3" and (2,
// 7) as "B4".
TEST_F(MainWindowTest, TypingIntoASelectedCell) {
    Start();
    ClickCell(2, 6);
    EXPECT_EQ(form->StatusPanel0->text().toStdString(), "B3 = ");
    Type("12");
    EXPECT_EQ(Sheet().Cell(2, 6), "12");
    EXPECT_TRUE(Doc().DataModified);
    // Reselecting starts afresh; later digits append; backspace drops one.
    ClickCell(2, 6);
    Type("3");
    Type("4");
    EXPECT_EQ(Sheet().Cell(2, 6), "34");
    QTest::keyClick(form->DataGrid, Qt::Key_Backspace);
    EXPECT_EQ(Sheet().Cell(2, 6), "3");
    // Enter ends the entry and moves down, so 15 Enter 7 fills two cells of the column; keypad
    // Enter does the same and Shift+Enter moves up.
    ClickCell(2, 6);
    Type("15");
    QTest::keyClick(form->DataGrid, Qt::Key_Return);
    Type("7");
    EXPECT_EQ(Sheet().Cell(2, 6), "15");
    EXPECT_EQ(Sheet().Cell(2, 7), "7");
    QTest::keyClick(form->DataGrid, Qt::Key_Enter, Qt::KeypadModifier);
    Type("8");
    EXPECT_EQ(Sheet().Cell(2, 8), "8");
    // Keypad Enter moved the selection to row 8, so Shift+Return goes back to row 7. The "6" then
    // replaces the "7" typed there earlier.
    QTest::keyClick(form->DataGrid, Qt::Key_Return, Qt::ShiftModifier);
    Type("6");
    EXPECT_EQ(Sheet().Cell(2, 7), "6");
    // On the last row Enter stays there and the next digit starts a new value.
    ClickCell(2, 14);
    Type("4");
    QTest::keyClick(form->DataGrid, Qt::Key_Return);
    Type("2");
    EXPECT_EQ(Sheet().Cell(2, 14), "2");
    // Letters are ignored; a minus sign only starts a fresh cell.
    ClickCell(2, 6);
    // Down moves the selection to row 7. Of "-5-x", only the first minus and the 5 are kept.
    QTest::keyClick(form->DataGrid, Qt::Key_Down);
    Type("-5-x");
    EXPECT_EQ(Sheet().Cell(2, 7), "-5");
    // The status bar names the cell and its levels.
    ClickCell(2, 7);
    // A repaint is forced before each status check that follows a click or a range drag.
    form->DataGrid->viewport()->repaint();
    EXPECT_EQ(form->StatusPanel0->text().toStdString(), "B4 = -5");
    // Column 2's header cells give its levels: a1 in row 0, b1 in row 1 and c2 in row 2.
    EXPECT_EQ(form->StatusPanel1->text().toStdString(), "A = a1, B = b1, C = c2");
}

// Dragging from (1, 4) to (3, 8) covers rows 4 to 8 and columns 1 to 3, which the status shows as
// "5R x 3C". A key typed while a range is selected is ignored.
TEST_F(MainWindowTest, TypingIntoARangeOrAHeaderChangesNothing) {
    Start();
    QTest::mousePress(form->DataGrid->viewport(), Qt::LeftButton, {},
                      form->DataGrid->CellRect(1, 4).center());
    QTest::mouseMove(form->DataGrid->viewport(), form->DataGrid->CellRect(3, 8).center());
    QTest::mouseRelease(form->DataGrid->viewport(), Qt::LeftButton, {},
                        form->DataGrid->CellRect(3, 8).center());
    form->DataGrid->viewport()->repaint();
    EXPECT_EQ(form->StatusPanel0->text().toStdString(), "5R x 3C");
    Type("5");
    EXPECT_EQ(Sheet().Cell(1, 4), "");
    EXPECT_FALSE(Doc().DataModified);
    // A header cell selects nothing; what is typed then goes into the first data cell.
    ClickCell(3, 0);
    // Clicking a header cell leaves no selection. Typing then goes into (1, 4), the first data
    // cell, while the header text a1 stays.
    EXPECT_TRUE(form->DataGrid->Selection().Empty());
    Type("5");
    EXPECT_EQ(Sheet().Cell(3, 0), "a1");
    EXPECT_EQ(Sheet().Cell(1, 4), "5");
}

// Pasting from (7, 13) leaves room for columns 7 to 8 and rows 13 to 14. Of the three lines, only
// "1.5E3" and "2" on the first line, and "4" on the second, fit. "1.5E3" is stored as "1500".
TEST_F(MainWindowTest, PasteCopySelectAllAndClearThroughTheMenus) {
    Start();
    ClickCell(7, 13);
    platform.Clipboard = "1.5E3\t2\t3\r\n4\r\n5\r\n";
    // The block is larger than the room left; No pastes what fits.
    platform.Answers.push_back(TAnswer::No);
    form->Paste1->trigger();
    EXPECT_EQ(platform.Questions.size(), 1u);
    EXPECT_EQ(Sheet().Cell(7, 13), "1500");
    EXPECT_EQ(Sheet().Cell(8, 13), "2");   // the third value falls off the sheet
    EXPECT_EQ(Sheet().Cell(7, 14), "4");   // the last line has no row left
    EXPECT_EQ(Sheet().RowCount(), 15);
    EXPECT_TRUE(Doc().DataModified);

    form->Selectall1->trigger();
    // Select all covers columns 1 to 8 and rows 4 to 14: 11 rows by 8 columns, as the status line
    // then shows.
    EXPECT_EQ(form->DataGrid->Selection(), (TGridRect{1, 4, 8, 14}));
    form->DataGrid->viewport()->repaint();
    EXPECT_EQ(form->StatusPanel0->text().toStdString(), "11R x 8C");
    form->Copy1->trigger();
    const std::string copied = platform.Clipboard;
    // The copied text ends with CRLF, and the two last columns of row 13 appear in it as
    // "1500\t2\r\n".
    EXPECT_EQ(copied.substr(copied.size() - 2), "\r\n");
    EXPECT_NE(copied.find("1500\t2\r\n"), std::string::npos);

    // DataModified is reset first, and Clear all cells leaves it false. Clearing empties the data
    // cells but keeps the row numbers and the level headers.
    Doc().DataModified = false;
    form->Clearallcells1->trigger();
    EXPECT_EQ(Sheet().Cell(7, 13), "");
    EXPECT_EQ(Sheet().Cell(0, 14), "11");
    EXPECT_EQ(Sheet().Cell(1, 0), "a1");
    EXPECT_FALSE(Doc().DataModified);
}

// The window must be active for Ctrl+V and Ctrl+A to reach the edit commands. The clipboard text
// has no line end and still pastes across two cells.
TEST_F(MainWindowTest, ShortcutsReachTheEditCommands) {
    Start();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    ClickCell(1, 4);
    platform.Clipboard = "8\t9";
    QTest::keyClick(form->DataGrid, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Sheet().Cell(1, 4), "8");
    EXPECT_EQ(Sheet().Cell(2, 4), "9");
    QTest::keyClick(form->DataGrid, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(form->DataGrid->Selection(), (TGridRect{1, 4, 8, 14}));
}

// Each action is found by its object name, so renaming one breaks this test as surely as changing
// its caption or shortcut.
TEST_F(MainWindowTest, MenusHoldEveryItemWithItsCaptionAndShortcut) {
    Start();
    struct Item {
        const char* name;
        const char* caption;
        const char* shortcut;
    };
    const Item items[] = {
        {"New1", "&New...", "Ctrl+N"},
        {"Open1", "&Open...", "Ctrl+O"},
        {"Save1", "&Save", "Ctrl+S"},
        {"SaveAs1", "Save &As...", "Ctrl+Shift+S"},
        {"Quit1", "&Quit", "Ctrl+Q"},
        {"Undo1", "&Undo", "Ctrl+Z"},
        {"Redo1", "&Redo", "Ctrl+Y"},
        {"Cut1", "Cu&t", "Ctrl+X"},
        {"Copy1", "&Copy", "Ctrl+C"},
        {"Paste1", "&Paste", "Ctrl+V"},
        {"Selectall1", "Select &all cells", "Ctrl+A"},
        {"Clearallcells1", "C&lear all cells...", ""},
        {"FontMenu", "&Font...", ""},
        {"DesignMenu", "&Design...", "Ctrl+D"},
        {"ImportTable1", "&Import table...", ""},
        {"ResultsMenu", "&Results", "Ctrl+R"},
        {"GraphMenu", "&Graph", "Ctrl+G"},
        {"UserGuide1", "User &guide", "F1"},
        {"HelpMenu", "&About this software", ""},
        {"AssociatevrzfileswithVaridex1", "Associate *.&vrz files with Varidex", ""},
        {"AppleAboutMenu", "About", ""},
    };
    for (const Item& item : items) {
        auto* action = form->findChild<QAction*>(item.name);
        ASSERT_NE(action, nullptr) << item.name;
        EXPECT_EQ(action->text().toStdString(), item.caption) << item.name;
        EXPECT_EQ(action->shortcut().toString().toStdString(), item.shortcut) << item.name;
        // Every listed item except AppleAboutMenu must carry a status tip.
        if (std::string(item.name) != "AppleAboutMenu")
            EXPECT_FALSE(action->statusTip().isEmpty()) << item.name;
    }
    std::vector<std::string> menus;
    for (QAction* menu : form->MainMenu1->actions()) menus.push_back(menu->text().toStdString());
    EXPECT_EQ(menus,
              (std::vector<std::string>{"Varidex", "&File", "&Edit", "&View", "&Data", "&Help"}));
    // With no recent files, the File menu holds exactly its fixed items. RecentMenu and the
    // recent-file indexes below rely on this count.
    EXPECT_EQ(form->File1->actions().size(), TMainForm::FileMenuFixedItems);
    // Undo and Redo lead the Edit menu.
    EXPECT_EQ(form->Edit1->actions()[0], form->Undo1);
    EXPECT_EQ(form->Edit1->actions()[1], form->Redo1);
}

// Each item's data holds its tag, from -3 to 4, in menu order. Triggering an item sets
// Document.Transform and the group's checked item, but it does not mark the data as modified.
TEST_F(MainWindowTest, TransformMenuHasEightRadioItems) {
    Start();
    std::vector<std::string> captions;
    std::vector<int> tags;
    for (QAction* item : form->Transform1->actions()) {
        captions.push_back(item->text().toStdString());
        tags.push_back(item->data().toInt());
        EXPECT_TRUE(item->isCheckable());
    }
    EXPECT_EQ(captions,
              (std::vector<std::string>{"-Reciprocal", "-Log", "-Sqrt", "None", "Sqrt", "Log",
                                        "Reciprocal", "Arcsin [for % data between 0..100]"}));
    EXPECT_EQ(tags, (std::vector<int>{-3, -2, -1, 0, 1, 2, 3, 4}));
    EXPECT_TRUE(form->findChild<QAction*>("None1")->isChecked());
    form->findChild<QAction*>("Log2")->trigger();
    EXPECT_EQ(Doc().Transform, TTransform::Log);
    EXPECT_EQ(form->TransformGroup->checkedAction()->objectName().toStdString(), "Log2");
    form->findChild<QAction*>("Sq1")->trigger();
    EXPECT_EQ(Doc().Transform, TTransform::InverseSquareRoot);
    EXPECT_FALSE(Doc().DataModified);
}

// AddMRU puts a name first and moves a name already present to the front instead of adding it
// twice. It doubles "&" for the menu caption. After six distinct names only five remain, so "c"
// and "a" drop off.
TEST_F(MainWindowTest, RecentFileMenuFollowsTheList) {
    Start();
    form->AddMRU("a");
    form->AddMRU("b");
    form->AddMRU("c");
    EXPECT_EQ(RecentMenu(), (std::vector<std::string>{"-", "c", "b", "a"}));
    form->AddMRU("b");
    EXPECT_EQ(RecentMenu(), (std::vector<std::string>{"-", "b", "c", "a"}));
    form->AddMRU("x & y");
    EXPECT_EQ(RecentMenu(), (std::vector<std::string>{"-", "x && y", "b", "c", "a"}));
    for (const char* name : {"d", "e", "f"}) form->AddMRU(name);
    EXPECT_EQ(RecentMenu(), (std::vector<std::string>{"-", "f", "e", "d", "x && y", "b"}));
    const QList<QAction*> items = form->File1->actions();
    // These indexes take item 6 as the separator and item 7 as the newest entry, whose data is
    // place 1.
    for (int place = 1; place <= 5; ++place) EXPECT_EQ(items[6 + place]->data().toInt(), place);
}

TEST_F(MainWindowTest, RecentFileItemOpensItsFile) {
    Start();
    const std::string path = WriteFile(dir, "example.vrz", ExampleFile);
    form->AddMRU(dir.File("gone.vrz"));
    form->AddMRU(path);
    // Item 8 is the older entry, the missing file. Triggering it opens nothing and keeps the name
    // in the list at place 2.
    form->File1->actions()[8]->trigger();   // the missing file: nothing happens
    EXPECT_EQ(form->windowTitle().toStdString(), "Varidex");
    EXPECT_EQ(Doc().RecentFiles[1], dir.File("gone.vrz"));
    form->File1->actions()[7]->trigger();
    EXPECT_EQ(form->windowTitle().toStdString(), "Varidex: example.vrz");
    EXPECT_EQ(Sheet().ColCount(), 7);
}

// The unsaved "42" causes one "Save changes?" question. Cancel keeps the data and the "*" title.
// No opens only the first of the dropped files.
TEST_F(MainWindowTest, DroppingFilesOpensOnlyTheFirstAfterTheSaveQuestion) {
    Start();
    const std::string first = WriteFile(dir, "example.vrz", ExampleFile);
    const std::string second = WriteFile(dir, "other.vrz", ExampleFile);
    // The drag-enter event must be accepted before a drop is sent, because the form only takes a
    // drop whose entry it accepted.
    auto drop = [this](const std::vector<std::string>& names) {
        QMimeData data;
        QList<QUrl> urls;
        for (const std::string& name : names)
            urls << QUrl::fromLocalFile(QString::fromStdString(name));
        data.setUrls(urls);
        // A drop goes to the widget that accepted the drag's entry.
        QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QCoreApplication::sendEvent(form, &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(form, &drop);
    };
    ClickCell(1, 4);
    Type("42");
    ASSERT_TRUE(Doc().DataModified);
    platform.Answers.push_back(TAnswer::Cancel);
    drop({first, second});
    ASSERT_EQ(platform.Questions.size(), 1u);
    EXPECT_EQ(platform.Questions[0].Text, "Save changes?");
    EXPECT_EQ(Sheet().Cell(1, 4), "42");
    EXPECT_EQ(form->windowTitle().toStdString(), "*Varidex");

    platform.Answers.push_back(TAnswer::No);
    drop({first, second});
    EXPECT_EQ(form->windowTitle().toStdString(), "Varidex: example.vrz");
    EXPECT_EQ(Doc().OpenDialogFileName, first);
}

// Yes with no scripted save-dialog answer cancels the save, so the window stays open. The target
// file exists afterwards only in the case where the save dialog is confirmed.
TEST_F(MainWindowTest, ClosingWithUnsavedChangesAsksFirst) {
    struct Case {
        const char* name;
        TAnswer answer;
        bool saveDialogConfirmed;
        bool closes;
    };
    const Case cases[] = {
        {"cancel keeps the window", TAnswer::Cancel, false, false},
        {"no closes without saving", TAnswer::No, false, true},
        {"yes with a cancelled save keeps it", TAnswer::Yes, false, false},
        {"yes with a save closes", TAnswer::Yes, true, true},
    };
    for (const Case& c : cases) {
        // The windows from the previous case are destroyed first, so each case starts from a fresh
        // start-up sheet.
        windows.reset();
        platform.Questions.clear();
        Start();
        ClickCell(1, 4);
        Type("1");
        platform.Answers = {c.answer};
        // The case's index in the array gives each case its own target file, so a file written by
        // one case cannot satisfy another.
        const std::string target = dir.File("saved-" + std::to_string(&c - cases) + ".vrz");
        platform.DialogAnswers.clear();
        if (c.saveDialogConfirmed)
            platform.DialogAnswers.push_back(TScriptedPlatformServices::TDialogAnswer{target, 1});
        const bool closed = form->close();
        EXPECT_EQ(closed, c.closes) << c.name;
        EXPECT_EQ(form->isVisible(), !c.closes) << c.name;
        ASSERT_EQ(platform.Questions.size(), 1u) << c.name;
        EXPECT_EQ(platform.Questions[0].Text, "Save changes?");
        EXPECT_EQ(platform.Questions[0].Buttons, TButtons::YesNoCancel);
        EXPECT_EQ(std::filesystem::exists(target), c.saveDialogConfirmed) << c.name;
    }
}

// With unmodified data, closing asks no question and runs OnClosing exactly once.
TEST_F(MainWindowTest, ClosingUnchangedDataAsksNothingAndWritesTheSettings) {
    Start();
    int closings = 0;
    form->OnClosing = [&] { ++closings; };
    EXPECT_TRUE(form->close());
    EXPECT_TRUE(platform.Questions.empty());
    EXPECT_EQ(closings, 1);
}

// Cancel keeps the window and the modified flag. The second Quit, answered No, closes the window
// and clears the flag, which makes two questions in all.
TEST_F(MainWindowTest, ExitAfterCancelKeepsRunning) {
    Start();
    ClickCell(1, 4);
    Type("1");
    platform.Answers = {TAnswer::Cancel};
    form->Quit1->trigger();
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(Doc().DataModified);
    platform.Answers = {TAnswer::No};
    form->Quit1->trigger();
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(Doc().DataModified);
    EXPECT_EQ(platform.Questions.size(), 2u);
}

// The button and the menu item of each command run the same hook, in the order they are used.
TEST_F(MainWindowTest, ResultsAndGraphRunTheirHooks) {
    Start();
    std::string calls;
    form->OnResults = [&] { calls += "R"; };
    form->OnGraph = [&] { calls += "G"; };
    form->ResultsBtn->click();
    form->GraphBtn->click();
    form->ResultsMenu->trigger();
    form->GraphMenu->trigger();
    EXPECT_EQ(calls, "RGRG");
}

// With a 30-pixel font, the default and data row heights become 38 and column 0 becomes 6 × 30 + 6
// = 186 pixels wide.
TEST_F(MainWindowTest, FontFollowsIntoRowHeightAndColumns) {
    Start();
    QFont font = form->DataGrid->font();
    font.setPixelSize(30);
    form->FontSet(font);
    EXPECT_EQ(Layout().DefaultRowHeight(), 38);
    EXPECT_EQ(Layout().RowHeight(4), 38);
    EXPECT_EQ(Layout().ColWidth(0), 6 * 30 + 6);
}

// The box is read while it is open modally, then closed with OK. rfind with position 0 tests only
// whether the widget-set text starts with " 64-bit".
TEST_F(MainWindowTest, AboutBoxShowsNameVersionAndWidgetSet) {
    Start();
    std::string title, version, widgetset, product;
    WhenModal([&] {
        TAboutForm& box = *windows->AboutForm;
        title = box.windowTitle().toStdString();
        product = box.ProductName->text().toStdString();
        version = box.Version->text().toStdString();
        widgetset = box.Widgetset->text().toStdString();
        box.OKbtn->click();
    });
    form->HelpMenu->trigger();
    EXPECT_EQ(title, "About Varidex");
    EXPECT_EQ(product, "Varidex");
    EXPECT_EQ(version, std::string("version: ") + VARIDEX_VERSION);
    EXPECT_EQ(widgetset.rfind(" 64-bit", 0), 0u);
    EXPECT_FALSE(windows->AboutForm->isVisible());
}

// Saves XDG_DATA_HOME before a test points it into the temporary folder, and restores it
// afterwards. hadValue tells an unset variable apart from one that was set, so the variable is
// left unset again when it was unset before.
class FileAssociationTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        saved = qgetenv("XDG_DATA_HOME");
        hadValue = qEnvironmentVariableIsSet("XDG_DATA_HOME");
    }
    void TearDown() override {
        if (hadValue)
            qputenv("XDG_DATA_HOME", saved);
        else
            qunsetenv("XDG_DATA_HOME");
    }
    QByteArray saved;
    bool hadValue = false;
};

// Answered No, the question creates nothing under the data folder. Answered Yes, it writes the
// MIME package, the desktop entry, whose Exec line names the running program's path, and the icon,
// all under XDG_DATA_HOME.
TEST_F(FileAssociationTest, AsksAndRegistersTheFileTypeForTheUser) {
    Start();
    const QString home = QString::fromStdString(dir.File("share"));
    qputenv("XDG_DATA_HOME", home.toUtf8());
    platform.Answers = {TAnswer::No};
    form->AssociatevrzfileswithVaridex1->trigger();
    ASSERT_EQ(platform.Questions.size(), 1u);
    EXPECT_EQ(
        platform.Questions[0].Text,
        "Varidex installation:\rDo you want Varidex to automatically open .vrz files when you "
        "double click on their icons?");
    EXPECT_EQ(platform.Questions[0].Buttons, TButtons::YesNo);
    EXPECT_FALSE(QDir(home).exists());

    platform.Answers = {TAnswer::Yes};
    form->AssociatevrzfileswithVaridex1->trigger();
    QFile mime(home + "/mime/packages/varidex.xml");
    ASSERT_TRUE(mime.open(QIODevice::ReadOnly));
    const QString mimeText = QString::fromUtf8(mime.readAll());
    EXPECT_TRUE(mimeText.contains("type=\"application/x-varidex\""));
    EXPECT_TRUE(mimeText.contains("<glob pattern=\"*.vrz\"/>"));
    QFile entry(home + "/applications/varidex.desktop");
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QString entryText = QString::fromUtf8(entry.readAll());
    EXPECT_TRUE(entryText.contains("MimeType=application/x-varidex;\n"));
    EXPECT_TRUE(entryText.contains("Exec=" + QCoreApplication::applicationFilePath() + " %f\n"))
        << entryText.toStdString();
    EXPECT_TRUE(QFile::exists(home + "/icons/hicolor/scalable/apps/varidex.svg"));
    EXPECT_TRUE(platform.Messages.empty());
}

// plain-file is an ordinary file, so no folder can be created beneath it. That failure is reported
// as the restricted-user message.
TEST_F(FileAssociationTest, AFolderThatCannotBeWrittenGivesTheRestrictedUserMessage) {
    Start();
    WriteFile(dir, "plain-file", "x");
    qputenv("XDG_DATA_HOME", QString::fromStdString(dir.File("plain-file/share")).toUtf8());
    platform.Answers = {TAnswer::Yes};
    form->AssociatevrzfileswithVaridex1->trigger();
    EXPECT_EQ(platform.MessageTexts(),
              std::vector<std::string>{"Only administrators can change file associations. You are "
                                       "currently logged in as a restricted user."});
}

}   // namespace
