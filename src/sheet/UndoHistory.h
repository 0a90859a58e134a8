// SPDX-License-Identifier: GPL-3.0-or-later
// Undo and redo of the data sheet's changes. A step keeps only the cells it changed (each
// with its text before and after), never a copy of the sheet, and a change of the sheet's
// counts and design keeps the cells that the new counts dropped. The whole history holds at
// most a fixed number of changed cells: the oldest steps go first, and a single change larger
// than that cannot be undone (the history is emptied).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "design/Design.h"
#include "sheet/CellText.h"
#include "sheet/Sheet.h"

// The sheet's counts with the design that sets them, before or after a design change.
struct TSheetFrame {
    int Cols = 0, Rows = 0;
    TDesign Design;
    bool DesignUnspecified = false;
};

struct TCellChange {
    std::int32_t Col = 0, Row = 0;
    TCellText Before, After;
};

struct TUndoStep {
    std::vector<TCellChange> Cells;
    bool HasFrame = false;
    TSheetFrame FrameBefore, FrameAfter;
    bool Typing = false;   // one typed value, which further keys in the same cell extend
};

class TUndoHistory : private ISheetObserver {
public:
    // About 160 MB of changed cells at most.
    static constexpr std::size_t DefaultCellLimit = 4'000'000;
    explicit TUndoHistory(std::size_t cellLimit = DefaultCellLimit) : cellLimit_(cellLimit) {}
    ~TUndoHistory() override;
    TUndoHistory(const TUndoHistory&) = delete;
    TUndoHistory& operator=(const TUndoHistory&) = delete;

    bool CanUndo() const { return done_ > 0; }
    bool CanRedo() const { return done_ < steps_.size(); }
    // Forgets every step (a new or opened file).
    void Clear();

    // A change of the cells inside area (paste, clearing a range or all cells): BeginCells keeps
    // the texts there, EndCells keeps the cells whose text differs now as one step.
    void BeginCells(const TSheet& sheet, const TGridRect& area);
    void EndCells(const TSheet& sheet);

    // One typed key changed a cell from before to after. continued: the key extends the value
    // typed last into the same cell, which stays one step while nothing else happened between.
    void RecordTyping(int col, int row, std::string_view before, std::string_view after,
                      bool continued);

    // A change of the counts and the design: between BeginFrame and EndFrame every cell that a
    // resize of the sheet drops is kept with the step.
    void BeginFrame(TSheet& sheet, const TSheetFrame& before);
    // A cell that the framed change wrote (a paste that grew the sheet), kept with the step.
    void RecordFrameCell(int col, int row, std::string_view before, std::string_view after);
    // keep false drops the step (the change turned out to change nothing).
    void EndFrame(TSheet& sheet, const TSheetFrame& after, bool keep = true);

    // Takes back the last step, or applies again the last one taken back: cell texts and counts
    // go to the step's state before (after). A step with a frame gives its frame to restore the
    // design from; otherwise frame is null. False when there is nothing to undo (redo).
    bool Undo(TSheet& sheet, const TSheetFrame*& frame);
    bool Redo(TSheet& sheet, const TSheetFrame*& frame);

    std::size_t StepCount() const { return steps_.size(); }
    std::size_t CellCount() const { return cells_; }

private:
    void BeforeResize(const TSheet& sheet, int newCols, int newRows) override;
    void Push(TUndoStep step);
    void Keep(const TSheet& sheet, int col, int row);
    // Appends a cell's change to the open step, or marks the step overflowed at the limit.
    void AddChange(int col, int row, std::string_view before, std::string_view after);

    std::vector<TUndoStep> steps_;
    std::size_t done_ = 0;    // steps_[0 .. done_) are applied
    std::size_t cells_ = 0;   // changed cells held by all steps
    std::size_t cellLimit_;
    bool typingOpen_ = false;   // the last step is a typing step that may still grow

    // The step being recorded.
    TUndoStep open_;
    TGridRect area_;
    std::vector<TCellText> areaTexts_;
    bool overflow_ = false;
    TSheet* framed_ = nullptr;
};
