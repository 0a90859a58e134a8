// SPDX-License-Identifier: GPL-3.0-or-later
// The import dialog driven through real key and mouse events: Data > Import table... with a
// long table, a refusal that keeps the dialog open, the wide shape, the reading options, and
// File > Open offering the dialog for a table but not for plain numbers.
#include <gtest/gtest.h>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>

#include <string>
#include <vector>

#include "app/ScriptedPlatformServices.h"
#include "gui/ImportForm.h"
#include "gui/MainForm.h"
#include "gui/QtProgram.h"
#include "gui/QtResultsMemo.h"
#include "gui/ResultsForm.h"
#include "support/FileBytes.h"
#include "support/TempFolder.h"

namespace {

std::string TablePath(const char* name) {
    return std::string(VARIDEX_TEST_DATA) + "/tables/" + name;
}

// Chooses the item of a combo box by typing its first letters, as a user would.
void Choose(QComboBox* box, const char* text) {
    box->setFocus();
    QTest::keyClicks(box, text);
    // keyClicks only sends keys to the box, so the check confirms that typing the first letters
    // selected the wanted item; a failing ASSERT here returns from this helper alone, and the
    // calling dialog handler goes on.
    ASSERT_EQ(box->currentText().toStdString(), text);
}

void ClickOk(TImportForm& form) {
    // Finds the OK button by its object name and clicks it with the mouse, so the dialog's own
    // accept handling runs, including any refusal that keeps it open.
    QTest::mouseClick(form.findChild<QPushButton*>("OKBtn"), Qt::LeftButton);
}

// Fixture members are destroyed in reverse order of declaration, so windows, which was built from
// platform, goes before dir and platform.
class ImportDialogTest : public ::testing::Test {
protected:
    // Builds the program windows with no arguments and shows the main form; a fatal failure while
    // waiting for exposure skips the test body, and processEvents lets the first showing's queued
    // work finish first.
    void SetUp() override {
        windows =
            std::make_unique<TProgramWindows>(platform, std::vector<std::string>{}, std::string());
        form = windows->MainForm.get();
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
        QCoreApplication::processEvents();
    }

    // Writes the bytes into the temporary folder and returns the full path, so a test can hand the
    // file to a scripted dialog answer or to OpenTextFile.
    std::string Write(const char* name, const std::string& bytes) {
        const std::string path = dir.File(name);
        WriteBytes(path, bytes);
        return path;
    }

    TDocument& Doc() { return form->Document; }

