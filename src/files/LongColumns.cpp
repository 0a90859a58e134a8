// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/LongColumns.h"

#include <csv.h>

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cstring>
#include <filesystem>
#include <memory>

#include "files/DataFileOpener.h"
#include "files/TextFileIO.h"
#include "stats/PlainNumber.h"

namespace {

// The powers of ten that a double holds exactly.
constexpr std::array<double, 23> ExactPowers = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
// Integers below 2^53 convert to double exactly, so digits times or over an exact power of ten
// needs only one rounding.
constexpr std::int64_t ExactDigits = std::int64_t{1} << 53;

// The digits and exponent of a field written as [-]digits[mark digits] with at most 18
// digits, trailing zeros taken into the exponent as TextToDecimal does. False for any other
// form (the caller reads it the slow way) and for a negative zero.
bool PlainField(std::string_view field, char mark, std::int64_t& digits, int& exponent) {
    // Example with mark '.': "-12.500" reads d = 12500 with 3 fraction digits, trailing zeros move
    // into the exponent to give 125 and -1, and digits becomes -125.
    const char* p = field.data();
    const char* const end = p + field.size();
    const bool negative = p != end && *p == '-';
    if (negative) ++p;
    std::uint64_t d = 0;
    int count = 0, fraction = 0;
    const char* const intBegin = p;
    for (; p != end && *p >= '0' && *p <= '9'; ++p, ++count)
        d = d * 10 + static_cast<unsigned>(*p - '0');
    // A field with no digit before the mark, such as ".5" or "-", is left to the slow way.
    if (p == intBegin) return false;
    if (p != end && *p == mark) {
        const char* const fracBegin = ++p;
        for (; p != end && *p >= '0' && *p <= '9'; ++p, ++count, ++fraction)
            d = d * 10 + static_cast<unsigned>(*p - '0');
        // A mark with no digits after it, as in "5.", is rejected too.
        if (p == fracBegin) return false;
    }
    // Eighteen digits keep d below 10^18, so the 64-bit accumulation cannot overflow; any leftover
    // byte (blank, exponent, '+', grouping) also rejects the field.
    if (p != end || count > 18) return false;
    if (d == 0) {
        // A plain zero of digits 0 cannot carry the sign of "-0", so that field goes the slow way.
        if (negative) return false;
        digits = 0;
        exponent = 0;
        return true;
    }
    exponent = -fraction;
    while (d % 10 == 0) {
        d /= 10;
        ++exponent;
    }
    digits = negative ? -static_cast<std::int64_t>(d) : static_cast<std::int64_t>(d);
    return true;
}

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

// A non-empty run of ASCII digits only; AddData uses it to notice a number split by a decimal
// comma.
bool IsDigits(std::string_view field) {
    return !field.empty() &&
           std::all_of(field.begin(), field.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Frees libcsv's buffers, then the parser struct that Start allocated with new.
struct TParserDeleter {
    void operator()(csv_parser* p) const {
        csv_free(p);
        delete p;
    }
};

// Blank tests for libcsv: when tab is the separator only spaces are trimmed, so a tab still splits
// fields.
int IsBlankOnly(unsigned char c) { return c == ' '; }
int IsBlankOrTab(unsigned char c) { return c == ' ' || c == '\t'; }

// The first records are held whole until the decimal marks and the header are decided.
constexpr std::size_t HeldRecords = 1001;

// Reads records from text given in consecutive parts, as ReadTable's parser reads them: libcsv
// fed line by line, every record knowing the line its first field ends on. A line that starts
// a record and holds no quote is split here without libcsv, to the same fields.
class TLongReader {
public:
    // expectedBytes: the text's size as far as known (0: unknown), for the room taken.
    TLongReader(const TTableReadOptions& options, const TLongColumnChooser& choose,
                TLongColumns& columns, std::uintmax_t expectedBytes)
        : options_(options), choose_(choose), columns_(columns), expectedBytes_(expectedBytes) {}

    // Start must come first, then Feed with each part in text order, then Finish once.
    bool Start(char separator, std::string& error);
    bool Feed(std::string_view part, std::string& error);
    bool Finish(std::string& error);

private:
    // libcsv's field callback: all fields of a record are appended into one string and only their
    // end offsets are kept; data may be null for an empty field, in which case only its end is
    // recorded.
    static void OnField(void* data, std::size_t length, void* user) {
        auto* reader = static_cast<TLongReader*>(user);
        if (reader->fieldEnds_.empty()) reader->recordLine_ = reader->line_;
        if (data) reader->record_.append(static_cast<const char*>(data), length);
        reader->fieldEnds_.push_back(reader->record_.size());
    }
    // Views are built only once the record is complete, because appending to record_ could
    // reallocate it and leave earlier views dangling.
    static void OnRecordEnd(int /*terminator*/, void* user) {
        auto* reader = static_cast<TLongReader*>(user);
        reader->fields_.clear();
        std::size_t begin = 0;
        for (std::size_t end : reader->fieldEnds_) {
            reader->fields_.push_back(std::string_view(reader->record_).substr(begin, end - begin));
            begin = end;
        }
        reader->Record(reader->recordLine_);
        reader->record_.clear();
        reader->fieldEnds_.clear();
    }
    bool Parse(const char* data, std::size_t length, std::string& error);
    // A line (without its end) that starts a record and holds no quote.
    void SplitLine(std::string_view line);
    // Once the header is known: reads a line that starts at begin as a data row, in one look at
    // its bytes, when the line ends before end (the part's end) and holds no quote, no blank,
    // the header's count of fields and some text; returns where its end (CR or LF) is. Any
    // other line is left to the general reading (nullptr), with nothing kept of it.
    const char* QuickLine(const char* begin, const char* end);
    void PrepareQuickLines();
    void Record(std::int64_t line);
    void Decide();
    void AddData(const std::vector<std::string_view>& fields, std::int64_t line);

    // options_, choose_ and columns_ are references, so the caller's objects must outlive the
    // reader.
    const TTableReadOptions& options_;
    const TLongColumnChooser& choose_;
    TLongColumns& columns_;
    std::uintmax_t expectedBytes_;
    std::unique_ptr<csv_parser, TParserDeleter> parser_;
    char separator_ = ',';
    bool tabIsBlank_ = true;
    // 1-based number of the line being read; raised once per line end, including a CR LF split
    // across two parts.
    std::int64_t line_ = 1;
    std::int64_t recordLine_ = 0;
    bool pendingCr_ = false;   // the last part ended on CR: a LF may follow it
    bool lineOpen_ = false;    // the current line has been fed in part
    std::string record_;
    std::vector<std::size_t> fieldEnds_;
    std::vector<std::string_view> fields_;
    // Records until decided.
    std::vector<std::vector<std::string>> held_;
    std::vector<std::int64_t> heldLines_;
    bool decided_ = false;
    std::size_t expected_ = 0;   // fields of the first record
    std::int64_t firstLine_ = 0;
    // The first field-count mismatch; once set, later records are dropped and Finish reports it.
    std::string countError_;
    // QuickLine: what each byte is to it, and the fields of the line being read.
    enum : std::uint8_t { Plain, Separator, LineEnd, Other };
    // Indexed by byte value, so QuickLine classifies each byte with one lookup.
    std::array<std::uint8_t, 256> kind_{};
    bool quick_ = false;
    bool scanValue_ = false;   // the value field's digits are read as its end is found
    std::vector<std::string_view> quickFields_;
};

// The quick path is off when the separator is a quote or a line-end byte, because its kind would
// clash with theirs. The separator is classified last so it overrides, which makes a tab or blank
// separator count as Separator rather than Other.
void TLongReader::PrepareQuickLines() {
    const auto separator = static_cast<unsigned char>(separator_);
    quick_ = separator != '"' && separator != '\r' && separator != '\n';
    kind_.fill(Plain);
    kind_['"'] = kind_[' '] = Other;
    if (tabIsBlank_) kind_['\t'] = Other;
    kind_['\r'] = kind_['\n'] = LineEnd;
    kind_[separator] = Separator;
    const int value = columns_.ValueColumnIndex;
    // Scanning the value field during the split is only done for a point-decimal column and a
    // separator that cannot itself be part of a number, such as '.' or '-'.
    scanValue_ = value >= 0 && !columns_.ColumnDecimalComma(value) &&
                 std::string_view("+-.0123456789").find(separator_) == std::string_view::npos;
    quickFields_.assign(expected_, std::string_view());
}

// The value field is scanned as a number first; the scan is kept only when it stops exactly at a
// separator or line end, otherwise p stays at the field's start and the plain scan reads it as
// text for AddRow.
const char* TLongReader::QuickLine(const char* const begin, const char* const end) {
    const std::size_t value = scanValue_ ? static_cast<std::size_t>(columns_.ValueColumnIndex)
                                         : static_cast<std::size_t>(-1);
    TPlainDecimal decimal;
    bool scanned = false, text = false;
    const char* p = begin;
    std::size_t field = 0;
    while (true) {
        // A line with more fields than the header is left to the general path, which reports the
        // count.
        if (field == expected_) return nullptr;
        const char* const start = p;
        if (field == value) {
            const char* const stop = ScanPlainDecimal(p, end, decimal);
            if (stop && stop != end &&
                (kind_[static_cast<unsigned char>(*stop)] == Separator ||
                 kind_[static_cast<unsigned char>(*stop)] == LineEnd)) {
                p = stop;
                scanned = true;
            }
        }
        while (p != end && kind_[static_cast<unsigned char>(*p)] == Plain) ++p;
        // Reaching the part's end means the line continues in the next part; a quote, blank or tab
        // needs libcsv's or SplitLine's rules.
        if (p == end || kind_[static_cast<unsigned char>(*p)] == Other) return nullptr;
        // At least one field must hold text; a line of separators alone is an empty line that
        // Record skips.
        text = text || p != start;
        quickFields_[field++] = std::string_view(start, static_cast<std::size_t>(p - start));
        if (kind_[static_cast<unsigned char>(*p)] == LineEnd) break;
        ++p;
    }
    // Too few fields also go the general way, which produces the field-count error.
    if (field != expected_ || !text) return nullptr;
    // The line is recorded before the row, as AddRowLine expects.
    columns_.AddRowLine(line_);
    columns_.AddRow(
        expected_, [this](std::size_t c) { return quickFields_[c]; }, scanned ? &decimal : nullptr);
    // p points at the line's CR or LF, which Feed then steps over.
    return p;
}

bool TLongReader::Start(char separator, std::string& error) {
    separator_ = separator;
    // With a tab separator, a tab is no longer trimmed as a blank by SplitLine.
    tabIsBlank_ = separator != '\t';
    parser_.reset(new csv_parser);
    // CSV_APPEND_NULL makes libcsv end each field with a zero byte; a nonzero return from csv_init
    // means the parser could not be set up.
    if (csv_init(parser_.get(), CSV_APPEND_NULL) != 0) {
        error = "The table reader could not start.";
        return false;
    }
    csv_set_delim(parser_.get(), static_cast<unsigned char>(separator));
    csv_set_space_func(parser_.get(), separator == '\t' ? IsBlankOnly : IsBlankOrTab);
    return true;
}

bool TLongReader::Parse(const char* data, std::size_t length, std::string& error) {
    if (length == 0) return true;
    // csv_parse returns the bytes it consumed; fewer than length means it stopped on an error,
    // which csv_error names.
    if (csv_parse(parser_.get(), data, length, OnField, OnRecordEnd, this) != length) {
        error = std::string("The table cannot be read: ") + csv_strerror(csv_error(parser_.get())) +
                ".";
        return false;
    }
    return true;
}

// Trims spaces (and tabs unless tab separates) at each field's ends as libcsv's blank function
// does: " a , b" with ',' gives "a" and "b", and "a," gives "a" and an empty field.
void TLongReader::SplitLine(std::string_view line) {
    fields_.clear();
    std::size_t start = 0;
    while (true) {
        std::size_t end = line.find(separator_, start);
        const bool last = end == std::string_view::npos;
        if (last) end = line.size();
        std::size_t b = start, e = end;
        while (b < e && (line[b] == ' ' || (tabIsBlank_ && line[b] == '\t'))) ++b;
        while (e > b && (line[e - 1] == ' ' || (tabIsBlank_ && line[e - 1] == '\t'))) --e;
        fields_.push_back(line.substr(b, e - b));
        if (last) break;
        start = end + 1;
    }
    // libcsv leaves out a line of blanks alone, and so does Record for a line of empty fields.
    Record(line_);
}

bool TLongReader::Feed(std::string_view part, std::string& error) {
    std::size_t start = 0;
    // The previous part ended on CR, which was already fed; a LF opening this part completes that
    // line end, so it goes to libcsv too, and the line count rises once for the pair.
    if (pendingCr_ && !part.empty()) {
        pendingCr_ = false;
        if (part[0] == '\n') {
            if (!Parse(part.data(), 1, error)) return false;
            start = 1;
        }
        ++line_;
    }
    const char* const data = part.data();
    const std::size_t size = part.size();
    while (start < size) {
        std::size_t end = start;
        // The quick path needs a decided header, no count error, a line starting fresh and libcsv
        // holding no partial record (pstate 0), so no quoted field can be open.
        const char* const quick =
            quick_ && decided_ && countError_.empty() && !lineOpen_ && parser_->pstate == 0
                ? QuickLine(data + start, data + size)
                : nullptr;
        bool quote = false;
        if (quick) {
            end = static_cast<std::size_t>(quick - data);
        } else {
            while (end < size && !IsLineEnd(data[end])) {
                quote = quote || data[end] == '"';
                ++end;
            }
            // A partial line goes to libcsv so its state carries over; lineOpen_ then sends the
            // line's rest there as well, never to SplitLine.
            if (end == size) {
                // The line goes on in the next part.
                if (!Parse(data + start, end - start, error)) return false;
                lineOpen_ = lineOpen_ || end > start;
                return true;
            }
        }
        // The line's end: CR LF, LF or CR, fed as one with the line.
        std::size_t next = end + 1;
        if (data[end] == '\r' && next < size && data[next] == '\n') ++next;
        if (quick) {
            // Read already.
        } else if (!quote && !lineOpen_ && parser_->pstate == 0) {
            if (end > start) SplitLine(part.substr(start, end - start));
        } else if (!Parse(data + start, next - start, error)) {
            return false;
        }
        lineOpen_ = false;
        // A CR ending the part may be half of CR LF, so the line count waits for the next part.
        if (data[end] == '\r' && next == size) {
            pendingCr_ = true;
            return true;
        }
        ++line_;
        start = next;
    }
    return true;
}

bool TLongReader::Finish(std::string& error) {
    // An unterminated last line, or a CR ending the text, still counts as a line before csv_fini
    // delivers any record left open.
    if (pendingCr_ || lineOpen_) ++line_;
    pendingCr_ = lineOpen_ = false;
    csv_fini(parser_.get(), OnField, OnRecordEnd, this);
    // Fewer than HeldRecords records were seen, so the header and marks are decided here; with no
    // record at all there is nothing to decide from.
    if (!decided_) {
        if (held_.empty()) {
            error = "The table holds no data: every line is empty.";
            return false;
        }
        Decide();
    }
    if (!countError_.empty()) {
        error = countError_;
        // A count error discards every row read so far.
        columns_ = TLongColumns();
        return false;
    }
    return true;
}

void TLongReader::Record(std::int64_t line) {
    // A line of blanks or of separators alone counts as an empty line.
    if (std::all_of(fields_.begin(), fields_.end(), [](std::string_view f) { return f.empty(); }))
        return;
    if (decided_) {
        AddData(fields_, line);
        return;
    }
    held_.emplace_back(fields_.begin(), fields_.end());
    heldLines_.push_back(line);
    // The decision comes at 1001 records: a possible header plus a thousand rows.
    if (held_.size() == HeldRecords) Decide();
}

void TLongReader::Decide() {
    decided_ = true;
    TLongColumns& table = columns_;
    table.Separator = separator_;
    const std::vector<std::string>& first = held_.front();
    const std::size_t columns = first.size();
    expected_ = columns;
    firstLine_ = heldLines_.front();
    // DecimalComma 1 forces comma, 0 forces point, and a negative value leaves it to votes.
    if (options_.DecimalComma >= 0) {
        table.CommaColumns.assign(columns, options_.DecimalComma == 1);
    } else {
        // As ReadTable decides them: the rows after the first, a thousand at most.
        std::vector<TDecimalMarkVote> votes(columns);
        // The first record is skipped, as it may be a header, unless it is the only one; a short
        // row votes only for the columns it has.
        const std::size_t from = held_.size() > 1 ? 1 : 0;
        for (std::size_t r = from; r < held_.size(); ++r)
            for (std::size_t c = 0; c < columns && c < held_[r].size(); ++c)
                votes[c].Add(held_[r][c]);
        table.CommaColumns.assign(columns, false);
        for (std::size_t c = 0; c < columns; ++c) table.CommaColumns[c] = votes[c].Comma();
    }
    // The table counts as decimal-comma when any column is.
    table.DecimalComma = std::find(table.CommaColumns.begin(), table.CommaColumns.end(), true) !=
                         table.CommaColumns.end();
    if (options_.Header >= 0) {
        table.HasHeader = options_.Header == 1;
    } else {
        // Unless forced, the first record is a header when any non-empty field fails to read as a
        // number with its column's mark: "Name,Value" is a header, "1,2" or ",2" is not.
        bool allNumbers = true;
        for (std::size_t c = 0; c < columns; ++c) {
            double value;
            allNumbers = allNumbers && (first[c].empty() ||
                                        TableFieldToNumber(first[c], table.CommaColumns[c], value));
        }
        table.HasHeader = !allNumbers;
        table.HeaderDetected = table.HasHeader;
    }
    table.Header.assign(columns, std::string());
    if (table.HasHeader) table.Header = first;
    // Empty names are filled in by position: an empty third name becomes "Column 3".
    for (std::size_t c = 0; c < columns; ++c)
        if (table.Header[c].empty()) table.Header[c] = "Column " + std::to_string(c + 1);
    int value = -1;
    std::vector<int> names;
    // The chooser sees the names and marks and picks the value column and the name columns;
    // without a chooser nothing is kept (value -1, no names).
    if (choose_) choose_(table, value, names);
    table.KeepColumns(value, names);
    // After KeepColumns, so the value column index and its mark are known.
    PrepareQuickLines();
    if (expectedBytes_ > 0) {
        // Room for the rows the file's size suggests, from the length of the first lines;
        // pages of it that no row reaches are never touched.
        std::size_t bytes = 0;
        // Per record, the field count stands in for its separators and line end; e.g. a
        // 2,000,000-byte file averaging 20 bytes a row reserves 2,000,000 / 20 * 1.05 + 16 =
        // 105,016 rows.
        for (const auto& record : held_) {
            bytes += record.size();
            for (const std::string& field : record) bytes += field.size();
        }
        const double perRow = static_cast<double>(bytes) / static_cast<double>(held_.size());
        table.Reserve(
            static_cast<std::size_t>(static_cast<double>(expectedBytes_) / perRow * 1.05) + 16);
    }
    // Moved into locals so the held copies are released when Decide returns and held_ is left
    // empty.
    std::vector<std::vector<std::string>> held = std::move(held_);
    std::vector<std::int64_t> lines = std::move(heldLines_);
    held_.clear();
    heldLines_.clear();
    std::vector<std::string_view> fields;
    for (std::size_t r = 0; r < held.size(); ++r) {
        fields.assign(held[r].begin(), held[r].end());
        // The first record defines the field count, so it is added without a check, and only when
        // it is data.
        if (r == 0) {
            if (!table.HasHeader) {
                table.AddRowLine(lines[r]);
                table.AddRow(fields.size(), [&](std::size_t c) { return fields[c]; });
            }
            continue;
        }
        AddData(fields, lines[r]);
    }
}

void TLongReader::AddData(const std::vector<std::string_view>& fields, std::int64_t line) {
    if (!countError_.empty()) return;
    const std::size_t count = fields.size();
    if (count != expected_) {
        // When the separator is a comma and an extra field is all digits, e.g. "a,1,5" with 2
        // expected, the message is told a decimal comma may have split a number.
        countError_ = FieldCountMessage(line, count, expected_, columns_.HasHeader, firstLine_,
                                        separator_ == ',' && count > expected_ &&
                                            std::any_of(fields.begin() +
                                                            static_cast<std::ptrdiff_t>(expected_),
                                                        fields.end(), IsDigits));
        return;
    }
    columns_.AddRowLine(line);
    columns_.AddRow(count, [&](std::size_t c) { return fields[c]; });
}

}   // namespace

namespace {

// A quick hash of a short name: eight bytes at a time, multiplied and folded.
std::uint64_t NameHash(std::string_view name) {
    constexpr std::uint64_t K = 0x9E3779B97F4A7C15ULL;
    // Seeding with the length keeps names that differ only by trailing zero bytes apart, since the
    // last chunk is zero-padded.
    std::uint64_t h = name.size() * K;
    const char* p = name.data();
    std::size_t n = name.size();
    for (; n >= 8; p += 8, n -= 8) {
        std::uint64_t chunk;
        std::memcpy(&chunk, p, 8);
        h = (h ^ chunk) * K;
        h ^= h >> 29;
    }
    if (n > 0) {
        std::uint64_t chunk = 0;
        std::memcpy(&chunk, p, n);
        h = (h ^ chunk) * K;
        h ^= h >> 29;
    }
    // Folds the high half into the low.
    return h ^ (h >> 32);
}

}   // namespace

// The index in the result is the name's id.
std::vector<std::string> TNameColumn::Names() const {
    std::vector<std::string> names;
    names.reserve(static_cast<std::size_t>(Count()));
    for (int i = 0; i < Count(); ++i) names.emplace_back(Name(i));
    return names;
}

namespace {

// memcpy allows an unaligned read; the swap on big-endian hosts puts the first byte in the low
// byte everywhere, so keys match across hosts.
std::uint32_t LittleEndian32(const char* p) {
    std::uint32_t word;
    std::memcpy(&word, p, 4);
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap32(word);
    return word;
}

// The key of a name of one to eight bytes: its bytes packed into one word, so that two names
// of one length are equal exactly when their keys are. Reads no byte outside the name.
std::uint64_t ShortKey(const char* p, std::size_t n) {
    // For n = 6 the high word holds bytes 2..5 and the shift by 16 drops bytes 2 and 3, already in
    // the low word, leaving bytes 4 and 5 in bits 32..47; for n = 4 the shift of 32 leaves
    // nothing.
    if (n >= 4) {
        // The first four bytes, and the last n - 4 of the four that end the name.
        const std::uint64_t high = LittleEndian32(p + n - 4);
        return LittleEndian32(p) | (high >> (8 * (8 - n)) << 32);
    }
    const auto byte = [p](std::size_t i) {
        return std::uint64_t{static_cast<unsigned char>(p[i])};
    };
    // For n = 1 this reads byte 0 three times, for n = 2 bytes 0,1,1, and for n = 3 bytes 0,1,2,
    // so every byte is covered.
    return byte(0) | byte(n >> 1) << 8 | byte(n - 1) << 16;
}

}   // namespace

// slots must be a power of two: shift_ comes from its trailing zero count and probing wraps with
// slots - 1; -1 marks an empty slot, and every stored name is reinserted by linear probing.
void TNameColumn::Rehash(std::size_t slots) {
    slots_.assign(slots, -1);
    shift_ = 64 - std::countr_zero(slots);
    for (std::size_t k = 0; k < keys_.size(); ++k) {
        std::size_t i = Slot(keys_[k], Length(k));
        while (slots_[i] >= 0) i = (i + 1) & (slots - 1);
        slots_[i] = static_cast<std::int32_t>(k);
    }
}

// Names are appended end to end in text_, with ends_ marking where each stops; the slot is the
// empty one the caller's probe found.
int TNameColumn::Insert(std::string_view name, std::uint64_t key, std::size_t slot) {
    const int id = Count();
    text_.append(name);
    ends_.push_back(text_.size());
    keys_.push_back(key);
    slots_[slot] = id;
    // The table stays at most half full: with 16 slots, the ninth name (18 > 16) doubles it to 32.
    if (keys_.size() * 2 > slots_.size()) Rehash(slots_.size() * 2);
    return last_ = id;
}

// Returns the id of name, adding it when new; last_ caches the latest hit, since consecutive rows
// often repeat a name.
int TNameColumn::Add(std::string_view name) {
    if (slots_.empty()) Rehash(16);
    const std::size_t mask = slots_.size() - 1;
    // A short name's key holds all its bytes, so equal key and length mean equal text with no byte
    // comparison.
    if (name.size() <= ShortName && !name.empty()) {
        const std::uint64_t key = ShortKey(name.data(), name.size());
        if (last_ >= 0 && Is(last_, key, name.size())) return last_;
        std::size_t i = Slot(key, name.size());
        for (; slots_[i] >= 0; i = (i + 1) & mask)
            if (Is(slots_[i], key, name.size())) return last_ = slots_[i];
        return Insert(name, key, i);
    }
    if (last_ >= 0 && Name(last_) == name) return last_;
    const std::uint64_t key = NameHash(name);
    std::size_t i = Slot(key, name.size());
    // Longer names can share a hash, so a match also needs equal text.
    for (; slots_[i] >= 0; i = (i + 1) & mask)
        if (Is(slots_[i], key, name.size()) && Name(slots_[i]) == name) return last_ = slots_[i];
    return Insert(name, key, i);
}

// Row ids stay 8-bit until an id reaches 0xFF, then 16-bit until 0xFFFF, then 32-bit; the missing
// marker of each width is translated, and capacity carries over so the reserved room is kept.
void TNameColumn::Widen() {
    if (width_ == 1) {
        medium_.reserve(narrow_.capacity());
        for (std::uint8_t id : narrow_) medium_.push_back(id == 0xFF ? 0xFFFF : id);
        TRowVector<std::uint8_t>().swap(narrow_);
        width_ = 2;
    } else {
        wide_.reserve(medium_.capacity());
        for (std::uint16_t id : medium_) wide_.push_back(id == 0xFFFF ? -1 : id);
        TRowVector<std::uint16_t>().swap(medium_);
        width_ = 4;
    }
}

void TNameColumn::Reserve(std::size_t rows) {
    switch (width_) {
        case 1: narrow_.reserve(rows); break;
        case 2: medium_.reserve(rows); break;
        default: wide_.reserve(rows);
    }
}

void TNameColumn::AddRow(std::string_view field) {
    int id = -1;
    // An empty field stores the missing marker, and firstEmpty_ keeps the first such row.
    if (field.empty()) {
        if (firstEmpty_ < 0) firstEmpty_ = static_cast<std::int64_t>(rows_);
    } else {
        id = Add(field);
        while ((width_ == 1 && id >= 0xFF) || (width_ == 2 && id >= 0xFFFF)) Widen();
    }
    switch (width_) {
        case 1: narrow_.push_back(id < 0 ? 0xFF : static_cast<std::uint8_t>(id)); break;
        case 2: medium_.push_back(id < 0 ? 0xFFFF : static_cast<std::uint16_t>(id)); break;
        default: wide_.push_back(id);
    }
    ++rows_;
}

TLocaleFormat TValueColumn::Format() const {
    // Pairs ',' with '.' for a decimal-comma column and the reverse otherwise.
    return decimalComma_ ? TLocaleFormat{',', '.'} : TLocaleFormat{'.', ','};
}

// Copies the 32-bit digits into the 64-bit array, keeping its reserved room, and frees the 32-bit
// one.
void TValueColumn::Widen() {
    digits_.reserve(digits32_.capacity());
    digits_.assign(digits32_.begin(), digits32_.end());
    TRowVector<std::int32_t>().swap(digits32_);
    wide_ = true;
}

void TValueColumn::Reserve(std::size_t rows) {
    exponents_.reserve(rows);
    if (wide_)
        digits_.reserve(rows);
    else
        digits32_.reserve(rows);
}

// Values are tried from fastest to slowest: a plain field such as "3.25" stores digits 325 and
// exponent -2; an empty or unreadable field stores a marker; any other number is stored exactly
// when it fits, else set aside with its text.
void TValueColumn::AddRow(std::string_view field) {
    std::int64_t digits = 0;
    int exponent = 0;
    if (PlainField(field, decimalComma_ ? ',' : '.', digits, exponent) &&
        (digits < 0 ? -digits : digits) < ExactDigits && exponent >= -22 && exponent <= 22) {
        PushDigits(digits);
        exponents_.push_back(static_cast<std::int16_t>(exponent));
        return;
    }
    double value = 0;
    if (field.empty() || !TableFieldToNumber(field, decimalComma_, value)) {
        // Only the first bad row and its text are kept.
        if (firstBad_ < 0) {
            firstBad_ = static_cast<std::int64_t>(exponents_.size());
            firstBadText_ = field;
        }
        PushDigits(0);
        exponents_.push_back(field.empty() ? Empty : NotANumber);
        return;
    }
    TDecimal decimal;
    // A negative zero would lose its sign as digits 0, so it is set aside with its text.
    if (TextToDecimal(field, decimal, Format()) && !(decimal.Negative && decimal.Digits == 0) &&
        decimal.Digits < static_cast<unsigned __int128>(ExactDigits) && decimal.Exponent >= -22 &&
        decimal.Exponent <= 22) {
        const auto d = static_cast<std::int64_t>(decimal.Digits);
        PushDigits(decimal.Negative ? -d : d);
        exponents_.push_back(static_cast<std::int16_t>(decimal.Exponent));
        return;
    }
    // Here the digits hold an index into aside_, not a number.
    PushDigits(static_cast<std::int64_t>(aside_.size()));
    exponents_.push_back(Aside);
    aside_.push_back({std::string(field), value});
}

// Example: digits 325 with exponent -2 gives 325 / 100 = 3.25; a set-aside row returns its stored
// double.
double TValueColumn::Value(std::size_t row) const {
    const int exponent = exponents_[row];
    if (exponent == Aside) return aside_[static_cast<std::size_t>(Digits(row))].Value;
    const auto digits = static_cast<double>(Digits(row));
    return exponent >= 0 ? digits * ExactPowers[static_cast<std::size_t>(exponent)]
                         : digits / ExactPowers[static_cast<std::size_t>(-exponent)];
}

bool TValueColumn::Decimal(std::size_t row, TDecimal& decimal) const {
    const int exponent = exponents_[row];
    // A set-aside row is parsed again from its kept text; the others are rebuilt from their sign,
    // magnitude and exponent.
    if (exponent == Aside)
        return TextToDecimal(aside_[static_cast<std::size_t>(Digits(row))].Text, decimal, Format());
    const std::int64_t digits = Digits(row);
    decimal.Negative = digits < 0;
    decimal.Digits = static_cast<unsigned __int128>(digits < 0 ? -digits : digits);
    decimal.Exponent = exponent;
    return true;
}

std::string TValueColumn::CellText(std::size_t row, char decimalSeparator) const {
    // A set-aside row's own text is reformatted with the requested separator.
    if (exponents_[row] == Aside)
        return PlainNumberText(aside_[static_cast<std::size_t>(Digits(row))].Text, Format(),
                               decimalSeparator);
    TDecimal decimal;
    Decimal(row, decimal);
    return PlainDecimalText(decimal, decimalSeparator);
}

std::int64_t TLongColumns::RowLine(std::int64_t row) const {
    // lineSteps_ holds (first row, its line) pairs in row order; upper_bound finds the last step
    // at or before row. With steps (0,2) and (5,9), row 7 gives 9 + 2 = 11 and row 3 gives 2 + 3 =
    // 5; with no steps, row + 1.
    const auto step =
        std::upper_bound(lineSteps_.begin(), lineSteps_.end(), row,
                         [](std::int64_t r, const std::pair<std::int64_t, std::int64_t>& s) {
        return r < s.first;
        });
    if (step == lineSteps_.begin()) return row + 1;
    const auto& [from, line] = *(step - 1);
    return line + (row - from);
}

void TLongColumns::AddRowLine(std::int64_t line) {
    if (Rows == 0 || lastLine_ + 1 != line) lineSteps_.emplace_back(Rows, line);
    lastLine_ = line;
}

void TLongColumns::Reserve(std::size_t rows) {
    if (ValueColumnIndex >= 0) Values.Reserve(rows);
    for (TNameColumn& column : NameColumns) column.Reserve(rows);
}

// An out-of-range value index becomes -1, and out-of-range or repeated name indexes are skipped;
// NameColumnIndex maps each table column to its name column or -1, and kept_ lists kept table
// columns in order.
void TLongColumns::KeepColumns(int value, const std::vector<int>& names) {
    const int columns = ColumnCount();
    ValueColumnIndex = value >= 0 && value < columns ? value : -1;
    Values = TValueColumn(ColumnDecimalComma(ValueColumnIndex));
    NameColumnIndex.assign(static_cast<std::size_t>(columns), -1);
    NameColumns.clear();
    kept_.clear();
    for (int c : names) {
        if (c < 0 || c >= columns || NameColumnIndex[static_cast<std::size_t>(c)] >= 0) continue;
        NameColumnIndex[static_cast<std::size_t>(c)] = static_cast<int>(NameColumns.size());
        NameColumns.emplace_back();
        kept_.push_back(c);
    }
}

// Feeds the text in parts of partBytes bytes (0 means one part), so a split line takes the same
// path as a file read in parts.
bool ReadLongColumns(std::string_view text, const TTableReadOptions& options,
                     const TLongColumnChooser& choose, TLongColumns& columns, std::string& error,
                     std::size_t partBytes) {
    columns = TLongColumns();
    TLongReader reader(options, choose, columns, text.size());
    const char separator = options.Separator ? options.Separator : DetectSeparator(text);
    if (!reader.Start(separator, error)) return false;
    if (partBytes == 0) partBytes = text.size();
    for (std::size_t at = 0; at < text.size(); at += partBytes)
        if (!reader.Feed(text.substr(at, partBytes), error)) return false;
    return reader.Finish(error);
}

bool ReadLongColumnsFile(const std::string& name, const TTableReadOptions& options,
                         const TLongColumnChooser& choose, TLongColumns& columns,
                         std::string& error) {
    columns = TLongColumns();
    const TDataFileCheck check = CheckDataFile(name);
    if (!check.Ok()) {
        error = check.Message;
        return false;
    }
    TTextFileParts file;
    // The separator is found in the first TableSampleBytes, and from whether the text is
    // longer.
    if (!file.Open(name, TableSampleBytes + 1, 0, error)) return false;
    const char separator = options.Separator ? options.Separator : DetectSeparator(file.Start());
    std::error_code failed;
    const std::uintmax_t size = std::filesystem::file_size(name, failed);
    // The file size only sizes the reservation; when it cannot be read, 0 skips it.
    TLongReader reader(options, choose, columns, failed ? 0 : size);
    if (!reader.Start(separator, error)) return false;
    bool fed = true;
    std::string feedError;
    if (!file.ReadParts(
            0,
            [&](std::string_view part) {
        // A failed feed cannot stop the reading, so later parts are ignored and the error is
        // returned once reading ends.
        if (fed) fed = reader.Feed(part, feedError);
            },
            error))
        return false;
    if (!fed) {
        error = feedError;
        return false;
    }
    return reader.Finish(error);
}

// Builds the columns from an already read table, copying its settings and adding each row with its
// line; rows are not checked against the header's field count.
void TakeLongColumns(const TTable& table, int value, const std::vector<int>& names,
                     TLongColumns& columns) {
    columns = TLongColumns();
    columns.Header = table.Header;
    columns.Separator = table.Separator;
    columns.DecimalComma = table.DecimalComma;
    columns.CommaColumns = table.CommaColumns;
    columns.HasHeader = table.HasHeader;
    columns.HeaderDetected = table.HeaderDetected;
    columns.KeepColumns(value, names);
    for (std::size_t r = 0; r < table.Rows.size(); ++r) {
        columns.AddRowLine(table.RowLines[r]);
        const auto& row = table.Rows[r];
        columns.AddRow(row.size(), [&](std::size_t c) { return std::string_view(row[c]); });
    }
}
