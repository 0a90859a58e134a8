// SPDX-License-Identifier: GPL-3.0-or-later
// Line formats of the ANOVA report.
#include "engine/AnovaReport.h"

#include <cmath>

#include "design/Design.h"
#include "stats/NumberFormat.h"

std::string AnovaHeadline(TDesignKind designKind) {
    return "ANOVA: Design " + DesignKindText(designKind);
}

std::string FormatDegreesOfFreedom(double df, const TLocaleFormat& format) {
    // nearbyint rounds in the current mode, which is to nearest with ties to even.
    const double whole = std::nearbyint(df);
    // The negated test also sends NaN and infinities to FormatGeneral; finite whole values below
    // 9e15 fit a long long exactly. For example, 2.5 becomes "2" and 3.5 becomes "4".
    if (!(std::fabs(whole) < 9.0e15)) return FormatGeneral(whole, format);
    return std::to_string(static_cast<long long>(whole));
}

std::string FormatFRatio(double F, const TLocaleFormat& format) {
    // Any F from 0 to 1, and NaN, keeps 3 decimals because every comparison fails. For example,
    // 12.34 takes 1 decimal and prints as "12.3".
    int decimals = 3;
    if (F > 100)
        decimals = 0;
    else if (F > 10)
        decimals = 1;
    else if (F > 1)
        decimals = 2;
    return FormatFixed(F, decimals, format);
}

int LabelLength(const std::string& label) {
    // Padding the label to its byte count adds one blank for every byte beyond the first of a
    // multi-byte character, so the difference gives the length in PadText's own counting.
    const int bytes = static_cast<int>(label.size());
    // Take "Aé", which is 3 bytes: padding to 3 characters adds one blank and gives 4 bytes. The
    // result is 3 - (4 - 3) = 2.
    const int padded = static_cast<int>(PadText(label, bytes).size());
    return bytes - (padded - bytes);
}

std::string EffectLine(const std::string& label, int labelWidth, double df, double errorDf,
                       double F, double p, double ss, double errorMS, const TLocaleFormat& format) {
    // The padding lines up the " F(" columns of all effects when labelWidth is the longest label's
    // LabelLength.
    return PadText(label, labelWidth) + " F(" + FormatDegreesOfFreedom(df, format) + "," +
           FormatDegreesOfFreedom(errorDf, format) + ") = " + FormatFRatio(F, format) + " p<" +
           FormatFixed(p, 6, format) + " SS=" + FormatFixed(ss, 2, format) +
           " MSe=" + FormatFixed(errorMS, 2, format);
}

namespace {

std::string FixedOrDash(double value, int decimals, const TLocaleFormat& format) {
    // NaN is tested first, so a missing figure never reaches FormatFixed.
    return std::isnan(value) ? std::string("-") : FormatFixed(value, decimals, format);
}

}   // namespace

std::string SphericityLine(double ggEpsilon, double ggP, double hfEpsilon, double hfP,
                           const TLocaleFormat& format) {
    return " Greenhouse-Geisser{" + FixedOrDash(ggEpsilon, 4, format) + "} p<" +
           FixedOrDash(ggP, 7, format) + " Huynh-Feldt{" + FixedOrDash(hfEpsilon, 3, format) +
           "} p<" + FixedOrDash(hfP, 7, format);
}

const std::string& InteractionSphericityNote() {
    // The string is built once on the first call, so the returned reference stays valid for every
    // later caller.
    static const std::string note =
        " -Note: Varidex does not compute sphericity correction for interactions.";
    return note;
}

std::string EffectSizeSummaryLine(double errorA, double errorB, double errorAB, double remainder,
                                  const TLocaleFormat& format) {
    return FormatFixed(errorA, 6, format) + ": " + FormatFixed(errorB, 6, format) + ": " +
           FormatFixed(errorAB, 6, format) + ": " + FormatFixed(remainder, 6, format);
}

std::string EtaLine(const std::string& label, double value, const TLocaleFormat& format) {
    return "Eta " + label + " = " + FormatFixed(value, 6, format);
}

std::string UnequalGroupsText(const std::vector<int>& groupSizes) {
    // An empty list adds nothing to the headline. Otherwise sizes are written in group order, for
    // example " (unequal group sizes: n = 5, 6, 4)".
    if (groupSizes.empty()) return {};
    std::string text = " (unequal group sizes: n = ";
    for (std::size_t g = 0; g < groupSizes.size(); ++g) {
        if (g > 0) text += ", ";
        text += std::to_string(groupSizes[g]);
    }
    return text + ")";
}

std::vector<std::string> AnovaReportLines(const TAnovaRecord& record, const TLocaleFormat& format) {
    std::vector<std::string> lines;
    // A refused model yields an empty list, so the caller writes nothing for it.
    if (!record.Accepted) return lines;
    lines.push_back(AnovaHeadline(record.DesignKind) + UnequalGroupsText(record.GroupSizes));
    for (const TEffectResult& e : record.Effects) {
        lines.push_back(EffectLine(e.Label, record.LabelWidth, e.DF, e.ErrorDF, e.F, e.P, e.SS,
                                   e.ErrorMS, format));
        // Corrected is checked first, so an effect with both flags gets only the sphericity line.
        if (e.Corrected)
            lines.push_back(SphericityLine(e.GreenhouseGeisserEpsilon, e.GreenhouseGeisserP,
                                           e.HuynhFeldtEpsilon, e.HuynhFeldtP, format));
        else if (e.InteractionNote)
            lines.push_back(InteractionSphericityNote());
    }
    const TEffectSizeSummary& sizes = record.EffectSizes;
    // The block comes after all effect lines. It has one summary line, then one Eta line for each
    // effect, in the same order as the effect lines.
    if (sizes.Present) {
        lines.push_back(EffectSizeSummaryLine(sizes.ErrorA, sizes.ErrorB, sizes.ErrorAB,
                                              sizes.Remainder, format));
        for (const TEffectResult& e : record.Effects)
            lines.push_back(EtaLine(e.Label, e.Eta, format));
    }
    return lines;
}
