// SPDX-License-Identifier: GPL-3.0-or-later
// The graph settings dialog: its controls and their defaults, enabling the line rows for the
// number of lines, changes that reach the graph on Apply or OK and are dropped by Cancel, the
// colour dialog and the shape list, the refused range, the font dialogs, and the program's
// reading and writing of the settings file with the main window's recent files, the windows'
// sizes and the sheet font.
#include <gtest/gtest.h>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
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
#include "graph/GraphRenderer.h"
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
                form.ColorEdits[i]->isEnabled(), form.LineNumbers[i]->isEnabled()};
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
    EXPECT_EQ(form.CancelBtn->text(), "Cancel");
    EXPECT_EQ(form.ApplyBtn->text(), "&Apply");
    EXPECT_TRUE(form.OKBtn->isDefault());
    EXPECT_FALSE(form.ApplyBtn->isEnabled());   // nothing to apply yet
    EXPECT_EQ(form.LineLabel->text(), "Line");
    EXPECT_EQ(form.ShapeLabel->text(), "Shape");
    EXPECT_EQ(form.FillLabel->text(), "Fill");
    EXPECT_EQ(form.ColorLabel->text(), "Color");
    const char* colors[] = {"Blue", "Red", "Green", "Yellow", "Lime", "Magenta", "Lime", "Grey"};
    const char* shapes[] = {
        "Circle",         "Square", "Diamond", "Triangle", "Upside-down triangle",
        "Diagonal cross", "Cross",  "Star"};
    for (int k = 1; k <= 8; ++k) {
        const std::size_t i = static_cast<std::size_t>(k - 1);
        QComboBox* shape = form.ShapeEdits[i];
        EXPECT_EQ(shape->currentIndex(), k - 1);
        EXPECT_EQ(shape->currentText().toStdString(), shapes[i]);
        EXPECT_EQ(shape->objectName(), QStringLiteral("Shape%1Edit").arg(k));
        ASSERT_EQ(shape->count(), 8);
        for (int s = 1; s <= 8; ++s) {
            EXPECT_EQ(shape->itemText(s - 1).toStdString(), shapes[s - 1]);
            EXPECT_EQ(shape->itemData(s - 1).toInt(), s);
            EXPECT_FALSE(shape->itemIcon(s - 1).isNull());
        }
        EXPECT_FALSE(form.FillChecks[i]->isChecked());
        EXPECT_EQ(form.ColorEdits[i]->objectName(), QStringLiteral("Color%1").arg(k));
        EXPECT_EQ(form.ColorEdits[i]->accessibleDescription().toStdString(), colors[i])
            << "row " << k;
        EXPECT_EQ(form.Shown().Colors[i], graphOptions.Colors[i]);
    }
}

// The centre pixel of an icon as the control shows it.
QRgb IconCentre(const QIcon& icon, QSize size) {
    const QImage image = icon.pixmap(size).toImage();
    return image.pixel(image.width() / 2, image.height() / 2) & 0xFFFFFF;
}
int IconPixels(const QIcon& icon, QSize size, QRgb color) {
    return CountPixelsOf(icon.pixmap(size).toImage(), color);
}

TEST_F(SettingsDialogTest, TheShapePicturesAreTheGraphsMarkersInTheLinesColour) {
    // Row 2 draws in red: its circle is outlined in red and white inside until filled.
    QComboBox* shape = form.ShapeEdits[1];
    const QSize size = shape->iconSize();
    const QRgb red = qRgb(255, 0, 0);
    EXPECT_GT(IconPixels(shape->itemIcon(0), size, red), 0);
    EXPECT_EQ(IconPixels(shape->itemIcon(0), size, qRgb(0, 0, 255)), 0);
    EXPECT_EQ(IconCentre(shape->itemIcon(0), size), 0xFFFFFFu);
    // The crosses are lines only: nothing to fill.
    const QRgb crossBefore = IconPixels(shape->itemIcon(6), size, red);
    form.FillChecks[1]->click();
    EXPECT_EQ(IconCentre(shape->itemIcon(0), size), red & 0xFFFFFF);
    EXPECT_EQ(IconPixels(shape->itemIcon(6), size, red), crossBefore);
    // Every shape has a picture of its own.
    for (int a = 0; a < 8; ++a)
        for (int b = a + 1; b < 8; ++b)
            EXPECT_NE(shape->itemIcon(a).pixmap(size).toImage(),
                      shape->itemIcon(b).pixmap(size).toImage())
                << a + 1 << " and " << b + 1;
    // The colour button shows the line's colour.
    EXPECT_EQ(IconCentre(form.ColorEdits[1]->icon(), form.ColorEdits[1]->iconSize()),
              red & 0xFFFFFF);
    EXPECT_EQ(IconCentre(form.ColorEdits[0]->icon(), form.ColorEdits[0]->iconSize()),
              qRgb(0, 0, 255) & 0xFFFFFF);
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
            EXPECT_EQ(RowEnabled(k), std::vector<bool>(4, on)) << c.lines << " lines, row " << k;
        }
        // The controls above the rows stay enabled.
        EXPECT_TRUE(form.MonochromeCheck->isEnabled());
        EXPECT_TRUE(form.NodeSize->isEnabled());
        for (QLabel* heading : {form.LineLabel, form.ShapeLabel, form.FillLabel, form.ColorLabel})
            EXPECT_TRUE(heading->isEnabled());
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

