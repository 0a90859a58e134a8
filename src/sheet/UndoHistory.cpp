// SPDX-License-Identifier: GPL-3.0-or-later
#include "sheet/UndoHistory.h"

#include <algorithm>
#include <utility>

// Detaches the history only while it is still the framed sheet's observer, so an observer set on
// that sheet since then is left in place.
TUndoHistory::~TUndoHistory() {
    if (framed_ && framed_->Observer() == this) framed_->SetObserver(nullptr);
}

void TUndoHistory::Clear() {
    steps_.clear();
    done_ = 0;
    cells_ = 0;
    typingOpen_ = false;
}

// Any push ends typing, so a later key can never merge into a non-typing step. Example: a limit of
// 10, two steps of 4 and 5 cells, and a push of 6 gives 15 cells. The loop drops the 4 (11 left),
// then the 5 (6 left), which leaves one step with done_ = 1.
void TUndoHistory::Push(TUndoStep step) {
    typingOpen_ = false;
    // A new step ends every redo.
    for (std::size_t i = done_; i < steps_.size(); ++i) cells_ -= steps_[i].Cells.size();
    steps_.resize(done_);
    // A step larger than the whole limit could never fit, so the history is emptied rather than
    // keeping an undo that skips it.
    if (step.Cells.size() > cellLimit_) {
        Clear();
        return;
    }
    cells_ += step.Cells.size();
    steps_.push_back(std::move(step));
    done_ = steps_.size();
    std::size_t oldest = 0;
    // oldest + 1 < size keeps the new step even if it alone fills the limit.
    while (cells_ > cellLimit_ && oldest + 1 < steps_.size())
        cells_ -= steps_[oldest++].Cells.size();
    if (oldest > 0) {
        steps_.erase(steps_.begin(), steps_.begin() + static_cast<std::ptrdiff_t>(oldest));
        done_ = steps_.size();
    }
}

void TUndoHistory::BeginCells(const TSheet& sheet, const TGridRect& area) {
    open_ = TUndoStep{};
    areaTexts_.clear();
    overflow_ = false;
    area_ = TGridRect{};
    if (area.Empty()) return;
    // Only the right and bottom edges are clipped to the sheet; an area starting outside it ends
    // empty below.
    area_ = TGridRect{area.Left, area.Top, std::min(area.Right, sheet.ColCount() - 1),
                      std::min(area.Bottom, sheet.RowCount() - 1)};
    if (area_.Right < area_.Left || area_.Bottom < area_.Top) {
        area_ = TGridRect{};
        return;
    }
    const std::size_t count = static_cast<std::size_t>(area_.Right - area_.Left + 1) *
                              static_cast<std::size_t>(area_.Bottom - area_.Top + 1);
    // Overflow keeps no texts; EndCells then empties the history, because the change cannot be
    // undone.
    if (count > cellLimit_) {
        overflow_ = true;
        return;
    }
    areaTexts_.reserve(count);
    // Row-major order here must match the walk in EndCells, which pairs cells with areaTexts_ by
    // position i.
    for (int r = area_.Top; r <= area_.Bottom; ++r)
        for (int c = area_.Left; c <= area_.Right; ++c) areaTexts_.emplace_back(sheet.Cell(c, r));
}

void TUndoHistory::EndCells(const TSheet& sheet) {
    if (overflow_) {
        overflow_ = false;
        Clear();
        return;
    }
    if (area_.Empty()) return;
    std::size_t i = 0;
    for (int r = area_.Top; r <= area_.Bottom; ++r)
        for (int c = area_.Left; c <= area_.Right; ++c, ++i) {
            const std::string_view now = sheet.Cell(c, r);
            if (now == areaTexts_[i].View()) continue;
            TCellChange change;
            change.Col = c;
            change.Row = r;
            // The snapshot text is moved rather than copied; areaTexts_ is discarded right after.
            change.Before = std::move(areaTexts_[i]);
            change.After.Assign(now);
            open_.Cells.push_back(std::move(change));
        }
    areaTexts_.clear();
    areaTexts_.shrink_to_fit();
    area_ = TGridRect{};
    // A range that ended unchanged pushes nothing, so redo steps survive.
    if (!open_.Cells.empty()) Push(std::move(open_));
    open_ = TUndoStep{};
}

