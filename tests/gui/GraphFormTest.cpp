// SPDX-License-Identifier: GPL-3.0-or-later
// The graph window over an analysed document: the selectors for one-, two- and three-factor
// designs, the graph drawn into the image area, redrawing on resize and on selector changes,
// copying, saving, the font and the settings dialog.
#include <gtest/gtest.h>
#include <cmath>

#include <QAction>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QXmlStreamReader>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/Document.h"
#include "app/ScriptedPlatformServices.h"
#include "graph/GraphData.h"
#include "gui/GraphForm.h"
#include "gui/GraphSettingsForm.h"
#include "gui/ResultsForm.h"
#include "sheet/Transforms.h"
#include "support/FileBytes.h"
#include "support/TempFolder.h"

namespace {

const std::string DataFolder = std::string(VARIDEX_TEST_DATA) + "/windows/";

// Runs action once the modal dialog has started its event loop.
void WhenModal(std::function<void()> action) { QTimer::singleShot(0, std::move(action)); }

QStringList Items(const QComboBox& box) {
    QStringList items;
    for (int i = 0; i < box.count(); ++i) items << box.itemText(i);
    return items;
}

// An SVG document read as XML: its root element, its view box, and the texts it writes.
struct TSvg {
    bool WellFormed = false;
    QString Root, ViewBox;
    QStringList Texts;
};

TSvg ReadSvg(const QByteArray& bytes) {
    TSvg svg;
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        if (svg.Root.isEmpty()) {
            svg.Root = xml.name().toString();
            svg.ViewBox = xml.attributes().value("viewBox").toString();
        } else if (xml.name() == QLatin1String("text")) {
            svg.Texts << xml.readElementText().trimmed();
        }
    }
    svg.WellFormed = !xml.hasError() && !svg.Root.isEmpty();
    return svg;
}

int CountPixels(const QImage& image, QRgb color) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == (color & 0xFFFFFF)) ++count;
    return count;
}

class GraphWindowTest : public ::testing::Test {
protected:

    // Opens a fixture, runs the analysis and shows the graph window, as the Graph command does.
    void Open(const std::string& name) {
        ASSERT_TRUE(doc.OpenTextFile(DataFolder + name));
        ASSERT_TRUE(doc.ComputeResults());
        form.Residuals = &doc.Results.Residuals;   // as the program hands them over
        form.ShowGraph();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        QCoreApplication::processEvents();
    }

    const QImage& Picture() const { return form.Image1->Picture(); }

    TScriptedPlatformServices platform;
    TTempFolder dir;
    TDocument doc{platform};
    TGraphData graphData;
    TGraphOptions graphOptions;
    TGraphForm form{graphData, graphOptions,    doc.Design, doc.Results.Conditions,
                    platform,  doc.NumberFormat};
};

TEST_F(GraphWindowTest, WindowLayoutAndMenus) {
    EXPECT_EQ(form.windowTitle(), "Graphics");
    EXPECT_EQ(form.OptionBtn->text(), "Options");
    EXPECT_EQ(Items(*form.ErrorDrop),
              (QStringList{"No Error Bars", "Standard Deviation", "Standard Error", "Variance",
                           "Confidence Intervals"}));
    EXPECT_EQ(form.ErrorDrop->currentIndex(), 0);
    EXPECT_EQ(form.Factor3Edit->minimum(), 1);
    EXPECT_EQ(form.Factor3Edit->maximum(), 99);
    EXPECT_EQ(form.Factor3Edit->value(), 1);
    const struct {
        QAction* action;
        const char* caption;
        QKeySequence key;
    } items[] = {
        {form.SaveMenu, "&Save graph...", QKeySequence(Qt::CTRL | Qt::Key_S)},
        {form.CloseMenu, "&Close window", QKeySequence(Qt::CTRL | Qt::Key_W)},
        {form.CopyMenu, "&Copy", QKeySequence(Qt::CTRL | Qt::Key_C)},
        {form.FontMenu, "&Font...", QKeySequence(Qt::CTRL | Qt::Key_F)},
        {form.OptionsMenu, "&Options...", QKeySequence(Qt::CTRL | Qt::Key_O)},
        {form.RefreshMenu, "&Refresh graph", QKeySequence(Qt::CTRL | Qt::Key_R)},
    };
    for (const auto& item : items) {
        EXPECT_EQ(item.action->text(), item.caption);
        EXPECT_EQ(item.action->shortcut(), item.key) << item.caption;
    }
    EXPECT_FALSE(form.RefreshMenu->isVisible());
    // Nothing is drawn before the window is first shown.
    EXPECT_TRUE(Picture().isNull());
}

