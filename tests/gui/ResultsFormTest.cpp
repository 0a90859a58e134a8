// SPDX-License-Identifier: GPL-3.0-or-later
// The results window over a document: an analysis run shown in the memo and the descriptive
// grid, the three copy commands, saving the results text, and a run that stops on an empty cell.
#include <gtest/gtest.h>
#include <QAccessible>
#include <QAction>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QScrollBar>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/Document.h"
#include "app/ScriptedPlatformServices.h"
#include "gui/QtResultsMemo.h"
#include "gui/QtSheetGrid.h"
#include "gui/ResultsForm.h"
#include "results/ComputeResults.h"
#include "results/ExtendedReport.h"
#include "results/ResultsText.h"
#include "support/FileBytes.h"
#include "support/TempFolder.h"

namespace {

const std::string DataFolder = std::string(VARIDEX_TEST_DATA) + "/windows/";

std::vector<std::string> SplitLines(const std::string& text, const std::string& eol = "\r\n") {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t at = text.find(eol); at != std::string::npos; at = text.find(eol, start)) {
        lines.push_back(text.substr(start, at - start));
        start = at + eol.size();
    }
    EXPECT_EQ(start, text.size()) << "the text does not end with a line break";
    return lines;
}

class ResultsWindowTest : public ::testing::Test {
protected:

    // Opens a fixture file and runs one analysis as the Results command does.
    bool Run(const std::string& name) {
        EXPECT_TRUE(doc.OpenTextFile(DataFolder + name));
        return form.ComputeResults(doc);
    }

    // The extended section of the document's data as a run that keeps every record writes it.
    std::string ReferenceExtended(bool simpleEffects = false) {
        TResults reference;
        reference.KeepSimpleEffects = true;
        std::unique_ptr<TCellBuffer> buffer;
        EXPECT_TRUE(::ComputeResults(doc.Sheet, doc.Design, doc.DesignUnspecified, doc.Transform,
                                     buffer, reference, doc.NumberFormat));
        return ExtendedStatisticsText(reference, "\r\n", doc.NumberFormat, simpleEffects);
    }

    TScriptedPlatformServices platform;
    TTempFolder dir;
    TDocument doc{platform};
    TResultsForm form{doc.Results, platform, doc.NumberFormat};
};

TEST_F(ResultsWindowTest, WindowLayoutAndMenus) {
    EXPECT_EQ(form.windowTitle(), "Results");
    EXPECT_TRUE(form.Memo1->isReadOnly());
    EXPECT_TRUE(form.Memo1->toPlainText().isEmpty());
    EXPECT_EQ(form.DescriptiveGrid->Sheet(), &doc.Results.Grid);
    EXPECT_EQ(doc.Results.Grid.RowCount(), 12);
    // A fixed-pitch font, so that the padded columns of the report line up.
    const QFontMetrics memoFont(form.Memo1->font());
    EXPECT_EQ(memoFont.horizontalAdvance("iiii"), memoFont.horizontalAdvance("WWWW"));
    const struct {
        QAction* action;
        const char* caption;
        QKeySequence key;
    } items[] = {
        {form.SaveMenu, "&Save results...", QKeySequence(Qt::CTRL | Qt::Key_S)},
        {form.CloseMenu, "&Close window", QKeySequence(Qt::CTRL | Qt::Key_W)},
        {form.CopyMenu, "&Copy", QKeySequence(Qt::CTRL | Qt::Key_C)},
        {form.CopyResultsMenu, "Copy &results only", QKeySequence()},
        {form.CopyDescriptivesMenu, "Copy &descriptives only", QKeySequence(Qt::CTRL | Qt::Key_D)},
        {form.GraphMenu, "&Graph", QKeySequence(Qt::CTRL | Qt::Key_G)},
    };
    for (const auto& item : items) {
        EXPECT_EQ(item.action->text(), item.caption);
        EXPECT_EQ(item.action->shortcut(), item.key) << item.caption;
    }
}

