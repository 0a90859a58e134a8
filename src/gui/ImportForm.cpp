// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/ImportForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "app/PlatformServices.h"
#include "files/FileFormat.h"

namespace {

QString Q(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// True only when the column has at least one filled field and every filled field reads as a number
// under the column's own decimal-comma setting. For example, the fields "", "3,5" and "" in a
// decimal-comma column give true, while a column whose fields are all empty gives false.
bool IsNumberColumn(const TTable& table, int column) {
    double value;
    bool any = false;
    for (const auto& row : table.Rows) {
        const std::string& field = row[static_cast<std::size_t>(column)];
        if (field.empty()) continue;
        // The first field that does not read as a number makes the column text, and the remaining
        // rows are not looked at.
        if (!TableFieldToNumber(field, table.ColumnDecimalComma(column), value)) return false;
        any = true;
    }
    // A column with no filled field counts as text, so FillColumns leaves it unchecked and does
    // not pick it as the default value column.
    return any;
}

}   // namespace

// The order of the steps matters. The controls must exist before LayOut and Connect use them, and
// ChooseShape needs the table that ReadAgain has just read.
TImportForm::TImportForm(const std::string& fileName, std::string text, char decimalSeparator,
                         IPlatformServices& platform, QWidget* parent)
    : QDialog(parent),
      platform_(platform),
      text_(std::move(text)),
      decimalSeparator_(decimalSeparator) {
    setObjectName("ImportForm");
    setWindowTitle("Import table: " + Q(FileNameOnly(fileName)));
    QLayout* readRow = MakeReadingRow();
    MakePreview();
    MakeShapeChoice();
    MakeWidePanel();
    MakeLongPanel();
    QDialogButtonBox* buttons = MakeButtons();
    LayOut(readRow, buttons);
    Connect(buttons);
    // Connect runs first, so ReadAgain's own setChecked calls emit toggled. Those handlers return
    // at once because filling_ is set for the whole refill.
    ReadAgain();
    // The radio buttons start unchecked, and ChooseShape checks one of them for the first time.
    ChooseShape();
}

QLayout* TImportForm::MakeReadingRow() {
    SeparatorBox = new QComboBox(this);
    SeparatorBox->setObjectName("SeparatorBox");
    SeparatorBox->setAccessibleName("Separator");
    SeparatorBox->setToolTip("The character between the values of a line");
    // The item order is the index into ReadOptions' separator table (found, ',', ';', '\t'), so an
    // item added here must be added there at the same place.
    SeparatorBox->addItems({"Found in the file", "Comma", "Semicolon", "Tab"});
    // Until the user toggles it, this check only shows what the reader decided: ReadOptions passes
    // the header option only once headerSet_ is true.
    HeaderCheck = new QCheckBox("First line holds the column names", this);
    HeaderCheck->setObjectName("HeaderCheck");
    HeaderCheck->setToolTip("Take the first line as the names of the columns");
    DecimalCommaCheck = new QCheckBox("Decimal comma", this);
    DecimalCommaCheck->setObjectName("DecimalCommaCheck");
    DecimalCommaCheck->setToolTip("Read 3,5 as three and a half");
    auto* readRow = new QHBoxLayout;
    readRow->addWidget(new QLabel("Separator:", this));
    readRow->addWidget(SeparatorBox);
    readRow->addSpacing(12);
    readRow->addWidget(HeaderCheck);
    readRow->addWidget(DecimalCommaCheck);
    readRow->addStretch();
    return readRow;
}

void TImportForm::MakePreview() {
    Preview = new QTableWidget(this);
    Preview->setObjectName("Preview");
    Preview->setAccessibleName("Preview of the table");
    Preview->setToolTip("The first lines of the file as they will be read; Tab moves on");
    // The preview only shows the reading. Result is built from table_, so edits here would have no
    // effect.
    Preview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Arrow keys move within the preview; Tab leaves it for the next control.
    Preview->setTabKeyNavigation(false);
    Preview->setMinimumHeight(180);
    // ReadAgain fills this label with the summary or with the reader's error, and TakeTable shows
    // that text as the error when the reading failed.
    SummaryLabel = new QLabel(this);
    SummaryLabel->setObjectName("SummaryLabel");
}

// Made before the panels, so that the keyboard reaches the two choices before the columns.
void TImportForm::MakeShapeChoice() {
    // Both radio buttons have the same parent, so they are auto-exclusive: checking one unchecks
    // the other.
    WideRadio = new QRadioButton("Wide: one column per condition", this);
    WideRadio->setObjectName("WideRadio");
    WideRadio->setToolTip("Each column of the file is one condition");
    LongRadio = new QRadioButton("Long: one row per value, with subject and factor columns", this);
    LongRadio->setObjectName("LongRadio");
    LongRadio->setToolTip("Each line is one value with its subject and its levels");
}

void TImportForm::MakeWidePanel() {
    WidePanel = new QGroupBox("Columns to take as conditions, in order", this);
    WidePanel->setObjectName("WidePanel");
    // ColumnList is a child of WidePanel, so ShapeChanged disabling the panel disables the list
    // too.
    ColumnList = new QListWidget(WidePanel);
    ColumnList->setObjectName("ColumnList");
    ColumnList->setAccessibleName("Columns to take as conditions");
    ColumnList->setToolTip("Check the columns that hold the conditions");
    // The conditions follow the list's order, which the user may change by dragging.
    ColumnList->setDragDropMode(QAbstractItemView::InternalMove);
    auto* wideLayout = new QVBoxLayout(WidePanel);
    wideLayout->addWidget(ColumnList);
}

void TImportForm::MakeLongPanel() {
    LongPanel = new QGroupBox("Columns of the long table", this);
    LongPanel->setObjectName("LongPanel");
    // Grid rows: 0 is the value, 1 the subject, 2 onward the factor boxes, and then the drop check
    // and the level lists on rows 5 and 6. With three factors the factor rows are 2 to 4.
    auto* longLayout = new QGridLayout(LongPanel);
    ValueBox = new QComboBox(LongPanel);
    ValueBox->setObjectName("ValueBox");
    ValueBox->setAccessibleName("Value column");
    ValueBox->setToolTip("The column that holds the measured values");
    SubjectBox = new QComboBox(LongPanel);
    SubjectBox->setObjectName("SubjectBox");
    SubjectBox->setAccessibleName("Subject column");
    SubjectBox->setToolTip("The column that names the subject of each value");
    longLayout->addWidget(new QLabel("Value:", LongPanel), 0, 0);
    longLayout->addWidget(ValueBox, 0, 1);
    longLayout->addWidget(new QLabel("Subject:", LongPanel), 1, 0);
    longLayout->addWidget(SubjectBox, 1, 1);
    for (int f = 0; f < MaxTableFactors; ++f) {
        // Item 0 of each factor box is "(none)", added by FillColumns, so currentIndex() - 1 is
        // the table column and -1 means no factor.
        FactorBoxes[f] = new QComboBox(LongPanel);
        FactorBoxes[f]->setObjectName(QString("FactorBox%1").arg(f + 1));
        FactorBoxes[f]->setAccessibleName(QString("Factor %1 column").arg(f + 1));
        FactorBoxes[f]->setToolTip("The column that holds this factor's levels");
        RoleBoxes[f] = new QComboBox(LongPanel);
        RoleBoxes[f]->setObjectName(QString("RoleBox%1").arg(f + 1));
        RoleBoxes[f]->setAccessibleName(QString("Factor %1 kind").arg(f + 1));
        RoleBoxes[f]->setToolTip("Between or within subjects");
        // TakeTable reads index 1 as within subjects and any other index as between.
        RoleBoxes[f]->addItems({"between subjects", "within subjects"});
        longLayout->addWidget(new QLabel(QString("Factor %1:").arg(f + 1), LongPanel), 2 + f, 0);
        longLayout->addWidget(FactorBoxes[f], 2 + f, 1);
        longLayout->addWidget(RoleBoxes[f], 2 + f, 2);
    }
    DropIncompleteCheck =
        new QCheckBox("Leave out subjects without a value in every condition", LongPanel);
    DropIncompleteCheck->setObjectName("DropIncompleteCheck");
    DropIncompleteCheck->setToolTip("Without it, a missing value stops the import");
    longLayout->addWidget(DropIncompleteCheck, 5, 0, 1, 3);
    auto* levelRow = new QHBoxLayout;
    for (int f = 0; f < MaxTableFactors; ++f) {
        auto* column = new QVBoxLayout;
        column->addWidget(new QLabel(QString("Levels of factor %1:").arg(f + 1), LongPanel));
        LevelLists[f] = new QListWidget(LongPanel);
        LevelLists[f]->setObjectName(QString("LevelList%1").arg(f + 1));
        // TakeTable takes the levels in the list's current order, so dragging here sets the level
        // order of the design.
        LevelLists[f]->setDragDropMode(QAbstractItemView::InternalMove);
        LevelLists[f]->setMinimumHeight(90);
        LevelLists[f]->setAccessibleName(QString("Levels of factor %1").arg(f + 1));
        LevelLists[f]->setToolTip(
            "The order of the levels in the sheet: drag a level, or use Up "
            "and Down");
        column->addWidget(LevelLists[f], 1);
        auto* buttons = new QHBoxLayout;
        LevelUpButtons[f] = new QPushButton("Up", LongPanel);
        LevelUpButtons[f]->setObjectName(QString("LevelUpBtn%1").arg(f + 1));
        LevelDownButtons[f] = new QPushButton("Down", LongPanel);
        LevelDownButtons[f]->setObjectName(QString("LevelDownBtn%1").arg(f + 1));
        buttons->addWidget(LevelUpButtons[f]);
        buttons->addWidget(LevelDownButtons[f]);
        column->addLayout(buttons);
        levelRow->addLayout(column);
    }
    longLayout->addLayout(levelRow, 6, 0, 1, 3);
    longLayout->setColumnStretch(1, 1);
}

QDialogButtonBox* TImportForm::MakeButtons() {
    // OK's accepted signal goes to the overridden accept, so the dialog closes only when TakeTable
    // succeeds.
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName("Buttons");
    buttons->button(QDialogButtonBox::Ok)->setObjectName("OKBtn");
    buttons->button(QDialogButtonBox::Cancel)->setObjectName("CancelBtn");
    return buttons;
}

void TImportForm::LayOut(QLayout* readRow, QDialogButtonBox* buttons) {
    auto* shapes = new QHBoxLayout;
    // The stretch factors split the width 1 to 2 between the wide and the long panel.
    shapes->addWidget(WidePanel, 1);
    shapes->addWidget(LongPanel, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(readRow);
    layout->addWidget(Preview, 1);
    layout->addWidget(SummaryLabel);
    layout->addWidget(WideRadio);
    layout->addWidget(LongRadio);
    layout->addLayout(shapes);
    layout->addWidget(buttons);
    resize(820, 640);
}

void TImportForm::Connect(QDialogButtonBox* buttons) {
    connect(buttons, &QDialogButtonBox::accepted, this, &TImportForm::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TImportForm::reject);
    // ReadAgain guards itself with filling_, so this connection needs no check of its own.
    connect(SeparatorBox, &QComboBox::currentIndexChanged, this, [this] { ReadAgain(); });
    // headerSet_ records a choice by the user. When ReadAgain sets the check to the header it
    // found, filling_ makes this return early, so the reader's guess is not frozen into the
    // options.
    connect(HeaderCheck, &QCheckBox::toggled, this, [this] {
        if (filling_) return;
        headerSet_ = true;
        ReadAgain();
    });
    connect(DecimalCommaCheck, &QCheckBox::toggled, this, [this] {
        if (filling_) return;
        decimalSet_ = true;
        ReadAgain();
    });
    // Only WideRadio is connected, because switching between the two exclusive buttons always
    // toggles it. The first check of LongRadio does not toggle it, which is why ChooseShape also
    // calls ShapeChanged directly.
    connect(WideRadio, &QRadioButton::toggled, this, [this] { ShapeChanged(); });
    for (int f = 0; f < MaxTableFactors; ++f) {
        // A new factor column refills its level list in the standard order and drops any order the
        // user set. During FillColumns the check of filling_ skips this, because FillColumns
        // refills every list itself.
        connect(FactorBoxes[f], &QComboBox::currentIndexChanged, this, [this, f] {
            if (!filling_) FillLevels(f);
        });
        connect(LevelUpButtons[f], &QPushButton::clicked, this, [this, f] { MoveLevel(f, -1); });
        connect(LevelDownButtons[f], &QPushButton::clicked, this, [this, f] { MoveLevel(f, 1); });
    }
}

void TImportForm::ChooseShape() {
    // A table with text columns is most likely long; one of numbers alone is wide.
    bool allNumbers = readOk_;
    for (int c = 0; c < table_.ColumnCount() && allNumbers; ++c)
        allNumbers = IsNumberColumn(table_, c);
    (allNumbers ? WideRadio : LongRadio)->setChecked(true);
    // Needed because checking LongRadio from the unchecked start emits no WideRadio toggle.
    ShapeChanged();
}

TTableReadOptions TImportForm::ReadOptions() const {
    // Entry 0 goes with "Found in the file" and leaves the separator to the reader.
    static const char separators[] = {0, ',', ';', '\t'};
    TTableReadOptions options;
    // The clamp keeps the index inside the table, so for example -1 reads entry 0.
    options.Separator = separators[std::clamp(SeparatorBox->currentIndex(), 0, 3)];
    // Header and DecimalComma keep TTableReadOptions' defaults until the user has toggled the
    // matching check.
    if (headerSet_) options.Header = HeaderCheck->isChecked() ? 1 : 0;
    if (decimalSet_) options.DecimalComma = DecimalCommaCheck->isChecked() ? 1 : 0;
    return options;
}

void TImportForm::ReadAgain() {
    if (filling_) return;
    std::string error;
    // On failure readOk_ is false. The preview and the lists are then emptied and the summary
    // shows the error.
    readOk_ = ReadTable(text_, ReadOptions(), table_, error);
    filling_ = true;
    // These calls emit toggled. filling_ (set just above) keeps them from counting as user
    // choices, and it also stops FillColumns' box changes from refilling the level lists one by
    // one.
    HeaderCheck->setChecked(table_.HasHeader);
    DecimalCommaCheck->setChecked(table_.DecimalComma);
    const int columns = readOk_ ? table_.ColumnCount() : 0;
    // The preview holds at most PreviewRows rows, while the summary counts them all: a file of 150
    // data rows shows 20 rows and says 150.
    const int rows =
        readOk_ ? static_cast<int>(std::min<std::size_t>(table_.Rows.size(), PreviewRows)) : 0;
    Preview->clear();
    Preview->setColumnCount(columns);
    Preview->setRowCount(rows);
    for (int c = 0; c < columns; ++c)
        Preview->setHorizontalHeaderItem(c, new QTableWidgetItem(
                                                Q(table_.Header[static_cast<std::size_t>(c)])));
    for (int r = 0; r < rows; ++r) {
        // The row header is the row's line in the file, as the summary text says. For a table with
        // a header line the first data row shows its own line, not 1.
        Preview->setVerticalHeaderItem(r, new QTableWidgetItem(QString::number(
                                              table_.RowLines[static_cast<std::size_t>(r)])));
        for (int c = 0; c < columns; ++c)
            Preview->setItem(
                r, c,
                new QTableWidgetItem(
                    Q(table_.Rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)])));
    }
    Preview->resizeColumnsToContents();
    if (readOk_)
        SummaryLabel->setText(
            QString("%1 data rows of %2 columns; separator \"%3\"%4. Row numbers are "
                    "the lines of the file.")
                .arg(table_.Rows.size())
                .arg(columns)
                .arg(Q(SeparatorName(table_.Separator)))
                .arg(table_.DecimalComma ? ", decimal comma" : ""));
    else
        SummaryLabel->setText(Q(error));
    // FillColumns runs while filling_ is still set, so its index changes do not trigger FillLevels
    // separately.
    FillColumns();
    filling_ = false;
}

