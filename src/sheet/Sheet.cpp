// SPDX-License-Identifier: GPL-3.0-or-later
#include "sheet/Sheet.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "sheet/HugePages.h"

namespace {

// Byte 0 of a cell whose text is in the text store (as MakeSlot writes it).
constexpr unsigned char StoredTag = 2;
// Each new text block takes at least this many bytes, 1 MiB. A text whose 4-byte length plus bytes
// need more gets a block of exactly that size, holding only that text.
constexpr std::size_t TextBlockSize = std::size_t{1} << 20;

}   // namespace

// Allocates each block at its full Size but copies only its Used bytes, keeping block order and
// offsets. Every reference of other therefore reads the same text here, and later Adds can still
// append to the last block.
TSheet::TTextStore::TTextStore(const TTextStore& other)
    : used_(other.used_), dropped_(other.dropped_) {
    blocks_.reserve(other.blocks_.size());
    for (const TBlock& from : other.blocks_) {
        TBlock block;
        block.Size = from.Size;
        block.Used = from.Used;
        block.Data = std::make_unique_for_overwrite<char[]>(from.Size);
        std::memcpy(block.Data.get(), from.Data.get(), from.Used);
        blocks_.push_back(std::move(block));
    }
}

TSheet::TTextStore& TSheet::TTextStore::operator=(const TTextStore& other) {
    // Builds the whole copy first and then move-assigns it, so a copy that throws std::bad_alloc
    // leaves this store as it was.
    if (this != &other) *this = TTextStore(other);
    return *this;
}

// Appends the 4-byte length and then the bytes at the end of the last block, opening a new block
// when it lacks room; leftover room in earlier blocks is never reused. Example: the first 10-byte
// text in an empty store needs 14 bytes, opens block 1 and returns (1 << 32) | 0; a 9-byte text
// after it returns (1 << 32) | 14.
std::uint64_t TSheet::TTextStore::Add(std::string_view text) {
    const std::uint32_t length = static_cast<std::uint32_t>(text.size());
    const std::size_t need = sizeof length + text.size();
    if (blocks_.empty() || blocks_.back().Size - blocks_.back().Used < need) {
        TBlock block;
        block.Size = std::max(TextBlockSize, need);
        block.Data = std::make_unique_for_overwrite<char[]>(block.Size);
        blocks_.push_back(std::move(block));
    }
    TBlock& block = blocks_.back();
    const std::size_t at = block.Used;
    std::memcpy(block.Data.get() + at, &length, sizeof length);
    std::memcpy(block.Data.get() + at + sizeof length, text.data(), text.size());
    block.Used += need;
    used_ += need;
    return (static_cast<std::uint64_t>(blocks_.size()) << 32) | at;
}

// Splits the reference back: (1 << 32) | 14 reads block index 0 at offset 14. The length is copied
// out with memcpy because offsets follow text lengths and need not be aligned.
std::string_view TSheet::TTextStore::Text(std::uint64_t reference) const {
    const TBlock& block = blocks_[(reference >> 32) - 1];
    const char* at = block.Data.get() + (reference & 0xffffffffu);
    std::uint32_t length;
    std::memcpy(&length, at, sizeof length);
    return std::string_view(at + sizeof length, length);
}

// Only counts the bytes as dropped. They stay in their block until CompactTextsIfWasteful builds a
// new store, so views of other texts stay good.
void TSheet::TTextStore::Drop(std::uint64_t reference) {
    dropped_ += sizeof(std::uint32_t) + Text(reference).size();
}

// A zero capacity takes no memory and leaves data_ null. A capacity whose byte count would
// overflow size_t throws std::bad_alloc before anything is taken.
TSheet::TCellArray::TCellArray(std::size_t capacity) : capacity_(capacity) {
    if (capacity == 0) return;
    if (capacity > SIZE_MAX / sizeof(TCellSlot)) throw std::bad_alloc();
    const std::size_t bytes = capacity * sizeof(TCellSlot);
    // A large block is mapped on its own: fresh zeroed pages, huge where the system has them.
    data_ = static_cast<TCellSlot*>(AllocateHugeBlock(bytes));
    // Small blocks are zeroed here so that, as with the large mapped ones, every cell starts in
    // the all-zero empty form.
    if (bytes < HugeBlockMinimum) std::memset(data_, 0, bytes);
}