TEST_F(GraphWindowTest, OneFactorDrawsOneLineWithoutSelectors) {
    Open("dose.vrz");
    EXPECT_FALSE(form.FactorDrop->isVisible());
    EXPECT_FALSE(form.Factor3Edit->isVisible());
    const TGraphData& data = graphData;
    ASSERT_TRUE(data.Ready);
    EXPECT_EQ(data.ColumnCount, 2);
    EXPECT_EQ(data.PositionCount, 3);
    EXPECT_EQ(data.LineName(1), "Dose");
    EXPECT_EQ(data.PositionName(3), "high");
    EXPECT_FLOAT_EQ(data.Value(3, 1), 10.5f);
    EXPECT_EQ(graphOptions.Caption, "Dose");
    // Means 4.50 to 10.50 (the error columns repeat them): spacing 1, range 4 to 11.
    EXPECT_EQ(graphOptions.RangeMin, 4);
    EXPECT_EQ(graphOptions.RangeMax, 11);
    EXPECT_EQ(graphOptions.TickSpacing, 1);

    // The picture has the image area's size and shows the blue line of line 1.
    ASSERT_FALSE(Picture().isNull());
    EXPECT_EQ(Picture().size(), form.Image1->size());
    EXPECT_TRUE(form.LastDraw().Drawn);
    EXPECT_GT(CountPixels(Picture(), qRgb(0, 0, 255)), 100);
    EXPECT_EQ(CountPixels(Picture(), qRgb(255, 0, 0)), 0);
}

TEST_F(GraphWindowTest, TwoFactorsOfferTwoArrangements) {
    Open("group_time.vrz");
    EXPECT_TRUE(form.FactorDrop->isVisible());
    EXPECT_FALSE(form.Factor3Edit->isVisible());
    EXPECT_EQ(Items(*form.FactorDrop), (QStringList{"AxB", "BxA"}));
    EXPECT_EQ(form.FactorDrop->currentIndex(), 0);
    // AxB: Group along the axis, one line per Time level.
    EXPECT_EQ(graphData.PositionCount, 2);
    EXPECT_EQ(graphData.ColumnCount, 6);
    EXPECT_EQ(graphOptions.Caption, "Group*Time");
    // Lines 1 to 3: blue, red, green.
    EXPECT_GT(CountPixels(Picture(), qRgb(255, 0, 0)), 50);
    EXPECT_GT(CountPixels(Picture(), qRgb(0, 128, 0)), 50);

    // BxA: Time along the axis, one line per group; old at t3 has mean 6.70.
    form.FactorDrop->setCurrentIndex(1);
    EXPECT_EQ(graphData.PositionCount, 3);
    EXPECT_EQ(graphData.ColumnCount, 4);
    EXPECT_EQ(graphData.LineName(2), "old");
    EXPECT_FLOAT_EQ(graphData.Value(3, 2), 6.70f);
    EXPECT_EQ(graphOptions.Caption, "Group*Time");
    EXPECT_EQ(CountPixels(Picture(), qRgb(0, 128, 0)), 0);
}

