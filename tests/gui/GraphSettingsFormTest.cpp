// SPDX-License-Identifier: GPL-3.0-or-later
// The graph settings dialog: its controls and their defaults, enabling the line rows for the
// number of lines, live redrawing of the graph on every change, the range that waits for the
// next redraw, the font dialogs, and the program's reading and writing of the settings file
// with the main window's recent files, the windows' sizes and the sheet font.
#include <gtest/gtest.h>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/ScriptedPlatformServices.h"
#include "graph/GraphData.h"
#include "gui/ANOVAForm.h"
#include "gui/AboutForm.h"
#include "gui/GraphForm.h"
#include "gui/GraphSettingsForm.h"
#include "gui/MainForm.h"
#include "gui/QtLayout.h"
#include "gui/QtProgram.h"
#include "gui/QtResultsMemo.h"
#include "gui/QtSheetGrid.h"
#include "gui/ResultsForm.h"
#include "support/FileBytes.h"
#include "support/TempFolder.h"

namespace {

const std::string DataFolder = std::string(VARIDEX_TEST_DATA) + "/windows/";

void WhenModal(std::function<void()> action) { QTimer::singleShot(0, std::move(action)); }

int CountPixelsOf(const QImage& image, QRgb color) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == (color & 0xFFFFFF)) ++count;
    return count;
}

// A folder of the test for the settings file.
class SettingsTestBase : public ::testing::Test {
protected:

    std::string IniFile() const { return dir.File("varidex.ini"); }

    TScriptedPlatformServices platform;
    TTempFolder dir;
};

// The dialog alone.
class SettingsDialogTest : public SettingsTestBase {
protected:
    TGraphOptions graphOptions;
    TGraphSettingsForm form{graphOptions};

    std::vector<bool> RowEnabled(int k) const {
        const std::size_t i = static_cast<std::size_t>(k - 1);
        return {form.ShapeEdits[i]->isEnabled(), form.FillChecks[i]->isEnabled(),
                form.ColorEdits[i]->isEnabled()};
    }
};

TEST_F(SettingsDialogTest, ControlsStartWithTheDefaults) {
    EXPECT_EQ(form.windowTitle(), "Graph Settings");
    EXPECT_EQ(form.RangeBox->title(), "Vertical Range");
    EXPECT_EQ(form.LineBox->title(), "Line style");
    EXPECT_EQ(form.MinRangeEdit->value(), 0);
    EXPECT_EQ(form.MinRangeEdit->minimum(), -100000000);
    EXPECT_EQ(form.MaxRangeEdit->maximum(), 100000000);
    EXPECT_EQ(form.VertSpacing->minimum(), 0);
    EXPECT_EQ(form.VertSpacing->maximum(), 10000000);
    EXPECT_EQ(form.TitleEdit->text(), "ANOVA");
    EXPECT_EQ(form.VerticalLabelEdit->text(), "DV");
    EXPECT_EQ(form.HorEdit->text(), "Level");
    EXPECT_EQ(form.PenThickEdit->value(), 3);
    EXPECT_EQ(form.PenThickEdit->maximum(), 72);
    EXPECT_TRUE(form.GridCheck->isChecked());
    EXPECT_TRUE(form.ShowLegendCheck->isChecked());
    EXPECT_FALSE(form.SquareCheck->isChecked());
    EXPECT_FALSE(form.MonochromeCheck->isChecked());
    EXPECT_EQ(form.NodeSize->value(), 5);
    EXPECT_EQ(form.NodeSize->minimum(), 0);
    EXPECT_EQ(form.FontBtn->text(), "Font");
    EXPECT_EQ(form.OKBtn->text(), "OK");
    EXPECT_EQ(form.LineLabel->text(), "Shape            Fill                       Color");
    const int colors[] = {1, 2, 3, 4, 5, 6, 5, 8};
    for (int k = 1; k <= 8; ++k) {
        const std::size_t i = static_cast<std::size_t>(k - 1);
        EXPECT_EQ(form.ShapeEdits[i]->value(), k);
        EXPECT_EQ(form.ShapeEdits[i]->objectName(), QStringLiteral("Shape%1Edit").arg(k));
        EXPECT_FALSE(form.FillChecks[i]->isChecked());
        EXPECT_EQ(form.ColorEdits[i]->value(), colors[i]) << "row " << k;
        EXPECT_EQ(form.ColorEdits[i]->maximum(), 10);
    }
}

