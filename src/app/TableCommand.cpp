// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/TableCommand.h"

#include <algorithm>

#include "app/CommandGuard.h"
#include "app/CommandLine.h"
#include "app/Document.h"
#include "app/PlatformServices.h"
#include "files/DataFileOpener.h"
#include "files/LongColumns.h"
#include "files/LongTable.h"
#include "files/TableReader.h"
#include "files/TextFileIO.h"
#include "results/Results.h"
#include "sheet/CellBuffer.h"
#include "sheet/Sheet.h"
#include "stats/NumberFormat.h"

namespace {

// The column a command-line argument names, or -1 with the message shown.
int ColumnOf(const TLongColumns& table, const std::string& name, const std::string& option,
             IPlatformServices& platform) {
    // FindTableColumn gives a negative index when no header name or column number matches; the
    // option in the message tells which argument was wrong.
    const int column = FindTableColumn(table.Header, name);
    if (column < 0)
        platform.ShowMessage("The table has no column " + name + " (" + option + ").",
                             TMessageKind::Error);
    return column;
}

}   // namespace

bool OpenDataForCommand(TDocument& doc, const std::string& file,
                        const TTableCommandOptions& options, TOpenFor purpose) {
    // Without any table option the file opens as File > Open does, and none of the long-table
    // steps run.
    if (!options.Used) return OpenFileForCommand(doc, file, purpose);
    IPlatformServices& platform = doc.Platform();
    TTableReadOptions readOptions;
    readOptions.Separator = options.Separator;
    if (options.DecimalComma) readOptions.DecimalComma = 1;
    readOptions.Header = options.Header;
    // Only the columns the options name are kept; a name that is no column is said once the
    // whole table has been read, as a table that cannot be read is said first.
    const auto choose = [&options](const TLongColumns& table, int& value, std::vector<int>& names) {
        value = FindTableColumn(table.Header, options.Value);
        if (!options.Subject.empty())
            names.push_back(FindTableColumn(table.Header, options.Subject));
        for (const std::string& name : options.Between)
            names.push_back(FindTableColumn(table.Header, name));
        for (const std::string& name : options.Within)
            names.push_back(FindTableColumn(table.Header, name));
    };
    // Held in a shared pointer because it is moved into ReshapeLongColumns below.
    auto table = std::make_shared<TLongColumns>();
    std::string error;
    if (!ReadLongColumnsFile(file, readOptions, choose, *table, error)) {
        platform.ShowMessage(error, TMessageKind::Error);
        return false;
    }
    TLongSpec spec;
    spec.DropIncomplete = options.DropIncomplete;
    // Each name is looked up again in the order value, subject, between, within; the first one
    // missing ends the command with its one message.
    spec.Value = ColumnOf(*table, options.Value, "--value", platform);
    if (spec.Value < 0) return false;
    if (!options.Subject.empty()) {
        spec.Subject = ColumnOf(*table, options.Subject, "--subject", platform);
        if (spec.Subject < 0) return false;
    }
    for (const std::string& name : options.Between) {
        spec.Between.push_back(ColumnOf(*table, name, "--between", platform));
        if (spec.Between.back() < 0) return false;
    }
    for (const std::string& name : options.Within) {
        spec.Within.push_back(ColumnOf(*table, name, "--within", platform));
        if (spec.Within.back() < 0) return false;
    }
    // Said before the reshaping, which a data line lost to the header may make fail.
    const std::string note = HeaderNumberNote(table->HeaderDetected, table->Header, spec.Value);
    // An empty note means there is nothing to say; the warning does not stop the command.
    if (!note.empty())
        platform.ShowMessage(note + " Give --header no if line 1 holds data.",
                             TMessageKind::Warning);
    for (const auto& [name, levels] : options.Levels) {
        const int column = ColumnOf(*table, name, "--levels", platform);
        if (column < 0) return false;
        // A --levels column must be a factor: it counts as one when it is named at least once in
        // --between or --within.
        const bool factor = std::count(spec.Between.begin(), spec.Between.end(), column) +
                                std::count(spec.Within.begin(), spec.Within.end(), column) >
                            0;
        if (!factor) {
            platform.ShowMessage("The column " + name +
                                     " is no factor (--levels): name it in --between or --within.",
                                 TMessageKind::Error);
            return false;
        }
        // A second --levels for the same column replaces the first.
        spec.LevelOrder[column] = levels;
    }
    TTableImport result;
    // The table is moved in and is not to be used after this call.
    if (!ReshapeLongColumns(std::move(table), spec, doc.NumberFormat.DecimalSeparator, result,
                            error)) {
        platform.ShowMessage(error, TMessageKind::Error);
        return false;
    }
    // Any purpose but Values imports the reshaped table into the sheet; only Values fills the cell
    // buffer directly.
    if (purpose != TOpenFor::Values) {
        doc.ImportTable(file, result);
        return true;
    }
    // An analysis alone: the cells go straight into the buffer, without a sheet of texts.
    doc.Design = result.Design;
    // Marked as specified, so that OpenAndAnalyse goes on to the analysis.
    doc.DesignUnspecified = false;
    doc.DataFileName = file;
    // An existing buffer is reused; one is made only when the document has none.
    if (!doc.Buffer) doc.Buffer = std::make_unique<TCellBuffer>();
    result.Cells->FillBuffer(*doc.Buffer, doc.NumberFormat);
    for (const std::string& text : result.Notes)
        platform.ShowMessage(text, TMessageKind::Information);
    return true;
}

TExitStatus OpenAndAnalyse(TDocument& doc, const TCommandPlatformServices& services,
                           const std::string& file, const TTableCommandOptions& options,
                           TTransform transform,
                           const std::function<TExitStatus(TDocument&)>& prepare) {
    // A long table is reshaped into the buffer; any other file read into it as numbers.
    if (!OpenDataForCommand(doc, file, options, TOpenFor::Values)) return TExitStatus::Failed;
    // A text file has no design; opening it has already said so.
    if (doc.DesignUnspecified) return TExitStatus::Failed;
    if (prepare) {
        const TExitStatus prepared = prepare(doc);
        if (prepared != TExitStatus::Succeeded) return prepared;
    }
    doc.Transform = transform;
    // The count taken before the analysis tells whether it said why it failed; the general message
    // is shown only when it added none, so the reason is never given twice.
    const int messagesBefore = services.MessageCount;
    if (!doc.ComputeResultsFromValues()) {
        if (services.MessageCount == messagesBefore)
            doc.Platform().ShowMessage(AnalysisNotRunMessage(doc.Buffer.get()),
                                       TMessageKind::Error);
        return TExitStatus::AnalysisFailed;
    }
    return TExitStatus::Succeeded;
}

TExitStatus AnalysisOutcome(const TDocument& doc, TTransform transform) {
    // A result whose transform differs from the one asked for means the transform was refused and
    // the untransformed data were analysed.
    return doc.Results.Transform == transform ? TExitStatus::Succeeded
                                              : TExitStatus::AnalysisFailed;
}