TEST_F(GraphWindowTest, ThreeFactorsLimitTheHeldLevel) {
    // Sex (2 levels) x Age (3) x Dose (4).
    Open("three_factor.vrz");
    EXPECT_TRUE(form.Factor3Edit->isVisible());
    EXPECT_EQ(Items(*form.FactorDrop), (QStringList{"AxB", "BxA", "AxC", "CxA", "BxC", "CxB"}));
    const struct {
        int arrangement;
        int limit;
        const char* caption;   // with held level 1
    } cases[] = {
        {0, 4, "Sex*Age at d1"},     {1, 4, "Sex*Age at d1"}, {2, 3, "Sex*Dose at young"},
        {3, 3, "Sex*Dose at young"}, {4, 2, "Age*Dose at f"}, {5, 2, "Age*Dose at f"},
    };
    for (const auto& c : cases) {
        form.Factor3Edit->setValue(1);
        form.FactorDrop->setCurrentIndex(c.arrangement);
        EXPECT_EQ(form.Factor3Edit->maximum(), c.limit) << c.arrangement;
        EXPECT_EQ(graphOptions.Caption, c.caption) << c.arrangement;
    }

    // The held level follows the edit, and a change of arrangement keeps it within range.
    form.FactorDrop->setCurrentIndex(2);   // AxC, Age held
    form.Factor3Edit->setValue(2);
    EXPECT_EQ(graphOptions.Caption, "Sex*Dose at mid");
    form.FactorDrop->setCurrentIndex(0);   // AxB, Dose held
    form.Factor3Edit->setValue(4);
    EXPECT_EQ(graphOptions.Caption, "Sex*Age at d4");
    form.FactorDrop->setCurrentIndex(4);   // BxC, Sex held
    EXPECT_EQ(form.Factor3Edit->value(), 2);
    EXPECT_EQ(graphOptions.Caption, "Age*Dose at m");
    // Position p, line l with Sex at level 2: condition (2 - 1) * 12 + (p - 1) * 4 + l.
    EXPECT_FLOAT_EQ(graphData.Value(1, 1), std::stof(std::string(doc.Results.Grid.Cell(13, 4))));
    EXPECT_FLOAT_EQ(graphData.Value(3, 4), std::stof(std::string(doc.Results.Grid.Cell(24, 4))));
}

TEST_F(GraphWindowTest, ErrorChoiceRebuildsTheDataAndReplacesATypedRange) {
    Open("dose.vrz");
    graphOptions.RangeMin = -50;
    graphOptions.Caption = "typed";
    form.ErrorDrop->setCurrentIndex(1);   // standard deviation
    const TGraphData& data = graphData;
    // The deviation unrounded, as the records hold it (the grid shows 1.29).
    EXPECT_FLOAT_EQ(data.Value(1, 2), static_cast<float>(doc.Results.Conditions[0].SD));
    EXPECT_NE(data.Value(1, 2), 1.29f);
    // Values 0.96 to 10.50 (means and deviations): spacing 1, range 0 to 11.
    EXPECT_EQ(graphOptions.RangeMin, 0);
    EXPECT_EQ(graphOptions.RangeMax, 11);
    EXPECT_EQ(graphOptions.TickSpacing, 1);
    EXPECT_EQ(graphOptions.Caption, "Dose");
    EXPECT_TRUE(form.LastDraw().ErrorBars);
}

TEST_F(GraphWindowTest, ResizeRedrawsWithoutRereadingTheData) {
    Open("dose.vrz");
    doc.Results.Conditions[0].Mean = 99;
    form.resize(form.width() - 200, form.height() - 100);
    QCoreApplication::processEvents();
    EXPECT_EQ(Picture().size(), form.Image1->size());
    EXPECT_FLOAT_EQ(graphData.Value(1, 1), 4.5f);
}

TEST_F(GraphWindowTest, ShowingAShownWindowRereadsTheDescriptives) {
    Open("group_time.vrz");
    form.FactorDrop->setCurrentIndex(1);
    doc.Results.Conditions[5].Mean = 7.25;   // old, t3
    form.ShowGraph();
    EXPECT_EQ(form.FactorDrop->currentIndex(), 1);
    EXPECT_FLOAT_EQ(graphData.Value(3, 2), 7.25f);
}

