// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/GraphSettingsForm.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFontDialog>
#include <QFontMetrics>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "graph/GraphData.h"
#include "gui/QtCanvas.h"

const char* const MinNotBelowMaxMessage = "The minimum must be below the maximum.";
const char* const MaxNotAboveMinMessage = "The maximum must be above the minimum.";
const char* const SpacingNotPositiveMessage = "The tick mark spacing must be above 0.";

namespace {

// The same font for the font dialog, which shows and returns sizes in points.
QFont DialogFont(const TGraphFont& font) {
    QFont qfont(QString::fromStdString(font.Name));
    qfont.setPointSize(std::max(1, font.Size));
    qfont.setBold(font.Bold);
    qfont.setItalic(font.Italic);
    return qfont;
}

const char* const TagProperty = "Tag";

// A range edit with two decimals, starting at 0.
QDoubleSpinBox* NewRangeEdit(QWidget* parent, const char* name, double minimum, double maximum) {
    auto* edit = new QDoubleSpinBox(parent);
    edit->setObjectName(name);
    edit->setDecimals(2);
    edit->setRange(minimum, maximum);
    edit->setValue(0);
    return edit;
}

// A range edit with the place for its refusal on its right (hidden while empty).
QHBoxLayout* RowWithRefusal(QWidget* parent, QDoubleSpinBox* edit, QLabel*& message,
                            const char* name) {
    auto* row = new QHBoxLayout();
    row->setSpacing(6);
    message = new QLabel(parent);
    message->setObjectName(name);
    QPalette palette = message->palette();
    palette.setColor(QPalette::WindowText, Qt::darkRed);
    message->setPalette(palette);
    message->hide();
    row->addWidget(edit);
    row->addWidget(message);
    row->addStretch();
    return row;
}

}   // namespace

QFont SettingsQFont(const TGraphFont& font) { return TQtCanvas::ToQFont(font); }

TGraphFont SettingsFont(const QFont& font, const TGraphFont& previous) {
    TGraphFont out = previous;
    out.Name = font.family().toStdString();
    if (font.pointSize() > 0)
        out.Size = font.pointSize();
    else if (font.pixelSize() > 0)
        out.Size = std::max(1, static_cast<int>(std::lround(font.pixelSize() * 72.0 / 96.0)));
    out.Bold = font.bold();
    out.Italic = font.italic();
    return out;
}

TGraphSettingsForm::TGraphSettingsForm(TGraphOptions& options, QWidget* parent)
    : QDialog(parent), options_(options) {
    setObjectName("GraphSettingsForm");
    setWindowTitle("Graph Settings");
    CreateControls();
    LoadControls();
}

void TGraphSettingsForm::CreateControls() {
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Left column.
    auto* left = new QVBoxLayout();
    left->addWidget(CreateRangeBox());
    left->addLayout(CreateCaptionRows());
    CreateSwitches(*left);
    left->addStretch();

    // Right column: the line styles.
    CreateLineBox();

    OKBtn = new QPushButton("OK", this);
    OKBtn->setObjectName("OKBtn");
    OKBtn->setDefault(true);

    layout->addLayout(left, 0, 0, 2, 1);
    layout->addWidget(LineBox, 0, 1);
    layout->addWidget(OKBtn, 1, 1, Qt::AlignRight);

    SetTabOrder();
    ConnectControls();
}

QGroupBox* TGraphSettingsForm::CreateRangeBox() {
    RangeBox = new QGroupBox("Vertical Range", this);
    RangeBox->setObjectName("RangeBox");
    auto* range = new QFormLayout(RangeBox);
    MinRangeEdit = NewRangeEdit(RangeBox, "MinRangeEdit", -100000000, 100000000);
    MaxRangeEdit = NewRangeEdit(RangeBox, "MaxRangeEdit", -100000000, 100000000);
    VertSpacing = NewRangeEdit(RangeBox, "VertSpacing", 0, 10000000);
    range->addRow("Minimum value",
                  RowWithRefusal(RangeBox, MinRangeEdit, MinRangeMessage, "MinRangeMessage"));
    range->addRow("Maximum value",
                  RowWithRefusal(RangeBox, MaxRangeEdit, MaxRangeMessage, "MaxRangeMessage"));
    range->addRow("Tick mark spacing",
                  RowWithRefusal(RangeBox, VertSpacing, SpacingMessage, "SpacingMessage"));
    return RangeBox;
}