TSheet::TCellArray::~TCellArray() { FreeHugeBlock(data_, capacity_ * sizeof(TCellSlot)); }

// Never shrinks. Keeps size_ and the cells' bytes, and zeroes the added part of a small block so
// the new cells are empty, as the constructor does.
void TSheet::TCellArray::Grow(std::size_t capacity) {
    if (capacity <= capacity_) return;
    if (capacity > SIZE_MAX / sizeof(TCellSlot)) throw std::bad_alloc();
    const std::size_t bytes = capacity * sizeof(TCellSlot);
    const std::size_t before = capacity_ * sizeof(TCellSlot);
    data_ = static_cast<TCellSlot*>(ResizeHugeBlock(data_, before, bytes));
    if (bytes < HugeBlockMinimum)
        std::memset(reinterpret_cast<char*>(data_) + before, 0, bytes - before);
    capacity_ = capacity;
}

void TSheet::TCellArray::Prefault(std::size_t count) {
    // Clamps count to the capacity, so the advice never reaches past the block.
    PrefaultPages(data_, std::min(count, capacity_) * sizeof(TCellSlot));
}

// Takes room for other's used cells only, not its capacity, and copies their bytes. Stored cells
// keep their references, so they read correctly only with a copy of the matching text store.
TSheet::TCellArray::TCellArray(const TCellArray& other) : TCellArray(other.size_) {
    if (other.size_ > 0) std::memcpy(data_, other.data_, other.size_ * sizeof(TCellSlot));
    size_ = other.size_;
}

void TSheet::TCellArray::Swap(TCellArray& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
}

// Zeroing the source cells after copying means they no longer hold a text reference. When the
// caller then empties every cell of the old array, the moved texts are not dropped from the store.
void TSheet::TCellArray::TakeCells(TCellArray& other, std::size_t from, std::size_t to,
                                   std::size_t count) {
    std::memcpy(data_ + to, other.data_ + from, count * sizeof(TCellSlot));
    std::memset(other.data_ + from, 0, count * sizeof(TCellSlot));
}

namespace {

// Reassembles bytes 1..7, lowest byte first, as MakeSlot and CompactTextsIfWasteful write them:
// reference (1 << 32) | 14 sits as 14 in byte 1 and 1 in byte 5.
std::uint64_t StoredReference(const unsigned char* bytes) {
    std::uint64_t reference = 0;
    for (int i = 7; i >= 1; --i) reference = (reference << 8) | bytes[i];
    return reference;
}

}   // namespace

// An odd tag means an inline text of tag >> 1 bytes: "3.14" has tag 9, giving 4 bytes from byte 1.
// A stored text's view lasts until that text is dropped or the store is compacted.
std::string_view TSheet::SlotText(const TCellSlot& slot) const {
    const unsigned char tag = slot.Bytes[0];
    if (tag & 1)
        return std::string_view(reinterpret_cast<const char*>(slot.Bytes + 1),
                                static_cast<std::size_t>(tag >> 1));
    if (tag == StoredTag) return texts_.Text(StoredReference(slot.Bytes));
    return {};
}

// Drops a stored text before zeroing, because the zeroed slot no longer holds its reference and
// the dropped bytes must still be counted for compaction.
void TSheet::EmptySlot(TCellSlot& slot) {
    if (slot.Bytes[0] == StoredTag) texts_.Drop(StoredReference(slot.Bytes));
    std::memset(slot.Bytes, 0, sizeof slot.Bytes);
}

void TSheet::SetSlot(TCellSlot& slot, std::string_view text) {
    // Made whole (a long text stored) before the cell lets go of its own text, which text may
    // be a part of.
    const TCellSlot fresh = MakeSlot(texts_, text);
    if (slot.Bytes[0] == StoredTag) texts_.Drop(StoredReference(slot.Bytes));
    slot = fresh;
}

