// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/QtAccessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>
#include <QWindow>
#include <algorithm>
#include <string>
#include <utility>

#include "gui/QtResultsMemo.h"
#include "gui/QtSheetGrid.h"

namespace {

// Table coordinates count data cells only: row 0, column 0 is the sheet's first data cell.
int DataRows(const TQtSheetGrid* grid) {
    // Counts only the rows after the fixed header rows. A missing sheet, or one with no more rows
    // than FixedRows, gives 0, so the table's bounds checks and childCount never see a negative
    // count. A sheet of FixedRows + 10 rows reports 10.
    const TSheet* sheet = grid->Sheet();
    return sheet ? std::max(0, sheet->RowCount() - TSheet::FixedRows) : 0;
}

// Counts data columns the same way: the sheet's column count less FixedCols, never below 0.
int DataCols(const TQtSheetGrid* grid) {
    const TSheet* sheet = grid->Sheet();
    return sheet ? std::max(0, sheet->ColCount() - TSheet::FixedCols) : 0;
}

// Takes sheet coordinates, with the fixed rows and columns included, not table coordinates. A
// missing sheet or a position outside it gives an empty string instead of reading the sheet. The
// string_view's length is passed explicitly because the view need not end in a terminator.
QString SheetText(const TQtSheetGrid* grid, int col, int row) {
    const TSheet* sheet = grid->Sheet();
    if (!sheet || col < 0 || row < 0 || col >= sheet->ColCount() || row >= sheet->RowCount())
        return {};
    const std::string_view text = sheet->Cell(col, row);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Shifts the table column past the fixed columns before asking the grid for that sheet column's
// description.
QString ColumnText(const TQtSheetGrid* grid, int column) {
    return QString::fromStdString(grid->ColumnDescription(column + TSheet::FixedCols));
}

// Uses sheet column 0 of the data row as the row's label. A blank label falls back to the 1-based
// table row: table row 0 with an empty label reads "row 1", and a label "x3" reads "row x3".
QString RowText(const TQtSheetGrid* grid, int row) {
    const QString label = SheetText(grid, 0, row + TSheet::FixedRows).trimmed();
    return label.isEmpty() ? QStringLiteral("row %1").arg(row + 1) : QStringLiteral("row ") + label;
}

class TSheetAccessible;

// A cell interface that owns no QObject. row_ and column_ are table coordinates. The grid is held
// by QPointer, so once the grid is destroyed, isValid and the other members stop touching it.
class TSheetCellAccessible : public QAccessibleInterface, public QAccessibleTableCellInterface {
public:
    TSheetCellAccessible(TQtSheetGrid* grid, int row, int column)
        : grid_(grid), row_(row), column_(column) {}

    // Only the table cell interface is offered; any other interface type gives null.
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TableCellInterface)
            return static_cast<QAccessibleTableCellInterface*>(this);
        return nullptr;
    }
    // A cell stays valid while its grid exists and its position lies inside the current data area.
    // After the sheet shrinks, cells past the new edge report invalid until modelChange deletes
    // them.
    bool isValid() const override {
        return grid_ && row_ < DataRows(grid_) && column_ < DataCols(grid_);
    }
    // The cell has no object of its own; its window is the grid's top-level window handle.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return grid_ ? grid_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    // The parent is whatever interface Qt returns for the grid, which is the TSheetAccessible made
    // by the factory below.
    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(grid_);
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    // An invalid cell answers nothing. The name pairs the column description with the row text, as
    // in "<column>, row 3". The description says "empty" for a blank cell, so there is always
    // something to announce.
    QString text(QAccessible::Text t) const override {
        if (!isValid()) return {};
        switch (t) {
            case QAccessible::Name:
                return ColumnText(grid_, column_) + QStringLiteral(", ") + RowText(grid_, row_);
            case QAccessible::Value: return Value();
            case QAccessible::Description:
                return Value().isEmpty() ? QStringLiteral("empty") : Value();
            default: return {};
        }
    }
    // Setting text through accessibility is ignored; the cell's contents change only through the
    // grid.
    void setText(QAccessible::Text, const QString&) override {}
    // CellRect is in viewport coordinates. Mapping its top-left corner to global coordinates gives
    // the screen rectangle that accessibility clients expect.
    QRect rect() const override {
        if (!isValid()) return {};
        const QRect cell = grid_->CellRect(column_ + TSheet::FixedCols, row_ + TSheet::FixedRows);
        return QRect(grid_->viewport()->mapToGlobal(cell.topLeft()), cell.size());
    }
    QAccessible::Role role() const override { return QAccessible::Cell; }
    // An invalid cell reports only the invalid flag. A cell is focused only while the grid has
    // focus and its current cell is this one. The cell is read-only whenever the grid has no
    // OnKeyPress handler. A cell whose rectangle has no height is marked invisible.
    QAccessible::State state() const override {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        state.focusable = true;
        state.selectable = true;
        state.selected = isSelected();
        state.focused = grid_->hasFocus() && grid_->CurrentCol() == column_ + TSheet::FixedCols &&
                        grid_->CurrentRow() == row_ + TSheet::FixedRows;
        state.readOnly = !grid_->OnKeyPress;
        if (grid_->CellRect(column_ + TSheet::FixedCols, row_ + TSheet::FixedRows).height() <= 0)
            state.invisible = true;
        return state;
    }

