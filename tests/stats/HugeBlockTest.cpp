// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <thread>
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

// Scratch blocks taken at the same time never share their bytes, whatever was given back
// before: each holds the bytes it was asked for, on one thread or several at once, and a block
// given back can be taken again.
TEST(HugeBlock, ScratchBlocksTakenTogetherAreApart) {
    const std::size_t sizes[] = {256 * 1024, HugeBlockMinimum, HugeBlockMinimum + 4096};
    for (const std::size_t bytes : sizes) {
        auto* const first = static_cast<unsigned char*>(TakeScratchBlock(bytes));
        auto* const second = static_cast<unsigned char*>(TakeScratchBlock(bytes));
        ASSERT_NE(first, second);
        std::memset(first, 0x11, bytes);
        std::memset(second, 0x22, bytes);
        EXPECT_EQ(first[0], 0x11);
        EXPECT_EQ(first[bytes - 1], 0x11);
        EXPECT_EQ(second[bytes - 1], 0x22);
        GiveBackScratchBlock(first, bytes);
        GiveBackScratchBlock(second, bytes);
    }
    GiveBackScratchBlock(nullptr, 4096);   // nothing to give back

    const auto work = [](unsigned char mark, bool& kept) {
        kept = true;
        for (int round = 0; round < 200; ++round) {
            const std::size_t bytes = round % 2 ? 4096 : 300 * 1024;
            auto* const block = static_cast<unsigned char*>(TakeScratchBlock(bytes));
            std::memset(block, mark, bytes);
            std::this_thread::yield();
            for (std::size_t i = 0; i < bytes; i += 512) kept = kept && block[i] == mark;
            GiveBackScratchBlock(block, bytes);
        }
    };
    bool kept[4] = {};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(work, static_cast<unsigned char>(t + 1), std::ref(kept[t]));
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < 4; ++t) EXPECT_TRUE(kept[t]) << t;
}

}   // namespace
