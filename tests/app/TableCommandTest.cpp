// SPDX-License-Identifier: GPL-3.0-or-later
// Long tables on the command line: --report, --export (and, through the program, --graph)
// with the table options. The fixtures in tests/data/tables are real published data sets
// (see make_tables.py there) as long tables with shuffled rows, extra columns, several trials
// per subject and condition, "," and ";" with decimal commas; each must report exactly as the
// wide native file of the same data; --levels gives the wide file's level order (numbers
// would otherwise sort ascending).
#include "app/CommandLine.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "stats/NumberFormat.h"
#include "support/CommandRun.h"
#include "support/FileBytes.h"
#include "support/TempFolder.h"

namespace {

std::string Table(const std::string& name) {
    return std::string(VARIDEX_TEST_DATA) + "/tables/" + name;
}

struct TFixture {
    const char* Wide;
    std::vector<std::string> Long;   // file and table options
    const char* Note;                // the averaging note on standard error
};

// F values from R, for the record:
//  md_12.1: afex::aov_ez("id", "rt", md_12.1, within = c("noise", "angle"))
//           noise F(1,9) = 33.77, angle F(2,18) = 40.72, noise:angle F(2,18) = 45.31
//  CO2: afex::aov_ez("Plant", "uptake", as.data.frame(CO2), between = c("Type", "Treatment"),
//                     within = "conc"), correction = "none"
//           Type F(1,8) = 95.20, Treatment F(1,8) = 27.95, conc F(6,48) = 172.56,
//           Type:Treatment:conc F(6,48) = 4.75
//  ToothGrowth: summary(aov(len ~ supp * factor(dose), ToothGrowth))
//           supp F(1,54) = 15.57, dose F(2,54) = 92.00, supp:dose F(2,54) = 4.107
const TFixture Fixtures[] = {
    {"md12_wide.vrz",
     {"md12_long_semicolon.csv", "--value", "rt", "--subject", "id", "--within", "noise,angle",
      "--levels", "angle=8,4,0"},
     "47 of 60 cells held several rows of one subject in one condition; their values were "
     "averaged.\n"},
    {"co2_wide.vrz",
     {"co2_long_comma.csv", "--value", "6", "--subject", "1", "--between", "Type,Treatment",
      "--within", "conc", "--levels=conc=95,675,250,1000,500,175,350"},
     "63 of 84 cells held several rows of one subject in one condition; their values were "
     "averaged.\n"},
    {"tooth_wide.vrz",
     {"tooth_long_semicolon.txt", "--between", "supp,dose", "--value", "len", "--separator", ";",
      "--decimal-comma", "--levels", "dose=0\\,5,2,1"},
     ""},
};

TEST(TableCommand, LongTablesReportAsTheirWideData) {
    for (const TFixture& f : Fixtures) {
        const TRun wide = RunTool({"--report", Table(f.Wide)});
        ASSERT_EQ(wide.Status, 0) << wide.Err;
        ASSERT_NE(wide.Out.find("ANOVA: Design"), std::string::npos);
        std::vector<std::string> args = {"--report", Table(f.Long[0])};
        args.insert(args.end(), f.Long.begin() + 1, f.Long.end());
        for (const char* format : {"text", "json"}) {
            std::vector<std::string> formatArgs = args;
            formatArgs.insert(formatArgs.end(), {"--format", format});
            const TRun longRun = RunTool(formatArgs);
            const TRun wideRun = RunTool({"--report", Table(f.Wide), "--format", format});
            EXPECT_EQ(longRun.Status, 0) << f.Long[0] << ": " << longRun.Err;
            EXPECT_EQ(longRun.Err, *f.Note ? "varidex: " + std::string(f.Note) : "");
            // The JSON's "messages" carry the note about averaged cells, the one difference.
            std::string expected = wideRun.Out;
            const std::string noMessages = "\"messages\": []";
            const std::size_t at = expected.rfind(noMessages);
            const std::string note(f.Note);
            if (std::string(format) == "json" && !note.empty() && at != std::string::npos) {
                expected.replace(at, noMessages.size(),
                                 "\"messages\": [\n    \"" + note.substr(0, note.size() - 1) +
                                     "\"\n  ]");
            }
            EXPECT_EQ(longRun.Out, expected) << f.Long[0] << " " << format;
        }
    }
}

TEST(TableCommand, ExportConvertsALongTableToANativeFile) {
    TTempFolder dir;
    const TFixture& f = Fixtures[0];
    std::vector<std::string> args = {"--export", dir.File("md12.vrz"), Table(f.Long[0])};
    args.insert(args.end(), f.Long.begin() + 1, f.Long.end());
    const TRun run = RunTool(args);
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(ReadBytes(dir.File("md12.vrz")), ReadBytes(Table(f.Wide)));
}

TEST(TableCommand, RefusalsGoToStandardErrorWithExitTwo) {
    TTempFolder dir;
    WriteBytes(dir.File("missing.csv"),
               "id,Time,v\ns01,t1,1\ns01,t2,2\ns01,t3,3\ns07,t1,4\ns07,t2,5\ns07,t1,6\n");
    WriteBytes(dir.File("empty.csv"), "\r\n\r\n");
    struct TCase {
        std::vector<std::string> Args;
        std::string Err;
    };
    const std::string missing = dir.File("missing.csv");
    const TCase cases[] = {
        {{"--report", missing, "--value", "v", "--subject", "id", "--within", "Time"},
         "Subject s07 has no value for Time = t3\n"},
        {{"--report", missing, "--value", "v", "--subject", "id", "--within", "Time",
          "--drop-incomplete"},
         ""},   // one subject left: the analysis cannot run (status 1, checked below)
        {{"--report", missing, "--value", "rt", "--within", "Time"},
         "The table has no column rt (--value).\n"},
        {{"--report", missing, "--value", "v", "--subject", "id", "--within", "4"},
         "The table has no column 4 (--within).\n"},
        {{"--export", dir.File("out.vrz"), missing, "--value", "v", "--within", "Time"},
         "A within-subject factor needs the column of the subject codes.\n"},
        {{"--report", dir.File("empty.csv"), "--value", "1", "--between", "2"},
         "The table holds no data: every line is empty.\n"},
        {{"--report", dir.File("none.csv"), "--value", "1", "--between", "2"},
         "No such data file: " + dir.File("none.csv") + "\n"},
        // A folder is named as one, as without the table options.
        {{"--report", dir.File("folder.csv"), "--value", "1", "--between", "2"},
         "Unable to open the file " + dir.File("folder.csv") +
             ": it is a folder, not a data file.\n"},
    };
    std::filesystem::create_directory(dir.File("folder.csv"));
    for (const TCase& c : cases) {
        const TRun run = RunTool(c.Args);
        const bool dropped = c.Args.back() == "--drop-incomplete";
        EXPECT_EQ(run.Status, dropped ? 1 : 2) << c.Args[3];
        if (dropped)
            EXPECT_EQ(run.Err.rfind("varidex: 1 subject was left out for lack of a value in every "
                                    "condition: s07\n",
                                    0),
                      0u)
                << run.Err;
        else
            EXPECT_EQ(run.Err, "varidex: " + c.Err);
        EXPECT_EQ(run.Out, "");
    }
    EXPECT_EQ(ReadBytes(dir.File("out.vrz")), "<missing>");
}

TEST(TableCommand, UsageErrors) {
    const std::string file = Table("md12_long_semicolon.csv");
    struct TCase {
        std::vector<std::string> Args;
        std::string Err;
    };
    const TCase cases[] = {
        {{"--report", file, "--subject", "id"}, "varidex: the table options need --value COL\n"},
        {{"--report", file, "--value"}, "varidex: --value needs a value\n"},
        {{"--report", file, "--value", "rt", "--separator", "|"},
         "varidex: invalid value | for --separator (, ; or tab)\n"},
        {{"--export", "out.vrz", file, "--value", "rt", "--within", "noise,"},
         "varidex: invalid value noise, for --within\n"},
    };
    for (const TCase& c : cases) {
        const TRun run = RunTool(c.Args);
        EXPECT_EQ(run.Status, 2);
        EXPECT_EQ(run.Err.substr(0, run.Err.find('\n') + 1), c.Err);
    }
}

// ToothGrowth with its doses written 0.5, 1, 2 and its lengths with decimal commas, as a
// spreadsheet in a decimal-comma locale saves it: each column has its own decimal mark, and
// the report is that of the same table written with points throughout.
TEST(TableCommand, DecimalCommaIsDecidedPerColumn) {
    TTempFolder dir;
    std::string mixed = ReadBytes(Table("tooth_long_semicolon.txt"));
    for (std::size_t at = 0; (at = mixed.find(";0,5;", at)) != std::string::npos;)
        mixed.replace(at, 5, ";0.5;");
    std::string points = mixed;
    std::replace(points.begin(), points.end(), ',', '.');
    std::replace(points.begin(), points.end(), ';', ',');
    WriteBytes(dir.File("mixed.txt"), mixed);
    WriteBytes(dir.File("points.csv"), points);
    const TRun mixedRun =
        RunTool({"--report", dir.File("mixed.txt"), "--value", "len", "--between", "supp,dose"});
    const TRun pointsRun =
        RunTool({"--report", dir.File("points.csv"), "--value", "len", "--between", "supp,dose"});
    EXPECT_EQ(mixedRun.Status, 0) << mixedRun.Err;
    EXPECT_EQ(mixedRun.Err, "");
    EXPECT_NE(mixedRun.Out.find("ANOVA: Design"), std::string::npos);
    EXPECT_EQ(mixedRun.Out, pointsRun.Out);
}

// Values that differ far below a double's 15 digits near 10^12 keep their decimals through the
// import, as they do in a native file: the exported file holds the texts of the table, and
// both report alike.
TEST(TableCommand, ImportKeepsTheExactDecimalValue) {
    TTempFolder dir;
    WriteBytes(dir.File("big.csv"),
               "id,g,v\ns1,a,1000000000000.0001\ns2,a,1000000000000.0002\n"
               "s3,a,1000000000000.0003\ns4,b,1000000000000.0004\ns5,b,1000000000000.0005\n"
               "s6,b,1000000000000.0007\n");
    const std::vector<std::string> options = {"--value", "v", "--between", "g"};
    std::vector<std::string> args = {"--export", dir.File("big.vrz"), dir.File("big.csv")};
    args.insert(args.end(), options.begin(), options.end());
    ASSERT_EQ(RunTool(args).Status, 0);
    const std::string written = ReadBytes(dir.File("big.vrz"));
    EXPECT_NE(written.find("\r\n1000000000000.0001\t1000000000000.0004\r\n"
                           "1000000000000.0002\t1000000000000.0005\r\n"
                           "1000000000000.0003\t1000000000000.0007\r\n"),
              std::string::npos)
        << written;
    args = {"--report", dir.File("big.csv")};
    args.insert(args.end(), options.begin(), options.end());
    const TRun fromTable = RunTool(args);
    EXPECT_EQ(fromTable.Status, 0) << fromTable.Err;
    EXPECT_EQ(fromTable.Out, RunTool({"--report", dir.File("big.vrz")}).Out);
    // F = 10 (R: summary(aov(v ~ g)) on the values less 10^12); rounded to 15 digits they
    // were all one number and F was 0.
    EXPECT_NE(fromTable.Out.find("F(1,4) = 10.00 "), std::string::npos) << fromTable.Out;
}

// Strict rows and the header choice on the command line.
TEST(TableCommand, RowsMustMatchTheHeaderAndTheHeaderCanBeChosen) {
    TTempFolder dir;
    WriteBytes(dir.File("comma.csv"), "id,g,v\ns1,a,3,5\ns2,b,4,5\n");
    TRun run = RunTool(
        {"--report", dir.File("comma.csv"), "--value", "v", "--between", "g", "--decimal-comma"});
    EXPECT_EQ(run.Status, 2);
    EXPECT_EQ(run.Err,
              "varidex: Line 2 has 4 fields where the header has 3: every row needs one field "
              "per column; decimal commas must be quoted or the file saved with ';'.\n");

    // No header: with --header no every line is data; found, line 1 is taken for the header,
    // which is said (the groups, then unequal, are still analysed).
    WriteBytes(dir.File("plain.csv"), "s1,a,5\ns2,b,6\ns3,a,7\ns4,b,8\ns5,a,9\ns6,b,10\n");
    run = RunTool({"--export", dir.File("plain.vrz"), dir.File("plain.csv"), "--value", "3",
                   "--between", "2", "--header", "no"});
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Err, "");
    EXPECT_NE(ReadBytes(dir.File("plain.vrz")).find("5\t6\r\n7\t8\r\n9\t10\r\n"),
              std::string::npos);
    run = RunTool({"--export", dir.File("found.vrz"), dir.File("plain.csv"), "--value", "3",
                   "--between", "2"});
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(run.Err,
              "varidex: Line 1 was taken as the header, but its value field \"5\" is a number. "
              "Give --header no if line 1 holds data.\n");
    run = RunTool(
        {"--report", dir.File("plain.csv"), "--value", "3", "--between", "2", "--header", "maybe"});
    EXPECT_EQ(run.Status, 2);
    EXPECT_EQ(run.Err.substr(0, run.Err.find('\n') + 1),
              "varidex: invalid value maybe for --header (yes or no)\n");
}

TEST(TableCommand, ProgramDrawsTheGraphOfALongTable) {
    if (!std::filesystem::exists(VARIDEX_BINARY)) GTEST_SKIP() << "no " << VARIDEX_BINARY;
    TTempFolder dir;
    const std::string command = std::string("QT_QPA_PLATFORM=offscreen ") + VARIDEX_BINARY +
                                " --graph " + dir.File("g.png") + " " +
                                Table("co2_long_comma.csv") +
                                " --value uptake --subject Plant --between Type,Treatment"
                                " --within conc 2>" +
                                dir.File("err.txt");
    EXPECT_EQ(std::system(command.c_str()), 0) << ReadBytes(dir.File("err.txt"));
    EXPECT_EQ(ReadBytes(dir.File("g.png")).substr(1, 3), "PNG");
    const std::string missing = std::string(VARIDEX_BINARY) + " --graph " + dir.File("h.png") +
                                " " + Table("co2_long_comma.csv") +
                                " --value uptake --within conc 2>/dev/null";
    EXPECT_EQ(WEXITSTATUS(std::system(missing.c_str())), 2);
}

}   // namespace
