// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/GraphSettingsForm.h"

#include <QCheckBox>
#include <QColor>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFontDialog>
#include <QFontMetrics>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "graph/GraphData.h"
#include "graph/GraphRenderer.h"
#include "gui/QtCanvas.h"

// The three refusal texts for the range edits; Apply treats a refusal label with any text as a
// blocked field, so these strings must never be empty.
const char* const MinNotBelowMaxMessage = "The minimum must be below the maximum.";
const char* const MaxNotAboveMinMessage = "The maximum must be above the minimum.";
const char* const SpacingNotPositiveMessage = "The tick mark spacing must be above 0.";

namespace {

// The same font for the font dialog, which shows and returns sizes in points.
QFont DialogFont(const TGraphFont& font) {
    // The point size is raised to at least 1, so a stored size of 0 or below opens the font dialog
    // at 1 point rather than handing QFont a size it cannot use.
    QFont qfont(QString::fromStdString(font.Name));
    qfont.setPointSize(std::max(1, font.Size));
    qfont.setBold(font.Bold);
    qfont.setItalic(font.Italic);
    return qfont;
}

// Dynamic property on the line box's widgets: each line row's four controls carry its number
// 1..LineRows, and every other widget in the box carries 0, which SetNumLines reads to decide what
// stays enabled.
const char* const TagProperty = "Tag";

// A range edit with two decimals, starting at 0.
QDoubleSpinBox* NewRangeEdit(QWidget* parent, const char* name, double minimum, double maximum) {
    // The value is set after the range so that it is kept inside it; LoadControls overwrites it
    // with the stored setting.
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
    // The refusal label is returned through the reference so the caller's member points at it; it
    // is dark red and hidden until ShowRefusal gives it text.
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

// The colour line k was given, palette or own, apart from the grey palette.
TRGBColor ChosenColor(const TGraphOptions& options, int k) {
    // The options are copied with Grayscale cleared, so the swatch, the marker icons and the
    // colour dialog show the colour chosen for line k even while the grey palette is switched on.
    TGraphOptions colored = options;
    colored.Grayscale = false;
    return LineColor(colored, k);
}

QColor ToQColor(TRGBColor color) { return QColor(color.R, color.G, color.B); }

// A swatch of a colour for its button, framed in grey so that white shows too.
QIcon Swatch(TRGBColor color, QSize size) {
    // The whole pixmap is filled grey, then a copy 2 pixels smaller in each direction is painted
    // at (1, 1), leaving a 1-pixel frame; a 30 by 12 icon gets a 28 by 10 patch of the colour.
    QPixmap pixmap(size);
    pixmap.fill(QColor(128, 128, 128));
    QPixmap inner(size.width() - 2, size.height() - 2);
    inner.fill(ToQColor(color));
    {
        QPainter painter(&pixmap);
        painter.drawPixmap(1, 1, inner);
    }
    return QIcon(pixmap);
}

// The palette's colours 1..10 by name.
constexpr const char* PaletteNames[] = {"Blue",    "Red",  "Green", "Yellow", "Lime",
                                        "Magenta", "Cyan", "Grey",  "Black",  "Maroon"};

}   // namespace

// Shapes are numbered 1..8 in the order of these names, and the shape combo's item at index s-1 is
// shape s; any other number gives an empty name.
const char* ShapeName(int shape) {
    static constexpr const char* names[] = {
        "Circle",         "Square", "Diamond", "Triangle", "Upside-down triangle",
        "Diagonal cross", "Cross",  "Star"};
    return shape >= 1 && shape <= 8 ? names[shape - 1] : "";
}

// The marker is drawn on an off-screen canvas of size by size with a pen a tenth of the size (at
// least 1) and a radius that keeps the outline inside; for size 16 the pen is 1, the centre (8, 8)
// and the radius 6, for size 30 the pen is 3 and the radius 11.
QIcon MarkerIcon(int shape, TRGBColor color, bool filled, int size) {
    TQtCanvas canvas;
    canvas.SetSize(size, size);
    const int pen = std::max(1, size / 10);
    canvas.SetPenWidth(pen);
    canvas.SetPenColor(color);
    canvas.SetBrushColor(filled ? color : ColorWhite);
    // An unfilled marker gets a white brush, matching the fill checkbox's tooltip.
    DrawMarker(canvas, shape, size / 2, size / 2, std::max(1, size / 2 - pen - 1));
    return QIcon(QPixmap::fromImage(canvas.Image()));
}

QString ColorName(TRGBColor color) {
    // PaletteIndexOf gives 1..10 for a palette colour and 0 otherwise, so a palette colour is
    // named from PaletteNames and any other is shown as its "#rrggbb" form.
    const int index = PaletteIndexOf(color);
    if (index > 0) return QString::fromUtf8(PaletteNames[index - 1]);
    return ToQColor(color).name();
}

QFont SettingsQFont(const TGraphFont& font) { return TQtCanvas::ToQFont(font); }

// Starts from the previous font so that fields other than name, size, bold and italic survive; a
// font that only has a pixel size is converted at 72/96, so 16 px becomes 12 pt, and with neither
// size positive the previous size is kept.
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

// shown_ is the dialog's working copy of the options: the controls edit it, and only Apply copies
// it back into options_. The controls must exist before LoadControls fills them.
TGraphSettingsForm::TGraphSettingsForm(TGraphOptions& options, QWidget* parent)
    : QDialog(parent), options_(options), shown_(options) {
    setObjectName("GraphSettingsForm");
    setWindowTitle("Graph Settings");
    CreateControls();
    LoadControls();
}

void TGraphSettingsForm::CreateControls() {
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    // The dialog takes its layout's size and cannot be resized by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Left column.
    auto* left = new QVBoxLayout();
    left->addWidget(CreateRangeBox());
    left->addLayout(CreateCaptionRows());
    CreateSwitches(*left);
    left->addStretch();

    // Right column: the line styles.
    CreateLineBox();
    CreateButtons();

    // Two columns side by side, with the button box spanning both below them.
    layout->addLayout(left, 0, 0);
    layout->addWidget(LineBox, 0, 1);
    layout->addWidget(ButtonBox, 1, 0, 1, 2);

    // These three need every control in place; signals are connected last, so the defaults set
    // while creating controls trigger no handler.
    DescribeControls();
    SetTabOrder();
    ConnectControls();
}

QGroupBox* TGraphSettingsForm::CreateRangeBox() {
    RangeBox = new QGroupBox("Vertical Range", this);
    RangeBox->setObjectName("RangeBox");
    auto* range = new QFormLayout(RangeBox);
    // The range ends accept ±100000000; the spacing edit allows 0 so that StoreRange can refuse it
    // with a message instead of silently clamping.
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
    // These default texts are replaced by the stored captions as soon as LoadControls runs.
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
    // Not an auto-default button, so Enter in a field still reaches OK, the default button, and
    // does not open the font dialog.
    FontBtn->setAutoDefault(false);
    left.addWidget(FontBtn, 0, Qt::AlignLeft);
}

void TGraphSettingsForm::CreateLineBox() {
    LineBox = new QGroupBox("Line style", this);
    LineBox->setObjectName("LineBox");
    auto* lines = new QGridLayout(LineBox);
    lines->setHorizontalSpacing(12);
    MonochromeCheck = new QCheckBox("Grayscale", LineBox);
    MonochromeCheck->setObjectName("MonochromeCheck");
    auto* markerLabel = new QLabel("Marker size", LineBox);
    NodeSize = new QSpinBox(LineBox);
    NodeSize->setObjectName("NodeSize");
    // A marker size of 0 is allowed.
    NodeSize->setRange(0, 72);
    NodeSize->setValue(5);
    markerLabel->setBuddy(NodeSize);
    auto* marker = new QHBoxLayout();
    marker->setSpacing(6);
    marker->addWidget(markerLabel);
    marker->addWidget(NodeSize);
    marker->addStretch();
    const auto heading = [this](const char* text, const char* name) {
        auto* label = new QLabel(text, LineBox);
        label->setObjectName(name);
        return label;
    };
    LineLabel = heading("Line", "LineLabel");
    ShapeLabel = heading("Shape", "ShapeLabel");
    FillLabel = heading("Fill", "FillLabel");
    ColorLabel = heading("Color", "ColorLabel");
    // Row 0 holds the grayscale switch, row 1 the marker size, row 2 the headings, and line k goes
    // in row k+2.
    lines->addWidget(MonochromeCheck, 0, 0, 1, 4);
    lines->addLayout(marker, 1, 0, 1, 4);
    lines->addWidget(LineLabel, 2, 0);
    lines->addWidget(ShapeLabel, 2, 1);
    lines->addWidget(FillLabel, 2, 2, Qt::AlignHCenter);
    lines->addWidget(ColorLabel, 2, 3);
    for (int k = 1; k <= LineRows; ++k) CreateLineRow(*lines, k);
    // Runs after all rows exist, so only widgets without a row tag (the switch, the marker size,
    // the headings) get tag 0 and stay enabled for any line count.
    for (QObject* child : LineBox->children())
        if (child->isWidgetType() && !child->property(TagProperty).isValid())
            child->setProperty(TagProperty, 0);
}

void TGraphSettingsForm::CreateLineRow(QGridLayout& lines, int k) {
    // Line k is stored at index k-1 of the four per-row arrays.
    const std::size_t i = static_cast<std::size_t>(k - 1);
    // Icon sizes follow the dialog font's line height so the swatches and markers scale with the
    // font.
    const int iconSize = QFontMetrics(font()).height();
    auto* number = new QLabel(QString::number(k), LineBox);
    number->setObjectName(QStringLiteral("Line%1Label").arg(k));
    auto* shape = new QComboBox(LineBox);
    shape->setObjectName(QStringLiteral("Shape%1Edit").arg(k));
    shape->setIconSize(QSize(iconSize, iconSize));
    // Each shape's number is kept as the item data next to its name.
    for (int s = 1; s <= 8; ++s) shape->addItem(QString::fromUtf8(ShapeName(s)), s);
    auto* fill = new QCheckBox(LineBox);
    fill->setObjectName(QStringLiteral("Fill%1Check").arg(k));
    auto* color = new QPushButton(LineBox);
    color->setObjectName(QStringLiteral("Color%1").arg(k));
    color->setAutoDefault(false);
    // The colour swatch is twice as wide as the line height and 2 pixels less high.
    color->setIconSize(QSize(iconSize * 2, iconSize - 2));
    for (QWidget* control : {static_cast<QWidget*>(number), static_cast<QWidget*>(shape),
                             static_cast<QWidget*>(fill), static_cast<QWidget*>(color)})
        control->setProperty(TagProperty, k);
    lines.addWidget(number, k + 2, 0, Qt::AlignRight);
    lines.addWidget(shape, k + 2, 1);
    lines.addWidget(fill, k + 2, 2, Qt::AlignHCenter);
    lines.addWidget(color, k + 2, 3, Qt::AlignLeft);
    LineNumbers[i] = number;
    ShapeEdits[i] = shape;
    FillChecks[i] = fill;
    ColorEdits[i] = color;
}

void TGraphSettingsForm::CreateButtons() {
    // The texts are set explicitly so the buttons read "OK", "Cancel" and "&Apply" (Alt+A)
    // whatever the platform's defaults.
    ButtonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel |
                                         QDialogButtonBox::Apply,
                                     this);
    ButtonBox->setObjectName("ButtonBox");
    OKBtn = ButtonBox->button(QDialogButtonBox::Ok);
    OKBtn->setObjectName("OKBtn");
    OKBtn->setText("OK");
    OKBtn->setDefault(true);
    CancelBtn = ButtonBox->button(QDialogButtonBox::Cancel);
    CancelBtn->setObjectName("CancelBtn");
    CancelBtn->setText("Cancel");
    ApplyBtn = ButtonBox->button(QDialogButtonBox::Apply);
    ApplyBtn->setObjectName("ApplyBtn");
    ApplyBtn->setText("&Apply");
}