TEST_F(ResultsWindowTest, AnalysisRunFillsMemoAndGrid) {
    ASSERT_TRUE(Run("dose.vrz"));
    // The memo shows every results line in order.
    const QStringList memo = form.Memo1->toPlainText().split('\n');
    ASSERT_EQ(memo.size(), static_cast<qsizetype>(doc.Results.Memo.Lines().size()));
    for (qsizetype i = 0; i < memo.size(); ++i)
        EXPECT_EQ(memo[i].toStdString(), doc.Results.Memo.Lines()[static_cast<std::size_t>(i)]);
    // F and p as R gives them: summary(aov(y ~ g)) with the dose data: F = 25.94,
    // pf(36.75 / (12.75 / 9), 2, 9, lower.tail = FALSE) = 0.000183603.
    EXPECT_EQ(memo[0], "ANOVA: Design 1 Between Subject Factor");
    EXPECT_EQ(memo[1], "Dose F(2,9) = 25.9 p<0.000184 SS=73.50 MSe=1.42");
    EXPECT_TRUE(memo.contains("[low]vs[high] t(6)=6.57  p< 0.0006  Q=10.0820**"));

    // The grid shows the descriptive table: level names, statistic names and values.
    const TSheet& grid = *form.DescriptiveGrid->Sheet();
    ASSERT_EQ(grid.ColCount(), 4);
    const std::vector<std::vector<std::string>> expected = {
        {"Dose", "low", "mid", "high"},
        {"Mean", "4.50", "6.75", "10.50"},
        {"StDev", "1.29", "0.96", "1.29"},
        {"N", "4", "4", "4"},
    };
    const int rows[] = {0, 4, 5, 9};
    for (std::size_t r = 0; r < expected.size(); ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(grid.Cell(c, rows[r]), expected[r][static_cast<std::size_t>(c)])
                << "row " << rows[r] << " column " << c;

    // Every row shows without a vertical scroll bar.
    int height = 0;
    for (int r = 0; r < grid.RowCount(); ++r)
        height += form.DescriptiveGrid->Geometry().RowHeight(r);
    EXPECT_GE(form.DescriptiveGrid->height(), height);
}

TEST_F(ResultsWindowTest, StatusBarNamesTheSelectedStatistic) {
    ASSERT_TRUE(Run("dose.vrz"));
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    const QRect cell = form.DescriptiveGrid->CellRect(1, 4);
    QTest::mouseClick(form.DescriptiveGrid->viewport(), Qt::LeftButton, {}, cell.center());
    form.DescriptiveGridMouseMove();
    EXPECT_EQ(form.StatusPanel0->text(), "AMean = 4.50");
    EXPECT_EQ(form.StatusPanel1->text().trimmed(), "low");
}

TEST_F(ResultsWindowTest, CopyCommands) {
    ASSERT_TRUE(Run("dose.vrz"));

    // Copy: the memo lines, an empty line, the heading and the 12 grid rows of 4 cells; with
    // one factor, rows 1 and 2 are lines of three tabs.
    form.CopyMenu->trigger();
    EXPECT_EQ(platform.Clipboard, ResultsText(doc.Results));
    const std::vector<std::string> lines = SplitLines(platform.Clipboard);
    const std::size_t memoLines = doc.Results.Memo.Lines().size();
    ASSERT_EQ(lines.size(), memoLines + 2 + 12);
    EXPECT_EQ(lines[memoLines], "");
    EXPECT_EQ(lines[memoLines + 1], "DESCRIPTIVE DETAILS");
    EXPECT_EQ(lines[memoLines + 2], "Dose\tlow\tmid\thigh");
    EXPECT_EQ(lines[memoLines + 3], "\t\t\t");
    EXPECT_EQ(lines[memoLines + 4], "\t\t\t");
    EXPECT_EQ(lines[memoLines + 6], "Mean\t4.50\t6.75\t10.50");

    // Copy results only: the memo lines alone.
    form.CopyResultsMenu->trigger();
    EXPECT_EQ(SplitLines(platform.Clipboard), doc.Results.Memo.Lines());

    // Copy descriptives only: 8 rows of 3 values, no header rows and no labels.
    form.CopyDescriptivesMenu->trigger();
    const std::vector<std::string> values = SplitLines(platform.Clipboard);
    ASSERT_EQ(values.size(), 8u);
    EXPECT_EQ(values[0], "4.50\t6.75\t10.50");
    EXPECT_EQ(values[5], "4\t4\t4");
    for (const std::string& row : values)
        EXPECT_EQ(std::count(row.begin(), row.end(), '\t'), 2) << row;
    // The grid shows what was copied selected: every statistic.
    EXPECT_EQ(form.DescriptiveGrid->Selection(), (TGridRect{1, 4, 3, 11}));
}

TEST_F(ResultsWindowTest, SaveBeforeAnyRunSaysThereIsNoText) {
    form.SaveMenu->trigger();
    EXPECT_EQ(platform.MessageTexts(), std::vector<std::string>{"No text to save."});
    EXPECT_TRUE(platform.Dialogs.empty());
}

TEST_F(ResultsWindowTest, SaveWritesResultsTextAndAddsExtension) {
    ASSERT_TRUE(Run("dose.vrz"));
    const std::string expected = ResultsText(doc.Results) + "\r\n";

    // A name without an extension gets ".txt".
    platform.DialogAnswers.push_back(TScriptedPlatformServices::TDialogAnswer{dir.File("report")});
    form.SaveMenu->trigger();
    ASSERT_EQ(platform.Dialogs.size(), 1u);
    EXPECT_EQ(platform.Dialogs[0].Filter, "Text files|*.txt");
    EXPECT_EQ(ReadBytes(dir.File("report.txt")), expected);
    EXPECT_FALSE(std::filesystem::exists(dir.File("report")));
    // The file ends with the last grid row's line break and the final one.
    EXPECT_EQ(expected.substr(expected.size() - 4), "\r\n\r\n");

    // A name with an extension is kept, and an existing file is replaced.
    const std::string kept = dir.File("old.results");
    WriteBytes(kept, "previous text that is longer than nothing");
    platform.DialogAnswers.push_back(TScriptedPlatformServices::TDialogAnswer{kept});
    form.SaveMenu->trigger();
    EXPECT_EQ(ReadBytes(kept), expected);
    EXPECT_TRUE(platform.Messages.empty());

    // A cancelled dialog writes nothing.
    form.SaveMenu->trigger();
    EXPECT_EQ(platform.Dialogs.size(), 3u);
    EXPECT_TRUE(platform.Messages.empty());
}

TEST_F(ResultsWindowTest, SaveThatCannotBeWrittenIsReported) {
    ASSERT_TRUE(Run("dose.vrz"));
    // A folder where the file should be, and a path below a plain file.
    const std::string blocker = dir.File("plain.txt");
    WriteBytes(blocker, "keep me");
    ASSERT_TRUE(std::filesystem::create_directory(dir.File("folder.txt")));
    for (const std::string& target : {dir.File("folder.txt"), blocker + "/inner.txt"}) {
        platform.Messages.clear();
        platform.DialogAnswers.push_back(TScriptedPlatformServices::TDialogAnswer{target});
        form.SaveMenu->trigger();
        ASSERT_EQ(platform.Messages.size(), 1u) << target;
        EXPECT_EQ(platform.Messages[0].Text.rfind("Cannot save the results as \"" + target + "\": ",
                                                  0),
                  0u)
            << platform.Messages[0].Text;
        EXPECT_EQ(platform.Messages[0].Kind, TMessageKind::Error);
    }
    EXPECT_EQ(ReadBytes(blocker), "keep me");
    EXPECT_TRUE(std::filesystem::is_directory(dir.File("folder.txt")));
}

TEST_F(ResultsWindowTest, RunStoppedByAnEmptyCellKeepsTheGridAndClearsTheMemo) {
    ASSERT_TRUE(Run("dose.vrz"));
    const std::string mean(doc.Results.Grid.Cell(1, 4));
    doc.Sheet.SetCell(2, 5, "");
    EXPECT_FALSE(form.ComputeResults(doc));
    EXPECT_EQ(platform.MessageTexts(),
              std::vector<std::string>{"Unable to perform ANOVA - there are empty cells. "
                                       "Column B, row 2 is empty."});
    EXPECT_TRUE(form.Memo1->toPlainText().isEmpty());
    EXPECT_EQ(doc.Results.Grid.Cell(1, 4), mean);
    EXPECT_FALSE(form.isVisible());
}

TEST_F(ResultsWindowTest, GridFontResizesGridAndMemo) {
    ASSERT_TRUE(Run("dose.vrz"));
    QFont small("DejaVu Sans");
    small.setPixelSize(10);
    form.SetGridFont(small);
    const int smallHeight = form.DescriptiveGrid->height();
    const int smallRow = form.DescriptiveGrid->Geometry().RowHeight(4);
    QFont large = small;
    large.setPixelSize(30);
    form.SetGridFont(large);
    // The memo takes the size but keeps its fixed pitch.
    EXPECT_EQ(form.Memo1->font().pixelSize(), 30);
    const QFontMetrics memoFont(form.Memo1->font());
    EXPECT_EQ(memoFont.horizontalAdvance("iiii"), memoFont.horizontalAdvance("WWWW"));
    EXPECT_EQ(form.DescriptiveGrid->font().pixelSize(), 30);
    EXPECT_EQ(form.DescriptiveGrid->Geometry().RowHeight(4), smallRow + 20);
    // Ten visible rows (two header rows are hidden with one factor) grow by 20 pixels each.
    EXPECT_EQ(form.DescriptiveGrid->height(), smallHeight + 10 * 20);
}

TEST_F(ResultsWindowTest, CloseHidesAndKeepsTheContents) {
    ASSERT_TRUE(Run("dose.vrz"));
    form.ShowResults();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.CloseMenu->trigger();
    EXPECT_FALSE(form.isVisible());
    form.ShowResults();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.Memo1->toPlainText().split('\n').size(),
              static_cast<qsizetype>(doc.Results.Memo.Lines().size()));
}

