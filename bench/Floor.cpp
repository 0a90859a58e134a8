// SPDX-License-Identifier: GPL-3.0-or-later
// The floor: the least work a report of a data file can do, as a yardstick for the program.
//     varidex_floor FILE [--paired]
// The file is read in 256 KB parts; lines that start with '#' are skipped; every cell (cells
// are separated by tabs, an empty cell is skipped) goes through std::from_chars straight into
// its column's count, sum and sum of squares. Then the one-way F test over the columns with its
// p value, and for every pair of columns a t test with its two-sided p value (pooled
// independent, or with --paired a paired test over the rows), each line formed with
// std::to_chars in one output buffer written out every 256 KB.
// Independent tests keep nothing per cell. Paired tests need the values: they are kept once,
// row by row, and every pair (i, j > i) is summed in one sweep over the rows per column i, so
// the buffer is read in order and never copied.
#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr std::size_t PartSize = 256 * 1024;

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

// Upper tail of F(df1, df2) at f.
double UpperF(double f, double df1, double df2) {
    return IncompleteBeta(df2 / 2, df1 / 2, df2 / (df2 + df1 * f));
}

class TOutput {
public:
    TOutput() { text_.reserve(PartSize + 256); }
    ~TOutput() { Flush(); }
    void Append(const char* text) { text_.append(text); }
    void Append(long value) {
        char buffer[24];
        text_.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
    }
    void Append(double value) {
        char buffer[32];
        text_.append(
            buffer,
            std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 4).ptr);
    }
    void EndLine() {
        text_.push_back('\n');
        if (text_.size() >= PartSize) Flush();
    }
    void Flush() {
        std::fwrite(text_.data(), 1, text_.size(), stdout);
        text_.clear();
    }

private:
    std::string text_;
};

struct TColumn {
    long N = 0;
    double Sum = 0, Squares = 0;
};

// Reads the cells of every data line into the column sums (and, for paired tests, the values
// row by row: missing cells as NaN).
class TReader {
public:
    explicit TReader(bool keepValues) : keep_(keepValues) {}

    void Line(const char* p, const char* end) {
        if (p == end || *p == '#') return;
        std::size_t column = 0;
        bool any = false;
        const std::size_t rowStart = values_.size();
        while (true) {
            const char* cellEnd = static_cast<const char*>(std::memchr(p, '\t', end - p));
            if (!cellEnd) cellEnd = end;
            const char* q = cellEnd;
            while (q > p && (q[-1] == '\r' || q[-1] == ' ')) --q;
            if (column >= columns_.size()) {
                columns_.resize(column + 1);
                if (keep_ && Rows > 0) Widen(column + 1);
            }
            double value = NAN;
            if (q > p && std::from_chars(p, q, value).ec == std::errc()) {
                TColumn& c = columns_[column];
                ++c.N;
                c.Sum += value;
                c.Squares += value * value;
                any = true;
            } else {
                value = NAN;
            }
            if (keep_) values_.push_back(value);
            ++column;
            if (cellEnd == end) break;
            p = cellEnd + 1;
        }
        if (keep_) values_.resize(rowStart + columns_.size(), NAN);
        if (any) {
            ++Rows;
        } else if (keep_) {
            values_.resize(rowStart);
        }
    }

    const std::vector<TColumn>& Columns() const { return columns_; }
    const std::vector<double>& Values() const { return values_; }
    long Rows = 0;

private:
    // A row longer than those before it: the rows read so far gain empty cells.
    void Widen(std::size_t width) {
        const std::size_t old = width - 1;
        std::vector<double> wider;
        wider.reserve(values_.capacity() + Rows);
        for (long r = 0; r < Rows; ++r) {
            wider.insert(wider.end(), values_.begin() + r * old, values_.begin() + (r + 1) * old);
            wider.push_back(NAN);
        }
        wider.insert(wider.end(), values_.begin() + Rows * old, values_.end());
        values_.swap(wider);
    }

