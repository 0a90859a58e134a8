// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "sheet/CellBuffer.h"
#include "stats/HugeBlock.h"

namespace {

// Blocks on both sides of the huge page size hold every byte they were asked for; the large
// ones start at a 2 MB boundary.
TEST(HugeBlock, HoldsTheBytesAndAlignsLargeBlocks) {
    for (const std::size_t bytes :
         {std::size_t{1}, std::size_t{4096}, HugeBlockMinimum - 1, HugeBlockMinimum,
          HugeBlockMinimum + 1, 3 * HugeBlockMinimum + 12345}) {
        auto* const block = static_cast<unsigned char*>(AllocateHugeBlock(bytes));
        ASSERT_NE(block, nullptr) << bytes;
        if (bytes >= HugeBlockMinimum)
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % HugeBlockMinimum, 0u) << bytes;
        std::memset(block, 0xA5, bytes);
        EXPECT_EQ(block[0], 0xA5);
        EXPECT_EQ(block[bytes - 1], 0xA5);
        FreeHugeBlock(block, bytes);
    }
    FreeHugeBlock(nullptr, HugeBlockMinimum);   // nothing to free
}

// The cell buffer's values grow, move and compare as a plain vector's do across the size
// where their storage changes kind.
TEST(HugeBlock, CellBufferValuesBehaveAsAVector) {
    TCellBuffer buffer;
    std::vector<double> plain;
    for (int i = 0; i < 600'000; ++i) {
        buffer.Values.push_back(i * 0.5);
        plain.push_back(i * 0.5);
    }
    EXPECT_EQ(buffer.Values, plain);
    TCellBuffer moved;
    moved.Values = std::move(buffer.Values);
    EXPECT_EQ(moved.Values, plain);
    moved.Values.resize(10);
    moved.Values.shrink_to_fit();
    plain.resize(10);
    EXPECT_EQ(moved.Values, plain);
}

}   // namespace
