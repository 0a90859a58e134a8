// SPDX-License-Identifier: GPL-3.0-or-later
// Large blocks of memory that are filled right after they are taken: the text of a data file,
// the cell buffer and the sheet's cells.
#pragma once

#include <cstddef>

#include "stats/HugeBlock.h"

// Asks the system to back the whole 2 MB pages inside [data, data + bytes) with huge pages, so
// that filling a block of megabytes takes one page fault per 2 MB instead of one per 4 KB (on
// a virtual machine a fault can cost tens of microseconds: 40 ms for the 4 MB of a 500,000-value
// buffer). Call it after the block is allocated and before it is written; it changes nothing
// when the system has no huge pages to give, and for blocks below 2 MB.
void AdviseHugePages(const void* data, std::size_t bytes);

// Maps in the pages of [data, data + bytes) at once, ready to be written, for a block that is
// about to be filled through: one call instead of a page fault per page. Only advice, as above;
// the pages then count as the program's memory whether or not they are written.
void PrefaultPages(void* data, std::size_t bytes);