    TScriptedPlatformServices platform;
    TTempFolder dir;
    std::unique_ptr<TProgramWindows> windows;
    TMainForm* form = nullptr;
};

TEST_F(ImportDialogTest, DataMenuImportsALongTable) {
    // Queues the answer the scripted file dialog gives when the import action asks for a file.
    platform.DialogAnswers.push_back(
        TScriptedPlatformServices::TDialogAnswer{TablePath("md12_long_semicolon.csv"), 1});
    int shown = 0;
    // The main form calls this hook with the open dialog, so the checks and the clicks below run
    // while the dialog is shown; shown counts the calls.
    form->OnImportDialog = [&](TImportForm& dialog) {
        ++shown;
        // Found: semicolons, a header, decimal commas; a table with text columns is long.
        EXPECT_EQ(dialog.SeparatorBox->currentIndex(), 0);
        EXPECT_TRUE(dialog.HeaderCheck->isChecked());
        EXPECT_TRUE(dialog.DecimalCommaCheck->isChecked());
        EXPECT_TRUE(dialog.LongRadio->isChecked());
        EXPECT_EQ(dialog.Preview->columnCount(), 6);
        // The preview shows only PreviewRows rows, however long the table is.
        EXPECT_EQ(dialog.Preview->rowCount(), TImportForm::PreviewRows);
        EXPECT_EQ(dialog.Preview->horizontalHeaderItem(1)->text().toStdString(), "id");
        EXPECT_EQ(dialog.ValueBox->currentText().toStdString(), "rt");   // the last number column
        Choose(dialog.SubjectBox, "id");
        Choose(dialog.FactorBoxes[0], "noise");
        Choose(dialog.RoleBoxes[0], "within subjects");
        Choose(dialog.FactorBoxes[1], "angle");
        Choose(dialog.RoleBoxes[1], "within subjects");
        ClickOk(dialog);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    };
    // trigger runs the import before it returns, so the hook has already run when shown is
    // checked.
    form->findChild<QAction*>("ImportTable1")->trigger();
    ASSERT_EQ(shown, 1);
    EXPECT_EQ(Doc().Design.Kind, TwoWithin);
    EXPECT_EQ(Doc().Design.A().Name, "noise");
    // Angles are numbers: ascending, whatever the order of the rows.
    EXPECT_EQ(Doc().Design.B().LevelNames, (std::vector<std::string>{"0", "4", "8"}));
    EXPECT_FALSE(Doc().DesignUnspecified);
    EXPECT_TRUE(Doc().DataModified);
    EXPECT_EQ(form->windowTitle().toStdString(), "*Varidex: md12_long_semicolon.csv");
    EXPECT_EQ(Doc().Sheet.ColCount(), 7);
    EXPECT_EQ(Doc().Sheet.RowCount(), 14);
    EXPECT_EQ(Doc().Sheet.Cell(1, 4), "480");   // subject p10, absent, angle 0
    // Several rows for one subject in one condition are averaged, not refused, and the count is
    // reported in a single message.
    EXPECT_EQ(platform.MessageTexts(),
              (std::vector<std::string>{"47 of 60 cells held several rows of one subject in one "
                                        "condition; their values were averaged."}));
}

TEST_F(ImportDialogTest, ARefusalKeepsTheDialogOpenAndCancelKeepsTheSheet) {
    // Subject s07 has rows for t1 and t2 but none for t3, so a long import with Time within
    // subjects cannot fill every cell.
    const std::string path =
        Write("missing.csv", "id,Time,v\ns01,t1,1\ns01,t2,2\ns01,t3,3\ns07,t1,4\ns07,t2,5\n");
    // A value typed before the import lets the test show that a cancelled import leaves the sheet
    // untouched.
    Doc().Sheet.SetCell(1, 4, "9.5");
    platform.DialogAnswers.push_back(TScriptedPlatformServices::TDialogAnswer{path, 1});
    form->OnImportDialog = [&](TImportForm& dialog) {
        // The first OK is refused because no subject column is chosen; after id is chosen, the
        // second OK is refused for the missing s07 cell. The dialog stays open both times, and
        // only Cancel closes it.
        Choose(dialog.FactorBoxes[0], "Time");
        Choose(dialog.RoleBoxes[0], "within subjects");
        ClickOk(dialog);
        Choose(dialog.SubjectBox, "id");
        ClickOk(dialog);
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        QTest::mouseClick(dialog.findChild<QPushButton*>("CancelBtn"), Qt::LeftButton);
    };
    form->findChild<QAction*>("ImportTable1")->trigger();
    EXPECT_EQ(
        platform.MessageTexts(),
        (std::vector<std::string>{"A within-subject factor needs the column of the subject codes.",
                                  "Subject s07 has no value for Time = t3"}));
    EXPECT_EQ(Doc().Sheet.Cell(1, 4), "9.5");
    EXPECT_FALSE(Doc().DataModified);
}

TEST_F(ImportDialogTest, OpeningATableOffersTheDialogPlainNumbersOpenAsBefore) {
    // Semicolon separated with decimal commas and one quoted number; the text column "name" makes
    // the long shape the default.
    const std::string table = Write("titles.csv", "cond1;cond2;name\n1,5;2;x\n\"4\";5,25;y\n");
    // Two number columns with CRLF line ends and no text open as plain numbers, with no dialog.
    const std::string plain = Write("plain.csv", "1.5,2\r\n4,5\r\n");
    int shown = 0;
    form->OnImportDialog = [&](TImportForm& dialog) {
        ++shown;
        EXPECT_TRUE(dialog.WideRadio->isChecked() == false);   // a text column: long
        QTest::mouseClick(dialog.WideRadio, Qt::LeftButton);
        ASSERT_TRUE(dialog.WideRadio->isChecked());
        // The number columns come checked.
        ASSERT_EQ(dialog.ColumnList->count(), 3);
        // Columns cond1 and cond2 are numbers and come checked; "name" at index 2 does not.
        EXPECT_EQ(dialog.ColumnList->item(2)->checkState(), Qt::Unchecked);
        // The list's order is the conditions' order.
        dialog.ColumnList->insertItem(0, dialog.ColumnList->takeItem(1));
        ClickOk(dialog);
    };
    ASSERT_TRUE(Doc().OpenTextFile(table));
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(Doc().Sheet.ColCount(), 3);
    EXPECT_EQ(Doc().Sheet.Cell(1, 4), "2");
    EXPECT_EQ(Doc().Sheet.Cell(1, 5), "5.25");
    EXPECT_EQ(Doc().Sheet.Cell(2, 4), "1.5");
    EXPECT_EQ(Doc().Sheet.Cell(2, 5), "4");
    // A wide import gives rows of numbers without a design.
    EXPECT_TRUE(Doc().DesignUnspecified);
    EXPECT_TRUE(Doc().DataModified);

    ASSERT_TRUE(Doc().OpenTextFile(plain));
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(Doc().Sheet.Cell(1, 4), "1.5");
    EXPECT_EQ(Doc().Sheet.Cell(2, 5), "5");
    // Opening plain numbers gives unmodified data, unlike an import through the dialog.
    EXPECT_FALSE(Doc().DataModified);
}

TEST_F(ImportDialogTest, ReadingOptionsReadTheTableAgain) {
    // With a semicolon the line splits into "a" and "b,c"; with a comma it splits into "a;b" and
    // "c". Either way there are two columns, which is why the count alone cannot tell the
    // separators apart and the header text is checked as well.
    const std::string path = Write("opts.csv", "a;b,c\n1;2,5\n");
    form->OnImportDialog = [&](TImportForm& dialog) {
        EXPECT_EQ(dialog.Preview->columnCount(), 2);   // semicolon found
        EXPECT_TRUE(dialog.DecimalCommaCheck->isChecked());
        Choose(dialog.SeparatorBox, "Comma");
        EXPECT_EQ(dialog.Preview->columnCount(), 2);
        EXPECT_EQ(dialog.Preview->horizontalHeaderItem(0)->text().toStdString(), "a;b");
        // With no header the first line becomes a data row, so the preview has two rows and "a;b"
        // is the first cell.
        QTest::mouseClick(dialog.HeaderCheck, Qt::LeftButton);
        EXPECT_FALSE(dialog.HeaderCheck->isChecked());
        EXPECT_EQ(dialog.Preview->rowCount(), 2);
        EXPECT_EQ(dialog.Preview->item(0, 0)->text().toStdString(), "a;b");
        QTest::mouseClick(dialog.findChild<QPushButton*>("CancelBtn"), Qt::LeftButton);
    };
    // Cancel makes OpenTextFile return false and leaves the caption as it was.
    EXPECT_FALSE(Doc().OpenTextFile(path));
    EXPECT_EQ(Doc().Caption, "Varidex");
}

}   // namespace