// Each change shows in the dialog only; Apply puts it into the settings and redraws the graph.
TEST_F(SettingsWithGraphTest, EachChangeReachesTheGraphOnApply) {
    form.LoadControls();
    const struct {
        const char* what;
        std::function<void()> change;
        std::function<bool()> applied;   // true once the change is in the settings or drawn
    } cases[] = {
        {"caption", [&] { form.TitleEdit->setText("Means"); },
         [&] { return graphOptions.Caption == "Means"; }},
        {"vertical caption", [&] { form.VerticalLabelEdit->setText("Score"); },
         [&] { return graphOptions.VerticalCaption == "Score"; }},
        {"horizontal caption", [&] { form.HorEdit->setText("Session"); },
         [&] { return graphOptions.HorizontalCaption == "Session"; }},
        {"thickness", [&] { form.PenThickEdit->setValue(6); },
         [&] { return graph.LastDraw().Thickness == 6; }},
        {"grid lines", [&] { form.GridCheck->click(); }, [&] { return !graphOptions.GridLines; }},
        {"legend", [&] { form.ShowLegendCheck->click(); },
         [&] { return graph.LastDraw().LegendWidth == 0; }},
        {"square", [&] { form.SquareCheck->click(); }, [&] { return graphOptions.Square; }},
        {"grayscale", [&] { form.MonochromeCheck->click(); },
         [&] { return CountPixelsOf(Picture(), qRgb(0, 0, 255)) == 0; }},
        {"shape", [&] { form.ShapeEdits[1]->setCurrentIndex(6); },
         [&] { return graphOptions.Shapes[1] == 7; }},
        {"fill", [&] { form.FillChecks[0]->click(); }, [&] { return graphOptions.Fills[0]; }},
        // A marker size below half the line thickness removes the markers.
        {"marker size", [&] { form.NodeSize->setValue(2); },
         [&] { return graph.LastDraw().Radius == -1; }},
        {"range", [&] { form.MinRangeEdit->setValue(-3); },
         [&] { return graph.LastDraw().Lo == -3; }},
    };
    for (const auto& c : cases) {
        const QImage before = Picture();
        c.change();
        EXPECT_FALSE(c.applied()) << c.what;
        EXPECT_EQ(Picture(), before) << c.what;
        EXPECT_TRUE(form.ApplyBtn->isEnabled()) << c.what;
        form.ApplyBtn->click();
        EXPECT_TRUE(c.applied()) << c.what;
        EXPECT_NE(Picture(), before) << c.what;
        EXPECT_FALSE(form.ApplyBtn->isEnabled()) << c.what;
    }
}