TEST_F(SettingsDialogTest, SetNumLinesEnablesTheRowsOfTheLines) {
    const struct {
        int lines;
        int enabledRows;   // rows 1..enabledRows enabled, the others disabled; n < 1 keeps them
    } cases[] = {{2, 2}, {0, 2}, {8, 8}, {1, 1}, {12, 8}, {0, 8}, {-3, 8}, {5, 5}};
    for (const auto& c : cases) {
        form.SetNumLines(c.lines);
        for (int k = 1; k <= 8; ++k) {
            const bool on = k <= c.enabledRows;
            EXPECT_EQ(RowEnabled(k), std::vector<bool>(3, on)) << c.lines << " lines, row " << k;
        }
        // The controls above the rows stay enabled.
        EXPECT_TRUE(form.MonochromeCheck->isEnabled());
        EXPECT_TRUE(form.NodeSize->isEnabled());
        EXPECT_TRUE(form.LineLabel->isEnabled());
    }
}

TEST_F(SettingsDialogTest, GridFontDialogKeepsTheChosenFont) {
    QFont font;
    form.RunFontDialog = [](QFont& f, const QString&) {
        EXPECT_EQ(f.family(), "Arial");
        EXPECT_EQ(f.pointSize(), 12);
        return false;
    };
    EXPECT_FALSE(form.GridFontDialog(font));
    EXPECT_EQ(graphOptions.SheetFont, TGraphFont());

    form.RunFontDialog = [](QFont& f, const QString&) {
        f = QFont("DejaVu Sans", 15);
        return true;
    };
    ASSERT_TRUE(form.GridFontDialog(font));
    EXPECT_EQ(graphOptions.SheetFont.Name, "DejaVu Sans");
    EXPECT_EQ(graphOptions.SheetFont.Size, 15);
    EXPECT_EQ(font.family(), "DejaVu Sans");
    EXPECT_EQ(font.pixelSize(), 20);
    // The graph font is another one.
    EXPECT_EQ(graphOptions.GraphFont, TGraphFont());
}

// The dialog in front of a graph window that shows a two-line graph.
class SettingsWithGraphTest : public SettingsTestBase {
protected:
    void SetUp() override {
        SettingsTestBase::SetUp();
        ASSERT_TRUE(doc.OpenTextFile(DataFolder + "group_time.vrz"));
        ASSERT_TRUE(doc.ComputeResults());
        form.OnGraphOptionsChanged = [this] { graph.DrawGraph(); };
        graph.OnChooseGraphFont = [this] { return form.GraphFontDialog(); };
        graph.OnSetup = [this](int lines) {
            form.SetNumLines(lines);
            form.exec();
        };
        graph.ShowGraph();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&graph));
        graph.FactorDrop->setCurrentIndex(1);   // BxA: two lines
        ASSERT_EQ(graphData.ColumnCount, 4);
    }

    const QImage& Picture() const { return graph.Image1->Picture(); }

    TDocument doc{platform};
    TGraphData graphData;
    TGraphOptions graphOptions;
    TGraphForm graph{graphData, graphOptions,    doc.Design, doc.Results.Conditions,
                     platform,  doc.NumberFormat};
    TGraphSettingsForm form{graphOptions, &graph};
};

