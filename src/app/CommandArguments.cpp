// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CommandArguments.h"

#include <algorithm>
#include <charconv>

#include "app/CommandLine.h"
#include "sheet/Transforms.h"

namespace {

// An option: "-" followed by anything; "-" alone is an operand (standard input or output).
bool IsOptionWord(const std::string& arg) { return arg.size() > 1 && arg[0] == '-'; }

// One pass over args: takes the options among them, each with its value as the next argument
// or after "=" ("--error=sd"); every other argument goes to other, in order. Stops at the
// first problem.
bool TakeOptions(const std::vector<std::string>& args, const std::vector<TCommandOption>& options,
                 const TTakeArgument& other, std::string& problem) {
    // A value taken from the next argument advances i past it, so that argument is never read as
    // an option or operand of its own.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        std::string name = arg;
        std::string value;
        bool valueAttached = false;
        // Only words starting with "--" are split at "=". A single-dash word such as "-x=1" is
        // looked up whole. The name keeps what comes before the first "=", and the value keeps the
        // rest, later "=" signs included.
        if (arg.rfind("--", 0) == 0) {
            const auto equals = arg.find('=');
            if (equals != std::string::npos) {
                name = arg.substr(0, equals);
                value = arg.substr(equals + 1);
                valueAttached = true;
            }
        }
        const TCommandOption* option = nullptr;
        // There is no early exit: should two options share a name, the later one in the list is
        // used.
        for (const TCommandOption& candidate : options)
            if (name == candidate.Name) option = &candidate;
        if (!option) {
            // An argument that names no option goes to other, whose returned text, empty or not,
            // decides whether reading goes on.
            problem = other(arg);
        } else if (!option->TakesValue) {
            problem = valueAttached ? name + " takes no value" : option->Take("");
        } else if (valueAttached) {
            problem = option->Take(value);
        } else if (i + 1 >= args.size()) {
            problem = arg + " needs a value";
        } else {
            // The next argument is taken whatever it looks like: "--value --within" gives --value
            // the text "--within".
            problem = option->Take(args[++i]);
        }
        if (!problem.empty()) return false;
    }
    return true;
}

// Every comma starts a new part, so empty parts stay. "a,,b" gives "a", "" and "b"; a trailing
// comma gives an empty last part; an empty text gives one empty part.
std::vector<std::string> SplitList(const std::string& text) {
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    while (true) {
        const auto comma = text.find(',', start);
        parts.push_back(
            text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return parts;
}

// The long-table options:
//     --value COL [--subject COL] [--between COL[,COL]] [--within COL[,COL]]
//     [--drop-incomplete] [--separator ,|;|tab] [--decimal-comma] [--header yes|no]
//     [--levels FACTOR=L,L,...]...
// Any of them marks the options used; an empty value counts as none.
std::vector<TCommandOption> TableOptions(TTableCommandOptions& options) {
    // The returned options hold this pointer and the field pointers, so options must outlive every
    // call of their Take.
    TTableCommandOptions* const table = &options;
    const auto flag = [table](const char* name, bool TTableCommandOptions::*field) {
        return TCommandOption{name, false, [table, field](const std::string&) {
                                  table->*field = true;
                                  table->Used = true;
                                  return std::string();
                              }};
    };
    // A column name or number; lists are split at commas and none of their names is empty.
    const auto column =
        [table](const char* name, std::string* single, std::vector<std::string>* list) {
        // A repeated single column is overwritten, while a list grows: "--between A --between B,C"
        // gives A, B and C.
        return TCommandOption{name, true, [table, name, single, list](const std::string& value) {
                                  if (value.empty()) return std::string(name) + " needs a value";
                                  table->Used = true;
                                  if (single) {
                                      *single = value;
                                      return std::string();
                                  }
                                  for (const std::string& part : SplitList(value)) {
                                      // An empty part, as in "A,,B" or "A,", refuses the whole
                                      // value.
                                      if (part.empty())
                                          return "invalid value " + value + " for " + name;
                                      list->push_back(part);
                                  }
                                  return std::string();
                              }};
    };
    return {
        flag("--drop-incomplete", &TTableCommandOptions::DropIncomplete),
        flag("--decimal-comma", &TTableCommandOptions::DecimalComma),
        column("--value", &table->Value, nullptr),
        column("--subject", &table->Subject, nullptr),
        column("--between", nullptr, &table->Between),
        column("--within", nullptr, &table->Within),
        {"--levels", true,
         [table](const std::string& value) {
        if (value.empty()) return std::string("--levels needs a value");
        const std::string invalid = "invalid value " + value + " for --levels (FACTOR=L,L,...)";
        const auto equals = value.find('=');
        if (equals == std::string::npos || equals == 0) return invalid;
        const std::string factor = value.substr(0, equals);
        // Split at commas; "\\," is a comma inside a level (a decimal comma).
        std::vector<std::string> levels(1);
        const std::string list = value.substr(equals + 1);
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (list[i] == '\\' && i + 1 < list.size() && list[i + 1] == ',')
                levels.back() += list[++i];
            else if (list[i] == ',')
                levels.emplace_back();
            else
                levels.back() += list[i];
        }
        // Because the list starts with one empty entry, "F=" and "F=a,,b" both leave an empty
        // level and are refused.
        for (const std::string& level : levels)
            if (level.empty()) return invalid;
        // Factor names are compared exactly as given, so each factor may be named by --levels only
        // once.
        for (const auto& given : table->Levels)
            if (given.first == factor) return "--levels names " + factor + " twice";
        table->Used = true;
        table->Levels.emplace_back(factor, std::move(levels));
        return std::string();
         }},
        {"--separator", true,
         [table](const std::string& value) {
        if (value.empty()) return std::string("--separator needs a value");
        table->Used = true;
        // Only these three words are accepted. "tab" stands for the tab character; the other two
        // are their own first character.
        if (value != "," && value != ";" && value != "tab")
            return "invalid value " + value + " for --separator (, ; or tab)";
        table->Separator = value == "tab" ? '\t' : value[0];
        return std::string();
         }},
        {"--header", true,
         [table](const std::string& value) {
        if (value.empty()) return std::string("--header needs a value");
        table->Used = true;
        if (value != "yes" && value != "no")
            return "invalid value " + value + " for --header (yes or no)";
        table->Header = value == "yes" ? 1 : 0;
        return std::string();
         }},
        };
}

// A whole decimal number in first..last, nothing else.
bool ParseInt(const std::string& text, int first, int last, int& value) {
    // from_chars reads an optional minus sign and digits only. A leading plus or blank, trailing
    // text or an empty text fails, and value is written only on success. "12" in 1..99 gives 12;
    // "12a" and "0" give false.
    int v = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, v);
    if (ec != std::errc() || ptr != end || v < first || v > last) return false;
    value = v;
    return true;
}