// Compacts only when the dropped bytes reach 16 MiB and are at least as many as the live ones.
// With 40 MiB used and 20 MiB dropped it compacts; with 10 MiB dropped it returns.
void TSheet::CompactTextsIfWasteful() {
    constexpr std::size_t Slack = 16u << 20;
    if (texts_.Dropped() < Slack || texts_.Dropped() < texts_.Used() - texts_.Dropped()) return;
    // Only cells up to Size() are walked, since cells past it are zero. Each stored text is copied
    // into the new store and its new reference is rewritten into bytes 1..7; inline cells stay as
    // they are.
    TTextStore kept;
    for (std::size_t i = 0; i < cells_.Size(); ++i) {
        TCellSlot& slot = cells_[i];
        if (slot.Bytes[0] != StoredTag) continue;
        const std::uint64_t reference = kept.Add(texts_.Text(StoredReference(slot.Bytes)));
        for (int b = 1; b <= 7; ++b)
            slot.Bytes[b] = static_cast<unsigned char>(reference >> (8 * (b - 1)));
    }
    // Frees the old blocks: any view of a stored text taken before this point no longer points at
    // live memory.
    texts_ = std::move(kept);
}

// Negative counts become 0. Unchanged counts return without telling the observer or raising the
// revision. The observer is told before any cell changes.
void TSheet::Resize(int colCount, int rowCount) {
    colCount = std::max(colCount, 0);
    rowCount = std::max(rowCount, 0);
    if (colCount == cols_ && rowCount == rows_) return;
    if (observer_) observer_->BeforeResize(*this, colCount, rowCount);
    const std::size_t cellCount =
        static_cast<std::size_t>(colCount) * static_cast<std::size_t>(rowCount);
    // Same width within capacity: shrinking empties the cells beyond the new count, while growing
    // relies on those cells being zero already.
    if (colCount == cols_ && cellCount <= cells_.Capacity()) {
        // Rows are stored one after another: adding or removing rows keeps every other cell
        // where it is, and cells past the used ones are empty.
        for (std::size_t i = cellCount; i < cells_.Size(); ++i) EmptySlot(cells_[i]);
        cells_.SetSize(cellCount);
    } else {
        // Otherwise the cells go into a new block. With the width unchanged the kept rows are one
        // run; with a new width each kept row moves alone, e.g. going from 3 to 5 columns, row r
        // moves 3 cells from r * 3 to r * 5.
        TCellArray cells(cellCount);
        const int keepCols = std::min(cols_, colCount);
        const int keepRows = std::min(rows_, rowCount);
        if (colCount == cols_) {
            cells.TakeCells(cells_, 0, 0, static_cast<std::size_t>(keepRows) * colCount);
        } else {
            for (int r = 0; r < keepRows; ++r)
                cells.TakeCells(cells_, static_cast<std::size_t>(r) * cols_,
                                static_cast<std::size_t>(r) * colCount,
                                static_cast<std::size_t>(keepCols));
        }
        // The cells left behind let go of their texts.
        for (std::size_t i = 0; i < cells_.Size(); ++i) EmptySlot(cells_[i]);
        cells.SetSize(cellCount);
        cells_ = std::move(cells);
    }
    CompactTextsIfWasteful();
    AdoptSize(colCount, rowCount);
}

void TSheet::AdoptSize(int colCount, int rowCount) {
    cols_ = colCount;
    rows_ = rowCount;
    ++revision_;
}