TEST_F(SettingsWithGraphTest, AppliedRangeHoldsUntilTheNextArrangement) {
    form.LoadControls();
    form.MinRangeEdit->setValue(2);
    EXPECT_NE(graphOptions.RangeMin, 2);
    ASSERT_TRUE(form.Apply());
    EXPECT_EQ(graphOptions.RangeMin, 2);
    EXPECT_EQ(graph.LastDraw().Lo, 2);
    // A resize keeps it; a new error choice restores the automatic range.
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

    // A minimum not below the maximum: the message beside the minimum; Apply and OK take
    // nothing while it shows and put the focus on the field.
    TypeInto(form.MinRangeEdit, "25");
    EXPECT_TRUE(form.MinRangeMessage->isVisible());
    EXPECT_EQ(form.MinRangeMessage->text(), MinNotBelowMaxMessage);
    form.TitleEdit->setFocus();
    QTest::mouseClick(form.ApplyBtn, Qt::LeftButton);
    EXPECT_EQ(QApplication::focusWidget(), form.MinRangeEdit);
    QTest::mouseClick(form.OKBtn, Qt::LeftButton);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(graphOptions.RangeMin, before.RangeMin);
    EXPECT_EQ(graphOptions.RangeMax, before.RangeMax);
    // The maximum raised past it: the message goes, and Apply takes both ends.
    TypeInto(form.MaxRangeEdit, "40");
    EXPECT_FALSE(form.MinRangeMessage->isVisible());
    QTest::mouseClick(form.ApplyBtn, Qt::LeftButton);
    EXPECT_EQ(graphOptions.RangeMin, 25);
    EXPECT_EQ(graphOptions.RangeMax, 40);
    EXPECT_EQ(graph.LastDraw().Lo, 25);
    EXPECT_EQ(graph.LastDraw().Hi, 40);
    // A maximum equal to the minimum is refused beside the maximum.
    TypeInto(form.MaxRangeEdit, "25");
    EXPECT_TRUE(form.MaxRangeMessage->isVisible());
    EXPECT_EQ(form.MaxRangeMessage->text(), MaxNotAboveMinMessage);
    TypeInto(form.MaxRangeEdit, "30");
    EXPECT_FALSE(form.MaxRangeMessage->isVisible());

    // A tick spacing of 0 is refused; a positive one is taken.
    const double spacing = graphOptions.TickSpacing;
    TypeInto(form.VertSpacing, "0");
    EXPECT_TRUE(form.SpacingMessage->isVisible());
    EXPECT_EQ(form.SpacingMessage->text(), SpacingNotPositiveMessage);
    EXPECT_FALSE(form.Apply());
    EXPECT_EQ(graphOptions.TickSpacing, spacing);
    EXPECT_EQ(graphOptions.RangeMax, 40);
    TypeInto(form.VertSpacing, "5");
    EXPECT_FALSE(form.SpacingMessage->isVisible());
    QTest::keyClick(form.VertSpacing, Qt::Key_Return);   // OK
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(graphOptions.TickSpacing, 5);
    EXPECT_EQ(graphOptions.RangeMax, 30);

    // Opening the dialog again clears a refusal left by Cancel.
    form.show();
    TypeInto(form.MaxRangeEdit, "1");
    EXPECT_TRUE(form.MaxRangeMessage->isVisible());
    QTest::mouseClick(form.CancelBtn, Qt::LeftButton);
    form.show();
    EXPECT_FALSE(form.MaxRangeMessage->isVisible());
    EXPECT_EQ(form.MaxRangeEdit->value(), 30);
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

TEST_F(SettingsWithGraphTest, FontButtonChangesTheGraphFontOnApply) {
    const QImage before = Picture();
    form.RunFontDialog = [](QFont& f, const QString&) {
        f = QFont("DejaVu Serif", 20);
        return true;
    };
    form.FontBtn->click();
    EXPECT_EQ(graphOptions.GraphFont, TGraphFont());
    EXPECT_EQ(form.Shown().GraphFont.Name, "DejaVu Serif");
    EXPECT_EQ(Picture(), before);
    form.ApplyBtn->click();
    EXPECT_EQ(graphOptions.GraphFont.Name, "DejaVu Serif");
    EXPECT_EQ(graphOptions.GraphFont.Size, 20);
    EXPECT_NE(Picture(), before);
}

// The colour dialog's field of the colour as "#rrggbb" (the other text fields belong to its
// spin boxes).
QLineEdit* ColorNameField(QColorDialog& dialog) {
    for (QLineEdit* edit : dialog.findChildren<QLineEdit*>())
        if (!qobject_cast<QAbstractSpinBox*>(edit->parentWidget())) return edit;
    return nullptr;
}

TEST_F(SettingsWithGraphTest, ColorButtonOpensTheColorDialogAndTheChoiceReachesTheGraph) {
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    const struct {
        const char* typed;   // nullptr: the colour dialog is left with Esc
        int index;           // Colors[1] afterwards
        TRGBColor own;       // OwnColors[1] afterwards
        const char* name;    // what the button tells a screen reader
        QRgb drawn;          // a colour of line 2 in the graph
    } cases[] = {
        {"#ff8000", 0, {255, 128, 0}, "#ff8000", qRgb(255, 128, 0)},
        {nullptr, 0, {255, 128, 0}, "#ff8000", qRgb(255, 128, 0)},
        // A palette colour becomes its index, and the own colour is left alone.
        {"#008000", 3, {255, 128, 0}, "Green", qRgb(0, 128, 0)},
    };
    for (const auto& c : cases) {
        const std::string what = c.typed ? c.typed : "Esc";
        const TRGBColor shown = LineColor(form.Shown(), 2);
        const TGraphOptions before = graphOptions;
        bool opened = false;
        WhenModal([&] {
            auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            opened = true;
            EXPECT_EQ(dialog->windowTitle(), "Color of line 2");
            EXPECT_EQ(dialog->currentColor(), QColor(shown.R, shown.G, shown.B));
            QLineEdit* field = ColorNameField(*dialog);
            if (!c.typed || !field) {
                EXPECT_TRUE(field != nullptr || !c.typed);
                QTest::keyClick(dialog, Qt::Key_Escape);
                return;
            }
            field->setFocus();
            field->selectAll();
            QTest::keyClicks(field, c.typed);
            QTest::keyClick(field, Qt::Key_Return);
        });
        QTest::mouseClick(form.ColorEdits[1], Qt::LeftButton);
        ASSERT_TRUE(opened) << what;
        EXPECT_FALSE(QApplication::activeModalWidget()) << what;
        EXPECT_EQ(form.Shown().Colors[1], c.index) << what;
        EXPECT_EQ(form.Shown().OwnColors[1], c.own) << what;
        EXPECT_EQ(form.ColorEdits[1]->accessibleDescription().toStdString(), c.name) << what;
        EXPECT_TRUE(form.ColorEdits[1]->toolTip().contains(c.name)) << what;
        // The graph has it once applied.
        EXPECT_EQ(graphOptions.Colors, before.Colors) << what;
        QTest::mouseClick(form.ApplyBtn, Qt::LeftButton);
        EXPECT_EQ(graphOptions.Colors[1], c.index) << what;
        EXPECT_EQ(graphOptions.OwnColors[1], c.own) << what;
        EXPECT_GT(CountPixelsOf(Picture(), c.drawn), 0) << what;
        EXPECT_EQ(CountPixelsOf(Picture(), qRgb(255, 0, 0)), 0) << what;   // line 2 was red
    }
    form.hide();
}

TEST_F(SettingsWithGraphTest, AShapePickedFromTheListReachesTheGraph) {
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    QImage before = Picture();
    // A closed list changes with the arrow keys; Alt+A applies.
    QTest::keyClick(form.ShapeEdits[1], Qt::Key_Up);
    EXPECT_EQ(form.Shown().Shapes[1], 1);
    EXPECT_EQ(graphOptions.Shapes[1], 2);
    QTest::keyClick(&form, Qt::Key_A, Qt::AltModifier);
    // An access key presses the button and lets it go a moment later, as a click shows.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form.ApplyBtn->isDown(); }));
    EXPECT_FALSE(form.ApplyBtn->isEnabled());
    EXPECT_EQ(graphOptions.Shapes[1], 1);
    EXPECT_NE(Picture(), before);
    EXPECT_TRUE(form.isVisible());

    // The list opened with a click shows every shape with its picture.
    before = Picture();
    QComboBox* shape = form.ShapeEdits[0];
    QTest::mouseClick(shape, Qt::LeftButton);
    QAbstractItemView* list = shape->view();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window()));
    QAbstractItemModel* model = list->model();
    ASSERT_EQ(model->rowCount(), 8);
    for (int row = 0; row < 8; ++row)
        EXPECT_FALSE(model->data(model->index(row, 0), Qt::DecorationRole).value<QIcon>().isNull());
    // Down to the star, and Enter.
    for (int n = 0; n < 7; ++n) QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(shape->currentText(), "Star");
    EXPECT_EQ(form.Shown().Shapes[0], 8);
    EXPECT_EQ(graphOptions.Shapes[0], 1);
    QTest::mouseClick(form.ApplyBtn, Qt::LeftButton);
    EXPECT_EQ(graphOptions.Shapes[0], 8);
    EXPECT_NE(Picture(), before);
    form.hide();
}