TEST_F(SettingsWithGraphTest, EveryChangeRedrawsTheGraph) {
    form.LoadControls();
    QImage previous = Picture();
    auto redrawn = [&](const char* what) {
        EXPECT_NE(Picture(), previous) << what;
        previous = Picture();
    };
    // The caption, letter by letter.
    form.TitleEdit->clear();
    redrawn("caption cleared");
    for (const char* text : {"M", "Me", "Mea", "Means"}) {
        form.TitleEdit->setText(text);
        EXPECT_EQ(graphOptions.Caption, text);
        redrawn(text);
    }
    form.VerticalLabelEdit->setText("Score");
    EXPECT_EQ(graphOptions.VerticalCaption, "Score");
    redrawn("vertical caption");
    form.HorEdit->setText("Session");
    redrawn("horizontal caption");
    form.PenThickEdit->setValue(6);
    EXPECT_EQ(graph.LastDraw().Thickness, 6);
    redrawn("thickness");
    form.GridCheck->click();
    EXPECT_FALSE(graphOptions.GridLines);
    redrawn("grid lines");
    form.ShowLegendCheck->click();
    EXPECT_EQ(graph.LastDraw().LegendWidth, 0);
    redrawn("legend");
    form.SquareCheck->click();
    redrawn("square");
    form.MonochromeCheck->click();
    EXPECT_EQ(CountPixelsOf(Picture(), qRgb(0, 0, 255)), 0);
    redrawn("grayscale");
    form.ShapeEdits[1]->setValue(7);
    EXPECT_EQ(graphOptions.Shapes[1], 7);
    redrawn("shape");
    form.FillChecks[0]->click();
    EXPECT_TRUE(graphOptions.Fills[0]);
    redrawn("fill");
    form.ColorEdits[1]->setValue(10);
    EXPECT_EQ(graphOptions.Colors[1], 10);
    redrawn("colour");
    // A marker size below half the line thickness removes the markers.
    form.NodeSize->setValue(2);
    EXPECT_EQ(graph.LastDraw().Radius, -1);
    redrawn("marker size");
}

TEST_F(SettingsWithGraphTest, TypedRangeWaitsForTheNextRedraw) {
    const double automatic = graphOptions.RangeMin;
    form.LoadControls();
    const QImage before = Picture();
    form.MinRangeEdit->setValue(2);
    EXPECT_EQ(graphOptions.RangeMin, 2);
    EXPECT_EQ(Picture(), before);
    EXPECT_EQ(graph.LastDraw().Lo, automatic);
    // A resize draws with it; a new error choice restores the automatic range.
    graph.resize(graph.width() - 50, graph.height());
    QCoreApplication::processEvents();
    EXPECT_EQ(graph.LastDraw().Lo, 2);
    graph.ErrorDrop->setCurrentIndex(1);
    EXPECT_NE(graphOptions.RangeMin, 2);
}