void TImportForm::FillColumns() {
    // The choices are kept by column name where the new reading still has it.
    const QString value = ValueBox->currentText(), subject = SubjectBox->currentText();
    std::array<QString, MaxTableFactors> factors;
    for (int f = 0; f < MaxTableFactors; ++f) factors[f] = FactorBoxes[f]->currentText();

    const int columns = readOk_ ? table_.ColumnCount() : 0;
    ColumnList->clear();
    ValueBox->clear();
    SubjectBox->clear();
    // The subject and factor boxes get "(none)" at index 0. The value box has no such item, so its
    // index is the column itself.
    SubjectBox->addItem("(none)");
    for (QComboBox* box : FactorBoxes) {
        box->clear();
        box->addItem("(none)");
    }
    // The default value column is the last numeric column, or column 0 when there is none.
    int lastNumber = -1;
    for (int c = 0; c < columns; ++c) {
        const QString name = Q(table_.Header[static_cast<std::size_t>(c)]);
        const bool number = IsNumberColumn(table_, c);
        if (number) lastNumber = c;
        // Each item carries its column index as user data, so the column can still be found after
        // the user drags the items into another order.
        auto* item = new QListWidgetItem(name, ColumnList);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(number ? Qt::Checked : Qt::Unchecked);
        item->setData(Qt::UserRole, c);
        ValueBox->addItem(name);
        SubjectBox->addItem(name);
        for (QComboBox* box : FactorBoxes) box->addItem(name);
    }
    // An empty saved text, or one the new reading lacks, falls back to the given index. For
    // example, "score" vanishes when the header is switched off, and the value box then falls back
    // to the last numeric column. With two columns of the same name, findText picks the first.
    auto restore = [](QComboBox* box, const QString& text, int fallback) {
        const int index = text.isEmpty() ? -1 : box->findText(text);
        box->setCurrentIndex(index >= 0 ? index : fallback);
    };
    restore(ValueBox, value, lastNumber >= 0 ? lastNumber : 0);
    restore(SubjectBox, subject, 0);
    for (int f = 0; f < MaxTableFactors; ++f) restore(FactorBoxes[f], factors[f], 0);
    // Every re-read refills all level lists in the standard order, so any level order the user set
    // is lost.
    for (int f = 0; f < MaxTableFactors; ++f) FillLevels(f);
}

