// SPDX-License-Identifier: GPL-3.0-or-later
// The "Graph Settings" dialog: the graph's vertical range, captions, line thickness, switches,
// marker size, the shape, fill and colour of the first eight lines, and the graph font. Every
// change goes straight into the graph's settings and the graph behind the dialog is redrawn;
// there is no cancel. A range whose minimum is not below its maximum, or a tick spacing of 0,
// is refused with a message beside the field, and the last valid values stay in force. The
// dialog also runs the font dialog of the data sheet's font, which the settings keep.
#pragma once

#include <QDialog>
#include <QFont>
#include <array>
#include <functional>

#include "graph/Canvas.h"

class QCheckBox;
class QDoubleSpinBox;
class QFormLayout;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QVBoxLayout;
struct TGraphOptions;

class TGraphSettingsForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int LineRows = 8;

    // options: the graph settings the dialog edits (not owned; they outlive the dialog).
    explicit TGraphSettingsForm(TGraphOptions& options, QWidget* parent = nullptr);

    // A change that the graph must be redrawn for (unset: nothing is redrawn). The range waits
    // for the next redraw.
    std::function<void()> OnGraphOptionsChanged;

    // Enables the line rows 1..n (the controls tagged 1..n) and disables the others; n < 1
    // changes nothing.
    void SetNumLines(int n);
    // Shows every control as the graph settings hold them.
    void LoadControls();

    // The font dialogs, each starting from its font; true when a font was chosen, which then is
    // the graph font or the sheet font. GridFontDialog hands the chosen sheet font out.
    bool GraphFontDialog();
    bool GridFontDialog(QFont& font);
    // Runs a font dialog on font; tests replace it. Without it the standard dialog is shown.
    std::function<bool(QFont& font, const QString& title)> RunFontDialog;

    // Event handlers.
    void Update();
    void FontBtnClick();
    void OKBtnClick();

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
    QLabel* LineLabel = nullptr;
    std::array<QSpinBox*, LineRows> ShapeEdits{};
    std::array<QCheckBox*, LineRows> FillChecks{};
    std::array<QSpinBox*, LineRows> ColorEdits{};
    QPushButton* OKBtn = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Builds the controls in named steps: the range box, the caption rows, the switches and
    // the font button, the line styles, then the tab order and the connections.
    void CreateControls();
    QGroupBox* CreateRangeBox();
    QFormLayout* CreateCaptionRows();
    void CreateSwitches(QVBoxLayout& left);
    void CreateLineBox();
    void CreateLineRow(QGridLayout& lines, int k);
    void SetTabOrder();
    void ConnectControls();
    // The controls' values (all but the range) into the graph settings.
    void StoreControls();
    void StoreRange();
    bool RunFont(QFont& font, const QString& title);

    // Shows a refusal beside its edit; an empty text hides it.
    static void ShowRefusal(QLabel* label, const QString& text);

    TGraphOptions& options_;
    bool loading_ = false;
    // Range edits holding a typed value that has not (yet) been taken.
    bool minTyped_ = false, maxTyped_ = false;
};

// The refusals of the range edits.
extern const char* const MinNotBelowMaxMessage;
extern const char* const MaxNotAboveMinMessage;
extern const char* const SpacingNotPositiveMessage;

// A font of the settings as a Qt font (its size in points at 96 dots per inch as pixels), and
// back, keeping the colour, which the font dialog does not choose.
QFont SettingsQFont(const TGraphFont& font);
TGraphFont SettingsFont(const QFont& font, const TGraphFont& previous);
