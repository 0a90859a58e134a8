// The command line's long-table options, shared by --report, --graph and --export:
//     --value COL [--subject COL] [--between COL[,COL]] [--within COL[,COL]]
//     [--drop-incomplete] [--separator ,|;|tab] [--decimal-comma]
// With --value the data file is read as a long table (COL a header name or a 1-based column
// number) and reshaped into the sheet and its design; without it the file opens as File > Open
// opens it.
#pragma once

#include <string>
#include <vector>

class TDocument;

struct TTableCommandOptions {
    bool Used = false;   // any table option given
    std::string Value, Subject;
    std::vector<std::string> Between, Within;
    bool DropIncomplete = false;
    char Separator = 0;
    bool DecimalComma = false;
};

// Takes the table options out of args, leaving every other argument in its order. False with
// the problem described on a usage error (a missing or bad value, table options without
// --value).
bool ExtractTableOptions(std::vector<std::string>& args, TTableCommandOptions& options,
                         std::string& problem);

// Opens file into doc: as a long table when options.Used, else as File > Open does (into the
// cell buffer alone when valuesOnly, see TDocument::OpenTextFileValues). Messages
// (refusals, averaged cells, subjects left out) go to the platform's message output; false
// when the file cannot be read or reshaped.
bool OpenDataForCommand(TDocument& doc, const std::string& file,
                        const TTableCommandOptions& options, bool valuesOnly = false);