// When the counts are unchanged the old data cells stay and fillFresh_ stays false, so
// FillDataCell and EndDataFill must empty the ones not written. The revision still rises.
void TSheet::BeginDataFill(int colCount, int rowCount) {
    colCount = std::max(colCount, 0);
    rowCount = std::max(rowCount, 0);
    fillNext_ = 0;
    fillFresh_ = false;
    if (colCount == cols_ && rowCount == rows_) {
        ++revision_;
        return;
    }
    if (observer_) observer_->BeforeResize(*this, colCount, rowCount);
    const std::size_t cellCount =
        static_cast<std::size_t>(colCount) * static_cast<std::size_t>(rowCount);
    // Only the header rows and the label column move into the new block; the data cells of
    // the old one go with it.
    TCellArray cells(cellCount);
    const int keepCols = std::min(cols_, colCount);
    const int keepRows = std::min(rows_, rowCount);
    // Header rows keep all kept columns, while data rows keep only the label column, so the data
    // cells of the new block stay zero.
    for (int r = 0; r < keepRows; ++r)
        cells.TakeCells(cells_, static_cast<std::size_t>(r) * cols_,
                        static_cast<std::size_t>(r) * colCount,
                        r < FixedRows ? static_cast<std::size_t>(keepCols)
                                      : std::min<std::size_t>(keepCols, FixedCols));
    for (std::size_t i = 0; i < cells_.Size(); ++i) EmptySlot(cells_[i]);
    cells.SetSize(cellCount);
    // Every cell is about to be written: its pages are mapped in at once.
    cells.Prefault(cellCount);
    cells_ = std::move(cells);
    CompactTextsIfWasteful();
    // Tells ClearDataCells that nothing needs emptying, because the new block's data cells are
    // zero.
    fillFresh_ = true;
    AdoptSize(colCount, rowCount);
}

// Cells whose column index (i % cols_) is below FixedCols belong to the label column and are
// skipped. A cols_ of 0 returns before the modulo.
void TSheet::ClearDataCells(std::size_t from, std::size_t to) {
    if (fillFresh_ || cols_ == 0) return;
    for (std::size_t i = from; i < to; ++i)
        if (i % static_cast<std::size_t>(cols_) >= FixedCols) EmptySlot(cells_[i]);
}

// Writes cell (col, row) after first emptying the cells skipped since the last write, never before
// the first data row. Example with 3 columns: the first call for (1, 4) has i = 13 and clears from
// 12 to 13, where cell 12 is in the label column and stays.
void TSheet::FillDataCell(int col, int row, std::string_view text) {
    if (col < FixedCols || row < FixedRows || col >= cols_ || row >= rows_) return;
    const std::size_t i = static_cast<std::size_t>(row) * cols_ + col;
    // A cell at or before the last written one is out of order and ignored.
    if (i < fillNext_) return;
    if (fillNext_ < i)
        ClearDataCells(std::max(fillNext_, static_cast<std::size_t>(FixedRows) * cols_), i);
    SetSlot(cells_[i], text);
    fillNext_ = i + 1;
}

// Empties the data cells after the last written one; with none written this is every data cell
// from row 4 on. The fill state is then reset for the next fill.
void TSheet::EndDataFill() {
    ClearDataCells(std::max<std::size_t>(fillNext_, static_cast<std::size_t>(FixedRows) * cols_),
                   cells_.Size());
    fillNext_ = 0;
    fillFresh_ = false;
    CompactTextsIfWasteful();
    ++revision_;
}

std::string_view TSheet::Cell(int col, int row) const {
    if (col < 0 || row < 0 || col >= cols_ || row >= rows_) return {};
    return SlotText(cells_[static_cast<std::size_t>(row) * cols_ + col]);
}

// A write outside the sheet returns without raising the revision; a write inside may compact the
// text store.
void TSheet::SetCell(int col, int row, std::string_view text) {
    if (col < 0 || row < 0 || col >= cols_ || row >= rows_) return;
    SetSlot(cells_[static_cast<std::size_t>(row) * cols_ + col], text);
    CompactTextsIfWasteful();
    ++revision_;
}

// Counts at least 1 data column and 1 data row, plus the fixed ones: 2 columns and 100 rows give a
// stride of 3 and 104 rows, 312 cells. Every cell counts as used from the start, all zero.
TSheet::TNewData::TNewData(int cols, std::int64_t rows)
    : cells_((static_cast<std::size_t>(std::max(cols, 1)) + FixedCols) *
             (static_cast<std::size_t>(std::max<std::int64_t>(rows, 1)) + FixedRows)),
      stride_(static_cast<std::size_t>(std::max(cols, 1)) + FixedCols),
      rows_(static_cast<std::size_t>(std::max<std::int64_t>(rows, 1)) + FixedRows) {
    cells_.SetSize(cells_.Capacity());
}

