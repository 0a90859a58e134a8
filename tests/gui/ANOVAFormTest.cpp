// SPDX-License-Identifier: GPL-3.0-or-later
// The design dialog: kinds show and hide the factor rows, level counts keep the level names,
// edits go straight into the document's design, OK drops single-level factors, and the open
// button reads a file while the dialog stays open.
#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <string>
#include <vector>

#include "app/Document.h"
#include "app/ScriptedPlatformServices.h"
#include "gui/ANOVAForm.h"
#include "support/FileBytes.h"
#include "support/TempFolder.h"

namespace {

// Reads row 0 of each column of a level-name grid; a column with no item yields an empty string.
std::vector<std::string> Names(const QTableWidget* grid) {
    std::vector<std::string> names;
    for (int c = 0; c < grid->columnCount(); ++c)
        names.push_back(grid->item(0, c) ? grid->item(0, c)->text().toStdString() : "");
    return names;
}

// Sets the cell text directly without opening an editor. The item must already exist, and the
// tests then read the change back from both the grid and the design.
void EditName(QTableWidget* grid, int column, const char* text) {
    grid->item(0, column)->setText(text);
}

// Members are built in declaration order: the document needs the platform, and the dialog needs
// the document. design is a reference into the document, so the tests change and read the same
// object the dialog edits.
class DesignDialogTest : public ::testing::Test {
protected:
    TScriptedPlatformServices platform;
    TDocument document{platform};
    TANOVAForm dialog{document};
    TDesign& design = document.Design;

