// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/AnalysisStamp.h"

#include <functional>
#include <string_view>

#include "app/Document.h"

namespace {

// A hash of every cell's text and of the sheet's counts.
std::size_t SheetFingerprint(const TSheet& sheet) {
    // Each cell's hash is folded in row by row, so the result depends on the cells' order as well
    // as their text. The counts seed it, so sheets with the same texts in another shape start
    // apart.
    const std::hash<std::string_view> hashText;
    std::size_t h = static_cast<std::size_t>(sheet.ColCount()) * 1000003u +
                    static_cast<std::size_t>(sheet.RowCount());
    for (int r = 0; r < sheet.RowCount(); ++r)
        for (int c = 0; c < sheet.ColCount(); ++c)
            h = (h ^ hashText(sheet.Cell(c, r))) * 1099511628211u + 0x9e3779b9u;
    return h;
}

bool SameFactor(const TFactor& a, const TFactor& b) {
    return a.Name == b.Name && a.Levels == b.Levels && a.LevelNames == b.LevelNames &&
           a.Within == b.Within;
}

bool SameDesign(const TDesign& a, const TDesign& b) {
    if (a.Kind != b.Kind || a.Observations != b.Observations) return false;
    for (std::size_t f = 0; f < a.Factors.size(); ++f)
        if (!SameFactor(a.Factors[f], b.Factors[f])) return false;
    return true;
}

}   // namespace

// Every field that Differs compares is copied here. Setting taken_ turns the comparison on; before
// it, Differs always answers false.
void TAnalysisStamp::Take(const TDocument& document) {
    taken_ = true;
    revision_ = document.Sheet.Revision();
    fingerprint_ = SheetFingerprint(document.Sheet);
    design_ = document.Design;
    designUnspecified_ = document.DesignUnspecified;
    transform_ = document.Transform;
}

bool TAnalysisStamp::Differs(const TDocument& document) {
    if (!taken_) return false;
    if (document.Transform != transform_ || document.DesignUnspecified != designUnspecified_ ||
        !SameDesign(document.Design, design_))
        return true;
    // An unchanged revision is taken to mean unchanged cells, so the sheet is hashed only when the
    // revision has moved.
    if (document.Sheet.Revision() == revision_) return false;
    if (SheetFingerprint(document.Sheet) != fingerprint_) return true;
    // Adopting the new revision lets the next call with this revision return before hashing again;
    // this write is why Differs is not const.
    revision_ = document.Sheet.Revision();   // the same cells: no need to look again
    return false;
}