TEST_F(GraphWindowTest, MeanThatIsNotANumberIsReportedAndNothingIsDrawn) {
    Open("dose.vrz");
    const QImage before = Picture();
    doc.Results.Conditions[1].Mean = std::nan("");
    form.ErrorDrop->setCurrentIndex(2);
    EXPECT_EQ(platform.MessageTexts(), std::vector<std::string>{"\"NaN\" is an invalid float"});
    EXPECT_FALSE(graphData.Ready);
    EXPECT_EQ(Picture(), before);
}

TEST_F(GraphWindowTest, CopyPutsADoubleSizePictureAndItsSvgOnTheClipboard) {
    Open("dose.vrz");
    const QSize area = form.Image1->size();
    const QImage before = Picture();
    QTest::keyClick(&form, Qt::Key_C, Qt::ControlModifier);
    ASSERT_TRUE(platform.ClipboardImage.has_value());
    EXPECT_EQ(platform.ClipboardImage->Width, 2 * area.width());
    EXPECT_EQ(platform.ClipboardImage->Height, 2 * area.height());
    // Drawn at twice the size: thicker lines and larger text than on screen.
    EXPECT_EQ(form.LastDraw().Thickness, 2 * graphOptions.LineThickness);
    EXPECT_TRUE(form.LastDraw().Copied);
    // The SVG beside it: XML of the same drawing, with the captions as text.
    const TSvg svg = ReadSvg(QByteArray::fromStdString(platform.ClipboardSvg));
    ASSERT_TRUE(svg.WellFormed);
    EXPECT_EQ(svg.Root, "svg");
    EXPECT_EQ(svg.ViewBox,
              QStringLiteral("0 0 %1 %2").arg(2 * area.width()).arg(2 * area.height()));
    EXPECT_TRUE(svg.Texts.contains("Dose"));
    EXPECT_TRUE(svg.Texts.contains("DV"));
    EXPECT_TRUE(svg.Texts.contains("high"));
    // The image area keeps its picture.
    EXPECT_EQ(Picture().size(), area);
    EXPECT_EQ(Picture(), before);
}

TEST_F(GraphWindowTest, SaveWritesTheTypeChosenUnderItsExtension) {
    Open("dose.vrz");
    platform.DialogAnswers.push_back(
        TScriptedPlatformServices::TDialogAnswer{dir.File("means.jpg")});
    form.SaveMenu->trigger();
    ASSERT_EQ(platform.Dialogs.size(), 1u);
    EXPECT_EQ(platform.Dialogs[0].Filter, "PNG|*.png|SVG|*.svg|PDF|*.pdf");
    EXPECT_EQ(platform.Dialogs[0].FilterIndex, 1);   // PNG unless chosen otherwise
    QImage saved;
    ASSERT_TRUE(saved.load(QString::fromStdString(dir.File("means.png")), "PNG"));
    EXPECT_EQ(saved.size(), form.Image1->size());
    EXPECT_FALSE(std::filesystem::exists(dir.File("means.jpg")));
    EXPECT_TRUE(platform.Messages.empty());

    // SVG and PDF by the file type chosen, whatever the name's extension.
    platform.DialogAnswers.push_back(
        TScriptedPlatformServices::TDialogAnswer{dir.File("means.png"), 2});
    form.SaveMenu->trigger();
    const TSvg svg = ReadSvg(QByteArray::fromStdString(ReadBytes(dir.File("means.svg"))));
    ASSERT_TRUE(svg.WellFormed);
    EXPECT_TRUE(svg.Texts.contains("Level"));
    // The dialog comes back with the type and name last chosen.
    EXPECT_EQ(platform.Dialogs.back().FilterIndex, 1);
    platform.DialogAnswers.push_back(
        TScriptedPlatformServices::TDialogAnswer{dir.File("means"), 3});
    form.SaveMenu->trigger();
    EXPECT_EQ(platform.Dialogs.back().FilterIndex, 2);
    EXPECT_EQ(platform.Dialogs.back().FileName, dir.File("means.svg"));
    EXPECT_EQ(ReadBytes(dir.File("means.pdf")).rfind("%PDF", 0), 0u);
    EXPECT_TRUE(platform.Messages.empty());

    // A cancelled dialog saves nothing.
    std::filesystem::remove(dir.File("means.png"));
    form.SaveMenu->trigger();
    EXPECT_FALSE(std::filesystem::exists(dir.File("means.png")));
}