TEST_F(ResultsWindowTest, ExtendedStatisticsFollowTheReportWhenChecked) {
    ASSERT_TRUE(Run("group_time.vrz"));
    EXPECT_EQ(form.ExtendedMenu->text(), "&Extended statistics");
    EXPECT_TRUE(form.ExtendedMenu->isCheckable());
    EXPECT_FALSE(form.ExtendedMenu->isChecked());
    const std::vector<std::string> report = doc.Results.Memo.Lines();
    const std::string plainCopy = ResultsText(doc.Results);
    // A run without the section keeps no pairwise records; checking the item works them out.
    const std::string extended = ReferenceExtended();
    ASSERT_EQ(extended.rfind("\r\nEXTENDED STATISTICS\r\n", 0), 0u);

    // Checked: the window shows the section after the report; Copy, Copy results only and Save
    // results end with it.
    form.ExtendedMenu->trigger();
    EXPECT_TRUE(form.ExtendedStatistics());
    const std::vector<std::string> shown = [&] {
        std::vector<std::string> lines;
        for (const QString& line : form.Memo1->toPlainText().split('\n'))
            lines.push_back(line.toStdString());
        return lines;
    }();
    std::vector<std::string> expected = report;
    for (const std::string& line : SplitLines(extended)) expected.push_back(line);
    EXPECT_EQ(shown, expected);
    form.CopyMenu->trigger();
    EXPECT_EQ(platform.Clipboard, plainCopy + extended);
    form.CopyResultsMenu->trigger();
    EXPECT_EQ(platform.Clipboard, ResultsLinesText(doc.Results) + extended);
    platform.DialogAnswers.push_back(
        TScriptedPlatformServices::TDialogAnswer{dir.File("extended.txt")});
    form.SaveMenu->trigger();
    EXPECT_EQ(ReadBytes(dir.File("extended.txt")), plainCopy + extended + "\r\n");

    // A new run keeps the choice and shows its own section.
    ASSERT_TRUE(form.ComputeResults(doc));
    EXPECT_EQ(form.Memo1->LineCount(), static_cast<qsizetype>(expected.size()));

    // Unchecked: everything as before.
    form.ExtendedMenu->trigger();
    EXPECT_FALSE(form.ExtendedStatistics());
    EXPECT_EQ(form.Memo1->LineCount(), static_cast<qsizetype>(report.size()));
    form.CopyMenu->trigger();
    EXPECT_EQ(platform.Clipboard, plainCopy);
    form.CopyResultsMenu->trigger();
    EXPECT_EQ(SplitLines(platform.Clipboard), report);
}

