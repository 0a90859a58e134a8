// SPDX-License-Identifier: GPL-3.0-or-later
// What an analysis ran on: the sheet's cells, the design and the transform, kept so that the
// results and graph windows can tell whether the document has changed since their last run.
#pragma once

#include <cstddef>
#include <cstdint>

#include "design/Design.h"
#include "sheet/Transforms.h"

class TDocument;

class TAnalysisStamp {
public:
    // Remembers the document as it is now.
    void Take(const TDocument& document);
    // True when the document's cells, design or transform differ from the ones taken; false
    // before the first Take. A sheet whose revision moved with the same cells (column widths,
    // a step undone and redone) counts as unchanged.
    bool Differs(const TDocument& document);

private:
    bool taken_ = false;
    std::uint64_t revision_ = 0;
    std::size_t fingerprint_ = 0;
    TDesign design_;
    bool designUnspecified_ = false;
    TTransform transform_ = TTransform::None;
};