void TGraphSettingsForm::DescribeControls() {
    // An empty name leaves the accessible name unset, so checkboxes and buttons are announced by
    // their own text.
    const auto describe = [](QWidget* control, const QString& name, const char* tip) {
        if (!name.isEmpty()) control->setAccessibleName(name);
        control->setToolTip(QString::fromUtf8(tip));
    };
    describe(MinRangeEdit, "Minimum value", "The value at the bottom of the graph");
    describe(MaxRangeEdit, "Maximum value", "The value at the top of the graph");
    describe(VertSpacing, "Tick mark spacing",
             "The distance between the labelled values of the vertical axis");
    describe(TitleEdit, "Graph caption",
             "The caption above the graph; another arrangement of the factors writes it anew");
    describe(VerticalLabelEdit, "Vertical caption", "The caption of the vertical axis");
    describe(HorEdit, "Horizontal caption", "The caption of the horizontal axis");
    describe(PenThickEdit, "Line thickness",
             "The width in pixels of the lines, the frame and the marker outlines");
    describe(GridCheck, {}, "Draw horizontal lines at the labelled values");
    describe(ShowLegendCheck, {}, "Name the lines beside the graph");
    describe(SquareCheck, {}, "Make the plot area as high as it is wide");
    describe(FontBtn, "Graph font", "Choose the font of the captions and labels of the graph");
    describe(MonochromeCheck, {}, "Draw the lines in shades of grey, for printing");
    describe(NodeSize, "Marker size",
             "The size of the markers; below half the line thickness there are none");
    for (int k = 1; k <= LineRows; ++k) {
        const std::size_t i = static_cast<std::size_t>(k - 1);
        describe(ShapeEdits[i], QStringLiteral("Marker shape of line %1").arg(k),
                 "The marker at each point of this line");
        describe(FillChecks[i], QStringLiteral("Filled markers on line %1").arg(k),
                 "Fill this line's markers with its color (else white)");
        // The colour button's tip is left empty here because ShowLineRow writes one that names the
        // current colour.
        describe(ColorEdits[i], QStringLiteral("Color of line %1").arg(k), "");
    }
    describe(OKBtn, {}, "Use these settings and close");
    describe(CancelBtn, {}, "Close and drop the changes not yet applied");
    describe(ApplyBtn, {}, "Redraw the graph with these settings; the dialog stays open");
}