// Types text into a range edit as the user does: select what it shows, then the keys.
void TypeInto(QDoubleSpinBox* edit, const char* text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

TEST_F(SettingsWithGraphTest, RangeNotInOrderAndSpacingOfZeroAreRefusedBesideTheField) {
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    const TGraphOptions before = graphOptions;
    ASSERT_GT(before.RangeMax, 2);
    ASSERT_LT(before.RangeMax, 20);

    // A minimum not below the maximum: the message beside the minimum, and the last valid
    // value stays (the "2" typed on the way to "25").
    TypeInto(form.MinRangeEdit, "25");
    EXPECT_TRUE(form.MinRangeMessage->isVisible());
    EXPECT_EQ(form.MinRangeMessage->text(), MinNotBelowMaxMessage);
    EXPECT_EQ(graphOptions.RangeMin, 2);
    EXPECT_EQ(graphOptions.RangeMax, before.RangeMax);
    // The maximum raised past it: both ends are taken and the message goes.
    TypeInto(form.MaxRangeEdit, "40");
    EXPECT_FALSE(form.MinRangeMessage->isVisible());
    EXPECT_EQ(graphOptions.RangeMin, 25);
    EXPECT_EQ(graphOptions.RangeMax, 40);
    // A maximum equal to the minimum is refused beside the maximum.
    TypeInto(form.MaxRangeEdit, "25");
    EXPECT_TRUE(form.MaxRangeMessage->isVisible());
    EXPECT_EQ(form.MaxRangeMessage->text(), MaxNotAboveMinMessage);
    EXPECT_EQ(graphOptions.RangeMax, 40);

    // A tick spacing of 0 is refused; a positive one is taken.
    const double spacing = graphOptions.TickSpacing;
    TypeInto(form.VertSpacing, "0");
    EXPECT_TRUE(form.SpacingMessage->isVisible());
    EXPECT_EQ(form.SpacingMessage->text(), SpacingNotPositiveMessage);
    EXPECT_EQ(graphOptions.TickSpacing, spacing);
    TypeInto(form.VertSpacing, "5");
    EXPECT_FALSE(form.SpacingMessage->isVisible());
    EXPECT_EQ(graphOptions.TickSpacing, 5);

    // The next draw uses the valid values; opening the dialog again clears the refusals.
    graph.RefreshBtnClick();
    EXPECT_EQ(graph.LastDraw().Lo, 25);
    EXPECT_EQ(graph.LastDraw().Hi, 40);
    form.hide();
    form.show();
    EXPECT_FALSE(form.MaxRangeMessage->isVisible());
    EXPECT_EQ(form.MaxRangeEdit->value(), 40);
    form.hide();
}

TEST_F(SettingsWithGraphTest, ShowingTheDialogShowsWhatTheGraphWrote) {
    graph.FactorDrop->setCurrentIndex(0);
    bool checked = false;
    WhenModal([&] {
        EXPECT_EQ(form.TitleEdit->text(), "Group*Time");
        EXPECT_DOUBLE_EQ(form.MaxRangeEdit->value(), graphOptions.RangeMax);
        // Three lines: rows 4 to 8 are greyed out.
        EXPECT_TRUE(form.ColorEdits[2]->isEnabled());
        EXPECT_FALSE(form.ColorEdits[3]->isEnabled());
        checked = true;
        form.OKBtn->click();
    });
    graph.SetupBtnClick();
    EXPECT_TRUE(checked);
    // Opening the dialog changes nothing by itself.
    EXPECT_EQ(graphOptions.Caption, "Group*Time");
}

TEST_F(SettingsWithGraphTest, FontButtonChangesTheGraphFont) {
    const QImage before = Picture();
    form.RunFontDialog = [](QFont& f, const QString&) {
        f = QFont("DejaVu Serif", 20);
        return true;
    };
    form.FontBtn->click();
    EXPECT_EQ(graphOptions.GraphFont.Name, "DejaVu Serif");
    EXPECT_EQ(graphOptions.GraphFont.Size, 20);
    EXPECT_NE(Picture(), before);
}

// The settings file with the program's windows, which read it at once (there is none yet).
class SettingsFileTest : public SettingsTestBase {
protected:
    TProgramWindows windows{platform, {}, IniFile()};
    TMainForm& main = *windows.MainForm;
    TDocument& doc = main.Document;
    TGraphForm& graph = *windows.GraphForm;
    TGraphSettingsForm& form = *windows.GraphSettingsForm;
};

TEST_F(SettingsFileTest, NoFileKeepsEveryDefault) {
    main.resize(900, 700);
    windows.ReadSettings();
    EXPECT_EQ(form.NodeSize->value(), 5);
    EXPECT_TRUE(form.GridCheck->isChecked());
    EXPECT_EQ(doc.RecentFiles[0], "");
    EXPECT_EQ(main.size(), QSize(900, 700));
    // The sheet shows the settings' sheet font: Arial, 12 points (16 pixels).
    EXPECT_EQ(main.DataGrid->font().family(), "Arial");
    EXPECT_EQ(main.DataGrid->font().pixelSize(), 16);
    EXPECT_FALSE(std::filesystem::exists(IniFile()));
}

TEST_F(SettingsFileTest, ReadTakesTheFileValuesAndTheirDefaults) {
    WriteBytes(IniFile(),
               "[BOOL]\nMonochrome=1\nGrid=0\nLegend=yes\nSquare=\n"
               "[STR]\nMRU1=/data/study1.vrz\nMRU2=\nMRU3=/data/study3.vrz\n"
               "[INT]\nGridWid=700\nGridHt=500\nGraphWid=300\n"
               "[GRID]\nFNTID=DejaVu Sans\nFNTSZ=12\n"
               "[GRAPH]\nFNTSZ=20\n");
    windows.ReadSettings();
    EXPECT_TRUE(form.MonochromeCheck->isChecked());
    EXPECT_FALSE(form.GridCheck->isChecked());
    EXPECT_FALSE(form.ShowLegendCheck->isChecked());   // "yes" is not "1"
    EXPECT_FALSE(form.SquareCheck->isChecked());
    EXPECT_TRUE(windows.GraphOptions.Grayscale);
    EXPECT_FALSE(windows.GraphOptions.GridLines);
    // A file without "NodeSz" gives marker size 3.
    EXPECT_EQ(form.NodeSize->value(), 3);
    EXPECT_EQ(windows.GraphOptions.MarkerSize, 3);
    EXPECT_EQ(doc.RecentFiles,
              (std::array<std::string, 5>{"/data/study1.vrz", "", "/data/study3.vrz", "", ""}));
    EXPECT_EQ(main.size(), QSize(700, 500));
    // The graph window's width comes back; its height, not in the file, stays.
    EXPECT_EQ(graph.width(), 300);
    EXPECT_EQ(graph.height(), LayoutPixels(852));
    // The sheet font applies to the sheet; a block without a font name changes nothing.
    EXPECT_EQ(main.DataGrid->font().family(), "DejaVu Sans");
    EXPECT_EQ(main.DataGrid->font().pixelSize(), 16);
    EXPECT_EQ(windows.GraphOptions.SheetFont.Name, "DejaVu Sans");
    EXPECT_EQ(windows.GraphOptions.GraphFont, TGraphFont());
}

TEST_F(SettingsFileTest, WriteStoresEveryKeyInOrder) {
    form.GridCheck->click();
    form.MonochromeCheck->click();
    form.NodeSize->setValue(7);
    windows.GraphOptions.GraphFont = TGraphFont{"DejaVu Serif", 14};
    doc.RecentFiles = {"/data/a.vrz", "/data/b.vrz", "", "", ""};
    main.resize(900, 700);
    ASSERT_TRUE(windows.WriteSettings());
    // The graph window was never shown: its created size.
    const std::string graphSize = "GraphWid=" + std::to_string(LayoutPixels(1584)) +
                                  "\nGraphHt=" + std::to_string(LayoutPixels(852)) + "\n";
    EXPECT_EQ(ReadBytes(IniFile()),
              "[BOOL]\nMonochrome=1\nGrid=0\nLegend=1\nSquare=0\nExtended=0\n"
              "[STR]\nMRU1=/data/a.vrz\nMRU2=/data/b.vrz\nMRU3=\nMRU4=\nMRU5=\n"
              "[INT]\nNodeSz=7\n" +
                  graphSize +
                  "GridWid=900\nGridHt=700\nResultsWid=983\nResultsHt=628\n"
                  "[GRID]\nFNTID=Arial\nFNTSZ=12\n"
                  "[GRAPH]\nFNTID=DejaVu Serif\nFNTSZ=14\n");
}

TEST_F(SettingsFileTest, WriteFailureLeavesNoFileAndSaysSo) {
    TProgramWindows elsewhere(platform, {}, dir.File("missing/folder/varidex.ini"));
    EXPECT_FALSE(elsewhere.WriteSettings());
    EXPECT_FALSE(std::filesystem::exists(dir.File("missing")));
    EXPECT_TRUE(platform.Messages.empty());
}

// The whole program's windows: the settings are read when they are created and written when
// the main window closes; the Results and Graph commands fill and show their windows.
class ProgramSettingsTest : public SettingsTestBase {
protected:
    std::unique_ptr<TProgramWindows> Start(const std::vector<std::string>& arguments = {}) {
        auto windows = std::make_unique<TProgramWindows>(platform, arguments, IniFile());
        windows->MainForm->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(windows->MainForm.get()));
        QCoreApplication::processEvents();   // the first showing's work
        return windows;
    }
    const std::string dose = DataFolder + "dose.vrz";
};