QFormLayout* TGraphSettingsForm::CreateCaptionRows() {
    auto* captions = new QFormLayout();
    TitleEdit = new QLineEdit("ANOVA", this);
    TitleEdit->setObjectName("TitleEdit");
    VerticalLabelEdit = new QLineEdit("DV", this);
    VerticalLabelEdit->setObjectName("VerticalLabelEdit");
    HorEdit = new QLineEdit("Level", this);
    HorEdit->setObjectName("HorEdit");
    PenThickEdit = new QSpinBox(this);
    PenThickEdit->setObjectName("PenThickEdit");
    PenThickEdit->setRange(1, 72);
    PenThickEdit->setValue(3);
    captions->addRow("Graph caption", TitleEdit);
    captions->addRow("Vertical caption", VerticalLabelEdit);
    captions->addRow("Horizontal caption", HorEdit);
    captions->addRow("Line Thickness", PenThickEdit);
    return captions;
}

void TGraphSettingsForm::CreateSwitches(QVBoxLayout& left) {
    GridCheck = new QCheckBox("Grid Lines", this);
    GridCheck->setObjectName("GridCheck");
    GridCheck->setChecked(true);
    ShowLegendCheck = new QCheckBox("Show Legend", this);
    ShowLegendCheck->setObjectName("ShowLegendCheck");
    ShowLegendCheck->setChecked(true);
    SquareCheck = new QCheckBox("Square", this);
    SquareCheck->setObjectName("SquareCheck");
    left.addWidget(GridCheck);
    left.addWidget(ShowLegendCheck);
    left.addWidget(SquareCheck);
    FontBtn = new QPushButton("Font", this);
    FontBtn->setObjectName("FontBtn");
    FontBtn->setAutoDefault(false);
    left.addWidget(FontBtn, 0, Qt::AlignLeft);
}

void TGraphSettingsForm::CreateLineBox() {
    LineBox = new QGroupBox("Line style", this);
    LineBox->setObjectName("LineBox");
    auto* lines = new QGridLayout(LineBox);
    lines->setHorizontalSpacing(0);
    MonochromeCheck = new QCheckBox("Grayscale", LineBox);
    MonochromeCheck->setObjectName("MonochromeCheck");
    auto* markerLabel = new QLabel("Marker size", LineBox);
    NodeSize = new QSpinBox(LineBox);
    NodeSize->setObjectName("NodeSize");
    NodeSize->setRange(0, 72);
    NodeSize->setValue(5);
    auto* marker = new QHBoxLayout();
    marker->setSpacing(6);
    marker->addWidget(markerLabel);
    marker->addWidget(NodeSize);
    marker->addStretch();
    LineLabel = new QLabel("Shape            Fill                       Color", LineBox);
    LineLabel->setObjectName("LineLabel");
    lines->addWidget(MonochromeCheck, 0, 0, 1, 3);
    lines->addLayout(marker, 1, 0, 1, 3);
    lines->addWidget(LineLabel, 2, 0, 1, 3);
    for (int k = 1; k <= LineRows; ++k) CreateLineRow(*lines, k);
    for (QObject* child : LineBox->children())
        if (child->isWidgetType() && !child->property(TagProperty).isValid())
            child->setProperty(TagProperty, 0);
    // The heading's words stand over the columns below them.
    const QFontMetrics metrics(LineLabel->font());
    const int fillAt = metrics.horizontalAdvance("Shape            ");
    const int colorAt = metrics.horizontalAdvance("Shape            Fill                       ");
    lines->setColumnMinimumWidth(0, fillAt);
    lines->setColumnMinimumWidth(1, colorAt - fillAt);
}

void TGraphSettingsForm::CreateLineRow(QGridLayout& lines, int k) {
    static constexpr std::array<int, LineRows> DefaultColors{1, 2, 3, 4, 5, 6, 5, 8};
    const std::size_t i = static_cast<std::size_t>(k - 1);
    QSpinBox* shape = new QSpinBox(LineBox);
    shape->setObjectName(QStringLiteral("Shape%1Edit").arg(k));
    shape->setRange(1, 8);
    shape->setValue(k);
    QCheckBox* fill = new QCheckBox(LineBox);
    fill->setObjectName(QStringLiteral("Fill%1Check").arg(k));
    QSpinBox* color = new QSpinBox(LineBox);
    color->setObjectName(QStringLiteral("Color%1").arg(k));
    color->setRange(1, 10);
    color->setValue(DefaultColors[i]);
    for (QWidget* control :
         {static_cast<QWidget*>(shape), static_cast<QWidget*>(fill), static_cast<QWidget*>(color)})
        control->setProperty(TagProperty, k);
    lines.addWidget(shape, k + 2, 0, Qt::AlignLeft);
    lines.addWidget(fill, k + 2, 1, Qt::AlignLeft);
    lines.addWidget(color, k + 2, 2, Qt::AlignLeft);
    ShapeEdits[i] = shape;
    FillChecks[i] = fill;
    ColorEdits[i] = color;
}