void TGraphSettingsForm::SetTabOrder() {
    // The range, the captions and thickness, the switches, the font, the line styles row by
    // row, then the buttons as they stand.
    std::vector<QWidget*> order{MinRangeEdit,      MaxRangeEdit, VertSpacing,  TitleEdit,
                                VerticalLabelEdit, HorEdit,      PenThickEdit, GridCheck,
                                ShowLegendCheck,   SquareCheck,  FontBtn,      MonochromeCheck,
                                NodeSize};
    // Each line row contributes its shape, fill and colour controls in that order; the number
    // label takes no focus and is left out.
    for (std::size_t i = 0; i < LineRows; ++i) {
        order.push_back(ShapeEdits[i]);
        order.push_back(FillChecks[i]);
        order.push_back(ColorEdits[i]);
    }
    // The box lays its buttons out in the order of the desktop.
    if (QLayout* row = ButtonBox->layout())
        for (int n = 0; n < row->count(); ++n)
            if (auto* button = qobject_cast<QPushButton*>(row->itemAt(n)->widget()))
                order.push_back(button);
    // Chaining each pair in turn gives the whole order; a control that cannot take focus is simply
    // skipped by Qt.
    for (std::size_t i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
}

void TGraphSettingsForm::ConnectControls() {
    // Captions, thickness, marker size, shapes and switches all go through Update, which re-reads
    // every such control into shown_; the range edits use StoreRange instead, because only the
    // ends actually typed may be applied.
    for (QLineEdit* edit : {TitleEdit, VerticalLabelEdit, HorEdit})
        connect(edit, &QLineEdit::textChanged, this, &TGraphSettingsForm::Update);
    for (QSpinBox* edit : {PenThickEdit, NodeSize})
        connect(edit, &QSpinBox::valueChanged, this, &TGraphSettingsForm::Update);
    for (int k = 1; k <= LineRows; ++k) {
        const std::size_t i = static_cast<std::size_t>(k - 1);
        connect(ShapeEdits[i], &QComboBox::currentIndexChanged, this, &TGraphSettingsForm::Update);
        // Update runs first so shown_.Fills already holds the new state when ShowLineRow redraws
        // that row's marker icons.
        connect(FillChecks[i], &QCheckBox::toggled, this, [this, k] {
            Update();
            ShowLineRow(k);
        });
        connect(ColorEdits[i], &QPushButton::clicked, this, [this, k] { ColorBtnClick(k); });
    }
    for (QCheckBox* check : {GridCheck, ShowLegendCheck, SquareCheck, MonochromeCheck})
        connect(check, &QCheckBox::toggled, this, &TGraphSettingsForm::Update);
    for (QDoubleSpinBox* edit : {MinRangeEdit, MaxRangeEdit, VertSpacing})
        connect(edit, &QDoubleSpinBox::valueChanged, this, &TGraphSettingsForm::StoreRange);
    connect(FontBtn, &QPushButton::clicked, this, &TGraphSettingsForm::FontBtnClick);
    connect(OKBtn, &QPushButton::clicked, this, &TGraphSettingsForm::OKBtnClick);
    connect(ApplyBtn, &QPushButton::clicked, this, &TGraphSettingsForm::ApplyBtnClick);
    // Cancel only closes; whatever was not applied is discarded at the next show, when
    // LoadControls copies options_ again.
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TGraphSettingsForm::LoadControls() {
    // The working copy restarts from the stored options, including the colours and the font, which
    // have no control of their own to read back.
    shown_ = options_;
    const TGraphOptions& o = shown_;
    // While loading_ is set, Update and StoreRange return at once, so the setValue and setChecked
    // calls below do not write half-loaded values back into shown_ or mark the range as typed.
    loading_ = true;
    // Clearing the typed flags means the range counts as unchanged until the user edits it, and
    // any refusal left from the last visit is hidden.
    minTyped_ = maxTyped_ = spacingTyped_ = false;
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
        // Stored shapes outside 1..8 show as the nearest one: 0 shows as Circle, 12 as Star;
        // StoreControls then writes the shown shape back.
        ShapeEdits[i]->setCurrentIndex(std::clamp(o.Shapes[i], 1, 8) - 1);
        FillChecks[i]->setChecked(o.Fills[i]);
    }
    loading_ = false;
    // The icons and swatches are drawn only after shown_ and every control are loaded, since
    // ShowLineRow reads shown_.
    for (int k = 1; k <= LineRows; ++k) ShowLineRow(k);
    UpdateButtons();
}

// Copies every control except the range edits into shown_; the range, the line colours and the
// graph font are written by their own handlers and are untouched here.
void TGraphSettingsForm::StoreControls() {
    TGraphOptions& o = shown_;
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
        o.Shapes[i] = ShapeEdits[i]->currentIndex() + 1;
        o.Fills[i] = FillChecks[i]->isChecked();
    }
}