// "WIDTHxHEIGHT", both 1..MaxGraphSide.
bool ParseSize(const std::string& text, int& width, int& height) {
    // The first 'x' splits the text: "800x600" gives 800 and 600, while in "800x600x2" the height
    // text "600x2" fails. width and height change only when both parts pass.
    const auto x = text.find('x');
    if (x == std::string::npos) return false;
    int w = 0, h = 0;
    if (!ParseInt(text.substr(0, x), 1, MaxGraphSide, w) ||
        !ParseInt(text.substr(x + 1), 1, MaxGraphSide, h))
        return false;
    width = w;
    height = h;
    return true;
}

// An option of --graph whose value read must succeed; otherwise "invalid value V for NAME",
// with the range where one is given.
TCommandOption GraphOption(const char* name, std::function<bool(const std::string&)> read,
                           std::string range = "") {
    // range is appended to the refusal as given, so --held with 0 reports "invalid value 0 for
    // --held (1..99)".
    return {name, true, [name, read = std::move(read), range](const std::string& value) {
                if (read(value)) return std::string();
                return "invalid value " + value + " for " + name + range;
            }};
}

}   // namespace

char GraphFormatFromName(const std::string& out) {
    // The extension counts only when the last dot follows the last slash. "out.PNG" gives 'p',
    // while "dir.v/out" and "out." give 0.
    const auto slash = out.find_last_of('/');
    const auto dot = out.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return 0;
    std::string ext = out.substr(dot + 1);
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (ext == "png") return 'p';
    if (ext == "svg") return 's';
    if (ext == "pdf") return 'd';
    return 0;
}

