// SPDX-License-Identifier: GPL-3.0-or-later
// The sheet model behind every sheet-like grid (the data sheet and the descriptive grid):
// cell texts and row and column counts. Row 0..3 are the fixed header rows and column 0 the
// label column. How the cells are shown on screen (row heights, column widths: TSheetGeometry;
// the selected cells) is the grid widget's business.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct TGridRect {
    int Left = -1, Top = -1, Right = -1, Bottom = -1;   // -1 in all four: no selection
    bool Empty() const { return Left < 0 || Top < 0; }
    bool operator==(const TGridRect&) const = default;
};

class TSheet;

// Which of the header rows 1 (the B factor's levels) and 2 (C's) carry labels; a grid hides
// the others. Rows 0 and 3 are always shown.
struct THeaderRows {
    bool Row1 = true;
    bool Row2 = true;
    bool operator==(const THeaderRows&) const = default;
};

// Told before the sheet changes its counts, while the cells that the change drops are still
// there (the undo history keeps them).
class ISheetObserver {
public:
    virtual ~ISheetObserver() = default;
    virtual void BeforeResize(const TSheet& sheet, int newCols, int newRows) = 0;
};

// The cells a sheet of that many columns and rows holds, header rows and label column included:
// what a resize allocates (8 bytes each, and the texts longer than 7 bytes beside them).
constexpr std::int64_t SheetCellCount(std::int64_t colCount, std::int64_t rowCount) {
    return colCount * rowCount;
}

class TSheet {
public:
    static constexpr int FixedRows = 4;
    static constexpr int FixedCols = 1;

    TSheet(int colCount = 9, int rowCount = 15) { Resize(colCount, rowCount); }

    int ColCount() const { return cols_; }
    int RowCount() const { return rows_; }
    // Changing a count keeps the texts of the cells that remain; new cells are empty. The
    // selection is cut to the new size, or dropped when its top left cell is gone.
    void SetColCount(int count) { Resize(count, rows_); }
    void SetRowCount(int count) { Resize(cols_, count); }
    void Resize(int colCount, int rowCount);

    // Rewriting every data cell (columns 1.., rows 4..) in place, as reading a data block does:
    // BeginDataFill gives the sheet its size as Resize does (the header rows and the label
    // column keep their texts), but a new block of cells is taken without being emptied first
    // (fresh memory is empty cells already) and the data cells are not moved into it. Then
    // FillDataCell writes data cells in order, row by row (a cell out of order or outside the
    // data cells is ignored), and EndDataFill empties the data cells that no FillDataCell wrote.
    void BeginDataFill(int colCount, int rowCount);
    void FillDataCell(int col, int row, std::string_view text);
    void EndDataFill();

    // The data cells of a block read before it is measured, kept apart from the sheet until
    // TakeData puts them in: a block refused half-way leaves the sheet as it was. Cells come
    // in order, row by row; the room grows as they come, from a guess of the block's size.
    class TNewData;
    // Gives the sheet widest + FixedCols columns and lines + FixedRows rows, the data cells
    // those of data (which is left empty), as BeginDataFill, FillDataCell and EndDataFill
    // would: the header rows and the label column keep their texts. Memory that runs out
    // escapes as std::bad_alloc with the sheet as it was.
    void TakeData(TNewData& data, int widest, int lines);

    // Cell (col, row), both from 0. Reading outside the sheet gives an empty text;
    // writing outside is ignored.
    std::string_view Cell(int col, int row) const;
    void SetCell(int col, int row, std::string_view text);

    // The observer told of count changes (not owned; null for none).
    void SetObserver(ISheetObserver* observer) { observer_ = observer; }
    ISheetObserver* Observer() const { return observer_; }

    // Increases on every change of texts or counts; the document compares it to learn
    // whether a step changed the sheet (its views hear of changes from the document only).
    std::uint64_t Revision() const { return revision_; }

private:
    // One cell in 8 bytes. Byte 0 tells the form: 0 an empty cell (all eight bytes zero), an odd
    // value a text of (value >> 1) bytes, at most 7, kept in bytes 1..7 (every number of a
    // typical data file is), 2 a longer text kept in the sheet's text store, whose reference
    // fills bytes 1..7. A sheet of 2000 x 9999 numbers takes 160 MB this way.
    struct TCellSlot {
        unsigned char Bytes[8];
    };
    static_assert(sizeof(TCellSlot) == 8);

    // The longer texts, one after another in blocks that never move (a view of a text stays
    // good until the text is dropped), each after its 4-byte length. A dropped text leaves its
    // bytes behind until Compact makes a new store of the texts still in use.
    class TTextStore {
    public:
        TTextStore() = default;
        // A copy keeps every text at the same reference.
        TTextStore(const TTextStore& other);
        TTextStore& operator=(const TTextStore& other);
        TTextStore(TTextStore&&) noexcept = default;
        TTextStore& operator=(TTextStore&&) noexcept = default;
        // Where text went: block number + 1 in the high bits, offset in the block below 2^32.
        std::uint64_t Add(std::string_view text);
        std::string_view Text(std::uint64_t reference) const;
        void Drop(std::uint64_t reference);
        std::size_t Dropped() const { return dropped_; }
        std::size_t Used() const { return used_; }

    private:
        struct TBlock {
            std::unique_ptr<char[]> Data;
            std::size_t Size = 0, Used = 0;
        };
        std::vector<TBlock> blocks_;
        std::size_t used_ = 0;      // bytes of every text added, lengths included
        std::size_t dropped_ = 0;   // of which dropped
    };