TEST_F(GraphWindowTest, QQPlotTabShowsSavesAndCopiesThePlotOfTheResiduals) {
    Open("group_time.vrz");
    ASSERT_EQ(form.ViewTabs->count(), 2);
    EXPECT_EQ(form.ViewTabs->tabText(0), "&Means graph");
    EXPECT_EQ(form.ViewTabs->tabText(1), "&Q-Q plot");
    EXPECT_EQ(form.View(), TGraphView::Means);
    const QImage means = Picture();
    const QSize area = form.Image1->size();

    // Alt+Q: the Q-Q plot, without the selectors of the means graph.
    QTest::keyClick(&form, Qt::Key_Q, Qt::AltModifier);
    EXPECT_EQ(form.View(), TGraphView::QQ);
    EXPECT_FALSE(form.ErrorDrop->isVisible());
    EXPECT_FALSE(form.FactorDrop->isVisible());
    EXPECT_TRUE(form.LastDraw().Drawn);
    EXPECT_EQ(Picture().size(), area);
    EXPECT_NE(Picture(), means);
    EXPECT_TRUE(platform.Messages.empty());

    // Save and Copy take the plot shown.
    platform.DialogAnswers.push_back(
        TScriptedPlatformServices::TDialogAnswer{dir.File("qq.svg"), 2});
    form.SaveMenu->trigger();
    const TSvg saved = ReadSvg(QByteArray::fromStdString(ReadBytes(dir.File("qq.svg"))));
    ASSERT_TRUE(saved.WellFormed);
    EXPECT_TRUE(saved.Texts.contains(QQCaption));
    EXPECT_TRUE(saved.Texts.contains(QQHorizontalCaption));
    EXPECT_FALSE(saved.Texts.contains("Group*Time"));
    QTest::keyClick(&form, Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(ReadSvg(QByteArray::fromStdString(platform.ClipboardSvg))
                    .Texts.contains(QQVerticalCaption));

    // Alt+M: back to the means graph as it was.
    QTest::keyClick(&form, Qt::Key_M, Qt::AltModifier);
    EXPECT_EQ(form.View(), TGraphView::Means);
    EXPECT_TRUE(form.ErrorDrop->isVisible());
    EXPECT_TRUE(form.FactorDrop->isVisible());
    EXPECT_EQ(Picture(), means);
}

TEST_F(GraphWindowTest, WithinIntervalOfferedOnlyWithAWithinFactor) {
    const QStringList between{"No Error Bars", "Standard Deviation", "Standard Error", "Variance",
                              "Confidence Intervals"};
    Open("group_time.vrz");
    EXPECT_EQ(Items(*form.ErrorDrop), between + QStringList{"CI (within, Morey)"});
    form.ErrorDrop->setCurrentIndex(MoreyErrorIndex);
    // AxB: line l at position p is condition (p - 1) * 3 + l; its bar is its Morey half-width.
    const int n = graphData.ColumnCount / 2;
    for (int p = 1; p <= graphData.PositionCount; ++p)
        for (int l = 1; l <= n; ++l) {
            const double morey =
                doc.Results.Conditions[static_cast<std::size_t>((p - 1) * 3 + l - 1)].CIMorey;
            ASSERT_TRUE(std::isfinite(morey));
            EXPECT_FLOAT_EQ(graphData.Value(p, n + l), static_cast<float>(morey));
        }
    EXPECT_TRUE(platform.Messages.empty());

    // A between-subject design has no such interval: the choice goes back to no bars.
    Open("dose.vrz");
    EXPECT_EQ(Items(*form.ErrorDrop), between);
    EXPECT_EQ(form.ErrorDrop->currentIndex(), 0);
    EXPECT_TRUE(platform.Messages.empty());
}

TEST_F(GraphWindowTest, SaveAsksBeforeReplacingAFileTheDialogDidNotName) {
    Open("dose.vrz");
    WriteBytes(dir.File("graph2.png"), "old");
    // PNG chosen, "graph2.svg" typed: the file written would be graph2.png, which exists.
    platform.DialogAnswers.push_back(
        TScriptedPlatformServices::TDialogAnswer{dir.File("graph2.svg"), 1});
    platform.Answers.push_back(TAnswer::No);
    form.SaveMenu->trigger();
    ASSERT_EQ(platform.Questions.size(), 1u);
    EXPECT_EQ(platform.Questions[0].Text, "Replace graph2.png?");
    EXPECT_EQ(ReadBytes(dir.File("graph2.png")), "old");
    EXPECT_FALSE(std::filesystem::exists(dir.File("graph2.svg")));

    platform.DialogAnswers.push_back(
        TScriptedPlatformServices::TDialogAnswer{dir.File("graph2.svg"), 1});
    platform.Answers.push_back(TAnswer::Yes);
    form.SaveMenu->trigger();
    QImage saved;
    EXPECT_TRUE(saved.load(QString::fromStdString(dir.File("graph2.png")), "PNG"));

    // The name the dialog confirmed is not asked about again.
    platform.DialogAnswers.push_back(
        TScriptedPlatformServices::TDialogAnswer{dir.File("graph2.png"), 1});
    form.SaveMenu->trigger();
    EXPECT_EQ(platform.Questions.size(), 2u);
}

TEST_F(GraphWindowTest, HeldLevelIsLabelledWithTheHeldFactor) {
    // Sex (2 levels) x Age (3) x Dose (4).
    Open("three_factor.vrz");
    EXPECT_TRUE(form.Factor3Label->isVisible());
    const struct {
        int arrangement;
        const char* held;
    } cases[] = {{0, "Dose"}, {1, "Dose"}, {2, "Age"}, {3, "Age"}, {4, "Sex"}, {5, "Sex"}};
    for (const auto& c : cases) {
        form.FactorDrop->setCurrentIndex(c.arrangement);
        EXPECT_EQ(form.Factor3Label->text(), c.held) << c.arrangement;
    }
    EXPECT_EQ(form.Factor3Label->buddy(), form.Factor3Edit);
    // The edit's text field holds two digits.
    QStyleOptionSpinBox option;
    option.initFrom(form.Factor3Edit);
    option.subControls = QStyle::SC_All;
    const QRect field =
        form.Factor3Edit->style()->subControlRect(QStyle::CC_SpinBox, &option,
                                                  QStyle::SC_SpinBoxEditField, form.Factor3Edit);
    EXPECT_GE(field.width(), form.Factor3Edit->fontMetrics().horizontalAdvance("50"));

    // Two factors: no held factor, no label.
    Open("group_time.vrz");
    EXPECT_FALSE(form.Factor3Label->isVisible());
}

TEST_F(GraphWindowTest, ResultsRunRefreshesAnOpenGraphAndKeepsWhatTheUserTyped) {
    TResultsForm results(doc.Results, platform, doc.NumberFormat);
    results.OnResultsChanged = [this] { form.ResultsChanged(); };
    ASSERT_TRUE(doc.OpenTextFile(DataFolder + "dose.vrz"));
    ASSERT_TRUE(results.ComputeResults(doc));
    form.ShowGraph();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.ErrorDrop->setCurrentIndex(2);
    EXPECT_FLOAT_EQ(graphData.Value(3, 1), 10.5f);
    const double automaticMax = graphOptions.RangeMax;

    // The caption typed, the automatic range left alone, a thicker line.
    graphOptions.Caption = "Dose response";
    graphOptions.LineThickness = 5;
    form.RefreshBtnClick();
    const QImage before = Picture();

    // A square-root run: the means follow (10.5 of the untransformed data becomes about 3.2),
    // the automatic range follows them, the caption, options and selectors stay.
    TTransform sqrt = TTransform::None;
    ASSERT_TRUE(TransformFromName("sqrt", sqrt));
    doc.Transform = sqrt;
    ASSERT_TRUE(results.ComputeResults(doc));
    EXPECT_FLOAT_EQ(graphData.Value(3, 1), static_cast<float>(doc.Results.Conditions[2].Mean));
    EXPECT_LT(graphData.Value(3, 1), 4.0f);
    EXPECT_EQ(graphOptions.Caption, "Dose response");
    EXPECT_EQ(graphOptions.LineThickness, 5);
    EXPECT_LT(graphOptions.RangeMax, automaticMax);
    EXPECT_EQ(form.ErrorDrop->currentIndex(), 2);
    EXPECT_NE(Picture(), before);

    // A range typed is kept too, and the next run with no transform brings the means back.
    graphOptions.RangeMin = -1;
    graphOptions.RangeMax = 20;
    graphOptions.TickSpacing = 5;
    doc.Transform = TTransform::None;
    ASSERT_TRUE(results.ComputeResults(doc));
    EXPECT_FLOAT_EQ(graphData.Value(3, 1), 10.5f);
    EXPECT_EQ(graphOptions.RangeMin, -1);
    EXPECT_EQ(graphOptions.RangeMax, 20);
    EXPECT_EQ(graphOptions.TickSpacing, 5);
    EXPECT_EQ(form.LastDraw().Hi, 20);
    EXPECT_EQ(graphOptions.Caption, "Dose response");

    // A hidden window is left alone until it is shown again.
    form.hide();
    doc.Transform = sqrt;
    ASSERT_TRUE(results.ComputeResults(doc));
    EXPECT_FLOAT_EQ(graphData.Value(3, 1), 10.5f);
}

TEST_F(GraphWindowTest, CloseHidesTheWindowAndKeepsTheGraph) {
    Open("dose.vrz");
    form.CloseMenu->trigger();
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(graphData.Ready);
    EXPECT_FALSE(Picture().isNull());
}

TEST_F(GraphWindowTest, FontAndOptionsGoThroughTheSettingsDialog) {
    // Wired as the program wires them.
    TGraphSettingsForm settings(graphOptions, &form);
    settings.OnGraphOptionsChanged = [&] { form.DrawGraph(); };
    form.OnChooseGraphFont = [&] { return settings.GraphFontDialog(); };
    form.OnSetup = [&](int lines) {
        settings.SetNumLines(lines);
        settings.exec();
    };
    Open("group_time.vrz");

    // Font: a cancelled dialog changes nothing; a chosen font becomes the graph font.
    settings.RunFontDialog = [](QFont&, const QString&) { return false; };
    form.FontMenu->trigger();
    EXPECT_EQ(graphOptions.GraphFont.Name, "Arial");
    settings.RunFontDialog = [](QFont& font, const QString&) {
        font = QFont("DejaVu Serif", 11);
        return true;
    };
    const QImage before = Picture();
    form.FontMenu->trigger();
    EXPECT_EQ(graphOptions.GraphFont.Name, "DejaVu Serif");
    EXPECT_EQ(graphOptions.GraphFont.Size, 11);
    EXPECT_NE(Picture(), before);

    // Options: the dialog opens modally with the rows of the graph's three lines enabled.
    bool checked = false;
    WhenModal([&] {
        EXPECT_TRUE(settings.isVisible());
        EXPECT_TRUE(settings.ShapeEdits[2]->isEnabled());
        EXPECT_FALSE(settings.ShapeEdits[3]->isEnabled());
        checked = true;
        settings.OKBtn->click();
    });
    form.OptionBtn->click();
    EXPECT_TRUE(checked);
    EXPECT_FALSE(settings.isVisible());
}

}   // namespace
