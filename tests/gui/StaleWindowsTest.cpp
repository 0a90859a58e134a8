// SPDX-License-Identifier: GPL-3.0-or-later
// The results and graph windows after the data they show has changed: a typed value, a
// transform chosen, a design changed; each marks both windows out of date until the next
// run, and Copy and Save of an out-of-date window ask first.
#include <gtest/gtest.h>
#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QTest>

#include <functional>

#include <memory>
#include <string>
#include <vector>

#include "app/Document.h"
#include "app/ScriptedPlatformServices.h"
#include "files/FileFormat.h"
#include "gui/GraphForm.h"
#include "gui/MainForm.h"
#include "gui/QtProgram.h"
#include "gui/QtSheetGrid.h"
#include "gui/ResultsForm.h"
#include "support/TempFolder.h"

namespace {

// Public: the cases below reach the fixture through a reference.
class StaleWindowsTest : public ::testing::Test {
public:
    void SetUp() override {
        windows =
            std::make_unique<TProgramWindows>(platform, std::vector<std::string>{}, std::string());
        form = windows->MainForm.get();
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
        QCoreApplication::processEvents();
        ASSERT_TRUE(form->Document.OpenTextFile(std::string(VARIDEX_TEST_DATA) +
                                                "/windows/group_time.vrz"));
        // Ctrl+R and Ctrl+G in the main window: both windows show this run.
        QTest::keyClick(form, Qt::Key_R, Qt::ControlModifier);
        QTest::keyClick(form, Qt::Key_G, Qt::ControlModifier);
        ASSERT_TRUE(Results().isVisible());
        ASSERT_TRUE(Graph().isVisible());
        ASSERT_FALSE(Stale());
        ASSERT_FALSE(Results().StaleBar->isVisible());
    }

    TResultsForm& Results() { return *windows->ResultsForm; }
    TGraphForm& Graph() { return *windows->GraphForm; }
    // Both windows' bars agree; true when they show.
    bool Stale() {
        const bool results = Results().StaleBar->isVisible();
        EXPECT_EQ(Graph().StaleBar->isVisible(), results);
        EXPECT_EQ(Results().Stale(), results);
        EXPECT_EQ(Graph().Stale(), results);
        return results;
    }
    void TypeIntoCell(int col, int row, const char* keys) {
        QTest::mouseClick(form->DataGrid->viewport(), Qt::LeftButton, {},
                          form->DataGrid->CellRect(col, row).center());
        QTest::keyClicks(form->DataGrid, keys);
        QTest::keyClick(form->DataGrid, Qt::Key_Return);
    }

    TScriptedPlatformServices platform;
    TTempFolder dir;
    std::unique_ptr<TProgramWindows> windows;
    TMainForm* form = nullptr;
};

TEST_F(StaleWindowsTest, EachKindOfChangeMarksBothWindowsUntilTheNextRun) {
    struct TCase {
        const char* Name;
        std::function<void(StaleWindowsTest&)> Change;
    };
    const TCase cases[] =
        {
            {"typed value", [](StaleWindowsTest& t) { t.TypeIntoCell(1, 4, "99"); }},
            {"transform", [](StaleWindowsTest& t) { t.form->TransformActions[1]->trigger(); }},
            {"design renamed",
             [](StaleWindowsTest& t) {
        t.form->Document.Design.A().Name = "Dose";
        t.form->Document.UpdateLabels();
             }},
            {"undo of an edit",
             [](StaleWindowsTest& t) { QTest::keyClick(t.form, Qt::Key_Z, Qt::ControlModifier); }},
    };
    TypeIntoCell(2, 5, "7");   // something for the undo case
    QTest::keyClick(&Results(), Qt::Key_R, Qt::ControlModifier);
    ASSERT_FALSE(Stale());
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        c.Change(*this);
        EXPECT_TRUE(Stale());
        EXPECT_EQ(Results().StaleBar->text().toStdString(),
                  "The data changed since these results. Run again (Ctrl+R)");
        // Ctrl+R in the results window runs again and clears both bars.
        QTest::keyClick(&Results(), Qt::Key_R, Qt::ControlModifier);
        EXPECT_FALSE(Stale());
    }
    // Ctrl+R in the graph window does the same.
    TypeIntoCell(1, 5, "3");
    ASSERT_TRUE(Stale());
    QTest::keyClick(&Graph(), Qt::Key_R, Qt::ControlModifier);
    EXPECT_FALSE(Stale());
}