void TImportForm::FillLevels(int f) {
    QListWidget* list = LevelLists[static_cast<std::size_t>(f)];
    list->clear();
    // A factor box set to "(none)" gives -1 here and leaves the list empty.
    const int column = FactorBoxes[static_cast<std::size_t>(f)]->currentIndex() - 1;
    if (!readOk_ || column < 0) return;
    for (const std::string& level : DefaultLevelOrder(table_, column)) list->addItem(Q(level));
}

void TImportForm::MoveLevel(int f, int step) {
    QListWidget* list = LevelLists[static_cast<std::size_t>(f)];
    const int row = list->currentRow();
    const int target = row + step;
    // Nothing moves without a selection or past either end. For example, with 3 levels and the
    // last one selected, Down gives target 3, which is refused.
    if (row < 0 || target < 0 || target >= list->count()) return;
    // The same item is taken out and put back, and it is selected again, so repeated clicks keep
    // moving it.
    QListWidgetItem* item = list->takeItem(row);
    list->insertItem(target, item);
    list->setCurrentRow(target);
}

void TImportForm::ShapeChanged() {
    WidePanel->setEnabled(WideRadio->isChecked());
    LongPanel->setEnabled(LongRadio->isChecked());
}

bool TImportForm::TakeTable() {
    if (!readOk_) {
        // After a failed reading the summary label holds the reader's error, which is shown as it
        // stands.
        platform_.ShowMessage(SummaryLabel->text().toStdString(), TMessageKind::Error);
        return false;
    }
    std::string error;
    bool ok;
    if (WideRadio->isChecked()) {
        // The columns are taken in the list's order after any dragging, and only checked items
        // count.
        std::vector<int> columns;
        for (int i = 0; i < ColumnList->count(); ++i)
            if (ColumnList->item(i)->checkState() == Qt::Checked)
                columns.push_back(ColumnList->item(i)->data(Qt::UserRole).toInt());
        ok = TakeWideColumns(table_, columns, decimalSeparator_, Result, error);
    } else {
        TLongSpec spec;
        // Value has no "(none)" item, so its index is the column. Subject is -1 when "(none)" is
        // chosen.
        spec.Value = ValueBox->currentIndex();
        spec.Subject = SubjectBox->currentIndex() - 1;
        for (int f = 0; f < MaxTableFactors; ++f) {
            const int column = FactorBoxes[f]->currentIndex() - 1;
            if (column < 0) continue;
            (RoleBoxes[f]->currentIndex() == 1 ? spec.Within : spec.Between).push_back(column);
            std::vector<std::string> levels;
            for (int i = 0; i < LevelLists[f]->count(); ++i)
                levels.push_back(LevelLists[f]->item(i)->text().toStdString());
            // The level order is keyed by the factor's table column, and an empty list sets no
            // order.
            if (!levels.empty()) spec.LevelOrder[column] = levels;
        }
        spec.DropIncomplete = DropIncompleteCheck->isChecked();
        // A non-empty note is only a warning: the reshape still goes ahead.
        const std::string note = HeaderNumberNote(table_, spec.Value);
        if (!note.empty())
            platform_.ShowMessage(note + " Clear \"" + HeaderCheck->text().toStdString() +
                                      "\" if line 1 holds data.",
                                  TMessageKind::Warning);
        ok = ReshapeLongTable(table_, spec, decimalSeparator_, Result, error);
    }
    if (!ok) platform_.ShowMessage(error, TMessageKind::Error);
    return ok;
}

void TImportForm::accept() {
    // On failure TakeTable has already shown why, and the dialog stays open for another try.
    if (TakeTable()) QDialog::accept();
}
