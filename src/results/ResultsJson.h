// SPDX-License-Identifier: GPL-3.0-or-later
// The results of one analysis run as one JSON document: the design, every ANOVA effect, the
// error term handed to the descriptive statistics, every condition's statistics and every
// compared pair. Numbers carry full double precision (shortest text that reads back exactly);
// a number that is not finite is written as null.
#pragma once

#include <string>
#include <vector>

#include "design/Design.h"
#include "results/Results.h"

// transform names the transform that was applied; messages, the messages shown during the
// run in order, become the "messages" array at the end.
std::string ResultsJson(const TDesign& design, TTransform transform, const TResults& results,
                        const std::vector<std::string>& messages = {});

// The same document written to sink in pieces as it is formed (the pairs as they are made
// again when the run replays them), never held whole.
void WriteResultsJson(const TDesign& design, TTransform transform, const TResults& results,
                      const std::vector<std::string>& messages, TLineSink& sink);

// Helpers of the writer, exposed for tests.
std::string JsonNumber(double value);
// The text in double quotes with ", \ and control characters escaped; bytes that do not form
// valid UTF-8 become U+FFFD.
std::string JsonString(const std::string& text);
