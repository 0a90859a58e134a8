// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/DataSets.h"

#include <charconv>
#include <cstdio>
#include <fstream>
#include <random>

#include "files/NativeFile.h"

// Built once on first call; the order fixes the registration order in main. Set a, for example,
// has 50 conditions of 9999 rows, set b 10 x 10 x 10 = 1000 conditions of 100 rows.
const std::vector<TBenchDataSet>& BenchDataSets() {
    static const std::vector<TBenchDataSet> sets = {
        {"a",
         "1 between factor, 50 levels x 9999 observations",
         OneBetween,
         {50, 0, 0},
         9999,
         "y ~ A"},
        {"b",
         "3 within factors 10 x 10 x 10, 100 subjects",
         ThreeWithin,
         {10, 10, 10},
         100,
         "y ~ A*B*C + Error(S/(A*B*C))"},
        {"c",
         "2 within (5 x 5), 1 between (4), 2000 rows",
         TwoWithinOneBetween,
         {4, 5, 5},
         2000,
         "y ~ A*B*C + Error(S/(B*C))"},
        {"d",
         "2 within factors 20 x 20, 500 subjects",
         TwoWithin,
         {20, 20, 0},
         500,
         "y ~ A*B + Error(S/(A*B))"},
    };
    return sets;
}

TDesign BenchDesign(const TBenchDataSet& set) {
    TDesign design;
    design.ApplyKind(set.Kind);
    const auto within = WithinFlagsOf(set.Kind);
    for (int f = 0; f < 3; ++f) {
        design.SetLevels(f, set.Levels[f]);
        design.Factors[f].Within = within[f];
    }
    design.Kind = set.Kind;
    // Observations per condition, which is the number of sheet rows.
    design.Observations = set.Rows;
    return design;
}

namespace {

// Always two decimals and independent of the locale: 51.236 becomes "51.24".
void AppendFixed2(std::string& out, double value) {
    char buffer[32];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
    out.append(buffer, result.ptr);
}

bool WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    // A failed write is seen only after close, which flushes what is left and sets the stream's
    // state.
    out.close();
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

}   // namespace

bool GenerateBenchData(const std::string& folder) {
    for (const TBenchDataSet& set : BenchDataSets()) {
        const TDesign design = BenchDesign(set);
        const std::int64_t conditions = ConditionCount(design);
        const std::int64_t block = WithinBlockSize(design);
        // Each set's seed is a fixed number plus the first character of its name, so the sets draw
        // different streams that repeat on every run.
        std::mt19937_64 random(20240611u + static_cast<unsigned>(set.Name[0]));
        std::normal_distribution<double> noise(0.0, 1.0);

        std::vector<double> subjectEffect;   // per (row, block of conditions)
        std::string vrz = NativeHeaderText(design);
        std::string csv = "S,A,B,C,y\n";
        // Capacity hints only: about 7 characters per native cell and 20 per CSV line.
        vrz.reserve(static_cast<std::size_t>(conditions * set.Rows * 7));
        csv.reserve(static_cast<std::size_t>(conditions * set.Rows * 20));
        for (int row = 1; row <= set.Rows; ++row) {
            double subject = 0.0;
            for (std::int64_t j = 1; j <= conditions; ++j) {
                // A new subject effect starts each run of block consecutive conditions; with a
                // block of 25 and 100 conditions, j = 1, 26, 51 and 76 draw one.
                if ((j - 1) % block == 0) subject = 2.0 * noise(random);
                int a = 0, b = 0, c = 0;
                ConditionLevels(design, j, a, b, c);
                // Levels come back one lower than the CSV writes them: with a = 2, b = 1, c = 0
                // and no noise or subject effect the value is 50 + 1 - 0.3 + 0.1 = 50.8.
                const double value = 50.0 + 0.5 * a - 0.3 * b + 0.2 * c + 0.05 * a * b + subject +
                                     5.0 * noise(random);
                if (j > 1) vrz += '\t';
                AppendFixed2(vrz, value);
                // A subject is one row of one block of conditions that share subjects.
                const std::int64_t subjectId = ((j - 1) / block) * set.Rows + row;
                csv += 's' + std::to_string(subjectId) + ",a" + std::to_string(a + 1) + ",b" +
                       std::to_string(b + 1) + ",c" + std::to_string(c + 1) + ',';
                AppendFixed2(csv, value);
                csv += '\n';
            }
            vrz += "\r\n";
        }
        // The first file that cannot be written stops the loop, so later data sets are not
        // written.
        if (!WriteFile(folder + "/" + set.Name + ".vrz", vrz) ||
            !WriteFile(folder + "/" + set.Name + ".csv", csv))
            return false;
    }
    return true;
}

bool GenerateLargeSheet(const std::string& path) {
    // The empty formula means this sheet has no R reference computation.
    TBenchDataSet set{"large", "2000 columns x 9999 rows", ThreeBetween, {20, 10, 10}, 9999, ""};
    const TDesign design = BenchDesign(set);
    const std::int64_t conditions = ConditionCount(design);
    std::mt19937_64 random(20240612u);
    std::normal_distribution<double> noise(0.0, 1.0);
    // Written row by row through one reused line rather than built as a single string.
    std::ofstream out(path, std::ios::binary);
    out << NativeHeaderText(design);
    std::string line;
    for (int row = 1; row <= set.Rows; ++row) {
        line.clear();
        for (std::int64_t j = 1; j <= conditions; ++j) {
            if (j > 1) line += '\t';
            // A small column offset: j = 100 adds 0.01 * 3 = 0.03.
            AppendFixed2(line, 50.0 + 0.01 * static_cast<double>(j % 97) + 5.0 * noise(random));
        }
        line += "\r\n";
        out << line;
    }
    out.close();
    // Open and write errors are checked only once, after the last row and the close.
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}
