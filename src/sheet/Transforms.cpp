// SPDX-License-Identifier: GPL-3.0-or-later
#include "sheet/Transforms.h"

#include <cmath>
#include <cstdint>

namespace {

constexpr double Pi = 3.141592653589793;

constexpr std::array<TTransformItem, 8> Items{{
    {TTransform::InverseReciprocal, "Reciprocal1", "-Reciprocal",
     "Transform applied: INVERSE RECIPROCAL", "-reciprocal"},
    {TTransform::InverseLog, "Log1", "-Log", "Transform applied: INVERSE LOGARITHM", "-log"},
    {TTransform::InverseSquareRoot, "Sq1", "-Sqrt", "Transform applied: INVERSE SQUARE ROOT",
     "-sqrt"},
    {TTransform::None, "None1", "None", "", "none"},
    {TTransform::SquareRoot, "Sqrt1", "Sqrt", "Transform applied: SQUARE ROOT", "sqrt"},
    {TTransform::Log, "Log2", "Log", "Transform applied: LOGARITHM", "log"},
    {TTransform::Reciprocal, "Reciprocal2", "Reciprocal", "Transform applied: RECIPROCAL",
     "reciprocal"},
    {TTransform::Arcsine, "ArcSinMenu", "Arcsin [for % data between 0..100]",
     "Transform applied: ARCSIN", "arcsin"},
}};

const TTransformItem* ItemOf(TTransform transform) {
    for (const TTransformItem& item : Items)
        if (item.Tag == transform) return &item;
    return nullptr;
}

// Applies f to every value that is present; empty cells (NaN, infinities) keep their value,
// so no formula can turn an empty cell into a number.
template <class F>
void TransformValues(decltype(TCellBuffer::Values)& values, F f) {
    for (double& v : values)
        if (!IsMissingValue(v)) v = f(v);
}

}   // namespace

const std::array<TTransformItem, 8>& TransformItems() { return Items; }

bool TransformFromCode(int code, TTransform& transform) {
    for (const TTransformItem& item : Items) {
        if (TransformCode(item.Tag) == code) {
            transform = item.Tag;
            return true;
        }
    }
    return false;
}

bool TransformFromName(const std::string& name, TTransform& transform) {
    for (const TTransformItem& item : Items) {
        if (name == item.Option) {
            transform = item.Tag;
            return true;
        }
    }
    return false;
}

bool ApplyTransform(TCellBuffer& buffer, TTransform transform, std::vector<std::string>& lines,
                    TMessages& messages) {
    const TTransformItem* item = ItemOf(transform);
    if (item == nullptr || transform == TTransform::None) return false;
    const std::int64_t cells = std::int64_t{buffer.DataRows} * buffer.DataColumns;
    if (cells <= 0 || buffer.Values.empty()) return false;

    // The values are differences from buffer.Reference (0 for ordinary data): the range and
    // the checks are those of the absolute values, and each formula is written so that it is
    // applied to the absolute value and its result kept again as a difference from a new
    // reference, without forming the absolute value where its digits would be lost.
    const double reference = buffer.Reference;
    bool any = false, negative = false, applied = false;
    double min = 0, max = 0;
    for (double v : buffer.Values) {
        if (IsMissingValue(v)) continue;
        if (!any) {
            min = max = v;
            any = true;
        } else {
            if (v < min) min = v;
            if (v > max) max = v;
        }
        if (v < -reference) negative = true;
    }

    if (negative) {
        messages.push_back({"No transform applied: some negative values.", TMessageKind::Warning});
    } else if (transform == TTransform::Arcsine && reference + max > 100) {
        messages.push_back({"Unable to compute ArcSin transform: data must be in the range 0..100.",
                            TMessageKind::Warning});
    } else {
        applied = true;
        lines.emplace_back(item->ResultsLine);
        auto& values = buffer.Values;
        switch (transform) {
            // top - value, with top the largest value + 1, is the same on the differences.
            case TTransform::InverseReciprocal:
                TransformValues(values, [top = max + 1](double v) { return 1.0 / (top - v); });
                buffer.Reference = 0;
                break;
            case TTransform::InverseLog:
                TransformValues(values, [top = max + 1](double v) { return std::log(top - v); });
                buffer.Reference = 0;
                break;
            case TTransform::InverseSquareRoot:
                TransformValues(values, [top = max + 1](double v) { return std::sqrt(top - v); });
                buffer.Reference = 0;
                break;
            case TTransform::SquareRoot:
                if (reference == 0) {
                    TransformValues(values, [](double v) { return std::sqrt(v); });
                } else {
                    // sqrt(r + v) - sqrt(r) = v / (sqrt(r + v) + sqrt(r))
                    const double root = std::sqrt(reference);
                    TransformValues(values, [reference, root](double v) {
                        return v / (std::sqrt(reference + v) + root);
                    });
                    buffer.Reference = root;
                }
                break;
            case TTransform::Log:
                if (reference == 0) {
                    TransformValues(values, [](double v) { return std::log(v); });
                } else {
                    // log(r + v) - log(r) = log1p(v / r)
                    TransformValues(values,
                                    [reference](double v) { return std::log1p(v / reference); });
                    buffer.Reference = std::log(reference);
                }
                break;
            case TTransform::Reciprocal: {
                const double shift = reference + min > 0 ? 0.0 : 1.0 - (reference + min);
                if (reference == 0) {
                    TransformValues(values, [shift](double v) { return 1.0 / (shift + v); });
                } else {
                    // 1/(b + v) - 1/b = -v / (b (b + v)) with b = shift + r
                    const double base = shift + reference;
                    TransformValues(values, [base](double v) { return -v / (base * (base + v)); });
                    buffer.Reference = 1.0 / base;
                }
                break;
            }
            case TTransform::Arcsine: {
                // Percentages when any value exceeds 1, proportions otherwise; both map to 0..1.
                const double k = reference + max > 1 ? 0.01 : 1.0;
                TransformValues(values, [k, reference](double v) {
                    const double x = k * (reference + v);
                    if (x == 1) return 1.0;
                    return 2.0 / Pi * std::asin(std::sqrt(x));
                });
                buffer.Reference = 0;
                break;
            }
            case TTransform::None: break;
        }
    }
    lines.emplace_back();
    return applied;
}
