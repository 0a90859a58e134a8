#include "app/TableCommand.h"

#include "app/CommandLine.h"
#include "app/Document.h"
#include "app/PlatformServices.h"
#include "files/LongTable.h"
#include "files/TableReader.h"
#include "files/TextFileIO.h"
#include "sheet/Sheet.h"
#include "stats/NumberFormat.h"

namespace {

std::vector<std::string> SplitList(const std::string& text) {
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    while (true) {
        const auto comma = text.find(',', start);
        parts.push_back(text.substr(start, comma == std::string::npos ? std::string::npos
                                                                       : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return parts;
}

// The column named by arg, or -1 with the message shown.
int ColumnOf(const TTable& table, const std::string& name, const std::string& option) {
    const int column = FindTableColumn(table, name);
    if (column < 0)
        Platform().ShowMessage("The table has no column " + name + " (" + option + ").",
                               TMessageKind::Error);
    return column;
}

}  // namespace

bool ExtractTableOptions(std::vector<std::string>& args, TTableCommandOptions& options,
                         std::string& problem) {
    std::vector<std::string> rest;
    bool valueGiven = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--drop-incomplete" || arg == "--decimal-comma") {
            (arg == "--drop-incomplete" ? options.DropIncomplete : options.DecimalComma) = true;
            options.Used = true;
            continue;
        }
        if (arg != "--value" && arg != "--subject" && arg != "--between" && arg != "--within" &&
            arg != "--separator") {
            rest.push_back(arg);
            continue;
        }
        if (i + 1 >= args.size() || args[i + 1].empty()) {
            problem = arg + " needs a value";
            return false;
        }
        const std::string& value = args[++i];
        options.Used = true;
        if (arg == "--value") {
            options.Value = value;
            valueGiven = true;
        } else if (arg == "--subject") {
            options.Subject = value;
        } else if (arg == "--between" || arg == "--within") {
            for (const std::string& column : SplitList(value)) {
                if (column.empty()) {
                    problem = "invalid value " + value + " for " + arg;
                    return false;
                }
                (arg == "--between" ? options.Between : options.Within).push_back(column);
            }
        } else if (value == "," || value == ";" || value == "tab") {
            options.Separator = value == "tab" ? '\t' : value[0];
        } else {
            problem = "invalid value " + value + " for --separator (, ; or tab)";
            return false;
        }
    }
    if (options.Used && !valueGiven) {
        problem = "the table options need --value COL";
        return false;
    }
    args = std::move(rest);
    return true;
}

bool OpenDataForCommand(TDocument& doc, const std::string& file,
                        const TTableCommandOptions& options, bool valuesOnly) {
    if (!options.Used) return OpenFileForCommand(doc, file, valuesOnly);
    if (!IsExistingFile(file)) {
        Platform().ShowMessage("No such data file: " + file, TMessageKind::Error);
        return false;
    }
    std::string text, error;
    if (!ReadTextFile(file, text, error)) {
        Platform().ShowMessage(error, TMessageKind::Error);
        return false;
    }
    TTableReadOptions readOptions;
    readOptions.Separator = options.Separator;
    if (options.DecimalComma) readOptions.DecimalComma = 1;
    TTable table;
    if (!ReadTable(text, readOptions, table, error)) {
        Platform().ShowMessage(error, TMessageKind::Error);
        return false;
    }
    TLongSpec spec;
    spec.DropIncomplete = options.DropIncomplete;
    spec.Value = ColumnOf(table, options.Value, "--value");
    if (spec.Value < 0) return false;
    if (!options.Subject.empty()) {
        spec.Subject = ColumnOf(table, options.Subject, "--subject");
        if (spec.Subject < 0) return false;
    }
    for (const std::string& name : options.Between) {
        spec.Between.push_back(ColumnOf(table, name, "--between"));
        if (spec.Between.back() < 0) return false;
    }
    for (const std::string& name : options.Within) {
        spec.Within.push_back(ColumnOf(table, name, "--within"));
        if (spec.Within.back() < 0) return false;
    }
    TTableImport result;
    if (!ReshapeLongTable(table, spec, LocaleFormat().DecimalSeparator, result, error)) {
        Platform().ShowMessage(error, TMessageKind::Error);
        return false;
    }
    doc.ImportTable(file, result);
    return true;
}
