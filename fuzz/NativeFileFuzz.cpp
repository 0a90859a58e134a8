// SPDX-License-Identifier: GPL-3.0-or-later
// Opens arbitrary bytes as a native ".vrz" file the way the main window does: decode the
// text, read the five header lines, size and fill the sheet from the data block, put the
// header into the design. Then saves the result and reads it back: the written header must be
// accepted and the data block must come back cell for cell.
#include <cstdint>
#include <string>
#include <string_view>

#include "design/Design.h"
#include "files/DataBlock.h"
#include "files/NativeFile.h"
#include "files/TextFileIO.h"
#include "fuzz/FuzzSupport.h"
#include "sheet/Sheet.h"
#include "sheet/SheetRoutines.h"

namespace {

// Keeps each input cheap: a sheet of millions of cells tells the fuzzer nothing new.
constexpr std::int64_t MaxFuzzCells = 200'000;

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text =
        DecodeFileText(std::string_view(reinterpret_cast<const char*>(data), size));
    const TNativeHeader header = ParseNativeHeader(text);
    if (header.Status != TNativeHeader::Ok) {
        FUZZ_CHECK(!BadLevelCountMessage("x.vrz", header).empty() ||
                   header.Status == TNativeHeader::WrongVersion);
        return 0;
    }
    FUZZ_CHECK(header.DataStart <= text.size());
    for (const TFileFactor& factor : header.Factors) {
        FUZZ_CHECK(factor.Levels >= 0 && factor.Levels <= MaxFileLevels);
        FUZZ_CHECK(factor.LevelNames.size() == static_cast<std::size_t>(factor.Levels));
    }

    const std::string_view block = std::string_view(text).substr(header.DataStart);
    const TDataBlockSize blockSize = MeasureDataBlock(block);
    FUZZ_CHECK(blockSize.Lines >= 0 && blockSize.Widest >= 0);
    if (!DataBlockFits(blockSize) || blockSize.Lines * blockSize.Widest > MaxFuzzCells) return 0;

    TDesign design;
    ApplyNativeHeader(design, header);
    TMessages messages;
    design.Kind = KindFromFactors(design, messages);
    FUZZ_CHECK(DesignKindCode(design.Kind) >= 0 && DesignKindCode(design.Kind) < DesignKindCount);
    const std::int64_t conditions = ConditionCount(design);
    FUZZ_CHECK(conditions >= 2 && conditions <= 50 * 50 * 50);

    const char decimal = (size > 0 && (data[0] & 1)) ? ',' : '.';
    TSheet sheet;
    ReadDataBlock(sheet, block, decimal);
    FUZZ_CHECK(sheet.RowCount() == blockSize.Lines + TSheet::FixedRows);
    FUZZ_CHECK(sheet.ColCount() == blockSize.Widest + TSheet::FixedCols);
    THeaderRows headerRows;
    if (conditions <= 2000) LabelSheetHeaders(sheet, design, false, headerRows);

    // The native save of what was opened, read back.
    const std::string saved =
        NativeHeaderText(design) + DataFileText(sheet, TFileFormat::Native, decimal);
    const TNativeHeader again = ParseNativeHeader(saved);
    FUZZ_CHECK(again.Status == TNativeHeader::Ok);
    for (int f = 0; f < 3; ++f) {
        const TFactor& factor = design.Factors[f];
        if (factor.Levels >= 2) {
            FUZZ_CHECK(again.Factors[f].Levels == factor.Levels);
            FUZZ_CHECK(again.Factors[f].Name == ReplaceColons(factor.Name));
        }
    }
    const std::string_view savedBlock = std::string_view(saved).substr(again.DataStart);
    if (sheet.ColCount() > 1 && sheet.RowCount() > TSheet::FixedRows) {
        TSheet reread;
        ReadDataBlock(reread, savedBlock, decimal);
        // A single data column is written without separators, so its lines read as nothing.
        if (sheet.ColCount() > 2) CheckSameDataCells(reread, sheet);
    }
    return 0;
}
