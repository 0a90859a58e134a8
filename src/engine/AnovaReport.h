// SPDX-License-Identifier: GPL-3.0-or-later
// The text of the ANOVA report, written from the engine's record: one function per kind of
// line, and the report as a whole.
#pragma once

#include <string>
#include <vector>

#include "engine/EffectRecord.h"
#include "stats/NumberFormat.h"

// The report of one run: the headline, each effect's line with its sphericity line or note,
// and for two-factor designs the effect-size block. Nothing for a refused model. Numbers are
// written in format, as are those of every line below.
std::vector<std::string> AnovaReportLines(const TAnovaRecord& record, const TLocaleFormat& format);

#include "design/Design.h"

// "ANOVA: Design " followed by the design kind's text.
std::string AnovaHeadline(TDesignKind designKind);

// Degrees of freedom as a whole number (ties to even), in plain decimal digits.
std::string FormatDegreesOfFreedom(double df, const TLocaleFormat& format);

// An F ratio with 0 decimals above 100, 1 above 10, 2 above 1, otherwise 3.
std::string FormatFRatio(double F, const TLocaleFormat& format);

// The length of a label as PadText counts it (characters, not bytes).
int LabelLength(const std::string& label);

// label padded to labelWidth, then "F(df,errorDf) = F p<p SS=ss MSe=errorMS".
std::string EffectLine(const std::string& label, int labelWidth, double df, double errorDf,
                       double F, double p, double ss, double errorMS, const TLocaleFormat& format);

// " Greenhouse-Geisser{eps} p<p Huynh-Feldt{eps} p<p"; an epsilon or p without a value (NaN) is
// written "-".
std::string SphericityLine(double ggEpsilon, double ggP, double hfEpsilon, double hfP,
                           const TLocaleFormat& format);

// The note written under the A*B interaction of a within design.
const std::string& InteractionSphericityNote();

// The four error sums of squares of a two-factor design's effect-size block, joined by ": ".
std::string EffectSizeSummaryLine(double errorA, double errorB, double errorAB, double remainder,
                                  const TLocaleFormat& format);

// " (unequal group sizes: n = 8, 7)" for groups of different sizes; empty for none.
std::string UnequalGroupsText(const std::vector<int>& groupSizes);

// "Eta " + label + " = " + value.
std::string EtaLine(const std::string& label, double value, const TLocaleFormat& format);