    // Tests the grid's own selection with inclusive bounds in sheet coordinates. Unlike the
    // table's Selection, this test keeps selections that reach into the fixed cells.
    bool isSelected() const override {
        if (!grid_ || !grid_->Sheet()) return false;
        const TGridRect s = grid_->Selection();
        const int col = column_ + TSheet::FixedCols, row = row_ + TSheet::FixedRows;
        return !s.Empty() && col >= s.Left && col <= s.Right && row >= s.Top && row <= s.Bottom;
    }
    // No header cells are given; columnDescription and rowDescription on the table carry the
    // headings instead.
    QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    // Indices are table coordinates, and each cell spans exactly one row and one column.
    int columnIndex() const override { return column_; }
    int rowIndex() const override { return row_; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

private:
    QString Value() const {
        return SheetText(grid_, column_ + TSheet::FixedCols, row_ + TSheet::FixedRows);
    }

    QPointer<TQtSheetGrid> grid_;
    int row_, column_;
};

// A table interface for the sheet grid. Cell interfaces are made on demand by cellAt and cached by
// their registered ids, so asking for the same cell again returns the same interface.
class TSheetAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit TSheetAccessible(TQtSheetGrid* grid) : QAccessibleWidget(grid, QAccessible::Table) {}
    // Deletes every cell interface this table registered, so none outlives the table that made it.
    ~TSheetAccessible() override {
        for (QAccessible::Id id : std::as_const(cells_)) QAccessible::deleteAccessibleInterface(id);
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // Falls back to the name "Data sheet" when the widget has no accessible name.
    QString text(QAccessible::Text t) const override {
        QString text = QAccessibleWidget::text(t);
        if (text.isEmpty() && t == QAccessible::Name) text = QStringLiteral("Data sheet");
        return text;
    }

    // The children are the data cells in row-major order. With 3 columns, child 7 is row 7 / 3 =
    // 2, column 7 % 3 = 1.
    int childCount() const override { return DataRows(Grid()) * DataCols(Grid()); }
    QAccessibleInterface* child(int index) const override {
        const int cols = DataCols(Grid());
        if (index < 0 || cols == 0 || index >= childCount()) return nullptr;
        return cellAt(index / cols, index % cols);
    }
    // The inverse of child: only cells with a table cell interface are counted. Row 2, column 1 in
    // 3 columns gives 2 * 3 + 1 = 7.
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (!child || child->role() != QAccessible::Cell) return -1;
        auto* cell = const_cast<QAccessibleInterface*>(child)->tableCellInterface();
        if (!cell) return -1;
        return cell->rowIndex() * DataCols(Grid()) + cell->columnIndex();
    }
    // Maps the screen point into the viewport and asks the grid which cell is there. A miss, or a
    // point over a fixed header cell, gives null.
    QAccessibleInterface* childAt(int x, int y) const override {
        const QPoint local = Grid()->viewport()->mapFromGlobal(QPoint(x, y));
        int col = 0, row = 0;
        if (!Grid()->CellAt(local, col, row) || col < TSheet::FixedCols || row < TSheet::FixedRows)
            return nullptr;
        return cellAt(row - TSheet::FixedRows, col - TSheet::FixedCols);
    }
    // Converts the grid's current cell to table coordinates. A current cell in the fixed area
    // becomes negative, and cellAt turns that into null.
    QAccessibleInterface* focusChild() const override {
        if (!Grid()->hasFocus()) return nullptr;
        return cellAt(Grid()->CurrentRow() - TSheet::FixedRows,
                      Grid()->CurrentCol() - TSheet::FixedCols);
    }