bool ParseCommandArguments(const std::vector<std::string>& args, const TCommandSyntax& syntax,
                           std::string& problem) {
    // "--" ends the options: every argument after it is an operand.
    const auto end = std::find(args.begin(), args.end(), std::string("--"));
    const std::vector<std::string> options(args.begin(), end);
    // With no "--", end is args.end() and operands is empty; otherwise the "--" itself belongs to
    // neither part.
    const std::vector<std::string> operands(end == args.end() ? end : end + 1, args.end());
    std::vector<std::string> rest;
    if (!syntax.Table) {
        rest = options;
    } else {
        // keep never returns a problem, so this pass fails only on a table option. Every other
        // word stays in rest, in its order, for the second pass.
        const auto keep = [&rest](const std::string& arg) {
            rest.push_back(arg);
            return std::string();
        };
        if (!TakeOptions(options, TableOptions(*syntax.Table), keep, problem)) return false;
        // Any table option sets Used, so "--separator ;" without --value is refused here too.
        if (syntax.Table->Used && syntax.Table->Value.empty()) {
            problem = "the table options need --value COL";
            return false;
        }
    }
    const auto operand = [&syntax](const std::string& arg) {
        // Without TakeOperand, operands are accepted and dropped.
        return syntax.TakeOperand ? syntax.TakeOperand(arg) : std::string();
    };
    const auto other = [&syntax, &operand](const std::string& arg) {
        // IsOptionWord counts single-dash words such as "-x" too, while "-" alone falls through to
        // operand.
        if (IsOptionWord(arg) && !syntax.OtherOptionsAreOperands) return "unknown option " + arg;
        return operand(arg);
    };
    if (!TakeOptions(rest, syntax.Options, other, problem)) return false;
    // Words after "--" skip the option check, so "-- -v" makes "-v" an operand.
    for (const std::string& arg : operands) {
        problem = operand(arg);
        if (!problem.empty()) return false;
    }
    return true;
}

std::vector<std::string> NormalizeCommandWord(const std::vector<std::string>& args) {
    if (args.empty()) return args;
    std::vector<std::string> normal = args;
    if (normal[0] == "-h") normal[0] = "--help";
    if (normal[0] == "-V") normal[0] = "--version";
    // Only the first argument is rewritten, and only a "--" word is split. "--report=data.csv x"
    // becomes "--report", "data.csv", "x", while "-h=x" is kept whole.
    const auto equals = normal[0].find('=');
    if (normal[0].rfind("--", 0) == 0 && equals != std::string::npos) {
        const std::string value = normal[0].substr(equals + 1);
        normal[0].resize(equals);
        normal.insert(normal.begin() + 1, value);
    }
    return normal;
}

// Excluding "--" lets "-- FILE" reach the desktop program, and "-" alone is no option word either.
bool IsCommandWord(const std::string& arg) { return IsOptionWord(arg) && arg != "--"; }

bool ParseReportArguments(const std::vector<std::string>& args, TReportArguments& report,
                          std::string& problem) {
    // set turns a bool field into a flag's Take; the returned lambda keeps the field's address.
    const auto set = [](bool& field) {
        return [flag = &field](const std::string&) {
            *flag = true;
            return std::string();
        };
    };
    TCommandSyntax syntax;
    syntax.Table = &report.Table;
    syntax.Options =
        {
            {"--crlf", false, set(report.CrLf)},
            {"--extended", false, set(report.Extended)},
            {"--simple-effects", false, set(report.SimpleEffects)},
            {"--transform", true,
             [&report](const std::string& value) {
        if (TransformFromName(value, report.Transform)) return std::string();
        return "unknown transform " + value;
             }},
            {"--format", true,
             [&report](const std::string& value) {
        if (value != "json" && value != "text") return "unknown format " + value;
        report.Json = value == "json";
        return std::string();
             }},
    };
    // An empty argument names no file and is passed over.
    syntax.TakeOperand = [&report](const std::string& arg) {
        // A second data file is refused only once File already holds a non-empty name.
        if (!report.File.empty()) return std::string("only one data file can be reported");
        report.File = arg;
        return std::string();
    };
    if (!ParseCommandArguments(args, syntax, problem)) return false;
    if (report.File.empty()) {
        problem = "--report needs a data file";
        return false;
    }
    // --simple-effects is refused only for plain text output without --extended.
    if (report.SimpleEffects && !report.Extended && !report.Json) {
        problem = "--simple-effects needs --extended or --format=json";
        return false;
    }
    return true;
}

