// SPDX-License-Identifier: GPL-3.0-or-later
// The data of an analysis read where it lies: observations x conditions over storage that
// someone else owns, either a TMatrix (column-major) or the cell buffer (observation-major),
// so that the engine needs no copy of the data.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/Matrix.h"
#include "stats/HugeBlock.h"

class TDataView {
public:
    TDataView() = default;
    // Element (i, j) (from 0) at base[i * rowStride + j * columnStride].
    TDataView(const double* base, std::int32_t rows, std::int32_t cols, std::size_t rowStride,
              std::size_t columnStride)
        : base_(base),
          rows_(base ? std::max<std::int32_t>(rows, 0) : 0),
          cols_(base ? std::max<std::int32_t>(cols, 0) : 0),
          rowStride_(rowStride),
          columnStride_(columnStride) {}
    // A matrix as it is (not owned: it must outlive the view); none for a null pointer.
    // Not explicit: wherever the engine reads data, a matrix will do.
    TDataView(const TMatrix& m)
        : TDataView(m.Data(), m.Rows(), m.Cols(), 1, static_cast<std::size_t>(m.Rows())) {}
    TDataView(const TMatrix* m) : TDataView(m ? TDataView(*m) : TDataView()) {}

    // Observation i of condition j (both from 0) at values[i * cols + j], as the cell buffer
    // keeps them.
    static TDataView ObservationMajor(const double* values, std::int32_t rows, std::int32_t cols) {
        return TDataView(values, rows, cols, static_cast<std::size_t>(std::max(cols, 0)), 1);
    }

    std::int32_t Rows() const { return rows_; }
    std::int32_t Cols() const { return cols_; }
    bool Empty() const { return rows_ < 1 || cols_ < 1; }

    // Element (i, j), both from 0; no index check.
    double At(std::int32_t i, std::int32_t j) const {
        return base_[static_cast<std::size_t>(i) * rowStride_ +
                     static_cast<std::size_t>(j) * columnStride_];
    }
    // Element (i, j), both from 1, as TMatrix::GetElement.
    double GetElement(std::int32_t i, std::int32_t j) const { return At(i - 1, j - 1); }

    // The scratch block of ForEachColumn, kept by a caller that makes several passes so that
    // the block is taken once (a scratch block: the huge page that the steps before used, when
    // they gave one back).
    class TColumnScratch {
    public:
        TColumnScratch() = default;
        TColumnScratch(const TColumnScratch&) = delete;
        TColumnScratch& operator=(const TColumnScratch&) = delete;
        ~TColumnScratch() { Release(); }
        void Release() {
            GiveBackScratchBlock(block_, bytes_);
            block_ = nullptr;
            bytes_ = 0;
        }
        // A block of at least `bytes`, not zeroed.
        double* Take(std::size_t bytes) {
            if (bytes > bytes_) {
                Release();
                block_ = static_cast<double*>(TakeScratchBlock(bytes));
                bytes_ = bytes;
            }
            return block_;
        }

    private:
        double* block_ = nullptr;
        std::size_t bytes_ = 0;
    };

    // Calls visit(j, column) for j = 0 .. Cols() - 1 in turn, column pointing at the Rows()
    // values of condition j one after the other. Columns that do not lie so are copied a few
    // at a time into a scratch block of up to 1 MB (it stays in the core's own cache), each read of
    // the storage taking neighbouring values of several conditions; a pass over the data thus costs
    // one read of it, in the same order of arithmetic as over a column-major matrix.
    template <typename Visit>
    void ForEachColumn(Visit&& visit) const {
        TColumnScratch scratch;
        ForEachColumn(scratch, visit);
    }
    template <typename Visit>
    void ForEachColumn(TColumnScratch& scratch, Visit&& visit) const {
        if (Empty()) return;
        const std::size_t n = static_cast<std::size_t>(rows_);
        if (rowStride_ == 1) {
            for (std::int32_t j = 0; j < cols_; ++j)
                visit(j, base_ + static_cast<std::size_t>(j) * columnStride_);
            return;
        }
        constexpr std::size_t ScratchBytes = 1024 << 10;
        const std::size_t tile =
            std::clamp<std::size_t>(ScratchBytes / (n * sizeof(double)), 1, std::size_t{32});
        // Not zeroed: every element is written before it is read. A huge page, so that taking
        // it costs one page fault at most rather than one for each 4 KB of it.
        double* const block = scratch.Take(std::max(tile * n * sizeof(double), HugeBlockMinimum));
        for (std::int32_t j0 = 0; j0 < cols_; j0 += static_cast<std::int32_t>(tile)) {
            const std::size_t width =
                std::min<std::size_t>(tile, static_cast<std::size_t>(cols_ - j0));
            const double* start = base_ + static_cast<std::size_t>(j0) * columnStride_;
            for (std::size_t r = 0; r < n; ++r) {
                const double* row = start + r * rowStride_;
                if (r + 16 < n) __builtin_prefetch(row + 16 * rowStride_);   // rows ahead
                for (std::size_t c = 0; c < width; ++c) block[c * n + r] = row[c * columnStride_];
            }
            for (std::size_t c = 0; c < width; ++c)
                visit(j0 + static_cast<std::int32_t>(c), block + c * n);
        }
    }

private:
    const double* base_ = nullptr;
    std::int32_t rows_ = 0;
    std::int32_t cols_ = 0;
    std::size_t rowStride_ = 0;
    std::size_t columnStride_ = 0;
};
