// SPDX-License-Identifier: GPL-3.0-or-later
#include "stats/HugeBlock.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <new>

#include <sys/mman.h>

namespace {

// Rounds up to a whole number of huge pages with a mask, which works because HugeBlockMinimum is a
// power of two: 3 MB becomes 4 MB, and exactly 2 MB stays 2 MB.
std::size_t HugeBlockBytes(std::size_t bytes) {
    return (bytes + HugeBlockMinimum - 1) & ~(HugeBlockMinimum - 1);
}

// The scratch page given back last, kept for the next TakeScratchBlock (it goes with the
// process).
std::atomic<void*> keptScratchPage{nullptr};

}   // namespace

void* AllocateHugeBlock(std::size_t bytes) {
    // These small blocks come from the heap, so FreeHugeBlock and ResizeHugeBlock must get the
    // same byte count to pick the matching release path.
    if (bytes < HugeBlockMinimum) return ::operator new(bytes);
    // The cap keeps the rounding and the extra page added below from wrapping around size_t.
    if (bytes > (std::size_t{1} << 46)) throw std::bad_alloc();
    const std::size_t size = HugeBlockBytes(bytes);
    // A mapping one huge page longer, trimmed to the boundary at its start and to the size at
    // its end.
    void* const mapped = ::mmap(nullptr, size + HugeBlockMinimum, PROT_READ | PROT_WRITE,
                                MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    // Example: a mapping that starts 1 MB past a 2 MB boundary is trimmed by 1 MB at its head and
    // 1 MB at its tail, leaving size bytes from the next boundary.
    const std::uintptr_t aligned = (start + HugeBlockMinimum - 1) & ~(HugeBlockMinimum - 1);
    // When mmap already returns an aligned address, nothing is cut here and the whole extra page
    // goes at the tail.
    if (aligned > start) ::munmap(mapped, aligned - start);
    const std::uintptr_t end = start + size + HugeBlockMinimum;
    if (end > aligned + size)
        ::munmap(reinterpret_cast<void*>(aligned + size), end - aligned - size);
    // madvise is only advice; its result is ignored, so a block without huge pages still works.
    void* const block = reinterpret_cast<void*>(aligned);
#ifdef MADV_HUGEPAGE
    ::madvise(block, size, MADV_HUGEPAGE);
#endif
    return block;
}

void FreeHugeBlock(void* block, std::size_t bytes) noexcept {
    if (block == nullptr) return;
    if (bytes < HugeBlockMinimum) {
        ::operator delete(block);
        return;
    }
    ::munmap(block, HugeBlockBytes(bytes));
}

void* ResizeHugeBlock(void* block, std::size_t oldBytes, std::size_t newBytes) {
    if (block == nullptr) return AllocateHugeBlock(newBytes);
    // When either size is below the threshold, one side lives on the heap, so the bytes are copied
    // into a new block and the old one is released.
    if (oldBytes < HugeBlockMinimum || newBytes < HugeBlockMinimum) {
        void* const moved = AllocateHugeBlock(newBytes);
        std::memcpy(moved, block, std::min(oldBytes, newBytes));
        FreeHugeBlock(block, oldBytes);
        return moved;
    }
    if (newBytes > (std::size_t{1} << 46)) throw std::bad_alloc();
    const std::size_t from = HugeBlockBytes(oldBytes), to = HugeBlockBytes(newBytes);
    // Example: 3 MB to 3.5 MB both round to 4 MB, so the mapping already fits.
    if (from == to) return block;
    void* const moved = ::mremap(block, from, to, MREMAP_MAYMOVE);
    if (moved == MAP_FAILED) throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    ::madvise(moved, to, MADV_HUGEPAGE);
#endif
    return moved;
}

// The atomic exchange claims the kept page, so two threads can never take the same one.
void* TakeScratchBlock(std::size_t bytes) {
    if (bytes > HugeBlockMinimum) return AllocateHugeBlock(bytes);
    if (void* const kept = keptScratchPage.exchange(nullptr)) return kept;
    return AllocateHugeBlock(HugeBlockMinimum);
}

// A small block is swapped in as the kept page, and any page that was kept before is unmapped.
void GiveBackScratchBlock(void* block, std::size_t bytes) noexcept {
    if (block == nullptr) return;
    if (bytes > HugeBlockMinimum) {
        FreeHugeBlock(block, bytes);
        return;
    }
    // One page is kept; a second one given back while it is (two steps at once) goes.
    if (void* const other = keptScratchPage.exchange(block)) FreeHugeBlock(other, HugeBlockMinimum);
}
