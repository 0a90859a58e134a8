// SPDX-License-Identifier: GPL-3.0-or-later
// Line formats of the ANOVA report.
#include "engine/AnovaReport.h"

#include <cmath>

#include "design/Design.h"
#include "stats/NumberFormat.h"

std::string AnovaHeadline(TDesignKind designKind) {
    return "ANOVA: Design " + DesignKindText(designKind);
}

std::string FormatDegreesOfFreedom(double df) {
    // nearbyint rounds in the current mode, which is to nearest with ties to even.
    const double whole = std::nearbyint(df);
    if (!(std::fabs(whole) < 9.0e15)) return FormatGeneral(whole);
    return std::to_string(static_cast<long long>(whole));
}

std::string FormatFRatio(double F) {
    int decimals = 3;
    if (F > 100)
        decimals = 0;
    else if (F > 10)
        decimals = 1;
    else if (F > 1)
        decimals = 2;
    return FormatFixed(F, decimals);
}

int LabelLength(const std::string& label) {
    // Padding the label to its byte count adds one blank for every byte beyond the first of a
    // multi-byte character, so the difference gives the length in PadText's own counting.
    const int bytes = static_cast<int>(label.size());
    const int padded = static_cast<int>(PadText(label, bytes).size());
    return bytes - (padded - bytes);
}

std::string EffectLine(const std::string& label, int labelWidth, double df, double errorDf,
                       double F, double p, double ss, double errorMS) {
    return PadText(label, labelWidth) + " F(" + FormatDegreesOfFreedom(df) + "," +
           FormatDegreesOfFreedom(errorDf) + ") = " + FormatFRatio(F) + " p<" + FormatFixed(p, 6) +
           " SS=" + FormatFixed(ss, 2) + " MSe=" + FormatFixed(errorMS, 2);
}

namespace {

std::string FixedOrDash(double value, int decimals) {
    return std::isnan(value) ? std::string("-") : FormatFixed(value, decimals);
}

}   // namespace

std::string SphericityLine(double ggEpsilon, double ggP, double hfEpsilon, double hfP) {
    return " Greenhouse-Geisser{" + FixedOrDash(ggEpsilon, 4) + "} p<" + FixedOrDash(ggP, 7) +
           " Huynh-Feldt{" + FixedOrDash(hfEpsilon, 3) + "} p<" + FixedOrDash(hfP, 7);
}

const std::string& InteractionSphericityNote() {
    static const std::string note =
        " -Note: Varidex does not compute sphericity correction for interactions.";
    return note;
}

std::string EffectSizeSummaryLine(double errorA, double errorB, double errorAB, double remainder) {
    return FormatFixed(errorA, 6) + ": " + FormatFixed(errorB, 6) + ": " + FormatFixed(errorAB, 6) +
           ": " + FormatFixed(remainder, 6);
}

std::string EtaLine(const std::string& label, double value) {
    return "Eta " + label + " = " + FormatFixed(value, 6);
}

std::string UnequalGroupsText(const std::vector<int>& groupSizes) {
    if (groupSizes.empty()) return {};
    std::string text = " (unequal group sizes: n = ";
    for (std::size_t g = 0; g < groupSizes.size(); ++g) {
        if (g > 0) text += ", ";
        text += std::to_string(groupSizes[g]);
    }
    return text + ")";
}

std::vector<std::string> AnovaReportLines(const TAnovaRecord& record) {
    std::vector<std::string> lines;
    if (!record.Accepted) return lines;
    lines.push_back(AnovaHeadline(record.DesignKind) + UnequalGroupsText(record.GroupSizes));
    for (const TEffectResult& e : record.Effects) {
        lines.push_back(
            EffectLine(e.Label, record.LabelWidth, e.DF, e.ErrorDF, e.F, e.P, e.SS, e.ErrorMS));
        if (e.Corrected)
            lines.push_back(SphericityLine(e.GreenhouseGeisserEpsilon, e.GreenhouseGeisserP,
                                           e.HuynhFeldtEpsilon, e.HuynhFeldtP));
        else if (e.InteractionNote)
            lines.push_back(InteractionSphericityNote());
    }
    const TEffectSizeSummary& sizes = record.EffectSizes;
    if (sizes.Present) {
        lines.push_back(
            EffectSizeSummaryLine(sizes.ErrorA, sizes.ErrorB, sizes.ErrorAB, sizes.Remainder));
        for (const TEffectResult& e : record.Effects) lines.push_back(EtaLine(e.Label, e.Eta));
    }
    return lines;
}