    // Visible as part of the dialog, whether or not the dialog is on the screen.
    bool Shown(const QWidget* widget) const { return widget->isVisibleTo(&dialog); }
};

// The state of a new dialog before any control is touched.
TEST_F(DesignDialogTest, StartsWithThreeTwoLevelBetweenFactors) {
    EXPECT_EQ(dialog.windowTitle().toStdString(), "ANOVA Design");
    EXPECT_EQ(dialog.DesignDrop->count(), 9);
    EXPECT_EQ(dialog.DesignDrop->currentText().toStdString(), "3 Between Subject Factors");
    EXPECT_EQ(dialog.doDesign(), ThreeBetween);
    EXPECT_EQ(Names(dialog.ALevelNames), (std::vector<std::string>{"a1", "a2"}));
    EXPECT_EQ(Names(dialog.BLevelNames), (std::vector<std::string>{"b1", "b2"}));
    EXPECT_EQ(Names(dialog.CLevelNames), (std::vector<std::string>{"c1", "c2"}));
    EXPECT_EQ(dialog.AEdit->text().toStdString(), "A");
    EXPECT_TRUE(Shown(dialog.FactorBPanel));
    EXPECT_TRUE(Shown(dialog.FactorCPanel));
    for (QCheckBox* check : {dialog.ARepCheck, dialog.BRepCheck, dialog.CRepCheck}) {
        EXPECT_FALSE(check->isEnabled());
        EXPECT_FALSE(check->isChecked());
    }
    EXPECT_EQ(dialog.RowEdit->minimum(), 2);
    EXPECT_EQ(dialog.RowEdit->maximum(), 9999);
    EXPECT_EQ(dialog.AVal->minimum(), 2);
    EXPECT_EQ(dialog.AVal->maximum(), 50);
    EXPECT_EQ(dialog.OpenBtn->text().toStdString(), "Open Existing Dataset");
    // The document's sheet carries the headers of this design.
    EXPECT_EQ(document.Sheet.Cell(8, 3), "H");
}

// Each case gives a drop index, whether the B and C rows are shown, the expected within-subject
// checks, and the level counts of B and C. The cases run in order on one dialog, so each starts
// from the state the previous kind left.
TEST_F(DesignDialogTest, KindsSetRowsFlagsAndCounts) {
    struct Case {
        int kind;
        bool bShown, cShown;
        bool wA, wB, wC;
        int b, c;
    };
    const Case cases[] = {
        {0, false, false, false, false, false, 0, 0}, {4, true, false, true, true, false, 2, 0},
        {5, true, true, true, true, true, 2, 2},      {6, true, false, false, true, false, 2, 0},
        {7, true, true, false, false, true, 2, 2},    {8, true, true, false, true, true, 2, 2},
        {3, false, false, true, false, false, 0, 0},  {1, true, false, false, false, false, 2, 0},
    };
    for (const Case& c : cases) {
        dialog.DesignDrop->setCurrentIndex(c.kind);
        // The design's kind code matches the drop index, so the drop writes straight into the
        // document.
        EXPECT_EQ(DesignKindCode(design.Kind), c.kind);
        EXPECT_EQ(Shown(dialog.FactorBPanel), c.bShown) << "kind " << c.kind;
        EXPECT_EQ(Shown(dialog.FactorCPanel), c.cShown) << "kind " << c.kind;
        EXPECT_EQ(dialog.ARepCheck->isChecked(), c.wA) << "kind " << c.kind;
        EXPECT_EQ(dialog.BRepCheck->isChecked(), c.wB) << "kind " << c.kind;
        EXPECT_EQ(dialog.CRepCheck->isChecked(), c.wC) << "kind " << c.kind;
        EXPECT_EQ(dialog.BVal->value(), c.b) << "kind " << c.kind;
        EXPECT_EQ(dialog.CVal->value(), c.c) << "kind " << c.kind;
        EXPECT_EQ(design.B().Levels, c.b);
        EXPECT_EQ(design.C().Levels, c.c);
        // A shown factor cannot go below 2 levels; a hidden one may hold 0, which marks it as
        // absent.
        EXPECT_EQ(dialog.BVal->minimum(), c.bShown ? 2 : 0) << "kind " << c.kind;
    }
}

// From kind 0, where B and C have 0 levels, to kind 4: B comes back at its minimum of 2 while C
// stays absent.
TEST_F(DesignDialogTest, TwoWithinRaisesBAndDropsC) {
    dialog.DesignDrop->setCurrentIndex(0);
    dialog.DesignDrop->setCurrentIndex(4);
    EXPECT_TRUE(Shown(dialog.FactorBPanel));
    EXPECT_FALSE(Shown(dialog.FactorCPanel));
    EXPECT_TRUE(dialog.ARepCheck->isChecked());
    EXPECT_TRUE(dialog.BRepCheck->isChecked());
    EXPECT_EQ(dialog.BVal->value(), 2);
    EXPECT_EQ(dialog.CVal->value(), 0);
}

// Level names survive a kind that drops the factor: B and C go to 0 levels in between, yet the
// edited names come back in the same columns.
TEST_F(DesignDialogTest, DroppedFactorsComeBackWithTheirEarlierNames) {
    EditName(dialog.BLevelNames, 0, "slow");
    EditName(dialog.CLevelNames, 1, "late");
    dialog.DesignDrop->setCurrentIndex(0);   // 1 Between Subject Factor
    EXPECT_FALSE(Shown(dialog.FactorBPanel));
    EXPECT_EQ(design.B().Levels, 0);
    EXPECT_EQ(design.C().Levels, 0);
    dialog.DesignDrop->setCurrentIndex(2);
    EXPECT_EQ(dialog.BVal->value(), 2);
    EXPECT_EQ(Names(dialog.BLevelNames), (std::vector<std::string>{"slow", "b2"}));
    EXPECT_EQ(Names(dialog.CLevelNames), (std::vector<std::string>{"c1", "late"}));
}

// Raising the count keeps the existing names and appends defaults numbered by column (a3, a4, a5);
// lowering it cuts from the end, so 5 to 3 drops a4 and a5 and keeps the edited ones.
TEST_F(DesignDialogTest, LevelCountsKeepTheUsersNames) {
    EditName(dialog.ALevelNames, 0, "low");
    EditName(dialog.ALevelNames, 1, "high");
    dialog.AVal->setValue(5);
    EXPECT_EQ(Names(dialog.ALevelNames),
              (std::vector<std::string>{"low", "high", "a3", "a4", "a5"}));
    EXPECT_EQ(design.A().LevelNames, (std::vector<std::string>{"low", "high", "a3", "a4", "a5"}));
    dialog.AVal->setValue(3);
    EXPECT_EQ(Names(dialog.ALevelNames), (std::vector<std::string>{"low", "high", "a3"}));
    dialog.CVal->setValue(4);
    EXPECT_EQ(Names(dialog.CLevelNames), (std::vector<std::string>{"c1", "c2", "c3", "c4"}));
    EXPECT_EQ(design.C().Levels, 4);
}

TEST_F(DesignDialogTest, NamesAndObservationsGoStraightIntoTheDesign) {
    // Appends to the existing text "B"; the design changes with each key, without OK.
    QTest::keyClicks(dialog.BEdit, "x");
    EXPECT_EQ(design.B().Name, "Bx");
    dialog.RowEdit->setValue(25);
    EXPECT_EQ(design.Observations, 25);
    // Changing the observation count does not touch the factors.
    EXPECT_EQ(design.C().Levels, 2);
}

// exec blocks in its own event loop, so the zero-delay timer runs inside it and acts on the open
// dialog. Cancel only closes: kind 6 and the dropped C stay in the design.
TEST_F(DesignDialogTest, CancelKeepsWhatWasChanged) {
    QTimer::singleShot(0, [this] {
        dialog.DesignDrop->setCurrentIndex(6);
        dialog.CancelBtn->click();
    });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_EQ(design.Kind, OneWithinOneBetween);
    EXPECT_EQ(design.C().Levels, 0);
}

// Factor 2 is C here, as CVal shows after LoadControls copies the design into the controls.
// Accepting turns C's single level into 0 levels and leaves B's 2 alone.
TEST_F(DesignDialogTest, OKTurnsASingleLevelIntoAnAbsentFactor) {
    // Only a design set from outside can hold a single level; the spin edits never offer one.
    design.SetLevels(2, 1);
    dialog.LoadControls();
    EXPECT_EQ(dialog.CVal->value(), 1);
    QTimer::singleShot(0, [this] {
        // Runs once exec has started, so this checks where the focus lands when the dialog opens.
        EXPECT_EQ(dialog.OKBtn, dialog.focusWidget());
        dialog.OKBtn->click();
    });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(design.C().Levels, 0);
    EXPECT_EQ(design.B().Levels, 2);
}

// Real keyboard focus needs a shown and active window, so this test waits for both before it sets
// the focus.
TEST_F(DesignDialogTest, LevelNameGridSelectsItsFirstCellOnEntry) {
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    dialog.BLevelNames->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), dialog.BLevelNames);
    EXPECT_EQ(dialog.BLevelNames->currentColumn(), 0);
    EXPECT_FALSE(dialog.BLevelNames->selectedItems().isEmpty());
    // Typing replaces the selected name; Tab goes on to the next one.
    // Keys go to whatever has the focus: the grid, or the cell editor that typing opens.
    auto key = [](auto k) {
        QTest::keyClick(QApplication::focusWidget(), k);
        QCoreApplication::processEvents();
    };
    for (char c : std::string("fast")) key(c);
    key(Qt::Key_Tab);
    for (char c : std::string("slow")) key(c);
    key(Qt::Key_Return);
    // Typing replaced b1 and b2, and Return committed the second name without OK.
    EXPECT_EQ(design.B().LevelNames, (std::vector<std::string>{"fast", "slow"}));
    dialog.AEdit->setFocus();
    QCoreApplication::processEvents();
    // The selection is shown only while the grid has the focus.
    EXPECT_TRUE(dialog.BLevelNames->selectedItems().isEmpty());
    dialog.reject();
}