void TUndoHistory::RecordTyping(int col, int row, std::string_view before, std::string_view after,
                                bool continued) {
    if (before == after) return;
    // Merges only into the last step, when it is still open typing, nothing is undone and it is
    // the same cell. Before stays the text before the first key: typing 4 then 5 into an empty
    // cell gives one step "" to "45".
    if (continued && typingOpen_ && done_ == steps_.size() && !steps_.empty()) {
        TCellChange& cell = steps_.back().Cells.front();
        if (cell.Col == col && cell.Row == row) {
            cell.After.Assign(after);
            return;
        }
    }
    TUndoStep step;
    step.Typing = true;
    TCellChange change;
    change.Col = col;
    change.Row = row;
    change.Before.Assign(before);
    change.After.Assign(after);
    step.Cells.push_back(std::move(change));
    Push(std::move(step));
    typingOpen_ = true;
}

void TUndoHistory::BeginFrame(TSheet& sheet, const TSheetFrame& before) {
    open_ = TUndoStep{};
    open_.HasFrame = true;
    open_.FrameBefore = before;
    overflow_ = false;
    framed_ = &sheet;
    // As observer, the sheet calls BeforeResize before a resize drops cells.
    sheet.SetObserver(this);
}

void TUndoHistory::Keep(const TSheet& sheet, int col, int row) {
    const std::string_view text = sheet.Cell(col, row);
    if (text.empty()) return;
    AddChange(col, row, text, {});
}

void TUndoHistory::AddChange(int col, int row, std::string_view before, std::string_view after) {
    if (open_.Cells.size() >= cellLimit_) {
        overflow_ = true;
        return;
    }
    TCellChange change;
    change.Col = col;
    change.Row = row;
    change.Before.Assign(before);
    change.After.Assign(after);
    open_.Cells.push_back(std::move(change));
}

void TUndoHistory::RecordFrameCell(int col, int row, std::string_view before,
                                   std::string_view after) {
    if (before == after || overflow_) return;
    AddChange(col, row, before, after);
}

// Keeps each non-empty cell a resize will drop as a change to empty. Example: 5 columns x 10 rows
// to 3 x 8 keeps every column of rows 8 and 9, and columns 3 and 4 of rows 0..7.
void TUndoHistory::BeforeResize(const TSheet& sheet, int newCols, int newRows) {
    if (overflow_) return;
    const int cols = sheet.ColCount(), rows = sheet.RowCount();
    for (int r = 0; r < rows && !overflow_; ++r) {
        if (r >= newRows) {
            for (int c = 0; c < cols; ++c) Keep(sheet, c, r);
        } else {
            for (int c = std::max(newCols, 0); c < cols; ++c) Keep(sheet, c, r);
        }
    }
}

void TUndoHistory::EndFrame(TSheet& sheet, const TSheetFrame& after, bool keep) {
    if (sheet.Observer() == this) sheet.SetObserver(nullptr);
    framed_ = nullptr;
    // A frame step is pushed even with no cells when keep is true, since its counts and design
    // changed.
    if (!keep && !overflow_ && open_.Cells.empty()) {
        open_ = TUndoStep{};
        return;
    }
    if (overflow_) {
        overflow_ = false;
        open_ = TUndoStep{};
        Clear();
        return;
    }
    open_.FrameAfter = after;
    Push(std::move(open_));
    open_ = TUndoStep{};
}

bool TUndoHistory::Undo(TSheet& sheet, const TSheetFrame*& frame) {
    frame = nullptr;
    if (!CanUndo()) return false;
    typingOpen_ = false;
    const TUndoStep& step = steps_[--done_];
    if (step.HasFrame) {
        // The counts are restored before the texts, so cells the step had dropped have their rows
        // and columns again. Texts are written newest first, so a cell recorded twice ends with
        // its earliest Before.
        sheet.Resize(step.FrameBefore.Cols, step.FrameBefore.Rows);
        frame = &step.FrameBefore;
    }
    for (auto it = step.Cells.rbegin(); it != step.Cells.rend(); ++it)
        sheet.SetCell(it->Col, it->Row, it->Before.View());
    return true;
}

bool TUndoHistory::Redo(TSheet& sheet, const TSheetFrame*& frame) {
    frame = nullptr;
    if (!CanRedo()) return false;
    typingOpen_ = false;
    const TUndoStep& step = steps_[done_++];
    // The counts first: a step that grew the sheet wrote cells in the rows it added (cells that
    // a smaller count dropped are gone either way).
    if (step.HasFrame) {
        sheet.Resize(step.FrameAfter.Cols, step.FrameAfter.Rows);
        frame = &step.FrameAfter;
    }
    // Forward order, so a cell recorded twice ends with its latest After.
    for (const TCellChange& cell : step.Cells) sheet.SetCell(cell.Col, cell.Row, cell.After.View());
    return true;
}
