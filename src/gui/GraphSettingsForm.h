// SPDX-License-Identifier: GPL-3.0-or-later
// The "Graph Settings" dialog: the graph's vertical range, captions, line thickness, switches,
// marker size, the shape, fill and colour of the first eight lines, and the graph font. The
// shapes are picked from a list that shows each marker as the graph draws it, the colours with
// a button that shows the colour and opens the colour dialog. The dialog edits a copy of the
// graph's settings: Apply puts the copy into the settings and redraws the graph, OK does the
// same and closes, Cancel (or Esc, or the close box) closes and drops what was not applied;
// what an earlier Apply put in stays. A range whose minimum is not below its maximum, or a tick
// spacing of 0, is refused with a message beside the field, and Apply and OK wait until it is
// put right. The dialog also runs the font dialog of the data sheet's font, which the settings
// keep.
#pragma once

#include <QDialog>
#include <QFont>
#include <QIcon>
#include <array>
#include <functional>

#include "graph/Canvas.h"
#include "graph/GraphOptions.h"

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QDoubleSpinBox;
class QFormLayout;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QVBoxLayout;

class TGraphSettingsForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int LineRows = 8;

    // options: the graph settings the dialog edits (not owned; they outlive the dialog).
    explicit TGraphSettingsForm(TGraphOptions& options, QWidget* parent = nullptr);

    // The settings changed by Apply or OK: the graph must be redrawn (unset: nothing is).
    std::function<void()> OnGraphOptionsChanged;

    // Enables the line rows 1..n (the controls tagged 1..n) and disables the others; n < 1
    // changes nothing.
    void SetNumLines(int n);
    // Shows every control as the graph settings hold them, dropping what was not applied.
    void LoadControls();
    // The settings as the dialog shows them, applied or not.
    const TGraphOptions& Shown() const { return shown_; }
    // Whether the dialog shows anything the settings do not hold yet.
    bool HasChanges() const;
    // Puts what the dialog shows into the settings and redraws. False, with nothing changed
    // and the focus on the field, while a range or spacing is refused.
    bool Apply();

    // The font dialogs, each starting from its font; true when a font was chosen, which then is
    // the graph font or the sheet font. GridFontDialog hands the chosen sheet font out.
    bool GraphFontDialog();
    bool GridFontDialog(QFont& font);
    // Runs a font dialog on font; tests replace it. Without it the standard dialog is shown.
    std::function<bool(QFont& font, const QString& title)> RunFontDialog;

    // Event handlers.
    void Update();
    void FontBtnClick();
    void ColorBtnClick(int k);
    void OKBtnClick();
    void ApplyBtnClick();

    // Controls, named as in the form layout.
    QGroupBox* RangeBox = nullptr;
    QDoubleSpinBox *MinRangeEdit = nullptr, *MaxRangeEdit = nullptr, *VertSpacing = nullptr;
    // The refusals of the three range edits, shown beside them (hidden while empty).
    QLabel *MinRangeMessage = nullptr, *MaxRangeMessage = nullptr, *SpacingMessage = nullptr;
    QLineEdit *TitleEdit = nullptr, *VerticalLabelEdit = nullptr, *HorEdit = nullptr;
    QSpinBox* PenThickEdit = nullptr;
    QCheckBox *GridCheck = nullptr, *ShowLegendCheck = nullptr, *SquareCheck = nullptr;
    QPushButton* FontBtn = nullptr;
    QGroupBox* LineBox = nullptr;
    QCheckBox* MonochromeCheck = nullptr;
    QSpinBox* NodeSize = nullptr;
    // The headings over the line rows' columns.
    QLabel *LineLabel = nullptr, *ShapeLabel = nullptr, *FillLabel = nullptr, *ColorLabel = nullptr;
    std::array<QLabel*, LineRows> LineNumbers{};
    // The shape lists hold shapes 1..8 in order, each item with the marker's picture.
    std::array<QComboBox*, LineRows> ShapeEdits{};
    std::array<QCheckBox*, LineRows> FillChecks{};
    // Each button shows its line's colour as a swatch.
    std::array<QPushButton*, LineRows> ColorEdits{};
    QDialogButtonBox* ButtonBox = nullptr;
    QPushButton *OKBtn = nullptr, *CancelBtn = nullptr, *ApplyBtn = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Builds the controls in named steps: the range box, the caption rows, the switches and
    // the font button, the line styles, the buttons, then the tab order and the connections.
    void CreateControls();
    QGroupBox* CreateRangeBox();
    QFormLayout* CreateCaptionRows();
    void CreateSwitches(QVBoxLayout& left);
    void CreateLineBox();
    void CreateLineRow(QGridLayout& lines, int k);
    void CreateButtons();
    void DescribeControls();
    void SetTabOrder();
    void ConnectControls();
    // The controls' values (all but the range, the colours and the font) into shown_.
    void StoreControls();
    void StoreRange();
    // The pictures of line row k: its shape list in the line's colour and fill, and its
    // colour button's swatch.
    void ShowLineRow(int k);
    void UpdateButtons();
    bool RunFont(QFont& font, const QString& title);

    // Shows a refusal beside its edit; an empty text hides it.
    static void ShowRefusal(QLabel* label, const QString& text);

    TGraphOptions& options_;
    // What the dialog shows; Apply puts it into options_.
    TGraphOptions shown_;
    bool loading_ = false;
    // Range edits the user changed: the others show their values rounded to two decimals and
    // leave the settings' own values alone.
    bool minTyped_ = false, maxTyped_ = false, spacingTyped_ = false;
};

// The refusals of the range edits.
extern const char* const MinNotBelowMaxMessage;
extern const char* const MaxNotAboveMinMessage;
extern const char* const SpacingNotPositiveMessage;

// A font of the settings as a Qt font (its size in points at 96 dots per inch as pixels), and
// back, keeping the colour, which the font dialog does not choose.
QFont SettingsQFont(const TGraphFont& font);
TGraphFont SettingsFont(const QFont& font, const TGraphFont& previous);

// The names of the marker shapes 1..8 ("Circle", ...), and a picture of a marker as the graph
// draws it: shape in colour, filled with it or white, on white, size pixels square.
const char* ShapeName(int shape);
QIcon MarkerIcon(int shape, TRGBColor color, bool filled, int size);
// What a line colour is called: the palette's name for a palette colour, else "#rrggbb".
QString ColorName(TRGBColor color);
