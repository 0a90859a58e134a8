// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the command-line tool in-process on arbitrary bytes saved as a data file, as a user
// would from a shell: "--report" (text or JSON, with a transform) and "--export" to a native or
// delimited file. The first byte chooses the input's extension, the export format, the
// transform and the report format; the rest is the file. Every run must end with one of the
// documented exit statuses, never by an exception or a signal; a successful export must have
// written its file; and a native file exported natively must report exactly as the original.
// With bit 0x40 of the first byte a .csv/.txt input is read as a long table: two more bytes
// choose the table options (value, subject and factor columns, header, separator, decimal
// comma, dropping incomplete subjects), and a table exported to a native file must report
// exactly as the table itself.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/CommandLine.h"
#include "design/Design.h"
#include "files/DataBlock.h"
#include "files/NativeFile.h"
#include "files/TextFileIO.h"
#include "fuzz/FuzzSupport.h"

namespace {

// Keeps each input cheap: a sheet of millions of cells or a design of thousands of conditions
// (whose pairwise comparisons grow with the square) tells the fuzzer nothing new.
constexpr std::int64_t MaxFuzzCells = 200'000;
constexpr std::int64_t MaxFuzzConditions = 200;

const char* const Extensions[3] = {".vrz", ".csv", ".txt"};
const char* const Transforms[8] = {"none",   "sqrt",  "log",  "reciprocal",
                                   "arcsin", "-sqrt", "-log", "-reciprocal"};

// A folder of this process's own for the files, in memory where the system offers it.
const std::string& WorkFolder() {
    static const std::string folder = [] {
        std::string pattern = access("/dev/shm", W_OK) == 0 ? "/dev/shm/varidex-fuzz-XXXXXX"
                                                            : "/tmp/varidex-fuzz-XXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        FUZZ_CHECK(mkdtemp(name.data()) != nullptr);
        return std::string(name.data());
    }();
    return folder;
}

bool WriteBytes(const std::string& name, std::string_view bytes) {
    std::ofstream file(name, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}

// True when opening the bytes stays within the fuzzing budget.
bool CheapEnough(std::string_view bytes, bool native) {
    const std::string text = DecodeFileText(bytes);
    std::string_view block = text;
    if (native) {
        const TNativeHeader header = ParseNativeHeader(text);
        if (header.Status == TNativeHeader::Ok) {
            TDesign design;
            ApplyNativeHeader(design, header);
            TMessages messages;
            design.Kind = KindFromFactors(design, messages);
            if (ConditionCount(design) > MaxFuzzConditions) return false;
            block.remove_prefix(header.DataStart);
        }
    }
    const TDataBlockSize size = MeasureDataBlock(block);
    return size.Lines * size.Widest <= MaxFuzzCells;
}

// Runs the tool with standard output captured and standard error dropped (or kept in error).
int RunTool(const std::vector<std::string>& args, std::string& output,
            std::string* error = nullptr) {
    std::ostringstream out;
    std::ostringstream err;
    std::streambuf* const coutBuffer = std::cout.rdbuf(out.rdbuf());
    std::streambuf* const cerrBuffer = std::cerr.rdbuf(err.rdbuf());
    bool handled = false;
    const int status = RunCommandLine(args, handled, TLocaleFormat{});
    std::cout.rdbuf(coutBuffer);
    std::cerr.rdbuf(cerrBuffer);
    FUZZ_CHECK(handled);
    output = out.str();
    if (error) *error = err.str();
    return status;
}

// The report of the saved file must be the one of the file it was saved from.
void CheckSameReport(const std::string& saved, const std::string& transform,
                     const std::string& format, int reported, const std::string& report) {
    std::string again;
    const int status =
        RunTool({"--report", saved, "--transform", transform, "--format", format}, again);
    FUZZ_CHECK(status == reported);
    FUZZ_CHECK(again == report);
}

int RunTable(std::string_view bytes, const char* extension, const std::vector<std::string>& options,
             const std::string& transform, const std::string& format) {
    const std::string input = WorkFolder() + "/table" + extension;
    const std::string output = WorkFolder() + "/table-out.vrz";
    FUZZ_CHECK(WriteBytes(input, bytes));
    ::unlink(output.c_str());
    std::vector<std::string> args = {"--report", input,      "--transform",
                                     transform,  "--format", format};
    args.insert(args.end(), options.begin(), options.end());
    std::string report;
    const int reported = RunTool(args, report);
    FUZZ_CHECK(reported == 0 || reported == 1 || reported == 2);
    FUZZ_CHECK(reported == 0 || reported == 1 || report.empty());

    args = {"--export", output, input};
    args.insert(args.end(), options.begin(), options.end());
    std::string ignored, warnings;
    const int exported = RunTool(args, ignored, &warnings);
    FUZZ_CHECK(exported == 0 || exported == 2);
    FUZZ_CHECK(exported != 0 || IsExistingFile(output));
    // The reshaped table saved natively holds the same design and values: the same report,
    // unless the export said that names had to change.
    const bool renamed = warnings.find("cannot keep ':' or line breaks") != std::string::npos;
    if (exported == 0 && reported != 2 && !renamed)
        CheckSameReport(output, transform, format, reported, report);
    return 0;
}

// A long table's options from two bytes.
std::vector<std::string> TableOptions(unsigned first, unsigned second) {
    static const char* const subjects[3] = {nullptr, "1", "2"};
    static const char* const headers[3] = {nullptr, "yes", "no"};
    static const char* const separators[4] = {nullptr, ",", ";", "tab"};
    std::vector<std::string> options = {"--value=" + std::to_string(1 + first % 4)};
    if (const char* subject = subjects[first / 4 % 3])
        options.push_back(std::string("--subject=") + subject);
    const unsigned factors = first / 12 % 4;
    if (factors & 1) options.push_back("--between=2");
    if (factors & 2) options.push_back("--within=3");
    if (const char* header = headers[first / 48 % 3])
        options.push_back(std::string("--header=") + header);
    if (const char* separator = separators[second % 4])
        options.push_back(std::string("--separator=") + separator);
    if (second & 4) options.push_back("--decimal-comma");
    if (second & 8) options.push_back("--drop-incomplete");
    return options;
}

// Long tables stay small: every distinct level can become a condition, and the pairs grow with
// the square of the conditions.
constexpr std::int64_t MaxFuzzTableLines = 120;

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const unsigned choice = data[0];
    const int inputFormat = static_cast<int>(choice % 3);
    const int outputFormat = static_cast<int>((choice / 3) % 3);
    const bool table = (choice & 0x40) && inputFormat != 0;
    const std::size_t skipped = table ? 3 : 1;
    if (size < skipped) return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data + skipped), size - skipped);
    if (!CheapEnough(bytes, inputFormat == 0)) return 0;
    if (table) {
        if (MeasureDataBlock(DecodeFileText(bytes)).Lines > MaxFuzzTableLines) return 0;
        return RunTable(bytes, Extensions[inputFormat], TableOptions(data[1], data[2]),
                        Transforms[(choice / 9) % 8], (choice & 0x80) ? "json" : "text");
    }

    const std::string input = WorkFolder() + "/in" + Extensions[inputFormat];
    const std::string output = WorkFolder() + "/out" + Extensions[outputFormat];
    FUZZ_CHECK(WriteBytes(input, bytes));
    ::unlink(output.c_str());

    const std::string transform = Transforms[(choice / 9) % 8];
    const std::string format = (choice & 0x80) ? "json" : "text";
    std::string report;
    const int reported =
        RunTool({"--report", input, "--transform", transform, "--format", format}, report);
    FUZZ_CHECK(reported == 0 || reported == 1 || reported == 2);
    FUZZ_CHECK(reported == 0 || reported == 1 || report.empty());

    std::string ignored;
    const int exported = RunTool({"--export", output, input}, ignored);
    FUZZ_CHECK(exported == 0 || exported == 2);
    FUZZ_CHECK(exported != 0 || IsExistingFile(output));

    // A native file saved natively holds the same design and cells: the same report.
    if (exported == 0 && inputFormat == 0 && outputFormat == 0)
        CheckSameReport(output, transform, format, reported, report);
    return 0;
}