// Redraws all eight shape icons of line k in its colour and fill, then the colour button's swatch,
// accessible description and tooltip.
void TGraphSettingsForm::ShowLineRow(int k) {
    const std::size_t i = static_cast<std::size_t>(k - 1);
    const TRGBColor color = ChosenColor(shown_, k);
    QComboBox* shapes = ShapeEdits[i];
    for (int s = 1; s <= 8; ++s)
        shapes->setItemIcon(s - 1,
                            MarkerIcon(s, color, shown_.Fills[i], shapes->iconSize().height()));
    QPushButton* button = ColorEdits[i];
    button->setIcon(Swatch(color, button->iconSize()));
    const QString name = ColorName(color);
    button->setAccessibleDescription(name);
    button->setToolTip(
        QStringLiteral("The color of line %1: %2. Click to choose another.").arg(k).arg(name));
}

// Compares the working copy with the stored options field by field; the range ends and spacing
// count only once typed, so a range the graph chose itself after the dialog loaded is not taken as
// a change. SheetFont is not compared: GridFontDialog writes it into both copies at once.
bool TGraphSettingsForm::HasChanges() const {
    const TGraphOptions &a = shown_, &b = options_;
    return a.Caption != b.Caption || a.VerticalCaption != b.VerticalCaption ||
           a.HorizontalCaption != b.HorizontalCaption || a.LineThickness != b.LineThickness ||
           a.GridLines != b.GridLines || a.ShowLegend != b.ShowLegend || a.Square != b.Square ||
           a.Grayscale != b.Grayscale || a.MarkerSize != b.MarkerSize || a.Shapes != b.Shapes ||
           a.Fills != b.Fills || a.Colors != b.Colors || a.OwnColors != b.OwnColors ||
           a.GraphFont != b.GraphFont || (minTyped_ && a.RangeMin != b.RangeMin) ||
           (maxTyped_ && a.RangeMax != b.RangeMax) ||
           (spacingTyped_ && a.TickSpacing != b.TickSpacing);
}