void TGraphSettingsForm::SetTabOrder() {
    // The range, the captions and thickness, the switches, the font, the line styles row by
    // row, OK.
    std::vector<QWidget*> order{MinRangeEdit,      MaxRangeEdit, VertSpacing,  TitleEdit,
                                VerticalLabelEdit, HorEdit,      PenThickEdit, GridCheck,
                                ShowLegendCheck,   SquareCheck,  FontBtn,      MonochromeCheck,
                                NodeSize};
    for (std::size_t i = 0; i < LineRows; ++i) {
        order.push_back(ShapeEdits[i]);
        order.push_back(FillChecks[i]);
        order.push_back(ColorEdits[i]);
    }
    order.push_back(OKBtn);
    for (std::size_t i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
}

void TGraphSettingsForm::ConnectControls() {
    // Every change but the range's redraws the graph; a typed range waits for the next redraw.
    for (QLineEdit* edit : {TitleEdit, VerticalLabelEdit, HorEdit})
        connect(edit, &QLineEdit::textChanged, this, &TGraphSettingsForm::Update);
    for (QSpinBox* edit : {PenThickEdit, NodeSize})
        connect(edit, &QSpinBox::valueChanged, this, &TGraphSettingsForm::Update);
    for (std::size_t i = 0; i < LineRows; ++i) {
        connect(ShapeEdits[i], &QSpinBox::valueChanged, this, &TGraphSettingsForm::Update);
        connect(ColorEdits[i], &QSpinBox::valueChanged, this, &TGraphSettingsForm::Update);
        connect(FillChecks[i], &QCheckBox::clicked, this, &TGraphSettingsForm::Update);
    }
    for (QCheckBox* check : {GridCheck, ShowLegendCheck, SquareCheck, MonochromeCheck})
        connect(check, &QCheckBox::clicked, this, &TGraphSettingsForm::Update);
    for (QDoubleSpinBox* edit : {MinRangeEdit, MaxRangeEdit, VertSpacing})
        connect(edit, &QDoubleSpinBox::valueChanged, this, &TGraphSettingsForm::StoreRange);
    connect(FontBtn, &QPushButton::clicked, this, &TGraphSettingsForm::FontBtnClick);
    connect(OKBtn, &QPushButton::clicked, this, &TGraphSettingsForm::OKBtnClick);
}

void TGraphSettingsForm::LoadControls() {
    const TGraphOptions& o = options_;
    loading_ = true;
    minTyped_ = maxTyped_ = false;
    for (QLabel* message : {MinRangeMessage, MaxRangeMessage, SpacingMessage})
        ShowRefusal(message, {});
    MinRangeEdit->setValue(o.RangeMin);
    MaxRangeEdit->setValue(o.RangeMax);
    VertSpacing->setValue(o.TickSpacing);
    TitleEdit->setText(QString::fromStdString(o.Caption));
    VerticalLabelEdit->setText(QString::fromStdString(o.VerticalCaption));
    HorEdit->setText(QString::fromStdString(o.HorizontalCaption));
    PenThickEdit->setValue(o.LineThickness);
    GridCheck->setChecked(o.GridLines);
    ShowLegendCheck->setChecked(o.ShowLegend);
    SquareCheck->setChecked(o.Square);
    MonochromeCheck->setChecked(o.Grayscale);
    NodeSize->setValue(o.MarkerSize);
    for (std::size_t i = 0; i < LineRows; ++i) {
        ShapeEdits[i]->setValue(o.Shapes[i]);
        FillChecks[i]->setChecked(o.Fills[i]);
        ColorEdits[i]->setValue(o.Colors[i]);
    }
    loading_ = false;
}

void TGraphSettingsForm::StoreControls() {
    TGraphOptions& o = options_;
    o.Caption = TitleEdit->text().toStdString();
    o.VerticalCaption = VerticalLabelEdit->text().toStdString();
    o.HorizontalCaption = HorEdit->text().toStdString();
    o.LineThickness = PenThickEdit->value();
    o.GridLines = GridCheck->isChecked();
    o.ShowLegend = ShowLegendCheck->isChecked();
    o.Square = SquareCheck->isChecked();
    o.Grayscale = MonochromeCheck->isChecked();
    o.MarkerSize = NodeSize->value();
    for (std::size_t i = 0; i < LineRows; ++i) {
        o.Shapes[i] = ShapeEdits[i]->value();
        o.Fills[i] = FillChecks[i]->isChecked();
        o.Colors[i] = ColorEdits[i]->value();
    }
}

void TGraphSettingsForm::ShowRefusal(QLabel* label, const QString& text) {
    label->setText(text);
    label->setVisible(!text.isEmpty());
}

void TGraphSettingsForm::StoreRange() {
    if (loading_) return;
    // Only edits the user changed are taken: the others show their values rounded. A minimum
    // and maximum are taken together once the minimum is below the maximum, so that a range
    // can be moved past the old one by typing either end first.
    TGraphOptions& o = options_;
    QObject* edit = sender();
    if (edit == MinRangeEdit) minTyped_ = true;
    if (edit == MaxRangeEdit) maxTyped_ = true;
    if (edit == MinRangeEdit || edit == MaxRangeEdit) {
        const double minimum = minTyped_ ? MinRangeEdit->value() : o.RangeMin;
        const double maximum = maxTyped_ ? MaxRangeEdit->value() : o.RangeMax;
        if (minimum < maximum) {
            if (minTyped_) o.RangeMin = minimum;
            if (maxTyped_) o.RangeMax = maximum;
            minTyped_ = maxTyped_ = false;
            ShowRefusal(MinRangeMessage, {});
            ShowRefusal(MaxRangeMessage, {});
        } else if (edit == MinRangeEdit) {
            ShowRefusal(MinRangeMessage, MinNotBelowMaxMessage);
            ShowRefusal(MaxRangeMessage, {});
        } else {
            ShowRefusal(MaxRangeMessage, MaxNotAboveMinMessage);
            ShowRefusal(MinRangeMessage, {});
        }
    }
    if (edit == VertSpacing) {
        if (VertSpacing->value() > 0) {
            o.TickSpacing = VertSpacing->value();
            ShowRefusal(SpacingMessage, {});
        } else {
            ShowRefusal(SpacingMessage, SpacingNotPositiveMessage);
        }
    }
}

void TGraphSettingsForm::SetNumLines(int n) {
    if (n < 1) return;
    for (QObject* child : LineBox->children()) {
        if (!child->isWidgetType()) continue;
        static_cast<QWidget*>(child)->setEnabled(child->property(TagProperty).toInt() <= n);
    }
}

// Fonts ---------------------------------------------------------------------------------------

bool TGraphSettingsForm::RunFont(QFont& font, const QString& title) {
    if (RunFontDialog) return RunFontDialog(font, title);
    bool chosen = false;
    const QFont result =
        QFontDialog::getFont(&chosen, font, this, title, QFontDialog::ScalableFonts);
    if (chosen) font = result;
    return chosen;
}

bool TGraphSettingsForm::GraphFontDialog() {
    TGraphOptions& o = options_;
    QFont font = DialogFont(o.GraphFont);
    if (!RunFont(font, "Graph font")) return false;
    o.GraphFont = SettingsFont(font, o.GraphFont);
    return true;
}

bool TGraphSettingsForm::GridFontDialog(QFont& font) {
    TGraphOptions& o = options_;
    QFont chosen = DialogFont(o.SheetFont);
    if (!RunFont(chosen, "Font")) return false;
    o.SheetFont = SettingsFont(chosen, o.SheetFont);
    font = SettingsQFont(o.SheetFont);
    return true;
}

// Handlers ------------------------------------------------------------------------------------

void TGraphSettingsForm::Update() {
    if (loading_) return;
    StoreControls();
    if (OnGraphOptionsChanged) OnGraphOptionsChanged();
}

void TGraphSettingsForm::FontBtnClick() {
    if (GraphFontDialog() && OnGraphOptionsChanged) OnGraphOptionsChanged();
}

void TGraphSettingsForm::OKBtnClick() { accept(); }

void TGraphSettingsForm::showEvent(QShowEvent* event) {
    // The graph may have replaced the caption and the range since the dialog was last open.
    LoadControls();
    QDialog::showEvent(event);
    OKBtn->setFocus();
}