    bool keep_;
    std::vector<TColumn> columns_;
    std::vector<double> values_;
};

}   // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3 || (argc == 3 && std::strcmp(argv[2], "--paired") != 0)) {
        std::fprintf(stderr, "usage: %s FILE [--paired]\n", argv[0]);
        return 2;
    }
    const bool paired = argc == 3;
    const int fd = ::open(argv[1], O_RDONLY);
    if (fd < 0) {
        std::perror(argv[1]);
        return 2;
    }

    // The file in parts: a line cut by the end of a part moves to the front of the buffer and
    // the next part is read behind it.
    TReader reader(paired);
    std::vector<char> buffer(PartSize);
    std::size_t held = 0;
    while (true) {
        if (held == buffer.size()) buffer.resize(buffer.size() * 2);
        const ssize_t n = ::read(fd, buffer.data() + held, buffer.size() - held);
        if (n < 0) {
            std::perror(argv[1]);
            return 2;
        }
        const bool last = n == 0;
        held += static_cast<std::size_t>(n);
        const char* p = buffer.data();
        const char* const end = p + held;
        while (p < end) {
            const char* lineEnd = static_cast<const char*>(std::memchr(p, '\n', end - p));
            if (!lineEnd) {
                if (!last) break;
                lineEnd = end;
            }
            reader.Line(p, lineEnd);
            p = lineEnd < end ? lineEnd + 1 : end;
        }
        held = static_cast<std::size_t>(end - p);
        std::memmove(buffer.data(), p, held);
        if (last) break;
    }
    ::close(fd);

    const std::vector<TColumn>& columns = reader.Columns();
    const long k = static_cast<long>(columns.size());
    if (k < 2 || reader.Rows < 2) {
        std::fprintf(stderr, "%s: fewer than 2 rows or columns\n", argv[1]);
        return 1;
    }

    // The one-way F test over the columns.
    std::vector<double> mean(k), variance(k);
    long total = 0;
    double grand = 0, within = 0;
    for (long c = 0; c < k; ++c) {
        const TColumn& col = columns[c];
        mean[c] = col.N > 0 ? col.Sum / col.N : NAN;
        variance[c] = col.N > 1 ? (col.Squares - col.Sum * mean[c]) / (col.N - 1) : NAN;
        total += col.N;
        grand += col.Sum;
        if (col.N > 0) within += col.Squares - col.Sum * mean[c];
    }
    grand /= total;
    double between = 0;
    for (long c = 0; c < k; ++c)
        if (columns[c].N > 0) between += columns[c].N * (mean[c] - grand) * (mean[c] - grand);
    const double df1 = k - 1.0, df2 = static_cast<double>(total - k);
    const double f = (between / df1) / (within / df2);

    TOutput out;
    out.Append("F = ");
    out.Append(f);
    out.Append("\tp = ");
    out.Append(UpperF(f, df1, df2));
    out.EndLine();
    out.Append("Pairwise comparisons");
    out.EndLine();

    const long rows = reader.Rows;
    const double* values = reader.Values().data();
    std::vector<double> diffSum(k), diffSquares(k);
    std::vector<long> diffN(k);
    for (long i = 0; i < k; ++i) {
        if (paired) {
            // Every pair (i, j > i) in one sweep over the rows.
            std::fill(diffSum.begin(), diffSum.end(), 0.0);
            std::fill(diffSquares.begin(), diffSquares.end(), 0.0);
            std::fill(diffN.begin(), diffN.end(), 0L);
            for (long r = 0; r < rows; ++r) {
                const double* row = values + r * k;
                const double x = row[i];
                if (std::isnan(x)) continue;
                for (long j = i + 1; j < k; ++j) {
                    const double d = x - row[j];
                    if (std::isnan(d)) continue;
                    diffSum[j] += d;
                    diffSquares[j] += d * d;
                    ++diffN[j];
                }
            }
        }
        for (long j = i + 1; j < k; ++j) {
            double t, df;
            if (paired) {
                const double n = static_cast<double>(diffN[j]);
                const double m = diffSum[j] / n;
                const double v = (diffSquares[j] - diffSum[j] * m) / (n - 1);
                t = std::fabs(m) / std::sqrt(v / n);
                df = n - 1;
            } else {
                const double n1 = static_cast<double>(columns[i].N);
                const double n2 = static_cast<double>(columns[j].N);
                df = n1 + n2 - 2;
                const double pooled = ((n1 - 1) * variance[i] + (n2 - 1) * variance[j]) / df;
                t = std::fabs(mean[i] - mean[j]) / std::sqrt(pooled * (1 / n1 + 1 / n2));
            }
            out.Append("[");
            out.Append(i + 1);
            out.Append("] - [");
            out.Append(j + 1);
            out.Append("]\tt = ");
            out.Append(t);
            out.Append("\tp = ");
            out.Append(TwoSidedP(t, df));
            out.EndLine();
        }
    }
    return 0;
}