// The scripted answer queued in DialogAnswers is what the open dialog returns. stillOpen is read
// inside exec, right after the click, before Cancel closes the dialog.
TEST_F(DesignDialogTest, OpenButtonReadsAFileWhileTheDialogStaysOpen) {
    TTempFolder dir;
    const std::string path = dir.File("groups.vrz");
    WriteBytes(path,
               "#Version:B\r\n#Factor1:2:Group:young:old:b\r\n#Factor2:3:Time:t1:t2:t3:w\r\n"
               "#Factor3:0:C:w\r\n#UNUSEDv:2\r\n1\t2\t3\t4\t5\t6\r\n");
    platform.DialogAnswers.push_back(TScriptedPlatformServices::TDialogAnswer{path, 1});
    bool stillOpen = false;
    QTimer::singleShot(0, [&] {
        dialog.OpenBtn->click();
        stillOpen = dialog.isVisible();
        dialog.CancelBtn->click();
    });
    dialog.exec();
    EXPECT_TRUE(stillOpen);
    // Reading the file sets the drop to index 6 and fills the names, levels and within check from
    // it.
    EXPECT_EQ(dialog.DesignDrop->currentIndex(), 6);
    EXPECT_EQ(dialog.AEdit->text().toStdString(), "Group");
    EXPECT_EQ(Names(dialog.ALevelNames), (std::vector<std::string>{"young", "old"}));
    EXPECT_EQ(Names(dialog.BLevelNames), (std::vector<std::string>{"t1", "t2", "t3"}));
    EXPECT_TRUE(dialog.BRepCheck->isChecked());
    EXPECT_FALSE(dialog.FactorCPanel->isVisibleTo(&dialog));
    // Opening also names the document after the file.
    EXPECT_EQ(document.Caption, "Varidex: groups.vrz");
}

}   // namespace