// A Ctrl+R or Ctrl+G held down runs once: the keyboard's autorepeat presses that follow run
// nothing (they would otherwise run the analysis again 25 times a second while the key is held).
TEST_F(StaleWindowsTest, AHeldRunKeyRunsOnce) {
    struct TCase {
        const char* Name;
        std::function<QWidget&(StaleWindowsTest&)> Window;
        Qt::Key Key;
    };
    const TCase cases[] = {
        {"main Ctrl+R", [](StaleWindowsTest& t) -> QWidget& { return *t.form; }, Qt::Key_R},
        {"main Ctrl+G", [](StaleWindowsTest& t) -> QWidget& { return *t.form; }, Qt::Key_G},
        {"results Ctrl+R", [](StaleWindowsTest& t) -> QWidget& { return t.Results(); }, Qt::Key_R},
        {"graph Ctrl+R", [](StaleWindowsTest& t) -> QWidget& { return t.Graph(); }, Qt::Key_R},
    };
    int value = 90;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        QWidget& window = c.Window(*this);
        TypeIntoCell(1, 4, std::to_string(++value).c_str());
        ASSERT_TRUE(Stale());
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        // Repeats as Qt marks them, and as the X server sends them when the program was busy:
        // a release and a press at the same instant.
        for (int repeat = 0; repeat < 3; ++repeat)
            qt_sendShortcutOverrideEvent(&window, 0, c.Key, Qt::ControlModifier, QString(), true);
        for (const quint64 at : {5000u, 5040u}) {
            QKeyEvent release(QEvent::KeyRelease, c.Key, Qt::ControlModifier);
            release.setTimestamp(at);
            QCoreApplication::sendEvent(&window, &release);
            qt_sendShortcutOverrideEvent(&window, at, c.Key, Qt::ControlModifier);
        }
        QCoreApplication::processEvents();
        EXPECT_TRUE(Stale());   // no run
        QTest::keyClick(&window, c.Key, Qt::ControlModifier);
        EXPECT_FALSE(Stale());
    }
}

TEST_F(StaleWindowsTest, ChangesThatLeaveTheDataAsItWasMarkNothing) {
    // Saving, selecting and refitting the columns move no value.
    ASSERT_TRUE(form->Document.SaveAs(dir.File("same.vrz"), TFileFormat::Native));
    QTest::keyClick(form, Qt::Key_A, Qt::ControlModifier);
    form->FitColumns();
    form->Document.UpdateLabels();
    EXPECT_FALSE(Stale());

    // A value typed over with the same text.
    const std::string held(form->Document.Sheet.Cell(1, 4));
    ASSERT_FALSE(held.empty());
    TypeIntoCell(1, 4, held.c_str());
    EXPECT_FALSE(Stale());
    // A value changed and typed back as it was: current again.
    TypeIntoCell(1, 4, "99");
    ASSERT_TRUE(Stale());
    TypeIntoCell(1, 4, held.c_str());
    EXPECT_FALSE(Stale());
    // The transform chosen and chosen back.
    form->TransformActions[1]->trigger();
    ASSERT_TRUE(Stale());
    form->TransformActions[3]->trigger();   // None
    EXPECT_FALSE(Stale());
}

TEST_F(StaleWindowsTest, CopyAndSaveOfAnOutOfDateWindowAskFirst) {
    TypeIntoCell(1, 4, "99");
    ASSERT_TRUE(Stale());
    const std::string question =
        "The data changed since these results were computed. Copy the results of the earlier "
        "data anyway?";

    platform.Clipboard = "before";
    platform.Answers = {TAnswer::No};
    Results().CopyBtnClick();
    ASSERT_EQ(platform.Questions.size(), 1u);
    EXPECT_EQ(platform.Questions[0].Text, question);
    EXPECT_EQ(platform.Clipboard, "before");
    platform.Answers = {TAnswer::Yes};
    Results().CopyResultsMenuClick();
    EXPECT_NE(platform.Clipboard, "before");

    // Save: No ends before the save dialog.
    platform.Answers = {TAnswer::No};
    Results().SaveBtnClick();
    EXPECT_EQ(platform.Questions.back().Text,
              "The data changed since these results were computed. Save the results of the "
              "earlier data anyway?");
    EXPECT_TRUE(platform.Dialogs.empty());

    platform.Answers = {TAnswer::No, TAnswer::No};
    Graph().CopyBtnClick();
    Graph().SaveBtnClick();
    ASSERT_GE(platform.Questions.size(), 5u);
    EXPECT_EQ(platform.Questions[platform.Questions.size() - 2].Text,
              "The data changed since these results were computed. Copy the graph of the "
              "earlier data anyway?");
    EXPECT_EQ(platform.Questions.back().Text,
              "The data changed since these results were computed. Save the graph of the "
              "earlier data anyway?");
    EXPECT_FALSE(platform.ClipboardImage.has_value());
    EXPECT_TRUE(platform.Dialogs.empty());

    // Up to date again: no question.
    const std::size_t asked = platform.Questions.size();
    QTest::keyClick(form, Qt::Key_R, Qt::ControlModifier);
    Results().CopyBtnClick();
    EXPECT_EQ(platform.Questions.size(), asked);
}

}   // namespace