namespace {

// Collects the item texts in display order, for comparing a level list with an expected vector.
std::vector<std::string> ListTexts(const QListWidget* list) {
    std::vector<std::string> texts;
    for (int i = 0; i < list->count(); ++i) texts.push_back(list->item(i)->text().toStdString());
    return texts;
}

}   // namespace

// The level list of a factor: numbers ascending, names as first seen; Up and Down reorder it
// and the design and the cells follow the order shown at OK.
TEST_F(ImportDialogTest, LevelListsShowTheOrderAndTheUserCanChangeIt) {
    // The time levels are first seen as t1, t3, t2. Dose values are first seen as 10 and then 2
    // but are numbers, so the list shows 2 and 10.
    const std::string path = Write("shuffled.csv",
                                   "id,time,dose,v\n"
                                   "s1,t1,10,1\ns1,t3,2,3\ns1,t2,10,2\n"
                                   "s2,t2,2,12\ns2,t1,2,11\ns2,t3,10,13\n");
    platform.DialogAnswers.push_back(TScriptedPlatformServices::TDialogAnswer{path, 1});
    int shown = 0;
    form->OnImportDialog = [&](TImportForm& dialog) {
        ++shown;
        Choose(dialog.SubjectBox, "id");
        Choose(dialog.FactorBoxes[0], "time");
        Choose(dialog.RoleBoxes[0], "within subjects");
        EXPECT_EQ(ListTexts(dialog.LevelLists[0]), (std::vector<std::string>{"t1", "t3", "t2"}));
        Choose(dialog.FactorBoxes[1], "dose");
        EXPECT_EQ(ListTexts(dialog.LevelLists[1]), (std::vector<std::string>{"2", "10"}));
        // Choosing the first item, (none), clears that factor's level list.
        dialog.FactorBoxes[1]->setCurrentIndex(0);   // (none)
        EXPECT_EQ(dialog.LevelLists[1]->count(), 0);
        // t2 up one place: t1, t2, t3; Down at the end and Up at the top do nothing.
        dialog.LevelLists[0]->setCurrentRow(2);
        QTest::mouseClick(dialog.LevelUpButtons[0], Qt::LeftButton);
        EXPECT_EQ(ListTexts(dialog.LevelLists[0]), (std::vector<std::string>{"t1", "t2", "t3"}));
        // Row 2 is now t3, the last item, so Down has nothing below it; row 0 has nothing above it
        // for Up.
        dialog.LevelLists[0]->setCurrentRow(2);
        QTest::mouseClick(dialog.LevelDownButtons[0], Qt::LeftButton);
        dialog.LevelLists[0]->setCurrentRow(0);
        QTest::mouseClick(dialog.LevelUpButtons[0], Qt::LeftButton);
        EXPECT_EQ(ListTexts(dialog.LevelLists[0]), (std::vector<std::string>{"t1", "t2", "t3"}));
        ClickOk(dialog);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    };
    form->findChild<QAction*>("ImportTable1")->trigger();
    ASSERT_EQ(shown, 1);
    EXPECT_EQ(Doc().Design.A().LevelNames, (std::vector<std::string>{"t1", "t2", "t3"}));
    // t1, t2, t3 of s1 and s2 in that order.
    const TSheet& sheet = Doc().Sheet;
    // Cell(column, row): each time level is a column in the order shown at OK, each subject a row
    // from row 4 on; for example s2 at t3 is row 5, column 3, which holds 13.
    EXPECT_EQ(sheet.Cell(1, 4), "1");
    EXPECT_EQ(sheet.Cell(2, 4), "2");
    EXPECT_EQ(sheet.Cell(3, 4), "3");
    EXPECT_EQ(sheet.Cell(3, 5), "13");
}