// Each count that is too small grows by at least half: stride 3 and col 5 give max(6, 4) = 6, so
// cells arriving one column wider each time do not force a new block every time.
void TSheet::TNewData::Grow(int col, int row) {
    std::size_t stride = stride_, rows = rows_;
    if (static_cast<std::size_t>(col) >= stride)
        stride = std::max(static_cast<std::size_t>(col) + 1, stride + stride / 2);
    if (static_cast<std::size_t>(row) + FixedRows > rows)
        rows = std::max(static_cast<std::size_t>(row) + FixedRows, rows + rows / 2);
    Lay(stride, rows);
}

// Returns when the stride matches and there are enough rows; rows beyond those asked for are not
// given back.
void TSheet::TNewData::Lay(std::size_t cols, std::size_t rows) {
    if (cols == stride_ && rows <= rows_) return;
    if (cols == stride_) {
        // More rows of the same width: the block grows where it is (remapped, not copied).
        cells_.Grow(cols * rows);
        cells_.SetSize(cells_.Capacity());
        rows_ = rows;
        return;
    }
    TCellArray cells(cols * rows);
    cells.SetSize(cells.Capacity());
    const std::size_t keepRows = std::min(rows, rows_);
    const std::size_t keepCols = std::min(cols, stride_);
    // Starts at FixedRows because Set writes only data rows (its row counts from 1 and is stored
    // at row + 3). The header rows are filled by TakeData.
    for (std::size_t r = FixedRows; r < keepRows; ++r)
        cells.TakeCells(cells_, r * stride_, r * cols, keepCols);
    cells_ = std::move(cells);
    stride_ = cols;
    rows_ = rows;
}

// Counts widest data columns plus the label column, and lines data rows plus the header rows;
// negative inputs count as 0.
void TSheet::TakeData(TNewData& data, int widest, int lines) {
    const int colCount = std::max(widest, 0) + FixedCols;
    const int rowCount = std::max(lines, 0) + FixedRows;
    const auto cols = static_cast<std::size_t>(colCount);
    const auto rows = static_cast<std::size_t>(rowCount);
    if (observer_ && (colCount != cols_ || rowCount != rows_))
        observer_->BeforeResize(*this, colCount, rowCount);
    // Everything that may run out of memory happens before the sheet changes: the cells in the
    // sheet's layout, and the header rows and label column put into them.
    if (data.stride_ != cols || data.rows_ < rows) {
        data.Lay(cols, rows);
    }
    const int keepCols = std::min(cols_, colCount);
    const int keepRows = std::min(rows_, rowCount);
    // Copies the texts of the sheet's header rows and label column into the new cells through
    // MakeSlot with data's store. Empty texts are skipped because those cells are zero already. An
    // allocation failure here still leaves the sheet untouched.
    for (int r = 0; r < keepRows; ++r) {
        const int last = r < FixedRows ? keepCols : std::min(keepCols, FixedCols);
        for (int c = 0; c < last; ++c) {
            const std::string_view text = SlotText(cells_[static_cast<std::size_t>(r) * cols_ + c]);
            if (!text.empty())
                data.cells_[static_cast<std::size_t>(r) * cols + c] = MakeSlot(data.texts_, text);
        }
    }
    data.cells_.SetSize(cols * rows);
    // From here nothing allocates. The old cells and texts are released as the new ones move in,
    // and the old store is replaced whole, so no text is dropped cell by cell.
    cells_ = std::move(data.cells_);
    texts_ = std::move(data.texts_);
    // Leaves data empty: no cells, no texts, and zero stride and rows.
    data.stride_ = data.rows_ = 0;
    data.cells_ = TCellArray();
    data.texts_ = TTextStore();
    CompactTextsIfWasteful();
    AdoptSize(colCount, rowCount);
    // The revision rises by two in all, since AdoptSize already raised it once.
    ++revision_;
}
