// SPDX-License-Identifier: GPL-3.0-or-later
// Shared pieces of the fuzz targets: a check that stops the run with a readable reason, both
// under libFuzzer and in the corpus replay, and the round-trip check of the data readers.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "sheet/Sheet.h"

#define FUZZ_CHECK(condition)                                                                  \
    do {                                                                                       \
        if (!(condition)) {                                                                    \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                      \
        }                                                                                      \
    } while (false)

// A sheet read back from what was written holds the same data cells as the sheet written.
inline void CheckSameDataCells(const TSheet& reread, const TSheet& sheet) {
    FUZZ_CHECK(reread.RowCount() == sheet.RowCount());
    FUZZ_CHECK(reread.ColCount() == sheet.ColCount());
    for (int r = TSheet::FixedRows; r < sheet.RowCount(); ++r)
        for (int c = 1; c < sheet.ColCount(); ++c)
            FUZZ_CHECK(reread.Cell(c, r) == sheet.Cell(c, r));
}