// A long table whose between-subject groups differ in size (sex by age: 4, 2, 2 and 3
// subjects; time within): each group's subjects fill its columns from the top, the cells below
// stay empty, and Results analyses the groups as they are.
TEST_F(ImportDialogTest, UnequalGroupsFillTheirColumnsFromTheTop) {
    // Group sizes: f-old s06, s03, s05, s04 (4); f-young s01, s02 (2); m-old s10, s11 (2); m-young
    // s09, s08, s07 (3). Within a group, subjects keep the table's order.
    const std::string path =
        Write("unequal.csv",
              "subject,sex,age,time,score\n"
              "s06,f,old,t1,18.0\ns06,f,old,t2,25.3\ns06,f,old,t3,24.8\n"
              "s01,f,young,t1,18.7\ns01,f,young,t2,21.7\ns01,f,young,t3,18.7\n"
              "s03,f,old,t1,17.2\ns03,f,old,t2,23.1\ns03,f,old,t3,22.1\n"
              "s09,m,young,t1,15.5\ns09,m,young,t2,18.1\ns09,m,young,t3,18.7\n"
              "s05,f,old,t1,21.0\ns05,f,old,t2,22.3\ns05,f,old,t3,23.3\n"
              "s02,f,young,t1,13.6\ns02,f,young,t2,12.2\ns02,f,young,t3,13.9\n"
              "s04,f,old,t1,14.2\ns04,f,old,t2,13.7\ns04,f,old,t3,12.2\n"
              "s10,m,old,t1,14.3\ns10,m,old,t2,19.1\ns10,m,old,t3,17.9\n"
              "s08,m,young,t1,18.2\ns08,m,young,t2,17.1\ns08,m,young,t3,20.4\n"
              "s11,m,old,t1,19.0\ns11,m,old,t2,25.3\ns11,m,old,t3,21.1\n"
              "s07,m,young,t1,14.2\ns07,m,young,t2,14.1\ns07,m,young,t3,17.4\n");
    platform.DialogAnswers.push_back(TScriptedPlatformServices::TDialogAnswer{path, 1});
    form->OnImportDialog = [&](TImportForm& dialog) {
        Choose(dialog.SubjectBox, "subject");
        Choose(dialog.FactorBoxes[0], "sex");
        Choose(dialog.FactorBoxes[1], "age");
        Choose(dialog.FactorBoxes[2], "time");
        Choose(dialog.RoleBoxes[2], "within subjects");
        ClickOk(dialog);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    };
    form->findChild<QAction*>("ImportTable1")->trigger();
    EXPECT_EQ(Doc().Design.Kind, OneWithinTwoBetween);
    EXPECT_TRUE(platform.MessageTexts().empty());
    // Columns f-old, f-young, m-old, m-young (levels in the order the table first names them)
    // by t1, t2, t3; rows 4 to 7 hold the data.
    const TSheet& sheet = Doc().Sheet;
    ASSERT_EQ(sheet.RowCount(), 8);
    // Numbers come back in their shortest form, so 18.0 is read as "18" and 21.0 as "21".
    const std::vector<std::vector<std::string>> rows = {
        {"18", "25.3", "24.8", "18.7", "21.7", "18.7", "14.3", "19.1", "17.9", "15.5", "18.1",
         "18.7"},
        {"17.2", "23.1", "22.1", "13.6", "12.2", "13.9", "19", "25.3", "21.1", "18.2", "17.1",
         "20.4"},
        {"21", "22.3", "23.3", "", "", "", "", "", "", "14.2", "14.1", "17.4"},
        {"14.2", "13.7", "12.2", "", "", "", "", "", "", "", "", ""},
    };
    // Columns are counted from 1 and the data starts at row 4, so the expected row r and column c
    // map to Cell(c + 1, r + 4).
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 12; ++c)
            EXPECT_EQ(sheet.Cell(c + 1, r + 4),
                      rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)])
                << "column " << c + 1 << ", row " << r + 1;

    // Results analyses the imported design at once; the memo's first line names the design and
    // lists the unequal group sizes in column order.
    form->ResultsBtn->click();
    const QStringList memo = windows->ResultsForm->Memo1->toPlainText().split('\n');
    ASSERT_GE(memo.size(), 2);
    EXPECT_EQ(memo[0].toStdString(),
              "ANOVA: Design 3 Factors 1 Within, 2 Between (unequal group sizes: n = 4, 2, 2, 3)");
    EXPECT_TRUE(platform.MessageTexts().empty());
}
