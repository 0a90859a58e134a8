// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/TableReader.h"

#include <csv.h>

#include <algorithm>
#include <array>
#include <memory>

#include "stats/NumberFormat.h"

namespace {

// How many lines the separator, the decimal mark and the table test look at.
constexpr int SampleLines = 50;
constexpr std::size_t SampleBytes = TableSampleBytes;

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

// The lines of text: each callback gets one line without its line end. Empty lines are left
// out. Stops after maxLines lines.
template <class F>
void ForEachLine(std::string_view text, int maxLines, F&& f) {
    std::size_t start = 0;
    int lines = 0;
    while (start < text.size() && lines < maxLines) {
        std::size_t end = start;
        while (end < text.size() && !IsLineEnd(text[end])) ++end;
        if (end > start) {
            f(text.substr(start, end - start));
            ++lines;
        }
        start = end + 1;
    }
}

// Counts of the separator candidates on one line outside quotes.
std::array<int, 3> SeparatorCounts(std::string_view line) {
    std::array<int, 3> counts{};
    bool quoted = false;
    for (char c : line) {
        if (c == '"')
            quoted = !quoted;
        else if (!quoted && c == '\t')
            ++counts[0];
        else if (!quoted && c == ';')
            ++counts[1];
        else if (!quoted && c == ',')
            ++counts[2];
    }
    return counts;
}

constexpr std::array<char, 3> Candidates = {'\t', ';', ','};

// The records libcsv reports, with the line each one starts on.
struct TParseState {
    TTable* Table;
    std::vector<std::string> Record;
    std::int64_t Line = 1;         // line being fed
    std::int64_t RecordLine = 0;   // line of the record's first field
    std::size_t Widest = 0;
    std::vector<std::size_t> Fields;   // per kept record, its fields before padding
};

void OnField(void* data, std::size_t length, void* user) {
    auto* state = static_cast<TParseState*>(user);
    if (state->Record.empty()) state->RecordLine = state->Line;
    state->Record.emplace_back(data ? static_cast<const char*>(data) : "", data ? length : 0);
}

void OnRecordEnd(int /*terminator*/, void* user) {
    auto* state = static_cast<TParseState*>(user);
    std::vector<std::string>& record = state->Record;
    // A line of blanks or of separators alone counts as an empty line.
    const bool empty = std::all_of(record.begin(), record.end(),
                                   [](const std::string& field) { return field.empty(); });
    if (!empty) {
        state->Widest = std::max(state->Widest, record.size());
        state->Fields.push_back(record.size());
        state->Table->Rows.push_back(std::move(record));
        state->Table->RowLines.push_back(state->RecordLine);
    }
    record.clear();
}

int IsBlankOnly(unsigned char c) { return c == ' '; }
int IsBlankOrTab(unsigned char c) { return c == ' ' || c == '\t'; }

struct TParserDeleter {
    void operator()(csv_parser* p) const {
        csv_free(p);
        delete p;
    }
};

bool ParseRecords(std::string_view text, char separator, TTable& table,
                  std::vector<std::size_t>& fields, std::string& error) {
    std::unique_ptr<csv_parser, TParserDeleter> parser(new csv_parser);
    if (csv_init(parser.get(), CSV_APPEND_NULL) != 0) {
        // csv_init cannot fail with these options; the deleter needs an initialised parser.
        error = "The table reader could not start.";
        return false;
    }
    csv_set_delim(parser.get(), static_cast<unsigned char>(separator));
    // Blanks around unquoted fields are dropped; a tab only when it does not separate.
    csv_set_space_func(parser.get(), separator == '\t' ? IsBlankOnly : IsBlankOrTab);

    TParseState state{&table, {}, 1, 0, 0, {}};
    // Fed line by line, so that every record knows the line of the file it starts on.
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = start;
        while (end < text.size() && !IsLineEnd(text[end])) ++end;
        if (end < text.size()) {
            if (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ++end;
            ++end;
        }
        const std::size_t length = end - start;
        if (csv_parse(parser.get(), text.data() + start, length, OnField, OnRecordEnd, &state) !=
            length) {
            error = std::string("The table cannot be read: ") +
                    csv_strerror(csv_error(parser.get())) + ".";
            return false;
        }
        ++state.Line;
        start = end;
    }
    csv_fini(parser.get(), OnField, OnRecordEnd, &state);
    for (auto& row : table.Rows) row.resize(state.Widest);
    fields = std::move(state.Fields);
    return true;
}

bool IsDigits(const std::string& field) {
    return !field.empty() &&
           std::all_of(field.begin(), field.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Every data row must hold as many fields as the header (or, without one, the first row): a
// field more is most often a decimal comma in a comma-separated file, which would silently
// cut the number in two.
bool CheckFieldCounts(const TTable& table, const std::vector<std::size_t>& fields,
                      std::size_t firstData, std::string& error) {
    const std::size_t expected = fields.front();
    for (std::size_t r = firstData; r < fields.size(); ++r) {
        const std::size_t count = fields[r];
        if (count == expected) continue;
        const auto& cells = table.Rows[r];
        const bool fraction =
            table.Separator == ',' && count > expected &&
            std::any_of(cells.begin() + static_cast<std::ptrdiff_t>(expected),
                        cells.begin() + static_cast<std::ptrdiff_t>(count), IsDigits);
        error = FieldCountMessage(table.RowLines[r], count, expected, table.HasHeader,
                                  table.RowLines.front(), fraction);
        return false;
    }
    return true;
}

bool IsNumberOrEmpty(const std::string& field, bool decimalComma) {
    double value;
    return field.empty() || TableFieldToNumber(field, decimalComma, value);
}

// Each column's decimal mark from the sampled data rows (the first row may be a header):
// see TDecimalMarkVote.
std::vector<bool> DetectDecimalCommas(const TTable& table) {
    const std::size_t columns = table.Rows.front().size();
    std::vector<TDecimalMarkVote> votes(columns);
    const std::size_t first = table.Rows.size() > 1 ? 1 : 0;
    const std::size_t last = std::min<std::size_t>(table.Rows.size(), first + 1000);
    for (std::size_t r = first; r < last; ++r)
        for (std::size_t c = 0; c < columns; ++c) votes[c].Add(table.Rows[r][c]);
    std::vector<bool> comma(columns);
    for (std::size_t c = 0; c < columns; ++c) comma[c] = votes[c].Comma();
    return comma;
}

}   // namespace

void TDecimalMarkVote::Add(std::string_view field) {
    double value;
    if (field.find(',') != std::string_view::npos && TableFieldToNumber(field, true, value))
        ++commas_;
    else if (field.find('.') != std::string_view::npos && TableFieldToNumber(field, false, value))
        ++points_;
}

std::string FieldCountMessage(std::int64_t line, std::size_t count, std::size_t expected,
                              bool hasHeader, std::int64_t firstLine, bool fraction) {
    std::string message =
        "Line " + std::to_string(line) + " has " + std::to_string(count) +
        (count == 1 ? " field" : " fields") + " where " +
        (hasHeader ? "the header has " : "line " + std::to_string(firstLine) + " has ") +
        std::to_string(expected) + ": every row needs one field per column";
    if (fraction) message += "; decimal commas must be quoted or the file saved with ';'";
    return message + ".";
}

char DetectSeparator(std::string_view text) {
    std::vector<std::array<int, 3>> counts;
    ForEachLine(text.substr(0, SampleBytes), SampleLines,
                [&](std::string_view line) { counts.push_back(SeparatorCounts(line)); });
    // A complete last line only: the sample may cut one in two.
    if (counts.size() > 1 && text.size() > SampleBytes) counts.pop_back();
    if (counts.empty()) return ',';
    // The first candidate (tab, then semicolon, then comma) that every line holds equally
    // often; a comma inside a number of a semicolon file is then no rival.
    for (std::size_t k = 0; k < Candidates.size(); ++k) {
        const int n = counts.front()[k];
        if (n > 0 && std::all_of(counts.begin(), counts.end(),
                                 [&](const std::array<int, 3>& c) { return c[k] == n; }))
            return Candidates[k];
    }
    // Otherwise the one seen most often.
    std::array<long, 3> totals{};
    for (const auto& c : counts)
        for (std::size_t k = 0; k < 3; ++k) totals[k] += c[k];
    const auto best = std::max_element(totals.begin(), totals.end());
    return *best > 0 ? Candidates[static_cast<std::size_t>(best - totals.begin())] : ',';
}

bool TableFieldToNumber(std::string_view field, bool decimalComma, double& value) {
    const TLocaleFormat format = decimalComma ? TLocaleFormat{',', '.'} : TLocaleFormat{'.', ','};
    return TextToNumber(field, value, format);
}

bool ReadTable(std::string_view text, const TTableReadOptions& options, TTable& table,
               std::string& error) {
    table = TTable();
    table.Separator = options.Separator ? options.Separator : DetectSeparator(text);
    std::vector<std::size_t> fields;
    if (!ParseRecords(text, table.Separator, table, fields, error)) return false;
    if (table.Rows.empty()) {
        error = "The table holds no data: every line is empty.";
        return false;
    }
    const std::size_t columns = table.Rows.front().size();
    if (options.DecimalComma >= 0)
        table.CommaColumns.assign(columns, options.DecimalComma == 1);
    else
        table.CommaColumns = DetectDecimalCommas(table);
    table.DecimalComma = std::find(table.CommaColumns.begin(), table.CommaColumns.end(), true) !=
                         table.CommaColumns.end();
    if (options.Header >= 0) {
        table.HasHeader = options.Header == 1;
    } else {
        const std::vector<std::string>& first = table.Rows.front();
        bool allNumbers = true;
        for (std::size_t c = 0; c < first.size(); ++c)
            allNumbers = allNumbers && IsNumberOrEmpty(first[c], table.CommaColumns[c]);
        table.HasHeader = !allNumbers;
        table.HeaderDetected = table.HasHeader;
    }
    if (!CheckFieldCounts(table, fields, table.HasHeader ? 1 : 0, error)) {
        table = TTable();
        return false;
    }
    table.Header.resize(columns);
    if (table.HasHeader) {
        table.Header = std::move(table.Rows.front());
        table.Rows.erase(table.Rows.begin());
        table.RowLines.erase(table.RowLines.begin());
    }
    for (std::size_t c = 0; c < columns; ++c)
        if (table.Header[c].empty()) table.Header[c] = "Column " + std::to_string(c + 1);
    return true;
}

bool LooksLikeTable(std::string_view text) {
    const std::string_view sample = text.substr(0, SampleBytes);
    if (sample.find('"') != std::string_view::npos) return true;
    bool text_found = false;
    ForEachLine(sample, 1, [&](std::string_view line) {
        for (char c : line) {
            const bool numberOrSeparator = (c >= '0' && c <= '9') || c == '.' || c == '-' ||
                                           c == ',' || c == ';' || c == ' ' || c == '\t' ||
                                           c == '\b' || c == 127;
            if (!numberOrSeparator) text_found = true;
        }
    });
    return text_found;
}

std::string SeparatorName(char separator) {
    return separator == '\t' ? std::string("tab") : std::string(1, separator);
}
