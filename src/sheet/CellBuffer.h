// The numeric copy of the sheet's data cells that every analysis reads.
#pragma once

#include <cstdint>
#include <vector>

class TSheet;

struct TCellBuffer {
    // Observation-major: observation i (from 1) of condition j (from 1) is element
    // (i - 1) * DataColumns + (j - 1). NaN marks an empty cell.
    std::vector<double> Values;
    std::int32_t DataColumns = 0;
    std::int32_t DataRows = 0;
};

// True when the double is NaN or an infinity (all 11 exponent bits set).
bool IsMissingValue(double x);

// Value of observation i, condition j (both from 1). False when there is no buffer, the
// position lies outside it, or the cell is empty.
bool GetCellValue(const TCellBuffer* buffer, int i, int j, double& value);

// Rebuilds the buffer from the sheet's data cells (columns 1.., rows 4..), visiting them row by
// row. A text that does not convert under the locale's number format is reported
// ("Cell B2: Unable to convert the string - to a number"), emptied in the sheet and stored
// as empty.
void ReadCells2Buffer(TSheet& sheet, TCellBuffer& buffer);
