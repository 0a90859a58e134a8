// SPDX-License-Identifier: GPL-3.0-or-later
// Imports arbitrary bytes as a comma- or tab-delimited text file, exports the sheet again in
// the format and locale chosen by the first byte, and imports the export: every cell must come
// back as it was.
#include <cstdint>
#include <string>
#include <string_view>

#include "files/DataBlock.h"
#include "files/TextFileIO.h"
#include "fuzz/FuzzSupport.h"
#include "sheet/Sheet.h"
#include "stats/Utf8.h"

namespace {

constexpr std::int64_t MaxFuzzCells = 200'000;

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const char decimal = (data[0] & 1) ? ',' : '.';
    const TFileFormat format =
        (data[0] & 2) ? TFileFormat::CommaDelimited : TFileFormat::TabDelimited;
    const std::string text =
        DecodeFileText(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    FUZZ_CHECK(IsValidUtf8(text));

    const TDataBlockSize blockSize = MeasureDataBlock(text);
    if (!DataBlockFits(blockSize) || blockSize.Lines * blockSize.Widest > MaxFuzzCells) return 0;
    TSheet sheet;
    ReadDataBlock(sheet, text, decimal);
    FUZZ_CHECK(sheet.RowCount() == blockSize.Lines + TSheet::FixedRows);
    FUZZ_CHECK(sheet.ColCount() == blockSize.Widest + TSheet::FixedCols);
    for (int r = TSheet::FixedRows; r < sheet.RowCount(); ++r)
        for (int c = 1; c < sheet.ColCount(); ++c)
            for (char ch : sheet.Cell(c, r))
                FUZZ_CHECK(ClassifyBlockChar(ch) == TBlockChar::Number ||
                           (decimal == ',' && ch == ','));

    if (blockSize.Lines == 0) return 0;
    const std::string exported = DataFileText(sheet, format, decimal);
    FUZZ_CHECK(exported.size() >= 2 && exported.compare(exported.size() - 2, 2, "\r\n") == 0);
    TSheet reread;
    ReadDataBlock(reread, exported, decimal);
    CheckSameDataCells(reread, sheet);
    return 0;
}