void TGraphSettingsForm::UpdateButtons() {
    // Apply greyed out once applied hands the focus to OK, not to the first field.
    const bool focused = focusWidget() == ApplyBtn;
    ApplyBtn->setEnabled(HasChanges());
    if (focused && !ApplyBtn->isEnabled()) OKBtn->setFocus();
}

bool TGraphSettingsForm::Apply() {
    // Checked in this order, so the first refused edit, minimum before maximum before spacing,
    // gets the focus with its text selected and Apply stops there.
    const std::pair<QLabel*, QDoubleSpinBox*> refusals[] = {{MinRangeMessage, MinRangeEdit},
                                                            {MaxRangeMessage, MaxRangeEdit},
                                                            {SpacingMessage, VertSpacing}};
    for (const auto& [message, edit] : refusals) {
        if (message->text().isEmpty()) continue;
        edit->setFocus();
        edit->selectAll();
        return false;
    }
    // With nothing changed Apply succeeds without calling OnGraphOptionsChanged, so OK with no
    // edits just closes.
    if (!HasChanges()) return true;
    TGraphOptions& o = options_;
    const TGraphOptions& s = shown_;
    o.Caption = s.Caption;
    o.VerticalCaption = s.VerticalCaption;
    o.HorizontalCaption = s.HorizontalCaption;
    o.LineThickness = s.LineThickness;
    o.GridLines = s.GridLines;
    o.ShowLegend = s.ShowLegend;
    o.Square = s.Square;
    o.Grayscale = s.Grayscale;
    o.MarkerSize = s.MarkerSize;
    o.Shapes = s.Shapes;
    o.Fills = s.Fills;
    o.Colors = s.Colors;
    o.OwnColors = s.OwnColors;
    o.GraphFont = s.GraphFont;
    // A range end not typed keeps the value in options_, which the graph may have set since the
    // dialog opened.
    if (minTyped_) o.RangeMin = s.RangeMin;
    if (maxTyped_) o.RangeMax = s.RangeMax;
    if (spacingTyped_) o.TickSpacing = s.TickSpacing;
    // The typed flags are cleared once applied, so shown_ and options_ agree and Apply greys out
    // until the next edit.
    minTyped_ = maxTyped_ = spacingTyped_ = false;
    UpdateButtons();
    if (OnGraphOptionsChanged) OnGraphOptionsChanged();
    return true;
}

