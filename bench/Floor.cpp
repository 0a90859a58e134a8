// SPDX-License-Identifier: GPL-3.0-or-later
// The floor: the least work a report of a data file can do, as a yardstick for the program.
//     varidex_floor FILE [--paired]
// One read of the file; the lines that start with '#' skipped; every cell converted with
// std::from_chars into one row-major buffer; the column sums and sums of squares; then for every
// pair of columns a t test (independent, or paired over the rows with --paired) with its two-
// sided p value, each pair's line formed with std::to_chars in one output buffer that is written
// in one go. No design, no checks beyond what the conversion needs, nothing kept per pair.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The regularised incomplete beta function by its continued fraction (modified Lentz).
double BetaFraction(double a, double b, double x) {
    const double tiny = 1e-300;
    double c = 1, d = 1 - (a + b) * x / (a + 1);
    if (std::fabs(d) < tiny) d = tiny;
    d = 1 / d;
    double h = d;
    for (int m = 1; m <= 300; ++m) {
        const double m2 = 2.0 * m;
        double aa = m * (b - m) * x / ((a + m2 - 1) * (a + m2));
        d = 1 + aa * d;
        if (std::fabs(d) < tiny) d = tiny;
        c = 1 + aa / c;
        if (std::fabs(c) < tiny) c = tiny;
        d = 1 / d;
        h *= d * c;
        aa = -(a + m) * (a + b + m) * x / ((a + m2) * (a + m2 + 1));
        d = 1 + aa * d;
        if (std::fabs(d) < tiny) d = tiny;
        c = 1 + aa / c;
        if (std::fabs(c) < tiny) c = tiny;
        d = 1 / d;
        const double step = d * c;
        h *= step;
        if (std::fabs(step - 1) < 3e-16) break;
    }
    return h;
}

double IncompleteBeta(double a, double b, double x) {
    if (x <= 0) return 0;
    if (x >= 1) return 1;
    const double front = std::exp(std::lgamma(a + b) - std::lgamma(a) - std::lgamma(b) +
                                  a * std::log(x) + b * std::log1p(-x));
    if (x < (a + 1) / (a + b + 2)) return front * BetaFraction(a, b, x) / a;
    return 1 - front * BetaFraction(b, a, 1 - x) / b;
}

// Two-sided p of Student's t with df degrees of freedom.
double TwoSidedP(double t, double df) { return IncompleteBeta(df / 2, 0.5, df / (df + t * t)); }

void Append(std::string& out, const char* text) { out.append(text); }

void Append(std::string& out, int value) {
    char buffer[16];
    out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

void Append(std::string& out, double value) {
    char buffer[32];
    out.append(
        buffer,
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 4).ptr);
}

}   // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3 || (argc == 3 && std::strcmp(argv[2], "--paired") != 0)) {
        std::fprintf(stderr, "usage: %s FILE [--paired]\n", argv[0]);
        return 2;
    }
    const bool paired = argc == 3;

    // One read of the whole file.
    const int fd = ::open(argv[1], O_RDONLY);
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0) {
        std::perror(argv[1]);
        return 2;
    }
    std::string file(static_cast<std::size_t>(info.st_size), '\0');
    std::size_t got = 0;
    while (got < file.size()) {
        const ssize_t n = ::read(fd, file.data() + got, file.size() - got);
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    file.resize(got);

    // Every number into one row-major buffer; the column count from the first data line.
    std::vector<double> cells;
    cells.reserve(file.size() / 4);
    int columns = 0, rows = 0;
    const char* p = file.data();
    const char* const end = p + file.size();
    while (p < end) {
        const char* lineEnd = static_cast<const char*>(std::memchr(p, '\n', end - p));
        if (!lineEnd) lineEnd = end;
        if (*p != '#') {
            int count = 0;
            while (p < lineEnd) {
                while (p < lineEnd && (*p == '\t' || *p == ' ' || *p == '\r')) ++p;
                if (p == lineEnd) break;
                double value = 0;
                const auto result = std::from_chars(p, lineEnd, value);
                if (result.ec != std::errc()) break;
                cells.push_back(value);
                p = result.ptr;
                ++count;
            }
            if (count > 0) {
                if (columns == 0) columns = count;
                cells.resize(static_cast<std::size_t>(rows + 1) * columns);
                ++rows;
            }
        }
        p = lineEnd + 1;
    }
    if (columns < 2 || rows < 2) {
        std::fprintf(stderr, "%s: fewer than 2 rows or columns\n", argv[1]);
        return 1;
    }

    // Column sums and sums of squares.
    std::vector<double> sum(columns), squares(columns);
    for (int r = 0; r < rows; ++r) {
        const double* row = cells.data() + static_cast<std::size_t>(r) * columns;
        for (int c = 0; c < columns; ++c) {
            sum[c] += row[c];
            squares[c] += row[c] * row[c];
        }
    }
    std::vector<double> mean(columns), variance(columns);
    for (int c = 0; c < columns; ++c) {
        mean[c] = sum[c] / rows;
        variance[c] = (squares[c] - sum[c] * mean[c]) / (rows - 1);
    }

    // Paired tests read the columns one after the other: one column-major copy.
    std::vector<double> byColumn;
    if (paired) {
        byColumn.resize(cells.size());
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
                byColumn[static_cast<std::size_t>(c) * rows + r] =
                    cells[static_cast<std::size_t>(r) * columns + c];
    }

    std::string out;
    out.reserve(1 << 16);
    out += "Pairwise comparisons\n";
    for (int i = 0; i < columns; ++i) {
        for (int j = i + 1; j < columns; ++j) {
            double t, df;
            if (paired) {
                const double* x = byColumn.data() + static_cast<std::size_t>(i) * rows;
                const double* y = byColumn.data() + static_cast<std::size_t>(j) * rows;
                double s = 0, ss = 0;
                for (int r = 0; r < rows; ++r) {
                    const double d = x[r] - y[r];
                    s += d;
                    ss += d * d;
                }
                const double m = s / rows;
                const double v = (ss - s * m) / (rows - 1);
                t = std::fabs(m) / std::sqrt(v / rows);
                df = rows - 1;
            } else {
                const double pooled = (variance[i] + variance[j]) / 2;
                t = std::fabs(mean[i] - mean[j]) / std::sqrt(pooled * 2 / rows);
                df = 2.0 * rows - 2;
            }
            Append(out, "[");
            Append(out, i + 1);
            Append(out, "] - [");
            Append(out, j + 1);
            Append(out, "]\tt = ");
            Append(out, t);
            Append(out, "\tp = ");
            Append(out, TwoSidedP(t, df));
            Append(out, "\n");
        }
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}