TEST_F(SettingsWithGraphTest, ApplyRedrawsWithTheDialogOpenAndCancelKeepsWhatWasApplied) {
    const QImage original = Picture();
    QImage applied;
    bool ran = false;
    WhenModal([&] {
        if (QApplication::activeModalWidget() != &form) return;
        ran = true;
        // A caption typed: the graph behind stays as it was until Apply.
        form.TitleEdit->setFocus();
        form.TitleEdit->selectAll();
        QTest::keyClicks(form.TitleEdit, "Means");
        EXPECT_EQ(Picture(), original);
        EXPECT_NE(graphOptions.Caption, "Means");
        form.ApplyBtn->setFocus();
        QTest::keyClick(form.ApplyBtn, Qt::Key_Space);
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(graphOptions.Caption, "Means");
        EXPECT_NE(Picture(), original);
        applied = Picture();
        EXPECT_FALSE(form.ApplyBtn->isEnabled());
        // The focus goes on to OK.
        EXPECT_EQ(form.focusWidget(), form.OKBtn);
        // The grid lines switched off from the keyboard, then Esc.
        form.GridCheck->setFocus();
        QTest::keyClick(form.GridCheck, Qt::Key_Space);
        EXPECT_FALSE(form.GridCheck->isChecked());
        EXPECT_TRUE(form.ApplyBtn->isEnabled());
        QTest::keyClick(&form, Qt::Key_Escape);
    });
    graph.OptionBtn->click();   // opens the dialog modally, as the program does
    ASSERT_TRUE(ran);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(graphOptions.Caption, "Means");   // what Apply put in stays
    EXPECT_TRUE(graphOptions.GridLines);        // what was not applied is dropped
    EXPECT_EQ(Picture(), applied);

    // Opened again, the dialog shows the settings, not the dropped change.
    bool again = false;
    WhenModal([&] {
        if (QApplication::activeModalWidget() != &form) return;
        again = true;
        EXPECT_EQ(form.TitleEdit->text(), "Means");
        EXPECT_TRUE(form.GridCheck->isChecked());
        EXPECT_FALSE(form.ApplyBtn->isEnabled());
        QTest::mouseClick(form.CancelBtn, Qt::LeftButton);
    });
    graph.OptionBtn->click();
    EXPECT_TRUE(again);
}

