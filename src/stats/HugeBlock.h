// SPDX-License-Identifier: GPL-3.0-or-later
// Blocks of memory that are filled right after they are taken, mapped so that they can have
// huge pages throughout.
#pragma once

#include <cstddef>

// The size of a huge page, and the least block that is mapped on its own.
constexpr std::size_t HugeBlockMinimum = std::size_t{1} << 21;

// A block of bytes: from HugeBlockMinimum on, mapped on its own at a 2 MB boundary, rounded up
// to whole huge pages, with huge pages asked for; below that, from operator new. Filling a
// block of 4 KB pages costs a page fault per page, on a virtual machine several microseconds
// each (10 ms and more for 4 MB); a block of huge pages costs one per 2 MB. Throws
// std::bad_alloc when there is no memory. FreeHugeBlock takes the same size.
void* AllocateHugeBlock(std::size_t bytes);
void FreeHugeBlock(void* block, std::size_t bytes) noexcept;
// A block of bytes taken by AllocateHugeBlock(oldBytes) made newBytes long, keeping its first
// min(oldBytes, newBytes) bytes (the bytes after them zero for a mapped block, unset below
// HugeBlockMinimum); the block may move. A mapped block is remapped, its pages not copied, so
// that growing a large block never holds it twice. Throws std::bad_alloc (the block as it
// was) when there is no memory.
void* ResizeHugeBlock(void* block, std::size_t oldBytes, std::size_t newBytes);

// Scratch blocks: memory that is written before it is read, taken for one step and given back
// after it (the file reader's buffer, the engine's column copies). A block of up to
// HugeBlockMinimum bytes is one whole huge page, and the one given back last is kept and taken
// again by the next step, so that a run pays for a single page fault however many steps need a
// scratch block (a 256 KB buffer of 4 KB pages costs 64 faults, on a virtual machine about
// 10 microseconds each; a huge page costs one). Its bytes are whatever the step before left.
// Larger blocks are AllocateHugeBlock's. Safe to call from any thread; GiveBackScratchBlock
// takes the size it was taken with. Throws std::bad_alloc when there is no memory.
void* TakeScratchBlock(std::size_t bytes);
void GiveBackScratchBlock(void* block, std::size_t bytes) noexcept;