TEST_F(ResultsWindowTest, SimpleEffectsJoinTheExtendedSectionWhenChecked) {
    ASSERT_TRUE(Run("group_time.vrz"));
    EXPECT_EQ(form.SimpleEffectsMenu->text(), "&Simple effects");
    EXPECT_FALSE(form.SimpleEffectsMenu->toolTip().isEmpty());
    EXPECT_EQ(form.SimpleEffectsMenu->statusTip(), form.SimpleEffectsMenu->toolTip());
    EXPECT_TRUE(form.SimpleEffectsMenu->isCheckable());
    EXPECT_FALSE(form.SimpleEffectsMenu->isChecked());
    // Only the extended section shows them.
    EXPECT_FALSE(form.SimpleEffectsMenu->isEnabled());
    const std::string plainCopy = ResultsText(doc.Results);
    const std::string extended = ReferenceExtended();
    const std::string withSimple = ReferenceExtended(true);
    ASSERT_NE(withSimple.find("\r\nSimple effects: "), std::string::npos);
    EXPECT_EQ(extended.find("\r\nSimple effects: "), std::string::npos);

    form.ExtendedMenu->trigger();
    ASSERT_TRUE(form.SimpleEffectsMenu->isEnabled());
    const qsizetype extendedLines = form.Memo1->LineCount();
    form.SimpleEffectsMenu->trigger();
    EXPECT_GT(form.Memo1->LineCount(), extendedLines);
    EXPECT_NE(form.Memo1->toPlainText().indexOf("\nSimple effects: "), -1);
    form.CopyMenu->trigger();
    EXPECT_EQ(platform.Clipboard, plainCopy + withSimple);

    // A new run keeps them.
    ASSERT_TRUE(form.ComputeResults(doc));
    form.CopyMenu->trigger();
    EXPECT_EQ(platform.Clipboard, plainCopy + withSimple);

    form.SimpleEffectsMenu->trigger();
    EXPECT_EQ(form.Memo1->LineCount(), extendedLines);
    form.CopyMenu->trigger();
    EXPECT_EQ(platform.Clipboard, plainCopy + extended);
    // Checked but with the section hidden, the report is as plain as ever.
    form.SimpleEffectsMenu->trigger();
    form.ExtendedMenu->trigger();
    EXPECT_FALSE(form.SimpleEffectsMenu->isEnabled());
    form.CopyMenu->trigger();
    EXPECT_EQ(platform.Clipboard, plainCopy);
}