// Empty text hides the label, any other text shows it; Apply tests this text to find refusals.
void TGraphSettingsForm::ShowRefusal(QLabel* label, const QString& text) {
    label->setText(text);
    label->setVisible(!text.isEmpty());
}

void TGraphSettingsForm::StoreRange() {
    if (loading_) return;
    // A minimum and maximum are checked together, so that a range can be moved past the old
    // one by typing either end first: the refusal stands beside the end typed last.
    TGraphOptions& o = shown_;
    // The edit that changed is told apart by the signal's sender; a call that is not from one of
    // the three edits only refreshes the buttons.
    QObject* edit = sender();
    if (edit == MinRangeEdit) {
        minTyped_ = true;
        o.RangeMin = MinRangeEdit->value();
    }
    if (edit == MaxRangeEdit) {
        maxTyped_ = true;
        o.RangeMax = MaxRangeEdit->value();
    }
    if (edit == MinRangeEdit || edit == MaxRangeEdit) {
        // With the range 0..10 and a new range 20..30 wanted, typing the minimum 20 first shows
        // the refusal beside the minimum (20 is not below 10); typing the maximum 30 next passes
        // and clears both labels, and typing the maximum first passes at once.
        if (o.RangeMin < o.RangeMax) {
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
        spacingTyped_ = true;
        o.TickSpacing = VertSpacing->value();
        // The spin box cannot go below 0, so the only refused spacing is 0 itself.
        ShowRefusal(SpacingMessage, o.TickSpacing > 0 ? QString() : SpacingNotPositiveMessage);
    }
    UpdateButtons();
}

void TGraphSettingsForm::SetNumLines(int n) {
    // A count below 1 leaves the enabled state as it was.
    if (n < 1) return;
    for (QObject* child : LineBox->children()) {
        if (!child->isWidgetType()) continue;
        static_cast<QWidget*>(child)->setEnabled(child->property(TagProperty).toInt() <= n);
    }
}

// Fonts ---------------------------------------------------------------------------------------

bool TGraphSettingsForm::RunFont(QFont& font, const QString& title) {
    // When RunFontDialog is set it replaces the Qt font dialog entirely; either way the font is
    // changed only when one was chosen.
    if (RunFontDialog) return RunFontDialog(font, title);
    bool chosen = false;
    const QFont result =
        QFontDialog::getFont(&chosen, font, this, title, QFontDialog::ScalableFonts);
    if (chosen) font = result;
    return chosen;
}

// Writes the chosen font straight into options_ and shown_, so it takes effect at once without
// Apply and leaves no difference for HasChanges to report; false when the dialog was cancelled.
bool TGraphSettingsForm::GraphFontDialog() {
    TGraphOptions& o = options_;
    QFont font = DialogFont(o.GraphFont);
    if (!RunFont(font, "Graph font")) return false;
    o.GraphFont = SettingsFont(font, o.GraphFont);
    shown_.GraphFont = o.GraphFont;
    return true;
}

// Edits SheetFont the same way and hands the caller the Qt font built from the stored setting; the
// incoming value of font is not read, and it is left as it was when the dialog is cancelled.
bool TGraphSettingsForm::GridFontDialog(QFont& font) {
    TGraphOptions& o = options_;
    QFont chosen = DialogFont(o.SheetFont);
    if (!RunFont(chosen, "Font")) return false;
    o.SheetFont = SettingsFont(chosen, o.SheetFont);
    shown_.SheetFont = o.SheetFont;
    font = SettingsQFont(o.SheetFont);
    return true;
}

// Handlers ------------------------------------------------------------------------------------

void TGraphSettingsForm::Update() {
    // Ignores the signals fired while LoadControls fills the controls.
    if (loading_) return;
    StoreControls();
    UpdateButtons();
}

void TGraphSettingsForm::FontBtnClick() {
    // Unlike GraphFontDialog, the Font button only changes the working copy, so the font waits for
    // Apply or OK.
    QFont font = DialogFont(shown_.GraphFont);
    if (!RunFont(font, "Graph font")) return;
    shown_.GraphFont = SettingsFont(font, shown_.GraphFont);
    UpdateButtons();
}

void TGraphSettingsForm::ColorBtnClick(int k) {
    const std::size_t i = static_cast<std::size_t>(k - 1);
    // The colour dialog starts at the line's current colour; an invalid result means it was
    // cancelled and nothing changes.
    const QColor chosen = QColorDialog::getColor(ToQColor(ChosenColor(shown_, k)), this,
                                                 QStringLiteral("Color of line %1").arg(k));
    if (!chosen.isValid()) return;
    const TRGBColor color{chosen.red(), chosen.green(), chosen.blue()};
    // A palette colour keeps its place in the grey palette.
    shown_.Colors[i] = PaletteIndexOf(color);
    // A colour not in the palette gets index 0 and is stored as the line's own colour; choosing a
    // palette colour leaves the earlier own colour stored but unused.
    if (shown_.Colors[i] == 0) shown_.OwnColors[i] = color;
    ShowLineRow(k);
    UpdateButtons();
}

void TGraphSettingsForm::OKBtnClick() {
    // A refused range keeps the dialog open with the focus on the refused edit.
    if (Apply()) accept();
}

void TGraphSettingsForm::ApplyBtnClick() { Apply(); }

void TGraphSettingsForm::showEvent(QShowEvent* event) {
    // The graph may have replaced the caption and the range since the dialog was last open,
    // and what was not applied then is dropped.
    LoadControls();
    QDialog::showEvent(event);
    // The focus goes to OK after Qt's own show handling, so Enter straight after opening accepts
    // the dialog.
    OKBtn->setFocus();
}