    // The cells, row by row, in memory taken zeroed (AllocateHugeBlock): zero bytes are an empty
    // cell, so cells past the used ones need no construction. Cells move between blocks by their
    // bytes.
    class TCellArray {
    public:
        TCellArray() = default;
        explicit TCellArray(std::size_t capacity);
        TCellArray(const TCellArray& other);
        TCellArray(TCellArray&& other) noexcept { Swap(other); }
        TCellArray& operator=(TCellArray other) noexcept {
            Swap(other);
            return *this;
        }
        ~TCellArray();
        void Swap(TCellArray& other) noexcept;

        TCellSlot& operator[](std::size_t i) { return data_[i]; }
        const TCellSlot& operator[](std::size_t i) const { return data_[i]; }
        std::size_t Size() const { return size_; }
        std::size_t Capacity() const { return capacity_; }
        // The size; cells up to it must be empty already (a block taken zeroed, or cells
        // emptied by an earlier shrink) when it grows within capacity. The caller empties the
        // cells past a smaller size first.
        void SetSize(std::size_t size) { size_ = size; }
        // Room for capacity cells (no fewer than now), new cells empty, the cells kept.
        void Grow(std::size_t capacity);
        // Maps in the pages of the first count cells, for a fill that writes them all.
        void Prefault(std::size_t count);
        // Takes the bytes of every cell of other (which is left without cells).
        void TakeCells(TCellArray& other, std::size_t from, std::size_t to, std::size_t count);

    private:
        TCellSlot* data_ = nullptr;
        std::size_t size_ = 0, capacity_ = 0;
    };

    // The slot of text, a long text added to texts.
    static TCellSlot MakeSlot(TTextStore& texts, std::string_view text);
    std::string_view SlotText(const TCellSlot& slot) const;
    void SetSlot(TCellSlot& slot, std::string_view text);
    void EmptySlot(TCellSlot& slot);
    // Makes a new text store of the texts in use once the dropped ones take most of it.
    void CompactTextsIfWasteful();

    // The counts and selection of a new size.
    void AdoptSize(int colCount, int rowCount);
    // Empties the data cells of cells_[from, to).
    void ClearDataCells(std::size_t from, std::size_t to);

    int cols_ = 0, rows_ = 0;
    TCellArray cells_;
    TTextStore texts_;
    std::size_t fillNext_ = 0;   // during a data fill: the first cell not yet written
    bool fillFresh_ = false;     // during a data fill: the data cells are empty already
    std::uint64_t revision_ = 0;
    ISheetObserver* observer_ = nullptr;
};

class TSheet::TNewData {
public:
    // Room for rows data rows of cols data columns (a guess: more are taken as needed).
    TNewData(int cols, std::int64_t rows);
    // Makes room for data cell (col, row), both from 1; Set needs it first.
    void Reserve(int col, int row) {
        if (static_cast<std::size_t>(col) >= stride_ ||
            static_cast<std::size_t>(row) + FixedRows > rows_) [[unlikely]]
            Grow(col, row);
    }
    // Data cell (col, row), both from 1, room reserved; an empty text leaves it empty.
    void Set(int col, int row, std::string_view text) {
        TCellSlot& slot = cells_[(static_cast<std::size_t>(row) + (FixedRows - 1)) * stride_ +
                                 static_cast<std::size_t>(col)];
        slot = MakeSlot(texts_, text);
    }

private:
    friend class TSheet;
    void Grow(int col, int row);
    // Moves the cells into a block of the sheet's layout for cols columns and rows rows
    // (header rows and label column included) unless they are in one already.
    void Lay(std::size_t cols, std::size_t rows);

    TCellArray cells_;
    TTextStore texts_;
    std::size_t stride_ = 0;   // cells a row, label column included
    std::size_t rows_ = 0;     // rows of room, header rows included
};

inline TSheet::TCellSlot TSheet::MakeSlot(TTextStore& texts, std::string_view text) {
    // A cell holds at most 4 GiB (far beyond any file or paste the program accepts).
    if (text.size() > UINT32_MAX) text = text.substr(0, UINT32_MAX);
    const std::size_t n = text.size();
    TCellSlot slot{};
    if (n > 7) {
        const std::uint64_t reference = texts.Add(text);
        slot.Bytes[0] = 2;   // a text in the store
        for (int i = 1; i <= 7; ++i)
            slot.Bytes[i] = static_cast<unsigned char>(reference >> (8 * (i - 1)));
        return slot;
    }
    slot.Bytes[0] = n == 0 ? 0 : static_cast<unsigned char>((n << 1) | 1);
    const char* from = text.data();
    if (n >= 4) {
        // Two overlapping words: no call to a copy routine for a number's few bytes.
        std::uint32_t head, tail;
        std::memcpy(&head, from, sizeof head);
        std::memcpy(&tail, from + n - sizeof tail, sizeof tail);
        std::memcpy(slot.Bytes + 1, &head, sizeof head);
        std::memcpy(slot.Bytes + 1 + n - sizeof tail, &tail, sizeof tail);
    } else {
        for (std::size_t i = 0; i < n; ++i) slot.Bytes[1 + i] = static_cast<unsigned char>(from[i]);
    }
    return slot;
}

// The most cells a sheet read from a file may hold, counted as the sheet allocates them: those of
// the thinnest data set of 20 million values, ten million rows of two conditions (about 240 MB).
// A wide sheet of few rows reaches it sooner, since every column brings its four header cells.
constexpr std::int64_t MaxSheetCells =
    SheetCellCount(2 + TSheet::FixedCols, 10'000'000 + TSheet::FixedRows);