    // The table.
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    // The key packs the row into the high 32 bits and the column into the low 32 bits: row 2,
    // column 5 gives (2 << 32) | 5. A cached id is looked up first; otherwise a new cell is
    // registered with Qt and its id is cached, which is why cells_ is mutable.
    QAccessibleInterface* cellAt(int row, int column) const override {
        if (row < 0 || column < 0 || row >= DataRows(Grid()) || column >= DataCols(Grid()))
            return nullptr;
        const quint64 key = (quint64(quint32(row)) << 32) | quint32(column);
        auto found = cells_.constFind(key);
        if (found != cells_.constEnd()) return QAccessible::accessibleInterface(*found);
        auto* cell = new TSheetCellAccessible(Grid(), row, column);
        cells_.insert(key, QAccessible::registerAccessibleInterface(cell));
        return cell;
    }
    // The area of the inclusive rectangle: Left 2, Right 4, Top 3, Bottom 3 gives 3 × 1 = 3 cells.
    int selectedCellCount() const override {
        const TGridRect s = Selection();
        return s.Empty() ? 0 : (s.Right - s.Left + 1) * (s.Bottom - s.Top + 1);
    }
    QList<QAccessibleInterface*> selectedCells() const override {
        QList<QAccessibleInterface*> cells;
        const TGridRect s = Selection();
        // A whole-sheet selection of a large sheet is reported by its count alone.
        if (s.Empty() || selectedCellCount() > 10000) return cells;
        for (int row = s.Top; row <= s.Bottom; ++row)
            for (int col = s.Left; col <= s.Right; ++col)
                cells.push_back(cellAt(row - TSheet::FixedRows, col - TSheet::FixedCols));
        return cells;
    }
    QString columnDescription(int column) const override { return ColumnText(Grid(), column); }
    QString rowDescription(int row) const override { return RowText(Grid(), row); }
    int columnCount() const override { return DataCols(Grid()); }
    int rowCount() const override { return DataRows(Grid()); }
    // Both counts come from the lists below, so they follow the same full-span rules.
    int selectedColumnCount() const override { return selectedColumns().size(); }
    int selectedRowCount() const override { return selectedRows().size(); }
    // Columns count as selected only when the selection runs from the first data row down to the
    // sheet's last row. Each column from Left to Right is then reported in table coordinates.
    QList<int> selectedColumns() const override {
        QList<int> columns;
        const TGridRect s = Selection();
        if (!s.Empty() && s.Top == TSheet::FixedRows && s.Bottom == Grid()->Sheet()->RowCount() - 1)
            for (int col = s.Left; col <= s.Right; ++col)
                columns.push_back(col - TSheet::FixedCols);
        return columns;
    }
    // Rows count as selected only when the selection spans from the first data column to the
    // sheet's last column.
    QList<int> selectedRows() const override {
        QList<int> rows;
        const TGridRect s = Selection();
        if (!s.Empty() && s.Left == TSheet::FixedCols && s.Right == Grid()->Sheet()->ColCount() - 1)
            for (int row = s.Top; row <= s.Bottom; ++row) rows.push_back(row - TSheet::FixedRows);
        return rows;
    }
    bool isColumnSelected(int column) const override { return selectedColumns().contains(column); }
    bool isRowSelected(int row) const override { return selectedRows().contains(row); }
    // Selection changes requested through accessibility are refused; the selection changes only
    // through the grid.
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent*) override {
        // Counts changed: cells past the new edges are dropped.
        for (auto it = cells_.begin(); it != cells_.end();) {
            // Unpacks the key built in cellAt: the high 32 bits hold the row and the low 32 bits
            // the column.
            const int row = int(it.key() >> 32), column = int(it.key() & 0xffffffffu);
            // Cached cells that still fit keep their coordinates and ids; only those beyond the
            // new row or column count are unregistered.
            if (row >= DataRows(Grid()) || column >= DataCols(Grid())) {
                QAccessible::deleteAccessibleInterface(it.value());
                it = cells_.erase(it);
            } else {
                ++it;
            }
        }
    }

private:
    // The widget is always the grid the factory matched by class name, which is what makes the
    // static_cast hold.
    TQtSheetGrid* Grid() const { return static_cast<TQtSheetGrid*>(widget()); }
    // An empty selection, or one that starts inside the fixed rows or columns, becomes empty.
    // Counts and lists therefore cover data cells only.
    TGridRect Selection() const {
        const TGridRect s = Grid()->Selection();
        if (s.Empty() || s.Left < TSheet::FixedCols || s.Top < TSheet::FixedRows) return {};
        return s;
    }

    // Maps each packed row/column key to the id of its registered cell interface.
    mutable QHash<quint64, QAccessible::Id> cells_;
};