// Each way of closing the dialog after the same changes: OK and Enter apply them, Cancel, Esc
// and the close box drop them.
TEST_F(SettingsWithGraphTest, OKAppliesAndClosesCancelDrops) {
    const struct {
        const char* how;
        std::function<void()> close;
        bool applied;
    } cases[] = {
        {"Cancel", [&] { QTest::mouseClick(form.CancelBtn, Qt::LeftButton); }, false},
        {"OK", [&] { QTest::mouseClick(form.OKBtn, Qt::LeftButton); }, true},
        {"Esc", [&] { QTest::keyClick(&form, Qt::Key_Escape); }, false},
        {"Enter", [&] { QTest::keyClick(form.TitleEdit, Qt::Key_Return); }, true},
        {"close box", [&] { form.close(); }, false},
    };
    for (const auto& c : cases) {
        const TGraphOptions before = graphOptions;
        const QImage picture = Picture();
        bool ran = false;
        WhenModal([&] {
            if (QApplication::activeModalWidget() != &form) return;
            ran = true;
            form.TitleEdit->setFocus();
            form.TitleEdit->selectAll();
            QTest::keyClicks(form.TitleEdit, c.how);
            form.SquareCheck->setFocus();
            QTest::keyClick(form.SquareCheck, Qt::Key_Space);
            form.ShapeEdits[0]->setFocus();
            QTest::keyClick(form.ShapeEdits[0], Qt::Key_Down);
            c.close();
        });
        graph.OptionBtn->click();
        ASSERT_TRUE(ran) << c.how;
        EXPECT_FALSE(form.isVisible()) << c.how;
        if (c.applied) {
            EXPECT_EQ(graphOptions.Caption, c.how);
            EXPECT_EQ(graphOptions.Square, !before.Square) << c.how;
            EXPECT_EQ(graphOptions.Shapes[0], before.Shapes[0] + 1) << c.how;
            EXPECT_NE(Picture(), picture) << c.how;
        } else {
            EXPECT_EQ(graphOptions.Caption, before.Caption) << c.how;
            EXPECT_EQ(graphOptions.Square, before.Square) << c.how;
            EXPECT_EQ(graphOptions.Shapes, before.Shapes) << c.how;
            EXPECT_EQ(Picture(), picture) << c.how;
        }
    }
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
    form.ApplyBtn->click();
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
        windows->GraphSettingsForm->ApplyBtn->click();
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
    first->GraphSettingsForm->ApplyBtn->click();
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
    second->GraphSettingsForm->ApplyBtn->click();
    EXPECT_EQ(second->GraphOptions.MarkerSize, 8);
    EXPECT_TRUE(platform.Messages.empty());
    EXPECT_FALSE(std::filesystem::exists(IniFile()));   // no program closed
}

}   // namespace