TEST_F(ProgramSettingsTest, SettingsWrittenAtExitAreReadAtTheNextStart) {
    {
        auto windows = Start();
        TMainForm& main = *windows->MainForm;
        main.OpenTextFile(dose);
        windows->GraphSettingsForm->NodeSize->setValue(9);
        windows->GraphSettingsForm->SquareCheck->click();
        main.resize(820, 610);
        windows->GraphForm->resize(700, 450);
        windows->ResultsForm->resize(640, 520);
        ASSERT_FALSE(main.Document.DataModified);
        EXPECT_TRUE(main.close());
        EXPECT_TRUE(platform.Questions.empty());
    }
    const std::string text = ReadBytes(IniFile());
    EXPECT_NE(text.find("MRU1=" + dose + "\n"), std::string::npos) << text;
    EXPECT_NE(text.find("NodeSz=9\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Square=1\n"), std::string::npos) << text;
    EXPECT_NE(text.find("GridWid=820\nGridHt=610\nResultsWid=640\nResultsHt=520\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("GraphWid=700\nGraphHt=450\n"), std::string::npos) << text;

    auto windows = Start();
    TMainForm& main = *windows->MainForm;
    EXPECT_EQ(windows->GraphSettingsForm->NodeSize->value(), 9);
    EXPECT_TRUE(windows->GraphSettingsForm->SquareCheck->isChecked());
    EXPECT_EQ(main.size(), QSize(820, 610));
    EXPECT_EQ(windows->GraphForm->size(), QSize(700, 450));
    EXPECT_EQ(windows->ResultsForm->size(), QSize(640, 520));
    EXPECT_EQ(main.Document.RecentFiles[0], dose);
    // The first showing reopened the most recent file.
    EXPECT_EQ(main.windowTitle(), "Varidex: dose.vrz");
    EXPECT_EQ(main.Document.Sheet.Cell(3, 4), "9");
}

TEST_F(ProgramSettingsTest, ExtendedStatisticsChoiceIsKeptBetweenRuns) {
    {
        auto windows = Start();
        EXPECT_FALSE(windows->ResultsForm->ExtendedMenu->isChecked());
        windows->ResultsForm->ExtendedMenu->trigger();
        EXPECT_TRUE(windows->MainForm->close());
    }
    EXPECT_NE(ReadBytes(IniFile()).find("Square=0\nExtended=1\n[STR]"), std::string::npos)
        << ReadBytes(IniFile());
    auto windows = Start();
    EXPECT_TRUE(windows->ResultsForm->ExtendedMenu->isChecked());
    windows->ResultsForm->ExtendedMenu->trigger();
    EXPECT_TRUE(windows->MainForm->close());
    EXPECT_NE(ReadBytes(IniFile()).find("Extended=0\n"), std::string::npos);
}

TEST_F(ProgramSettingsTest, SheetFontFollowsIntoTheResultsWindow) {
    WriteBytes(IniFile(), "[GRID]\nFNTID=DejaVu Sans\nFNTSZ=12\n");
    auto windows = Start();
    const QFont sheet = windows->MainForm->DataGrid->font();
    EXPECT_EQ(sheet.family(), "DejaVu Sans");
    EXPECT_EQ(windows->ResultsForm->DescriptiveGrid->font(), sheet);
    EXPECT_EQ(windows->ResultsForm->Memo1->font().pixelSize(), sheet.pixelSize());

    // The View menu's font command goes through the grid font dialog.
    windows->GraphSettingsForm->RunFontDialog = [](QFont& f, const QString&) {
        f = QFont("DejaVu Serif", 9);
        return true;
    };
    windows->MainForm->FontMenu->trigger();
    EXPECT_EQ(windows->MainForm->DataGrid->font().family(), "DejaVu Serif");
    EXPECT_EQ(windows->ResultsForm->DescriptiveGrid->font().family(), "DejaVu Serif");
    EXPECT_EQ(windows->GraphOptions.SheetFont.Size, 9);
}

TEST_F(ProgramSettingsTest, ResultsAndGraphCommandsShowTheirWindows) {
    auto windows = Start({dose});
    TMainForm& main = *windows->MainForm;
    EXPECT_EQ(main.windowTitle(), "Varidex: dose.vrz");
    EXPECT_EQ(main.DesignBtn->text(), "Design 1 Between Subject Factor");

    main.ResultsBtn->click();
    TResultsForm& results = *windows->ResultsForm;
    EXPECT_TRUE(results.isVisible());
    EXPECT_TRUE(
        results.Memo1->toPlainText().startsWith("ANOVA: Design 1 Between Subject Factor\n"));
    EXPECT_EQ(results.DescriptiveGrid->Sheet()->Cell(3, 4), "10.50");
    EXPECT_FALSE(windows->GraphForm->isVisible());

    main.GraphBtn->click();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(windows->GraphForm.get()));
    EXPECT_TRUE(windows->GraphData.Ready);
    EXPECT_FALSE(windows->GraphForm->Image1->Picture().isNull());

    // The results window's Graph command shows the graph without a new analysis.
    windows->GraphForm->close();
    main.Document.Sheet.SetCell(1, 4, "");
    results.GraphMenu->trigger();
    EXPECT_TRUE(windows->GraphForm->isVisible());
    EXPECT_TRUE(platform.Messages.empty());

    // A run stopped by an empty cell shows no window and clears the memo.
    results.close();
    windows->GraphForm->close();
    main.ResultsBtn->click();
    EXPECT_EQ(platform.MessageTexts(),
              std::vector<std::string>{"Unable to perform ANOVA - there are empty cells. "
                                       "Column A, row 1 is empty."});
    EXPECT_FALSE(results.isVisible());
    EXPECT_TRUE(results.Memo1->toPlainText().isEmpty());
    main.GraphBtn->click();
    EXPECT_FALSE(windows->GraphForm->isVisible());

    // Closing the main window closes the others.
    results.ShowResults();
    main.Document.DataModified = false;
    EXPECT_TRUE(main.close());
    EXPECT_FALSE(results.isVisible());
}

// Each program keeps its own graph table and settings. Its dialogs belong to the window they
// are modal to and go with it, also when the program ends while they are open.
TEST_F(ProgramSettingsTest, EachProgramOwnsItsGraphStateAndItsDialogs) {
    auto first = Start({dose});
    auto second = Start();
    EXPECT_EQ(first->AboutForm->parentWidget(), first->MainForm.get());
    EXPECT_EQ(first->ANOVAForm->parentWidget(), first->MainForm.get());
    EXPECT_EQ(first->GraphSettingsForm->parentWidget(), first->GraphForm.get());
    for (QWidget* window : {static_cast<QWidget*>(first->MainForm.get()),
                            static_cast<QWidget*>(first->ResultsForm.get()),
                            static_cast<QWidget*>(first->GraphForm.get())})
        EXPECT_EQ(window->parentWidget(), nullptr) << window->objectName().toStdString();

    first->MainForm->GraphBtn->click();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(first->GraphForm.get()));
    EXPECT_TRUE(first->GraphData.Ready);
    EXPECT_FALSE(second->GraphData.Ready);
    const QImage before = first->GraphForm->Image1->Picture();
    first->GraphSettingsForm->TitleEdit->setText("First");
    EXPECT_EQ(first->GraphOptions.Caption, "First");
    EXPECT_NE(first->GraphForm->Image1->Picture(), before);   // redrawn
    EXPECT_EQ(second->GraphOptions.Caption, "ANOVA");
    EXPECT_EQ(second->GraphSettingsForm->TitleEdit->text(), "ANOVA");

    first->GraphSettingsForm->show();
    first->AboutForm->show();
    const QPointer<QWidget> settings = first->GraphSettingsForm;
    const QPointer<QWidget> about = first->AboutForm;
    const QPointer<QWidget> design = first->ANOVAForm;
    first.reset();
    EXPECT_TRUE(settings.isNull());
    EXPECT_TRUE(about.isNull());
    EXPECT_TRUE(design.isNull());
    second->GraphSettingsForm->NodeSize->setValue(8);
    EXPECT_EQ(second->GraphOptions.MarkerSize, 8);
    EXPECT_TRUE(platform.Messages.empty());
    EXPECT_FALSE(std::filesystem::exists(IniFile()));   // no program closed
}

}   // namespace