// The results text as one string, its lines joined by '\n'; offsets count UTF-16 units.
class TMemoAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit TMemoAccessible(TQtResultsMemo* memo)
        : QAccessibleWidget(memo, QAccessible::EditableText) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    // Value is the whole plain text. The name falls back to "Results" when the widget has none.
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) return Memo()->toPlainText();
        QString text = QAccessibleWidget::text(t);
        if (text.isEmpty() && t == QAccessible::Name) text = QStringLiteral("Results");
        return text;
    }
    // Read-only, multi-line and selectable text are added to the widget's own state.
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.readOnly = true;
        state.multiLine = true;
        state.selectableText = true;
        return state;
    }

    // Only selection 0 exists. Without a selection, start and end are both 0. Ordered makes start
    // ≤ end whichever way the user dragged.
    void selection(int index, int* start, int* end) const override {
        *start = *end = 0;
        if (index != 0 || !Memo()->HasSelection()) return;
        const auto [from, to] = Ordered();
        *start = OffsetOf(from);
        *end = OffsetOf(to);
    }
    int selectionCount() const override { return Memo()->HasSelection() ? 1 : 0; }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    // Removing the selection collapses it to the cursor's current position.
    void removeSelection(int) override {
        const TQtResultsMemo::TPosition at = PositionOf(cursorPosition());
        Memo()->Select(at, at);
    }
    // The index is ignored because there is only ever one selection. Both offsets are converted to
    // line and column before selecting.
    void setSelection(int, int start, int end) override {
        Memo()->Select(PositionOf(start), PositionOf(end));
    }
    int cursorPosition() const override { return OffsetOf(Memo()->Cursor()); }
    void setCursorPosition(int position) override {
        const TQtResultsMemo::TPosition at = PositionOf(position);
        Memo()->Select(at, at);
    }
    // An end before start gives an empty string instead of a negative length.
    QString text(int start, int end) const override {
        return Memo()->toPlainText().mid(start, std::max(0, end - start));
    }
    int characterCount() const override { return int(Memo()->toPlainText().size()); }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint& point) const override {
        return OffsetOf(Memo()->PositionAt(Memo()->viewport()->mapFromGlobal(point)));
    }
    void scrollToSubstring(int, int) override {}
    // No text attributes are reported; the attribute range collapses to the offset itself.
    QString attributes(int offset, int* start, int* end) const override {
        *start = *end = offset;
        return {};
    }

private:
    TQtResultsMemo* Memo() const { return static_cast<TQtResultsMemo*>(widget()); }
    // Orders anchor and cursor by the position type's own comparison.
    std::pair<TQtResultsMemo::TPosition, TQtResultsMemo::TPosition> Ordered() const {
        const TQtResultsMemo::TPosition anchor = Memo()->Anchor(), cursor = Memo()->Cursor();
        if (cursor < anchor) return {cursor, anchor};
        return {anchor, cursor};
    }
    int OffsetOf(TQtResultsMemo::TPosition at) const {
        qsizetype offset = 0;
        for (qsizetype line = 0; line < at.Line && line < Memo()->LineCount(); ++line)
            offset += Memo()->LineText(line).size() + 1;
        return int(offset + at.Column);
    }
    TQtResultsMemo::TPosition PositionOf(int offset) const {
        TQtResultsMemo::TPosition at;
        qsizetype left = std::max(0, offset);
        while (at.Line + 1 < Memo()->LineCount()) {
            const qsizetype length = Memo()->LineText(at.Line).size();
            if (left <= length) break;
            left -= length + 1;
            ++at.Line;
        }
        at.Column = left;
        return at;
    }
};

// Non-widgets are rejected. The class name decides which interface is built, and null is returned
// for every other class.
QAccessibleInterface* AccessibleFactory(const QString& className, QObject* object) {
    if (!object || !object->isWidgetType()) return nullptr;
    if (className == QLatin1String("TQtSheetGrid"))
        return new TSheetAccessible(static_cast<TQtSheetGrid*>(object));
    if (className == QLatin1String("TQtResultsMemo"))
        return new TMemoAccessible(static_cast<TQtResultsMemo*>(object));
    return nullptr;
}

}   // namespace

void InstallAccessibility() {
    // Qt keeps the factories; taking ours out first keeps it there once however many windows
    // install it.
    QAccessible::removeFactory(AccessibleFactory);
    QAccessible::installFactory(AccessibleFactory);
}

// Takes sheet coordinates and does nothing unless an accessibility client is active and the grid
// has focus. Fixed cells have no table cell, so focusing a header sends no event.
void NotifySheetCellFocus(TQtSheetGrid* grid, int col, int row) {
    if (!QAccessible::isActive() || !grid->hasFocus()) return;
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(grid);
    if (!table || !table->tableInterface()) return;
    QAccessibleInterface* cell =
        table->tableInterface()->cellAt(row - TSheet::FixedRows, col - TSheet::FixedCols);
    if (!cell) return;
    // The event names the cell by its row-major child index, so clients fetch it back through
    // child.
    QAccessibleEvent event(grid, QAccessible::Focus);
    event.setChild(table->indexOfChild(cell));
    QAccessible::updateAccessibility(&event);
}