bool ParseGraphCommand(const std::vector<std::string>& args, TGraphCommand& command,
                       std::string& problem) {
    // A name's position in this list is the ErrorIndex stored; the loop below looks only up to
    // MoreyErrorIndex.
    static const char* const errorNames[] = {"none", "sd", "se", "var", "ci", "morey"};
    TGraphSelection& selection = command.Selection;
    char format = 0;   // --format's
    std::vector<std::string> files;
    TCommandSyntax syntax;
    syntax.Table = &command.Table;
    syntax.Options =
        {
            GraphOption(
                "--error",
                [&selection](const std::string& value) {
        for (int e = 0; e <= MoreyErrorIndex; ++e)
            if (value == errorNames[e]) {
                selection.ErrorIndex = e;
                return true;
            }
        return false;
                }),
            GraphOption(
                "--arrangement",
                [&command](const std::string& value) {
        // The arrangement's position in ArrangementTexts becomes Arrangement, and ArrangementGiven
        // records that one was chosen.
        const auto& texts = ArrangementTexts();
        for (int a = 0; a < static_cast<int>(texts.size()); ++a)
            if (value == texts[static_cast<std::size_t>(a)]) {
                command.Selection.Arrangement = a;
                command.ArrangementGiven = true;
                return true;
            }
        return false;
                }),
    GraphOption(
        "--plot",
        [&command](const std::string& value) {
        if (value != "means" && value != "qq") return false;
        command.View = value == "qq" ? TGraphView::QQ : TGraphView::Means;
        return true;
        }),
        GraphOption(
            "--held",
            [&command](const std::string& value) {
        // ParseInt writes HeldLevel only on success, so a refused value leaves it as it was and
        // HeldGiven false.
        command.HeldGiven = ParseInt(value, 1, 99, command.Selection.HeldLevel);
        return command.HeldGiven;
            },
            " (1..99)"),
        GraphOption(
            "--size",
            [&command](const std::string& value) {
        return ParseSize(value, command.Width, command.Height);
            },
            " (WIDTHxHEIGHT, each 1.." + std::to_string(MaxGraphSide) + ")"),
        GraphOption(
            "--transform",
            [&command](const std::string& value) {
        return TransformFromName(value, command.Transform);
            }),
        GraphOption(
            "--format",
            [&format](const std::string& value) {
        // The value gets a leading dot so GraphFormatFromName reads it as an extension. Without
        // the check on '.' and '/', "x.png" would also pass as PNG.
        format = GraphFormatFromName("." + value);
        return format != 0 && value.find_first_of("./") == std::string::npos;
            },
            " (png, svg or pdf)"),
        };
    // Every operand is collected, including "-" and empty words; their count is checked only after
    // parsing.
    syntax.TakeOperand = [&files](const std::string& arg) {
        files.push_back(arg);
        return std::string();
    };
    if (!ParseCommandArguments(args, syntax, problem)) return false;
    // Exactly two operands are needed: the first is the output image and the second the data file.
    if (files.size() != 2) {
        problem = std::string(GraphCommandName) + " needs an output image and a data file";
        return false;
    }
    command.Out = files[0];
    command.File = files[1];
    // "-": the picture goes to standard output, in --format's type (PNG by default).
    if (command.Out == "-") {
        // --format decides only here. With a named output, the extension decides, and --format may
        // only agree with it.
        command.Format = format ? format : 'p';
        return true;
    }
    // "/some/folder/" or ".png" would become the hidden file ".png".
    const std::string image = files[0].substr(files[0].find_last_of('/') + 1);
    if (image.empty() || image.find_last_of('.') == 0) {
        problem = "the output image " + files[0] + " has no file name";
        return false;
    }
    if (!GraphFormatFromName(files[0])) {
        problem = "the output image " + files[0] + " must end in .png, .svg or .pdf";
        return false;
    }
    command.Format = GraphFormatFromName(files[0]);
    // A --format naming another type than the extension is refused: "out.svg --format png" fails.
    if (format && format != command.Format) {
        problem = "--format does not match the extension of the output image " + files[0];
        return false;
    }
    return true;
}

bool ParseExportArguments(const std::vector<std::string>& args, TExportArguments& exported,
                          std::string& problem) {
    std::vector<std::string> files;
    TCommandSyntax syntax;
    syntax.Table = &exported.Table;
    syntax.TakeOperand = [&files](const std::string& arg) {
        files.push_back(arg);
        return std::string();
    };
    // There are no options of its own and OtherOptionsAreOperands is off, so any option word
    // besides the table options is an unknown option here.
    if (!ParseCommandArguments(args, syntax, problem)) return false;
    if (files.size() != 2) {
        problem = "--export needs an output file and a data file";
        return false;
    }
    exported.Out = files[0];
    exported.File = files[1];
    // Standard output always gets the native format. A named file gets what FormatFromExtension
    // reports for it, and Unknown is refused.
    exported.Format = exported.Out == "-" ? TFileFormat::Native : FormatFromExtension(exported.Out);
    if (exported.Format == TFileFormat::Unknown) {
        problem = "the output file " + exported.Out + " must end in .vrz, .csv or .txt";
        return false;
    }
    return true;
}
