// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/ANOVAForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "app/Document.h"
#include "design/Design.h"

namespace {
// MaxLevels caps each factor's level box. The observations range, 2 to 9999, bounds RowEdit and
// clamps the design's count when it is shown.
constexpr int MaxLevels = 50;
constexpr int MinObservations = 2;
constexpr int MaxObservations = 9999;

// Widths of the factor-row columns, so that the rows line up under their headings.
constexpr int CheckWidth = 50;
constexpr int LabelWidth = 64;
constexpr int SpinWidth = 56;
constexpr int EditWidth = 90;
constexpr int NamesWidth = 267;

void SetFixedWidth(QWidget* widget, int width) { widget->setFixedWidth(width); }

// The editor of a level name: Tab and Shift+Tab go on to the next or previous name, as in
// any table, but from the last name (or back from the first) they end the editing and leave
// the grid, so that the keyboard never stays caught in it.
class TLevelNameDelegate : public QStyledItemDelegate {
public:
    // The grid is also the delegate's parent, so the delegate is destroyed with the grid.
    explicit TLevelNameDelegate(QTableWidget* grid) : QStyledItemDelegate(grid), grid_(grid) {}

protected:
    // The filter sees the editor's key presses before the editor does. At the last column a Tab,
    // or at column 0 a Shift+Tab, saves the text, closes the editor and posts the same key to the
    // grid. Because the grid has tab-key navigation off, that key moves focus to the neighbouring
    // control. Returning true keeps the editor from handling the key itself. Every other key goes
    // to the base filter.
    bool eventFilter(QObject* object, QEvent* event) override {
        auto* editor = qobject_cast<QWidget*>(object);
        if (editor && event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            const bool forward = key->key() == Qt::Key_Tab;
            const bool backward = key->key() == Qt::Key_Backtab;
            const int column = grid_->currentColumn();
            if ((forward && column == grid_->columnCount() - 1) || (backward && column == 0)) {
                emit commitData(editor);
                emit closeEditor(editor, QAbstractItemDelegate::NoHint);
                QCoreApplication::postEvent(grid_, new QKeyEvent(QEvent::KeyPress, key->key(),
                                                                 key->modifiers()));
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    QTableWidget* grid_;
};

QTableWidget* NewLevelNameGrid(QWidget* parent) {
    // A single row whose columns LoadLevelNames sets, one per level.
    auto* grid = new QTableWidget(1, 0, parent);
    grid->setItemDelegate(new TLevelNameDelegate(grid));
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setDefaultSectionSize(60);
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Typing or a double click edits a name; merely entering a cell does not.
    grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                          QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    // Arrow keys move between the names; Tab and Shift+Tab leave the grid for the next control.
    grid->setTabKeyNavigation(false);
    // The height fits exactly one row, the horizontal scroll bar and the frame on both sides.
    // Names past the fixed width scroll sideways instead of growing the grid.
    const int rowHeight = grid->verticalHeader()->defaultSectionSize();
    grid->setFixedHeight(rowHeight + grid->horizontalScrollBar()->sizeHint().height() +
                         2 * grid->frameWidth());
    grid->setFixedWidth(NamesWidth);
    return grid;
}
}   // namespace

// The order matters. The controls must exist before they are laid out and connected, and
// LoadControls fills them with loading_ set, so showing the design's values does not write them
// back into it.
TANOVAForm::TANOVAForm(TDocument& document, QWidget* parent)
    : QDialog(parent), document_(document) {
    setObjectName("ANOVAForm");
    setWindowTitle("ANOVA Design");
    CreateControls();
    LayOutControls();
    ConnectControls();
    LoadControls();
    // The sheet shows this design's headers from the start.
    document_.UpdateLabels();
}

// The buttons, the design list, the column headings, the three factor rows and the
// observations box.
void TANOVAForm::CreateControls() {
    OpenBtn = new QPushButton("Open Existing Dataset", this);
    OpenBtn->setObjectName("OpenBtn");
    // With auto-default off, a focused button does not take over Enter, which stays with OK, the
    // one default button.
    OpenBtn->setAutoDefault(false);

    DesignLabel = new QLabel("Design", this);
    DesignLabel->setObjectName("DesignLabel");
    DesignDrop = new QComboBox(this);
    DesignDrop->setObjectName("DesignDrop");
    DesignDrop->setMaxVisibleItems(14);
    // Items are added in code order, so a list index is a kind code. DesignDropChange reads the
    // kind back with DesignKindOf(index), and LoadControls selects it with DesignKindCode.
    for (int code = 0; code < DesignKindCount; ++code)
        DesignDrop->addItem(QString::fromStdString(DesignKindText(DesignKindOf(code))));
    DesignLabel->setBuddy(DesignDrop);
    DesignDrop->setToolTip(
        "How the factors are measured: between subjects, within "
        "subjects (repeated measures), or mixed");
    OpenBtn->setToolTip("Read the design and the data of a saved file");

    // The headings stand in a row laid out like the factor rows, so that they line up.
    headingRow_ = new QWidget(this);
    // Each heading gets the fixed width of the factor-row column it stands over.
    auto heading = [this](const char* name, const char* text, int width) {
        auto* label = new QLabel(text, headingRow_);
        label->setObjectName(name);
        label->setFixedWidth(width);
        return label;
    };
    WithinLabel = heading("WithinLabel", "Within", CheckWidth);
    // The factor-label column has no heading, only a blank label of its width to keep the other
    // headings in place.
    QLabel* factorColumn = heading("", "", LabelWidth);
    LevelLabel = heading("LevelLabel", "Levels", SpinWidth);
    NameLabel = heading("NameLabel", "Name", EditWidth);
    NamesLabel = heading("NamesLabel", "Level Names", NamesWidth);
    auto* headings = new QHBoxLayout(headingRow_);
    headings->setContentsMargins(0, 0, 0, 0);
    for (QLabel* label : {WithinLabel, factorColumn, LevelLabel, NameLabel, NamesLabel})
        headings->addWidget(label);
    headings->addStretch();

    // Only B's and C's panels are kept as members, because LoadControls hides or shows just those
    // two rows.
    factorARow_ = FactorRow(0, ARepCheck, ALabel, AVal, AEdit, ALevelNames);
    FactorBPanel = FactorRow(1, BRepCheck, BLabel, BVal, BEdit, BLevelNames);
    FactorBPanel->setObjectName("FactorBPanel");
    FactorCPanel = FactorRow(2, CRepCheck, CLabel, CVal, CEdit, CLevelNames);
    FactorCPanel->setObjectName("FactorCPanel");
    // Factor A's box starts at 2 instead of FactorRow's 0. LoadControls lowers that minimum only
    // when the design holds fewer levels.
    AVal->setRange(2, MaxLevels);

    RowLabel = new QLabel("Observations in a condition [rows]", this);
    RowLabel->setObjectName("RowLabel");
    RowEdit = new QSpinBox(this);
    RowEdit->setObjectName("RowEdit");
    RowEdit->setRange(MinObservations, MaxObservations);
    RowEdit->setValue(9);
    RowLabel->setBuddy(RowEdit);
    RowEdit->setToolTip("The number of observations (subjects) in each condition");

    CancelBtn = new QPushButton("Cancel", this);
    CancelBtn->setObjectName("CancelBtn");
    CancelBtn->setAutoDefault(false);
    OKBtn = new QPushButton("OK", this);
    OKBtn->setObjectName("OKBtn");
    OKBtn->setDefault(true);
}

// The design row, the headings, the factor rows, the observations row and the buttons, one
// under another at a fixed size.
void TANOVAForm::LayOutControls() {
    auto* designRow = new QHBoxLayout;
    designRow->addWidget(DesignLabel);
    designRow->addWidget(DesignDrop, 1);
    auto* rowsRow = new QHBoxLayout;
    rowsRow->addWidget(RowLabel);
    rowsRow->addWidget(RowEdit);
    rowsRow->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(CancelBtn);
    buttons->addWidget(OKBtn);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(OpenBtn, 0, Qt::AlignLeft);
    layout->addLayout(designRow);
    layout->addWidget(headingRow_);
    layout->addWidget(factorARow_);
    layout->addWidget(FactorBPanel);
    layout->addWidget(FactorCPanel);
    layout->addLayout(rowsRow);
    layout->addLayout(buttons);
    // With a fixed size the dialog follows its layout, shrinking and growing as the B and C rows
    // and name fields are hidden or shown.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// Every control's change reaches its handler; the value changes that LoadControls makes
// itself (loading_) do not.
void TANOVAForm::ConnectControls() {
    connect(OpenBtn, &QPushButton::clicked, this, &TANOVAForm::OpenBtnClick);
    connect(DesignDrop, &QComboBox::currentIndexChanged, this, [this] {
        if (!loading_) DesignDropChange();
    });
    connect(AVal, &QSpinBox::valueChanged, this, [this] {
        if (!loading_) AValChange();
    });
    connect(BVal, &QSpinBox::valueChanged, this, [this] {
        if (!loading_) BValChange();
    });
    connect(CVal, &QSpinBox::valueChanged, this, [this] {
        if (!loading_) CValChange();
    });
    connect(RowEdit, &QSpinBox::valueChanged, this, [this] {
        if (!loading_) RowEditChange();
    });
    // These are not guarded by loading_. textEdited fires only on typing, not on the setText calls
    // in LoadControls.
    connect(AEdit, &QLineEdit::textEdited, this, [this] { NameEdited(0); });
    connect(BEdit, &QLineEdit::textEdited, this, [this] { NameEdited(1); });
    connect(CEdit, &QLineEdit::textEdited, this, [this] { NameEdited(2); });
    QTableWidget* grids[3] = {ALevelNames, BLevelNames, CLevelNames};
    for (int f = 0; f < 3; ++f) {
        // itemChanged also fires for the items LoadLevelNames creates or rewrites, so the loading_
        // guard keeps those writes from coming back as edits.
        connect(grids[f], &QTableWidget::itemChanged, this, [this, f](QTableWidgetItem* item) {
            if (!loading_) LevelNameEdited(f, item->column());
        });
    }
    // The focus signal is application-wide. It drives the level-name selection and is disconnected
    // in the destructor.
    connect(qApp, &QApplication::focusChanged, this, &TANOVAForm::FocusChanged);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(OKBtn, &QPushButton::clicked, this, &TANOVAForm::OKBtnClick);
}

// The application's focus signal can arrive while the children are being destroyed, when
// this object is no longer a complete TANOVAForm: stop listening first.
TANOVAForm::~TANOVAForm() { disconnect(qApp, &QApplication::focusChanged, this, nullptr); }

// Builds one factor row and hands each control to the caller through its reference parameter. The
// object names follow the letter, so factor 1 gives BRepCheck, BLabel, BVal, BEdit and
// BLevelNames. factor must be 0, 1 or 2 to index letters.
QWidget* TANOVAForm::FactorRow(int factor, QCheckBox*& check, QLabel*& label, QSpinBox*& levels,
                               QLineEdit*& name, QTableWidget*& names) {
    static constexpr const char* letters[3] = {"A", "B", "C"};
    const QString letter = letters[factor];
    auto* row = new QWidget(this);
    check = new QCheckBox(row);
    check->setObjectName(letter + "RepCheck");
    check->setEnabled(false);   // the within flags follow the kind only
    label = new QLabel("Factor " + letter, row);
    label->setObjectName(letter + "Label");
    levels = new QSpinBox(row);
    levels->setObjectName(letter + "Val");
    levels->setRange(0, MaxLevels);
    name = new QLineEdit(letter, row);
    name->setObjectName(letter + "Edit");
    names = NewLevelNameGrid(row);
    names->setObjectName(letter + "LevelNames");
    label->setBuddy(levels);
    const QString factorName = "Factor " + letter;
    check->setAccessibleName(factorName + " within subjects");
    check->setToolTip(
        "Checked when every subject is measured at each level of this factor "
        "(set by the design)");
    levels->setAccessibleName(factorName + " levels");
    levels->setToolTip("The number of levels of this factor (2 or more; 0: not used)");
    name->setAccessibleName(factorName + " name");
    name->setToolTip("The factor's name, as the results and the graph show it");
    names->setAccessibleName(factorName + " level names");
    names->setToolTip(
        "The level names: type to replace one, arrow keys move between them, "
        "Tab goes on to the next control");

    SetFixedWidth(check, CheckWidth);
    SetFixedWidth(label, LabelWidth);
    SetFixedWidth(levels, SpinWidth);
    SetFixedWidth(name, EditWidth);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(check);
    layout->addWidget(label);
    layout->addWidget(levels);
    layout->addWidget(name);
    layout->addWidget(names);
    layout->addStretch();
    return row;
}

TDesign& TANOVAForm::Design() { return document_.Design; }

TDesignKind TANOVAForm::doDesign() const { return document_.Design.Kind; }

void TANOVAForm::LoadControls() {
    // loading_ is saved and restored rather than cleared, so a call made while loading is already
    // on leaves it on for the outer caller.
    const bool wasLoading = loading_;
    loading_ = true;
    const TDesign& design = Design();
    const int n = FactorCountOf(design.Kind);

    // This emits currentIndexChanged, but with loading_ set its handler is skipped, so ApplyKind
    // does not run again.
    DesignDrop->setCurrentIndex(DesignKindCode(design.Kind));
    ARepCheck->setChecked(design.A().Within);
    BRepCheck->setChecked(design.B().Within);
    CRepCheck->setChecked(design.C().Within);
    // A one-factor kind hides and disables both the B and C rows. A two-factor kind does this only
    // for C.
    FactorBPanel->setVisible(n > 1);
    FactorBPanel->setEnabled(n > 1);
    FactorCPanel->setVisible(n > 2);
    FactorCPanel->setEnabled(n > 2);

    // A used factor cannot go below 2 levels; an absent one shows 0. A count outside what
    // the kind allows (only possible from outside the dialog) is shown as it is.
    auto loadLevels = [](QSpinBox* spin, int levels, bool used) {
        // A used factor with 3 levels gets a minimum of 2. An unused one, or one with 0 or 1
        // level, gets 0, so a stored 1 is shown as 1 instead of being raised to 2.
        spin->setMinimum(used && levels >= 2 ? 2 : 0);
        spin->setValue(levels);
    };
    // A keeps 2 as its minimum unless the design holds fewer levels. Then the minimum drops to
    // that count, so the value shows unchanged.
    AVal->setMinimum(std::min(2, design.A().Levels));
    AVal->setValue(design.A().Levels);
    loadLevels(BVal, design.B().Levels, n >= 2);
    loadLevels(CVal, design.C().Levels, n >= 3);

    // B's name field and grid show only when B has more than one level, and C's only when both B
    // and C do. The level boxes stay visible, so a count can still be entered.
    const bool bShown = design.B().Levels > 1;
    const bool cShown = design.C().Levels > 1 && bShown;
    BLevelNames->setVisible(bShown);
    BEdit->setVisible(bShown);
    CLevelNames->setVisible(cShown);
    CEdit->setVisible(cShown);

    QLineEdit* edits[3] = {AEdit, BEdit, CEdit};
    for (int f = 0; f < 3; ++f) {
        const QString name = QString::fromStdString(design.Factors[f].Name);
        // Only a changed name is written, so a field that already matches keeps its cursor and
        // undo history.
        if (edits[f]->text() != name) edits[f]->setText(name);
        LoadLevelNames(f);
    }
    // The box shows a count outside 2 to 9999 clamped, but the design keeps its own value until
    // the user changes the box.
    RowEdit->setValue(std::clamp(design.Observations, MinObservations, MaxObservations));
    loading_ = wasLoading;
}

// Sizes the grid to the factor's levels, with 0 columns for fewer than 2. Each cell is filled from
// LevelNames and left empty where the list is shorter. Existing items are reused and rewritten
// only when their text differs.
void TANOVAForm::LoadLevelNames(int factor) {
    QTableWidget* grids[3] = {ALevelNames, BLevelNames, CLevelNames};
    QTableWidget* grid = grids[factor];
    const TFactor& f = Design().Factors[factor];
    const int count = f.Levels >= 2 ? f.Levels : 0;
    grid->setColumnCount(count);
    for (int i = 0; i < count; ++i) {
        const QString text = i < static_cast<int>(f.LevelNames.size())
                                 ? QString::fromStdString(f.LevelNames[i])
                                 : QString();
        QTableWidgetItem* item = grid->item(0, i);
        if (!item)
            grid->setItem(0, i, new QTableWidgetItem(text));
        else if (item->text() != text)
            item->setText(text);
    }
}

// Copies an edited cell into the design and grows LevelNames to reach its column. For a factor
// with 5 levels and 2 names, editing column 4 resizes the list to 5, with the new names between
// empty. A cell at or past the level count is ignored.
void TANOVAForm::LevelNameEdited(int factor, int column) {
    QTableWidget* grids[3] = {ALevelNames, BLevelNames, CLevelNames};
    TFactor& f = Design().Factors[factor];
    const QTableWidgetItem* item = grids[factor]->item(0, column);
    if (!item || column < 0 || column >= f.Levels) return;
    if (f.LevelNames.size() <= static_cast<std::size_t>(column)) f.LevelNames.resize(column + 1);
    f.LevelNames[column] = item->text().toStdString();
}

// The name goes straight into the design without reloading the controls, so typing is not
// disturbed.
void TANOVAForm::NameEdited(int factor) {
    QLineEdit* edits[3] = {AEdit, BEdit, CEdit};
    Design().Factors[factor].Name = edits[factor]->text().toStdString();
}

// Each change handler writes into the design first and then reloads every control, so the dialog
// shows the design as it stands after the change.
void TANOVAForm::DesignDropChange() {
    Design().ApplyKind(DesignKindOf(DesignDrop->currentIndex()));
    LoadControls();
}

void TANOVAForm::AValChange() {
    Design().SetLevels(0, AVal->value());
    LoadControls();
}

void TANOVAForm::BValChange() {
    Design().SetLevels(1, BVal->value());
    // Without B there is no C.
    if (BVal->value() < 2) Design().SetLevels(2, 0);
    LoadControls();
}

void TANOVAForm::CValChange() {
    // C can hold levels only when B has at least 2. Otherwise whatever is entered for C is stored
    // as 0.
    Design().SetLevels(2, Design().B().Levels < 2 ? 0 : CVal->value());
    LoadControls();
}

// The count is stored as it is, with no reload, since nothing else in the dialog depends on it.
void TANOVAForm::RowEditChange() { Design().Observations = RowEdit->value(); }

void TANOVAForm::OKBtnClick() {
    // A single level is no factor.
    if (Design().B().Levels == 1) Design().SetLevels(1, 0);
    // This check comes after B's step, so B at 1 with C at 3 leaves both at 0.
    if (Design().C().Levels == 1 || Design().B().Levels < 2) Design().SetLevels(2, 0);
    accept();
}

void TANOVAForm::OpenBtnClick() {
    // The document reads a saved file into the same design, so the controls are reloaded from it.
    document_.OpenBtnClick();
    LoadControls();
}

void TANOVAForm::showEvent(QShowEvent* event) {
    // Reloading on each showing makes the dialog match the document's current design. Focus goes
    // to OK after the base show, so Enter accepts at once.
    LoadControls();
    QDialog::showEvent(event);
    OKBtn->setFocus();
}

void TANOVAForm::FocusChanged(QWidget* old, QWidget* now) {
    // Entering a level-name grid selects its first cell; leaving it clears the selection. The
    // grid's own cell editor counts as inside the grid.
    for (QTableWidget* grid : {ALevelNames, BLevelNames, CLevelNames}) {
        const bool wasInside = old && (old == grid || grid->isAncestorOf(old));
        const bool isInside = now && (now == grid || grid->isAncestorOf(now));
        // Only focus landing on the grid itself selects cell 0,0. Moving between the grid and its
        // own editor changes nothing, and an empty grid is left alone.
        if (isInside && !wasInside && grid->columnCount() > 0 && now == grid)
            grid->setCurrentCell(0, 0);
        else if (wasInside && !isInside)
            grid->clearSelection();
    }
}
