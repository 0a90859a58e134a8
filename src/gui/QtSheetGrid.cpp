// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/QtSheetGrid.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionFocusRect>
#include <algorithm>
#include "sheet/SheetRoutines.h"

namespace {
// Padding between a cell's left edge and its text.
constexpr int TextPadding = 3;
// The background of a data cell whose text is not a number.
const QColor UnreadableCellColor(255, 205, 205);
}   // namespace

// Strong focus lets the grid take keys from a click or Tab; mouse tracking sends move events with
// no button down, so OnStatus also runs then; paintEvent fills the background itself.
TQtSheetGrid::TQtSheetGrid(QWidget* parent) : QAbstractScrollArea(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(QFrame::StyledPanel);
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

// The selection is cleared only for a different sheet; the same sheet keeps it, fitted again by
// SheetChanged.
void TQtSheetGrid::SetSheet(TSheet* sheet) {
    if (sheet != sheet_) selection_ = TGridRect{};
    sheet_ = sheet;
    SheetChanged();
}

// The stored selection is fitted to the sheet's current column and row counts through
// KeepSelectionInside on every read.
TGridRect TQtSheetGrid::Selection() const {
    if (!sheet_) return TGridRect{};
    return KeepSelectionInside(selection_, sheet_->ColCount(), sheet_->RowCount());
}

// The current cell and the anchor stay; SheetChanged makes a single selected data cell current.
void TQtSheetGrid::SetSelection(const TGridRect& selection) {
    selection_ = selection;
    viewport()->update();
}

void TQtSheetGrid::SheetChanged() {
    // Marking the layout stale makes EnsureLayout rebuild the edges from geometry_ after sizes or
    // counts changed.
    layoutValid_ = false;
    EnsureLayout();
    // The selection stays inside a sheet that shrank.
    selection_ = Selection();
    // A single cell that the owner selected becomes the current cell, from which keys move.
    const TGridRect s = selection_;
    // A selected range leaves the current cell and the anchor where they were.
    if (!s.Empty() && s.Left == s.Right && s.Top == s.Bottom && IsDataCell(s.Left, s.Top)) {
        curCol_ = anchorCol_ = s.Left;
        curRow_ = anchorRow_ = s.Top;
    }
    viewport()->update();
}

// Clamped to the sheet's count, so a sheet with fewer columns than TSheet::FixedCols keeps indices
// into colLeft_ in range.
int TQtSheetGrid::FixedCols() const {
    return sheet_ ? std::min(TSheet::FixedCols, sheet_->ColCount()) : 0;
}

int TQtSheetGrid::FixedRows() const {
    return sheet_ ? std::min(TSheet::FixedRows, sheet_->RowCount()) : 0;
}

// colLeft_[c] is column c's left edge in content pixels and colLeft_[cols] the total width;
// rowTop_ is built the same way. Example: widths 64, 40, 0, 50 give 0, 64, 104, 104, 154, so the
// column of width 0 takes no room.
void TQtSheetGrid::EnsureLayout() {
    if (!sheet_) {
        // Without a sheet a single edge at 0 means content of no size; the scroll bars are updated
        // only when the layout was not already so.
        if (colLeft_.size() != 1 || rowTop_.size() != 1) {
            colLeft_.assign(1, 0);
            rowTop_.assign(1, 0);
            UpdateScrollBars();
        }
        return;
    }
    if (layoutValid_) return;
    layoutValid_ = true;
    const int cols = sheet_->ColCount();
    const int rows = sheet_->RowCount();
    colLeft_.resize(static_cast<std::size_t>(cols) + 1);
    rowTop_.resize(static_cast<std::size_t>(rows) + 1);
    colLeft_[0] = 0;
    // A negative width counts as 0, so the edges never decrease, as the binary searches in ColAtX
    // and RowAtY need.
    for (int c = 0; c < cols; ++c)
        colLeft_[c + 1] = colLeft_[c] + std::max(geometry_.ColWidth(c), 0);
    rowTop_[0] = 0;
    for (int r = 0; r < rows; ++r)
        rowTop_[r + 1] = rowTop_[r] + std::max(geometry_.RowHeight(r), 0);
    UpdateScrollBars();
}

void TQtSheetGrid::UpdateScrollBars() {
    const QSize area = viewport()->size();
    // The fixed strips count only once a layout with cells exists.
    const int fixedW = colLeft_.size() > 1 ? FixedWidth() : 0;
    const int fixedH = rowTop_.size() > 1 ? FixedHeight() : 0;
    // The fixed columns are part of both the content and the viewport, so the range is the content
    // beyond the viewport's width. Example: 1000 pixels of content in a 400-pixel viewport give 0
    // to 600. A page is what the scrolled part shows.
    horizontalScrollBar()->setRange(0, std::max(0, colLeft_.back() - area.width()));
    horizontalScrollBar()->setPageStep(std::max(1, area.width() - fixedW));
    horizontalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setRange(0, std::max(0, rowTop_.back() - area.height()));
    verticalScrollBar()->setPageStep(std::max(1, area.height() - fixedH));
    verticalScrollBar()->setSingleStep(sheet_ ? std::max(1, geometry_.DefaultRowHeight()) : 20);
}

int TQtSheetGrid::ColAtX(int x) const {
    // upper_bound finds the first edge past x; the column before it spans [left, right) around x.
    // Example: edges 0, 64, 104, 104, 154 and x = 104 give column 3, so a column of width 0 is
    // never found.
    if (x < 0 || x >= colLeft_.back()) return -1;
    return static_cast<int>(std::upper_bound(colLeft_.begin(), colLeft_.end(), x) -
                            colLeft_.begin()) -
           1;
}

int TQtSheetGrid::RowAtY(int y) const {
    if (y < 0 || y >= rowTop_.back()) return -1;
    return static_cast<int>(std::upper_bound(rowTop_.begin(), rowTop_.end(), y) - rowTop_.begin()) -
           1;
}

bool TQtSheetGrid::CellAt(const QPoint& pos, int& col, int& row) const {
    if (!sheet_ || pos.x() < 0 || pos.y() < 0) return false;
    // A point within the fixed strip is not shifted by the scroll value, because those columns or
    // rows do not scroll.
    const int x = pos.x() < FixedWidth() ? pos.x() : pos.x() + horizontalScrollBar()->value();
    const int y = pos.y() < FixedHeight() ? pos.y() : pos.y() + verticalScrollBar()->value();
    col = ColAtX(x);
    row = RowAtY(y);
    return col >= 0 && row >= 0;
}

QRect TQtSheetGrid::CellRect(int col, int row) const {
    if (!sheet_ || col < 0 || row < 0 || col >= sheet_->ColCount() || row >= sheet_->RowCount())
        return {};
    // Fixed columns and rows keep their content position; others are moved by the scroll value.
    const int dx = col < FixedCols() ? 0 : horizontalScrollBar()->value();
    const int dy = row < FixedRows() ? 0 : verticalScrollBar()->value();
    return QRect(colLeft_[col] - dx, rowTop_[row] - dy, colLeft_[col + 1] - colLeft_[col],
                 rowTop_[row + 1] - rowTop_[row]);
}

void TQtSheetGrid::ScrollToCell(int col, int row) {
    EnsureLayout();
    if (!sheet_) return;
    const QSize area = viewport()->size();
    if (col >= FixedCols() && col < sheet_->ColCount()) {
        QScrollBar* bar = horizontalScrollBar();
        // left is the scroll value that puts the column's left edge just right of the fixed
        // columns; right is the one that puts its right edge at the viewport's right edge.
        const int left = colLeft_[col] - FixedWidth();
        // When the view is short of the column, it scrolls to right but never past left, so a
        // column wider than the room shows its left edge. Example: fixed width 60, column from 400
        // to 480 and viewport 300: left 340, right 180; from a value of 100 it goes to 180.
        const int right = colLeft_[col + 1] - area.width();
        if (bar->value() > left)
            bar->setValue(left);
        else if (bar->value() < right)
            bar->setValue(std::min(right, left));
    }
    if (row >= FixedRows() && row < sheet_->RowCount()) {
        QScrollBar* bar = verticalScrollBar();
        // Rows follow the same rule with the fixed height and the viewport height.
        const int top = rowTop_[row] - FixedHeight();
        const int bottom = rowTop_[row + 1] - area.height();
        if (bar->value() > top)
            bar->setValue(top);
        else if (bar->value() < bottom)
            bar->setValue(std::min(bottom, top));
    }
}

bool TQtSheetGrid::IsDataCell(int col, int row) const {
    return sheet_ && col >= FirstDataCol() && row >= FirstDataRow() && col < sheet_->ColCount() &&
           row < sheet_->RowCount();
}

// The corners are put in order, so the anchor may be at any corner of the range.
void TQtSheetGrid::SelectRange(int anchorCol, int anchorRow, int col, int row) {
    selection_ = TGridRect{std::min(anchorCol, col), std::min(anchorRow, row),
                           std::max(anchorCol, col), std::max(anchorRow, row)};
}

// Unlike a key move, MoveTo does not call OnSelectCell; it ignores a header cell or one outside
// the sheet.
void TQtSheetGrid::MoveTo(int col, int row) {
    EnsureLayout();
    if (!IsDataCell(col, row)) return;
    curCol_ = anchorCol_ = col;
    curRow_ = anchorRow_ = row;
    SelectRange(col, row, col, row);
    ScrollToCell(col, row);
    viewport()->update();
}

// Painting ------------------------------------------------------------------------------------

void TQtSheetGrid::paintEvent(QPaintEvent*) {
    EnsureLayout();
    // The status refresh may drop a selection that reaches into the headers, so it runs
    // before the cells are drawn.
    if (OnStatus) OnStatus();
    QPainter painter(viewport());
    const QRect area = viewport()->rect();
    painter.fillRect(area, palette().base());
    // An empty sheet shows only the base background.
    if (!sheet_ || sheet_->ColCount() == 0 || sheet_->RowCount() == 0) return;

    const int hx = horizontalScrollBar()->value();
    const int vy = verticalScrollBar()->value();
    const int fixedCols = FixedCols(), fixedRows = FixedRows();
    const int fixedW = FixedWidth(), fixedH = FixedHeight();
    const int cols = sheet_->ColCount(), rows = sheet_->RowCount();

    // ColAtX and RowAtY give -1 past the content, in which case the last column or row is drawn.
    auto lastOf = [](int index, int count) { return index < 0 ? count - 1 : index; };
    // The column at the left edge of the scrolled part, never one of the fixed columns.
    const int firstCol = std::max(fixedCols, ColAtX(fixedW + hx));
    const int lastCol = lastOf(ColAtX(area.width() - 1 + hx), cols);
    const int firstRow = std::max(fixedRows, RowAtY(fixedH + vy));
    const int lastRow = lastOf(RowAtY(area.height() - 1 + vy), rows);
    // False when nothing is left to scroll into, such as a sheet with no data column.
    const bool dataCols = fixedCols < cols && ColAtX(fixedW + hx) >= 0;
    const bool dataRows = fixedRows < rows && RowAtY(fixedH + vy) >= 0;

    // The scrolled body is drawn first and the header strips after it, each clipped to its part:
    // the top headers move only sideways, the left headers only up and down, and the corner not at
    // all.
    if (dataCols && dataRows) {
        painter.setClipRect(QRect(fixedW, fixedH, area.width() - fixedW, area.height() - fixedH));
        PaintRegion(painter, firstCol, lastCol, firstRow, lastRow, -hx, -vy);
    }
    if (dataCols && fixedRows > 0) {
        painter.setClipRect(QRect(fixedW, 0, area.width() - fixedW, fixedH));
        PaintRegion(painter, firstCol, lastCol, 0, fixedRows - 1, -hx, 0);
    }
    if (fixedCols > 0 && dataRows) {
        painter.setClipRect(QRect(0, fixedH, fixedW, area.height() - fixedH));
        PaintRegion(painter, 0, fixedCols - 1, firstRow, lastRow, 0, -vy);
    }
    if (fixedCols > 0 && fixedRows > 0) {
        painter.setClipRect(QRect(0, 0, fixedW, fixedH));
        PaintRegion(painter, 0, fixedCols - 1, 0, fixedRows - 1, 0, 0);
    }
}

// dx and dy move content coordinates into the viewport (minus the scroll values for parts that
// scroll).
void TQtSheetGrid::PaintRegion(QPainter& painter, int firstCol, int lastCol, int firstRow,
                               int lastRow, int dx, int dy) {
    const TGridRect sel = Selection();
    const QPalette& pal = palette();
    const QColor lineColor = pal.color(QPalette::Mid);
    const bool focused = hasFocus();
    for (int r = firstRow; r <= lastRow; ++r) {
        const int h = rowTop_[r + 1] - rowTop_[r];
        if (h <= 0) continue;
        for (int c = firstCol; c <= lastCol; ++c) {
            const int w = colLeft_[c + 1] - colLeft_[c];
            if (w <= 0) continue;
            const QRect cell(colLeft_[c] + dx, rowTop_[r] + dy, w, h);
            // Header cells never show as selected, even when the selection covers them.
            const bool fixed = c < TSheet::FixedCols || r < TSheet::FixedRows;
            const bool selected = !fixed && !sel.Empty() && c >= sel.Left && c <= sel.Right &&
                                  r >= sel.Top && r <= sel.Bottom;
            QColor textColor = pal.color(QPalette::Text);
            // The text is read once for both the readability check and the drawing; without
            // IsReadable no cell is marked.
            const std::string_view text = sheet_->Cell(c, r);
            if (fixed) {
                painter.fillRect(cell, pal.button());
                textColor = pal.color(QPalette::ButtonText);
            } else if (selected) {
                painter.fillRect(cell, pal.brush(focused ? QPalette::Active : QPalette::Inactive,
                                                 QPalette::Highlight));
                textColor = pal.color(focused ? QPalette::Active : QPalette::Inactive,
                                      QPalette::HighlightedText);
            } else if (!text.empty() && IsReadable && !IsReadable(text)) {
                // A text that is no number: kept for the user to correct, and marked.
                painter.fillRect(cell, UnreadableCellColor);
                textColor = Qt::black;
            }
            // Each cell draws only its right and bottom lines; its neighbours draw the left and
            // top ones.
            painter.setPen(lineColor);
            painter.drawLine(cell.right(), cell.top(), cell.right(), cell.bottom());
            painter.drawLine(cell.left(), cell.bottom(), cell.right(), cell.bottom());
            if (fixed) {
                // A light top and left edge give header cells a raised look.
                painter.setPen(pal.color(QPalette::Light));
                painter.drawLine(cell.left(), cell.top(), cell.right() - 1, cell.top());
                painter.drawLine(cell.left(), cell.top(), cell.left(), cell.bottom() - 1);
            }
            if (!text.empty()) {
                painter.setPen(textColor);
                // The text is inset by the padding on both sides and kept off the bottom grid
                // line.
                painter.drawText(cell.adjusted(TextPadding, 0, -TextPadding, -1),
                                 Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                                 QString::fromUtf8(text.data(),
                                                   static_cast<qsizetype>(text.size())));
            }
            // The focus frame marks the current cell only while it is selected and the grid has
            // the focus.
            if (selected && focused && c == curCol_ && r == curRow_) {
                QStyleOptionFocusRect option;
                option.initFrom(this);
                option.rect = cell.adjusted(1, 1, -2, -2);
                option.backgroundColor = pal.color(QPalette::Highlight);
                style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
            }
        }
    }
}

// Events --------------------------------------------------------------------------------------

bool TQtSheetGrid::event(QEvent* event) {
    // Tab moves between cells instead of moving the focus to the next widget.
    if (event->type() == QEvent::KeyPress) {
        // The base event handling would move the focus on Tab before keyPressEvent sees the key;
        // Tab with Ctrl or Alt keeps its usual meaning.
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
            !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            keyPressEvent(key);
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

void TQtSheetGrid::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
    // OnResized runs after the scroll ranges match the new size.
    if (OnResized) OnResized();
}

// Painting reads the scroll values, so a repaint replaces pixel scrolling.
void TQtSheetGrid::scrollContentsBy(int, int) { viewport()->update(); }

void TQtSheetGrid::mousePressEvent(QMouseEvent* event) {
    EnsureLayout();
    if (!sheet_ || event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    int col, row;
    // A click past the last column or row changes nothing and does not call OnStatus.
    if (!CellAt(event->position().toPoint(), col, row)) return;
    if (IsDataCell(col, row)) {
        // Shift extends only from an anchor that is still a data cell; otherwise the click starts
        // a new selection.
        if ((event->modifiers() & Qt::ShiftModifier) && IsDataCell(anchorCol_, anchorRow_)) {
            SelectRange(anchorCol_, anchorRow_, col, row);
        } else {
            anchorCol_ = col;
            anchorRow_ = row;
            SelectRange(col, row, col, row);
        }
        curCol_ = col;
        curRow_ = row;
        dragging_ = true;
        // The owner hears only of data cells.
        if (OnSelectCell) OnSelectCell(col, row);
    } else {
        // A header cell: it becomes the selection, which the status refresh then removes.
        SelectRange(col, row, col, row);
    }
    if (OnStatus) OnStatus();
    viewport()->update();
}

void TQtSheetGrid::mouseMoveEvent(QMouseEvent* event) {
    if (dragging_ && sheet_ && (event->buttons() & Qt::LeftButton)) {
        EnsureLayout();
        const QSize area = viewport()->size();
        // Each move event past an edge triggers one single step: 20 pixels sideways or the default
        // row height vertically.
        QPoint pos = event->position().toPoint();
        // Dragging past an edge scrolls that way.
        if (pos.x() >= area.width())
            horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        else if (pos.x() < FixedWidth())
            horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
        if (pos.y() >= area.height())
            verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        else if (pos.y() < FixedHeight())
            verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
        // The point is kept within the scrolled part, so a point over a header strip or outside
        // the viewport picks the nearest data cell; the max keeps the lower bound no greater than
        // the upper one when the viewport is smaller than the fixed strip.
        pos.setX(std::clamp(pos.x(), FixedWidth(), std::max(FixedWidth(), area.width() - 1)));
        pos.setY(std::clamp(pos.y(), FixedHeight(), std::max(FixedHeight(), area.height() - 1)));
        // Past the last cell counts as the last cell.
        int col = -1, row = -1;
        // The result is not checked: a -1 left by a point past the content is replaced below.
        CellAt(pos, col, row);
        if (col < 0) col = sheet_->ColCount() - 1;
        if (row < 0) row = sheet_->RowCount() - 1;
        // A point over a header after clamping still selects a data column and row.
        col = std::max(col, FirstDataCol());
        row = std::max(row, FirstDataRow());
        if (IsDataCell(col, row) && IsDataCell(anchorCol_, anchorRow_))
            SelectRange(anchorCol_, anchorRow_, col, row);
        viewport()->update();
    }
    // It runs on every move, with or without a drag, because mouse tracking is on.
    if (OnStatus) OnStatus();
}

void TQtSheetGrid::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseReleaseEvent(event);
        return;
    }
    dragging_ = false;
    event->accept();
}

int TQtSheetGrid::NextVisibleRow(int row, int step) const {
    // Rows of height 0 are skipped. Example: with rows 5 and 6 hidden, going down from row 4 gives
    // row 7; when no visible row is left that way, the row itself is returned.
    int r = row + step;
    while (r >= FirstDataRow() && r < sheet_->RowCount() && geometry_.RowHeight(r) <= 0) r += step;
    if (r < FirstDataRow() || r >= sheet_->RowCount()) return row;
    return r;
}

void TQtSheetGrid::KeyMove(int col, int row, bool extend) {
    // The clamps need at least one data column and row, which every caller checks through hasData.
    col = std::clamp(col, FirstDataCol(), sheet_->ColCount() - 1);
    row = std::clamp(row, FirstDataRow(), sheet_->RowCount() - 1);
    // Without Shift, or without a valid anchor, the anchor follows the cell, so the selection is
    // the single cell.
    if (!extend || !IsDataCell(anchorCol_, anchorRow_)) {
        anchorCol_ = col;
        anchorRow_ = row;
    }
    curCol_ = col;
    curRow_ = row;
    SelectRange(anchorCol_, anchorRow_, col, row);
    ScrollToCell(col, row);
    if (OnSelectCell) OnSelectCell(col, row);
}

void TQtSheetGrid::keyPressEvent(QKeyEvent* event) {
    EnsureLayout();
    if (!sheet_) {
        event->ignore();
        return;
    }
    const bool hasData = sheet_->ColCount() > FirstDataCol() && sheet_->RowCount() > FirstDataRow();
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    // The current cell may have fallen outside the sheet after a resize.
    if (hasData && !IsDataCell(curCol_, curRow_)) {
        curCol_ = std::clamp(curCol_, FirstDataCol(), sheet_->ColCount() - 1);
        curRow_ = std::clamp(curRow_, FirstDataRow(), sheet_->RowCount() - 1);
    }
    const int lastCol = sheet_->ColCount() - 1, lastRow = sheet_->RowCount() - 1;
    // Example: a viewport 420 pixels tall with 20-pixel headers and rows gives 20 rows a page;
    // page moves do not skip hidden rows and are clamped by KeyMove.
    const int pageRows = std::max(1, (viewport()->height() - FixedHeight()) /
                                         std::max(1, geometry_.DefaultRowHeight()));
    bool moved = true;
    switch (event->key()) {
        case Qt::Key_Left:
            if (hasData) KeyMove(curCol_ - 1, curRow_, shift);
            break;
        case Qt::Key_Right:
            if (hasData) KeyMove(curCol_ + 1, curRow_, shift);
            break;
        case Qt::Key_Up:
            if (hasData) KeyMove(curCol_, NextVisibleRow(curRow_, -1), shift);
            break;
        case Qt::Key_Down:
            if (hasData) KeyMove(curCol_, NextVisibleRow(curRow_, 1), shift);
            break;
        case Qt::Key_PageUp:
            if (hasData) KeyMove(curCol_, curRow_ - pageRows, shift);
            break;
        case Qt::Key_PageDown:
            if (hasData) KeyMove(curCol_, curRow_ + pageRows, shift);
            break;
        case Qt::Key_Home:
            // Home goes to the first data column of the row, and Ctrl+Home to the first data cell.
            if (hasData) KeyMove(FirstDataCol(), ctrl ? FirstDataRow() : curRow_, shift);
            break;
        case Qt::Key_End:
            if (hasData) KeyMove(lastCol, ctrl ? lastRow : curRow_, shift);
            break;
        case Qt::Key_Tab:
            if (hasData) {
                // Tab goes right, wraps to the first data column of the next visible row, and on
                // the last cell selects it again; Shift does not extend here.
                if (curCol_ < lastCol)
                    KeyMove(curCol_ + 1, curRow_, false);
                else if (curRow_ < lastRow)
                    KeyMove(FirstDataCol(), NextVisibleRow(curRow_, 1), false);
                else
                    KeyMove(curCol_, curRow_, false);
            }
            break;
        case Qt::Key_Backtab:
            if (hasData) {
                if (curCol_ > FirstDataCol())
                    KeyMove(curCol_ - 1, curRow_, false);
                else if (curRow_ > FirstDataRow())
                    KeyMove(lastCol, NextVisibleRow(curRow_, -1), false);
                else
                    KeyMove(curCol_, curRow_, false);
            }
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Enter ends the entry and moves one row down (Shift+Enter up); on the last row the
            // cell stays current but is selected afresh, so the next digit starts a new value.
            if (hasData && !ctrl)
                KeyMove(curCol_, NextVisibleRow(curRow_, shift ? -1 : 1), false);
            else
                moved = false;
            break;
        default: moved = false; break;
    }
    if (moved) {
        viewport()->update();
        return;
    }

    // Everything else may be a typed character for the owner.
    char c = 0;
    // Only Backspace (8), Delete (127) or a single ASCII character typed without Ctrl reaches the
    // owner.
    switch (event->key()) {
        case Qt::Key_Backspace: c = 8; break;
        case Qt::Key_Delete: c = 127; break;
        default: {
            const QString text = event->text();
            // Text without a code, such as that of a bare modifier key, gives no character.
            if (text.size() == 1 && text[0].unicode() > 0 && text[0].unicode() < 128 && !ctrl)
                c = static_cast<char>(text[0].unicode());
        }
    }
    // Keys not passed on go to the base scroll area, which scrolls or ignores them.
    if (c == 0 || !OnKeyPress) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    // Typing with no cell selected goes into the first data cell, which becomes current.
    if (hasData && Selection().Empty()) KeyMove(FirstDataCol(), FirstDataRow(), false);
    // The owner handles the character, for example in the current cell; the grid only repaints.
    OnKeyPress(c);
    viewport()->update();
}

std::string TQtSheetGrid::ColumnDescription(int col) const {
    // An owner's description replaces the default, which joins the non-empty header cells of the
    // column with single spaces. Example: header cells "A", "" and "mg" give "A mg".
    if (OnDescribeColumn) return OnDescribeColumn(col);
    std::string text;
    if (!sheet_ || col < 0 || col >= sheet_->ColCount()) return text;
    for (int row = 0; row < TSheet::FixedRows; ++row) {
        const std::string_view cell = sheet_->Cell(col, row);
        if (cell.empty()) continue;
        if (!text.empty()) text += ' ';
        text += cell;
    }
    return text;
}