// The section asked for after a run describes that run: the transformed values it analysed and
// its design, whatever the sheet and the design have become since.
TEST_F(ResultsWindowTest, ExtendedSectionCheckedLaterDescribesTheRun) {
    for (const char* name : {"group_time.vrz", "dose.vrz"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(doc.OpenTextFile(DataFolder + name));
        doc.Transform = TTransform::Log;
        const std::string atRun = ReferenceExtended(true);
        ASSERT_TRUE(form.ComputeResults(doc));
        const std::string plainCopy = ResultsText(doc.Results);
        ASSERT_EQ(doc.Results.Transform, TTransform::Log);
        doc.Sheet.SetCell(1, 4, "1000");
        doc.Transform = TTransform::None;
        doc.Design.Factors[0].Name = "Renamed";
        form.ExtendedMenu->trigger();
        form.SimpleEffectsMenu->trigger();
        form.CopyMenu->trigger();
        EXPECT_EQ(platform.Clipboard, plainCopy + atRun);
        form.SimpleEffectsMenu->trigger();
        form.ExtendedMenu->trigger();
    }
}

// Once the document has let go of the run's values (as the main window does on closing), checking
// the section works nothing out and keeps the report.
TEST_F(ResultsWindowTest, ExtendedSectionAfterTheValuesAreGoneKeepsTheReport) {
    ASSERT_TRUE(Run("group_time.vrz"));
    const std::vector<std::string> report = doc.Results.Memo.Lines();
    doc.Buffer.reset();
    form.ExtendedMenu->trigger();
    EXPECT_TRUE(doc.Results.Pairs.empty());
    ASSERT_GE(form.Memo1->LineCount(), static_cast<qsizetype>(report.size()));
    EXPECT_EQ(form.Memo1->LineText(static_cast<qsizetype>(report.size()) - 1).toStdString(),
              report.back());
}

TEST_F(ResultsWindowTest, ExtendedSectionIsSelectedWithTheReport) {
    ASSERT_TRUE(Run("dose.vrz"));
    form.SetExtendedStatistics(true);
    form.resize(900, 600);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // Ctrl+A in the text area selects the report and the section as shown.
    form.Memo1->setFocus();
    QTest::keyClick(form.Memo1, Qt::Key_A, Qt::ControlModifier);
    form.Memo1->Copy();
    EXPECT_EQ(platform.Clipboard, form.Memo1->toPlainText().toStdString());
    EXPECT_NE(platform.Clipboard.find("\nEXTENDED STATISTICS\n"), std::string::npos);
    EXPECT_NE(platform.Clipboard.find("Pairwise comparisons (difference = first - second"),
              std::string::npos);
}

// A sheet of 110 conditions (5995 pairs, three blocks of them) whose pair lines come after the
// run, a few blocks of p values at a time from the event loop, each block's lines formed when
// they are read.
class StreamedPairLinesTest : public ResultsWindowTest {
protected:
    static constexpr int Conditions = 110;
    // Two within factors of 10 and 11 levels, 6 subjects.
    void SetUp() override {
        std::string file =
            "#Version:B\r\n#Factor1:10:A:a1:a2:a3:a4:a5:a6:a7:a8:a9:a10:w\r\n"
            "#Factor2:11:B:b1:b2:b3:b4:b5:b6:b7:b8:b9:b10:b11:w\r\n#Factor3:0:C:b\r\n"
            "#UNUSEDv:2\r\n";
        unsigned seed = 12345;
        for (int r = 0; r < 6; ++r) {
            for (int c = 1; c <= Conditions; ++c) {
                seed = seed * 1103515245u + 12345u;
                file += (c > 1 ? "\t" : "") + std::to_string(1000 + c % 7) + "." +
                        std::to_string((seed >> 16) % 10);
            }
            file += "\r\n";
        }
        wide = dir.File("wide.vrz");
        WriteBytes(wide, file);
    }
    bool RunWide() {
        EXPECT_TRUE(doc.OpenTextFile(wide));
        return form.ComputeResults(doc);
    }
    // The report of the open data as the command line's run writes it, all at once.
    TResults Reference() {
        TResults reference;
        std::unique_ptr<TCellBuffer> buffer;
        EXPECT_TRUE(::ComputeResults(doc.Sheet, doc.Design, doc.DesignUnspecified, doc.Transform,
                                     buffer, reference, doc.NumberFormat));
        return reference;
    }
    // Every line of the results, the ones formed on request too, each ended by '\n'.
    static std::string WholeText(const TResults& results) {
        return ResultsLinesText(results, "\n");
    }
    void PumpUntilComplete() {
        for (int i = 0; i < 100000 && !form.LinesComplete(); ++i) QCoreApplication::processEvents();
        EXPECT_TRUE(form.LinesComplete());
    }
    std::string wide;
};

TEST_F(StreamedPairLinesTest, LinesThatComeLaterMakeTheWholeReport) {
    ASSERT_TRUE(RunWide());
    const TResults reference = Reference();
    ASSERT_GT(reference.Memo.LineCount(), 4950u);
    // The first screen: the report and the first block of pairs, the rest still to come.
    EXPECT_FALSE(form.LinesComplete());
    const std::size_t first = doc.Results.Memo.LineCount();
    EXPECT_GT(first, 2048u);
    EXPECT_LT(first, reference.Memo.LineCount());
    EXPECT_EQ(form.Memo1->LineCount(), static_cast<qsizetype>(first));
    const std::string firstScreen = WholeText(doc.Results);
    EXPECT_EQ(firstScreen, reference.Memo.Text().substr(0, firstScreen.size()));

    // The view scrolled down stays where it is while the lines come.
    form.Memo1->verticalScrollBar()->setValue(100);
    PumpUntilComplete();
    EXPECT_EQ(WholeText(doc.Results), reference.Memo.Text());
    EXPECT_EQ(form.Memo1->LineCount(), static_cast<qsizetype>(reference.Memo.LineCount()));
    EXPECT_EQ(form.Memo1->FirstVisibleLine(), 100);
    EXPECT_EQ(form.Memo1->verticalScrollBar()->maximum() +
                  form.Memo1->verticalScrollBar()->pageStep(),
              static_cast<int>(reference.Memo.LineCount()));
    EXPECT_TRUE(platform.Messages.empty());
}

TEST_F(StreamedPairLinesTest, ViewFormsTheLinesItShowsFromTheWholeText) {
    ASSERT_TRUE(RunWide());
    PumpUntilComplete();
    const TResults reference = Reference();
    const std::vector<std::string> lines = reference.Memo.Lines();
    const qsizetype count = static_cast<qsizetype>(lines.size());
    ASSERT_EQ(form.Memo1->LineCount(), count);
    // The pair lines are kept as their p values, not as text.
    EXPECT_LT(doc.Results.Memo.Text().size(), reference.Memo.Text().size() / 2);

    // Lines read in jumps across the blocks and back, the last one too.
    for (qsizetype k = 0; k < 600; ++k) {
        const qsizetype i = k == 0 ? count - 1 : (k * 7919) % count;
        ASSERT_EQ(form.Memo1->LineText(i).toStdString(), lines[static_cast<std::size_t>(i)]) << i;
    }
    // A selection across every block.
    form.Memo1->Select({3, 2}, {count - 1, 5});
    std::string selected = lines[3].substr(2);
    for (std::size_t i = 4; i + 1 < lines.size(); ++i) selected += "\n" + lines[i];
    selected += "\n" + lines.back().substr(0, 5);
    EXPECT_EQ(form.Memo1->SelectedText().toStdString(), selected);

    // The keys scroll over the whole text, and the view draws its last screen.
    form.resize(900, 600);
    form.show();
    form.Memo1->setFocus();
    QTest::keyClick(form.Memo1, Qt::Key_End, Qt::ControlModifier);
    QScrollBar* bar = form.Memo1->verticalScrollBar();
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_EQ(bar->maximum() + bar->pageStep(), static_cast<int>(count));
    const QImage end = form.Memo1->viewport()->grab().toImage();
    EXPECT_FALSE(end.isNull());
    QTest::keyClick(form.Memo1, Qt::Key_PageUp);
    EXPECT_EQ(bar->value(), bar->maximum() - bar->pageStep());
    QTest::keyClick(form.Memo1, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(bar->value(), 0);

    // A screen reader reads the whole text.
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(form.Memo1);
    ASSERT_NE(face, nullptr);
    std::string whole = reference.Memo.Text();
    whole.pop_back();
    EXPECT_EQ(face->text(QAccessible::Value).toStdString(), whole);
    ASSERT_NE(face->textInterface(), nullptr);
    EXPECT_EQ(face->textInterface()->characterCount(), static_cast<int>(whole.size()));
}

TEST_F(StreamedPairLinesTest, CommandsThatTakeTheWholeTextWaitForTheLastLine) {
    const auto run = [&] {
        EXPECT_TRUE(form.ComputeResults(doc));
        EXPECT_FALSE(form.LinesComplete());
    };
    ASSERT_TRUE(RunWide());
    const TResults reference = Reference();

    form.CopyMenu->trigger();
    EXPECT_EQ(platform.Clipboard, ResultsText(reference));

    run();
    form.CopyResultsMenu->trigger();
    EXPECT_EQ(platform.Clipboard, ResultsLinesText(reference));

    run();
    platform.DialogAnswers.push_back(TScriptedPlatformServices::TDialogAnswer{dir.File("r.txt")});
    form.SaveMenu->trigger();
    EXPECT_EQ(ReadBytes(dir.File("r.txt")), ResultsText(reference) + "\r\n");

    run();
    form.Memo1->selectAll();
    form.Memo1->Copy();
    EXPECT_EQ(platform.Clipboard + "\n", reference.Memo.Text());

    // The extended section follows the last pair line.
    run();
    form.SetExtendedStatistics(true);
    EXPECT_TRUE(form.LinesComplete());
    EXPECT_EQ(form.Memo1->LineCount(),
              static_cast<qsizetype>(reference.Memo.LineCount() +
                                     SplitLines(ReferenceExtended()).size()));
}

TEST_F(StreamedPairLinesTest, RunWhileLinesComeStartsAfresh) {
    ASSERT_TRUE(RunWide());
    QCoreApplication::processEvents();
    // Another run of the same data drops the lines of the first and makes its own.
    ASSERT_TRUE(form.ComputeResults(doc));
    PumpUntilComplete();
    EXPECT_EQ(WholeText(doc.Results), Reference().Memo.Text());

    // A small design, whose lines are all in at once, replaces lines still to come.
    ASSERT_TRUE(RunWide());
    QCoreApplication::processEvents();
    ASSERT_TRUE(Run("dose.vrz"));
    EXPECT_TRUE(form.LinesComplete());
    const std::string small = WholeText(doc.Results);
    EXPECT_EQ(small, Reference().Memo.Text());
    for (int i = 0; i < 50; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(WholeText(doc.Results), small);
    EXPECT_EQ(form.Memo1->LineCount(), static_cast<qsizetype>(doc.Results.Memo.LineCount()));
}

TEST_F(StreamedPairLinesTest, ClosedWindowWhileLinesCome) {
    // Closed (hidden), the window still takes the lines in.
    ASSERT_TRUE(RunWide());
    form.ShowResults();
    form.CloseMenu->trigger();
    PumpUntilComplete();
    EXPECT_EQ(WholeText(doc.Results), Reference().Memo.Text());

    // A window destroyed while they come leaves lines that nobody makes; the next run
    // replaces them.
    {
        TResultsForm gone(doc.Results, platform, doc.NumberFormat);
        ASSERT_TRUE(gone.ComputeResults(doc));
        EXPECT_FALSE(gone.LinesComplete());
    }
    for (int i = 0; i < 50; ++i) QCoreApplication::processEvents();
    ASSERT_TRUE(form.ComputeResults(doc));
    PumpUntilComplete();
    EXPECT_EQ(WholeText(doc.Results), Reference().Memo.Text());
}

TEST(ResultsFileNameTest, ExtensionIsAddedOnlyWhenMissing) {
    const struct {
        const char* typed;
        const char* saved;
    } cases[] = {
        {"/tmp/report", "/tmp/report.txt"},     {"/tmp/report.txt", "/tmp/report.txt"},
        {"/tmp/report.csv", "/tmp/report.csv"}, {"/tmp/v1.2/report", "/tmp/v1.2/report.txt"},
        {"/tmp/.hidden", "/tmp/.hidden.txt"},   {"report", "report.txt"},
    };
    for (const auto& c : cases) EXPECT_EQ(ResultsFileName(c.typed), c.saved) << c.typed;
}

}   // namespace
