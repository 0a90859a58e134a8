// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file: every key written and read back, the defaults of a file that exists
// against no file at all, damaged values, foreign content kept, failures at exit, location.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "prefs/IniFile.h"
#include "prefs/Settings.h"
#include "support/FileBytes.h"
#include "support/FileFaults.h"
#include "support/TempFolder.h"

namespace {

// Settings with no field at its built-in value.
TSettings Unusual() {
    // Every field is set away from its TSettings default, so a read or write that skips a field
    // leaves a visible difference. MarkerSize 0 is the low end of its allowed range. The recent
    // files include a space, a non-ASCII UTF-8 name and two empty slots.
    TSettings s;
    s.Grayscale = true;
    s.GridLines = false;
    s.ShowLegend = false;
    s.Square = true;
    s.MarkerSize = 0;
    s.RecentFiles = {"/data/a b.vrz", "/data/j\xC3\xBCrgen.csv", "/x.txt", "", ""};
    s.MainWidth = 1201;
    s.MainHeight = 333;
    s.GraphWidth = 999;
    s.GraphHeight = 444;
    s.ResultsWidth = 777;
    s.ResultsHeight = 555;
    s.SheetFont.Name = "DejaVu Sans Mono";
    s.SheetFont.Size = 11;
    s.GraphFont.Name = "Liberation Serif";
    s.GraphFont.Size = 27;
    s.ExtendedStatistics = true;
    return s;
}

// The graph and results window sizes are not compared here; the tests that need them check them
// one by one.
void ExpectSameStored(const TSettings& a, const TSettings& b) {
    EXPECT_EQ(a.Grayscale, b.Grayscale);
    EXPECT_EQ(a.GridLines, b.GridLines);
    EXPECT_EQ(a.ShowLegend, b.ShowLegend);
    EXPECT_EQ(a.Square, b.Square);
    EXPECT_EQ(a.MarkerSize, b.MarkerSize);
    EXPECT_EQ(a.RecentFiles, b.RecentFiles);
    EXPECT_EQ(a.MainWidth, b.MainWidth);
    EXPECT_EQ(a.MainHeight, b.MainHeight);
    EXPECT_EQ(a.SheetFont.Name, b.SheetFont.Name);
    EXPECT_EQ(a.SheetFont.Size, b.SheetFont.Size);
    EXPECT_EQ(a.GraphFont.Name, b.GraphFont.Name);
    EXPECT_EQ(a.GraphFont.Size, b.GraphFont.Size);
    EXPECT_EQ(a.ExtendedStatistics, b.ExtendedStatistics);
}

// The text is written to a fresh file and read onto a copy of start, so a key the file lacks shows
// as either kept from start or set to its file default. A failed read is reported here, not by the
// caller.
TSettings ReadText(const std::string& text, const TSettings& start = TSettings()) {
    TTempFolder folder;
    const std::string path = folder.File("varidex.ini");
    WriteBytes(path, text);
    TSettings s = start;
    EXPECT_TRUE(ReadIniFile(path, s));
    return s;
}

}   // namespace

// The file names its fields with its own keys. Monochrome holds Grayscale, Grid holds GridLines,
// NodeSz holds MarkerSize, GridWid and GridHt hold the main window size, and the [GRID] block
// holds the sheet font. Sections come as BOOL, STR, INT, GRID and GRAPH, with every key written
// even when empty.
TEST(Settings, NewFileHoldsEveryKeyInOrder) {
    TTempFolder folder;
    const std::string path = folder.File("varidex.ini");
    TSettings s;
    s.RecentFiles[0] = "/home/ann/study1.vrz";
    s.MainWidth = 640;
    s.MainHeight = 480;
    // No error string is passed, so WriteIniFile is called with its error output left out.
    ASSERT_TRUE(WriteIniFile(path, s));
    // The graph window's size is there although nothing but its built-in size is known.
    EXPECT_EQ(ReadBytes(path),
              "[BOOL]\n"
              "Monochrome=0\n"
              "Grid=1\n"
              "Legend=1\n"
              "Square=0\n"
              "Extended=0\n"
              "[STR]\n"
              "MRU1=/home/ann/study1.vrz\n"
              "MRU2=\n"
              "MRU3=\n"
              "MRU4=\n"
              "MRU5=\n"
              "[INT]\n"
              "NodeSz=5\n"
              "GraphWid=1056\n"
              "GraphHt=568\n"
              "GridWid=640\n"
              "GridHt=480\n"
              "ResultsWid=983\n"
              "ResultsHt=628\n"
              "[GRID]\n"
              "FNTID=Arial\n"
              "FNTSZ=12\n"
              "[GRAPH]\n"
              "FNTID=Arial\n"
              "FNTSZ=12\n");
}

// The second half writes the defaults and reads them onto Unusual, which differs in every field.
// This catches a key that is written but never read, since such a field would keep its Unusual
// value.
TEST(Settings, EveryKeyReadsBack) {
    TTempFolder folder;
    const std::string path = folder.File("varidex.ini");
    const TSettings written = Unusual();
    ASSERT_TRUE(WriteIniFile(path, written));
    TSettings read;
    ASSERT_TRUE(ReadIniFile(path, read));
    ExpectSameStored(read, written);
    // The graph and results windows' sizes come back too.
    EXPECT_EQ(read.GraphWidth, 999);
    EXPECT_EQ(read.GraphHeight, 444);
    EXPECT_EQ(read.ResultsWidth, 777);
    EXPECT_EQ(read.ResultsHeight, 555);
    // The raw file is checked too, to show the sizes are stored under GraphWid and GraphHt.
    TIniFile ini;
    ASSERT_TRUE(ini.LoadFromFile(path));
    EXPECT_EQ(ini.ReadValue("INT", "GraphWid"), "999");
    EXPECT_EQ(ini.ReadValue("INT", "GraphHt"), "444");

    // And back the other way, onto settings that differ in every field.
    const TSettings defaults;
    ASSERT_TRUE(WriteIniFile(path, defaults));
    TSettings again = Unusual();
    ASSERT_TRUE(ReadIniFile(path, again));
    ExpectSameStored(again, defaults);
}

// A missing path or a folder makes ReadIniFile return false and leaves every field as it was. An
// empty file reads successfully, and each absent key then takes its file default, so Unusual's
// values are replaced.
TEST(Settings, NoFileKeepsEveryValueAnEmptyFileGivesTheFileDefaults) {
    TTempFolder folder;
    TSettings s = Unusual();
    EXPECT_FALSE(ReadIniFile(folder.File("none.ini"), s));
    EXPECT_FALSE(ReadIniFile(folder.Path(), s));   // a folder is not a settings file
    ExpectSameStored(s, Unusual());

    const TSettings fromEmpty = ReadText("", Unusual());
    EXPECT_FALSE(fromEmpty.Grayscale);
    EXPECT_TRUE(fromEmpty.GridLines);
    EXPECT_TRUE(fromEmpty.ShowLegend);
    EXPECT_FALSE(fromEmpty.Square);
    EXPECT_FALSE(fromEmpty.ExtendedStatistics);
    EXPECT_EQ(fromEmpty.RecentFiles, (std::array<std::string, 5>{}));
    // This is 3, not the TSettings default of 5: an absent NodeSz in an existing file gives 3.
    EXPECT_EQ(fromEmpty.MarkerSize, 3);
    EXPECT_EQ(fromEmpty.MainWidth, 640);
    EXPECT_EQ(fromEmpty.MainHeight, 480);
    // Fonts without a block stay as they were.
    EXPECT_EQ(fromEmpty.SheetFont, Unusual().SheetFont);
    EXPECT_EQ(fromEmpty.GraphFont, Unusual().GraphFont);
}

// Without a file, MarkerSize keeps the 5 that TSettings starts with. A file without NodeSz, or
// with an empty one, gives 3. Values outside 0..72 are clamped; for example 500 becomes 72 and -4
// becomes 0.
TEST(Settings, MarkerSizeIsThreeWithAFileWithoutItAndFiveWithNoFile) {
    TTempFolder folder;
    TSettings none;
    EXPECT_FALSE(ReadIniFile(folder.File("none.ini"), none));
    EXPECT_EQ(none.MarkerSize, 5);
    EXPECT_EQ(ReadText("[BOOL]\nGrid=1\n").MarkerSize, 3);
    EXPECT_EQ(ReadText("[INT]\nNodeSz=\n").MarkerSize, 3);
    EXPECT_EQ(ReadText("[INT]\nNodeSz=8\n").MarkerSize, 8);
    // Outside the marker size edit's range 0..72, the nearest end.
    EXPECT_EQ(ReadText("[INT]\nNodeSz=500\n").MarkerSize, 72);
    EXPECT_EQ(ReadText("[INT]\nNodeSz=-4\n").MarkerSize, 0);
}

// Each case starts GridLines opposite to the expected result, so a read that left the field alone
// would fail. A missing key or empty value gives true. Of the non-empty values, those beginning
// with 1 read true and every other text reads false. The key is matched ignoring case and blanks.
TEST(Settings, SwitchValues) {
    const struct {
        const char* text;
        bool grid;
    } cases[] = {
        {"Grid=0", false}, {"Grid=", true},      {"Grid=yes", false}, {"Grid=1", true},
        {"Grid=10", true}, {"Grid=true", false}, {"", true},          {"grid = 0", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TSettings start;
        start.GridLines = !c.grid;
        EXPECT_EQ(ReadText(std::string("[BOOL]\n") + c.text + "\n", start).GridLines, c.grid);
    }
}

// A block without a usable name changes neither the name nor the size. With a name, the size
// applies only when it parses as an accepted positive number: 12pt, 0, -13 and 2000000000 keep the
// old size. The order of the two keys inside a block does not matter.
TEST(Settings, FontBlocks) {
    TSettings start;
    start.GraphFont.Name = "Courier";
    start.GraphFont.Size = 9;
    // Both fonts start equal, so a block that wrote into the other font would show as a mismatch.
    start.SheetFont = start.GraphFont;
    const struct {
        const char* block;
        const char* name;
        int size;
    } cases[] = {
        // A size without a name changes nothing at all.
        {"FNTSZ=20\n", "Courier", 9},
        {"FNTID=\nFNTSZ=20\n", "Courier", 9},
        {"FNTID=Arial\n", "Arial", 9},
        {"FNTID=Arial\nFNTSZ=\n", "Arial", 9},
        {"FNTSZ=20\nFNTID=Noto Sans\n", "Noto Sans", 20},
        // A damaged or unusable size keeps the size; the name still applies.
        {"FNTID=Arial\nFNTSZ=12pt\n", "Arial", 9},
        {"FNTID=Arial\nFNTSZ=0\n", "Arial", 9},
        {"FNTID=Arial\nFNTSZ=-13\n", "Arial", 9},
        {"FNTID=Arial\nFNTSZ=2000000000\n", "Arial", 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.block);
        const TSettings graph = ReadText(std::string("[GRAPH]\n") + c.block, start);
        EXPECT_EQ(graph.GraphFont.Name, c.name);
        EXPECT_EQ(graph.GraphFont.Size, c.size);
        EXPECT_EQ(graph.SheetFont, start.SheetFont);
        const TSettings grid = ReadText(std::string("[GRID]\n") + c.block, start);
        EXPECT_EQ(grid.SheetFont.Name, c.name);
        EXPECT_EQ(grid.SheetFont.Size, c.size);
        EXPECT_EQ(grid.GraphFont, start.GraphFont);
    }
}

// Each damaged integer falls back to its own file default: 7.5 and 12x do not parse, and
// 99999999999 is past the int range. Reading goes on, so the later [BOOL] and [STR] keys still
// apply.
TEST(Settings, DamagedIntegersGiveTheDefaultAndTheRestIsStillRead) {
    const TSettings s = ReadText(
        "[INT]\nNodeSz=7.5\nGridWid=12x\nGridHt=99999999999\n"
        "[BOOL]\nMonochrome=1\n[STR]\nMRU2=/b.vrz\n");
    EXPECT_EQ(s.MarkerSize, 3);
    EXPECT_EQ(s.MainWidth, 640);
    EXPECT_EQ(s.MainHeight, 480);
    EXPECT_TRUE(s.Grayscale);
    // MRU2 fills the second slot, and the slots the file does not name come back empty.
    EXPECT_EQ(s.RecentFiles, (std::array<std::string, 5>{"", "/b.vrz", "", "", ""}));
}

// The file's CRLF line ends, its foreign [Plugin] section and its unknown Extra key all stay in
// place. Known keys that exist are updated where they stand, in the file's order. Missing keys
// follow the section's last key, ahead of its blank line, in the writer's order. Missing sections
// come at the end as STR, GRID and GRAPH.
TEST(Settings, RewriteKeepsForeignSectionsKeysAndOrder) {
    TTempFolder folder;
    const std::string path = folder.File("varidex.ini");
    WriteBytes(path,
               "[Plugin]\r\n"
               "Path=/opt/x\r\n"
               "[INT]\r\n"
               "GridHt=100\r\n"
               "Extra=7\r\n"
               "GridWid=200\r\n"
               "\r\n"
               "[BOOL]\r\n"
               "Square=1\r\n");
    TSettings s;
    s.MainWidth = 640;
    s.MainHeight = 480;
    ASSERT_TRUE(WriteIniFile(path, s));
    EXPECT_EQ(ReadBytes(path),
              "[Plugin]\r\n"
              "Path=/opt/x\r\n"
              "[INT]\r\n"
              "GridHt=480\r\n"
              "Extra=7\r\n"
              "GridWid=640\r\n"
              "NodeSz=5\r\n"
              "GraphWid=1056\r\n"
              "GraphHt=568\r\n"
              "ResultsWid=983\r\n"
              "ResultsHt=628\r\n"
              "\r\n"
              "[BOOL]\r\n"
              "Square=0\r\n"
              "Monochrome=0\r\n"
              "Grid=1\r\n"
              "Legend=1\r\n"
              "Extended=0\r\n"
              "[STR]\r\n"
              "MRU1=\r\n"
              "MRU2=\r\n"
              "MRU3=\r\n"
              "MRU4=\r\n"
              "MRU5=\r\n"
              "[GRID]\r\n"
              "FNTID=Arial\r\n"
              "FNTSZ=12\r\n"
              "[GRAPH]\r\n"
              "FNTID=Arial\r\n"
              "FNTSZ=12\r\n");
}

// One target lies below a regular file and the other is a directory named like the settings file.
// Each write must return false, fill the error, and print both the target path and the error text
// to standard error.
TEST(Settings, AFileThatCannotBeWrittenIsReportedAndNothingIsLost) {
    TTempFolder folder;
    const std::string regular = folder.File("plain");
    WriteBytes(regular, "[Mine]\nkeep=1\n");
    const std::string dir = folder.File("varidex.ini");
    ASSERT_EQ(::mkdir(dir.c_str(), 0755), 0);
    for (const std::string& target : {regular + "/varidex.ini", dir}) {
        SCOPED_TRACE(target);
        std::string error;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(WriteIniFile(target, Unusual(), &error));
        const std::string reported = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(error.empty());
        EXPECT_NE(reported.find(target), std::string::npos) << reported;
        EXPECT_NE(reported.find(error), std::string::npos) << reported;
    }
    EXPECT_EQ(ReadBytes(regular), "[Mine]\nkeep=1\n");
    // No file was made and no temporary file is left; the only entries are the ones the setup
    // created.
    EXPECT_EQ(FolderNames(folder.Path()), "plain\nvaridex.ini\n");
}

// A file of exactly MaxFileSize bytes is read. One byte more makes ReadIniFile fail without
// touching the settings. WriteIniFile then refuses to replace that file and names its path on
// standard error.
TEST(Settings, AFileFarTooLargeIsNeitherReadNorReplaced) {
    TTempFolder folder;
    const std::string path = folder.File("big.ini");
    std::string text = "[INT]\nNodeSz=9\n";
    // The header is 15 bytes ("[INT]\n" is 6 and "NodeSz=9\n" is 9), so it is padded with
    // MaxFileSize minus 15 newlines to exactly the limit.
    const std::string limitText = text + std::string(TIniFile::MaxFileSize - text.size(), '\n');
    WriteBytes(path, limitText);
    TSettings s;
    EXPECT_TRUE(ReadIniFile(path, s));
    EXPECT_EQ(s.MarkerSize, 9);

    const std::string big = limitText + "\n";
    WriteBytes(path, big);
    // MarkerSize is set to 5 rather than left at 9, so a read that still applied NodeSz=9 would
    // show.
    s.MarkerSize = 5;
    EXPECT_FALSE(ReadIniFile(path, s));
    EXPECT_EQ(s.MarkerSize, 5);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(WriteIniFile(path, s));
    EXPECT_NE(testing::internal::GetCapturedStderr().find(path), std::string::npos);
    EXPECT_EQ(ReadBytes(path), big);
}

// Copying into graph options sets only the fields that settings hold; Caption and LineThickness,
// which settings lack, keep their values. For the way back, the fields graph options do not carry
// are copied by hand before the full comparison.
TEST(Settings, GraphOptionsMapping) {
    const TSettings s = Unusual();
    TGraphOptions options;
    options.Caption = "kept";
    options.LineThickness = 9;
    CopySettingsToGraphOptions(s, options);
    EXPECT_TRUE(options.Grayscale);
    EXPECT_FALSE(options.GridLines);
    EXPECT_FALSE(options.ShowLegend);
    EXPECT_TRUE(options.Square);
    EXPECT_EQ(options.MarkerSize, 0);
    EXPECT_EQ(options.SheetFont, s.SheetFont);
    EXPECT_EQ(options.GraphFont, s.GraphFont);
    EXPECT_EQ(options.Caption, "kept");
    EXPECT_EQ(options.LineThickness, 9);

    TSettings back;
    CopyGraphOptionsToSettings(options, back);
    back.RecentFiles = s.RecentFiles;
    back.MainWidth = s.MainWidth;
    back.MainHeight = s.MainHeight;
    back.ExtendedStatistics = s.ExtendedStatistics;   // the results window's, not the graph's
    ExpectSameStored(back, s);
}

// With a file beside the program, the path is the program's folder joined with varidex.ini; a dot
// in the folder name does not cut it short. An empty program path always gives the configuration
// folder. A trailing slash on that folder is not doubled.
TEST(Settings, Location) {
    const struct {
        bool besideExists;
        const char* program;
        const char* appData;
        const char* path;
    } cases[] = {
        {true, "/opt/varidex/varidex", "/home/u/.config", "/opt/varidex/varidex.ini"},
        {true, "/opt/v.2/varidex.bin", "/home/u/.config", "/opt/v.2/varidex.ini"},
        {true, "/opt/v.2/varidex", "/home/u/.config", "/opt/v.2/varidex.ini"},
        {true, "", "/home/u/.config", "/home/u/.config/varidex.ini"},
        // No file beside the program: the configuration folder, whoever runs it.
        {false, "/opt/varidex/varidex", "/home/u/.config", "/home/u/.config/varidex.ini"},
        {false, "/opt/varidex/varidex", "/home/u/cfg/", "/home/u/cfg/varidex.ini"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IniPathFor(c.besideExists, c.program, c.appData), c.path)
            << c.program << c.appData;

    // XDG_CONFIG_HOME is used as given when it is an absolute path. When it is null, empty or
    // relative, the result is .config under the home folder, and a trailing slash on home is not
    // doubled.
    EXPECT_EQ(AppDataFolderFor("/xdg/conf", "/home/u"), "/xdg/conf");
    EXPECT_EQ(AppDataFolderFor(nullptr, "/home/u"), "/home/u/.config");
    EXPECT_EQ(AppDataFolderFor("", "/home/u/"), "/home/u/.config");
    // A relative XDG_CONFIG_HOME is not a valid setting and is ignored.
    EXPECT_EQ(AppDataFolderFor("relative", "/home/u"), "/home/u/.config");

    // ProgramPath gives the running test binary, whose last path component is test_prefs.
    const std::string program = ProgramPath();
    ASSERT_FALSE(program.empty());
    EXPECT_EQ(program.substr(program.rfind('/') + 1), "test_prefs");
}

// Run by any user, root included, the file goes to the configuration folder and nothing is
// created beside the program; a file already beside it (a portable copy) is used.
TEST(Settings, UserLocationIsCreatedWhenMissing) {
    // A portable file already beside the test binary would decide IniPath and must not be removed
    // by the test, so the case is skipped.
    const std::string beside = PortableIniPath(ProgramPath());
    struct stat besideInfo {};
    if (::stat(beside.c_str(), &besideInfo) == 0) GTEST_SKIP() << beside << " exists";
    TTempFolder folder;
    const std::string config = folder.File("a/b");
    const char* old = std::getenv("XDG_CONFIG_HOME");
    // The value is copied, because the pointer from getenv may not stay valid once setenv changes
    // the variable.
    const std::string saved = old ? old : "";
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    // The folder a/b does not exist yet; IniPath creates it, as the directory check below shows.
    // It creates nothing beside the program.
    EXPECT_EQ(IniPath(), config + "/varidex.ini");
    struct stat st {};
    EXPECT_EQ(::stat(config.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_NE(::stat(beside.c_str(), &besideInfo), 0) << beside << " was created";

    // Once a file exists beside the program, IniPath prefers it over the configuration folder.
    WriteBytes(beside, "[INT]\nMainWid=700\n");
    EXPECT_EQ(IniPath(), beside);
    ::unlink(beside.c_str());
    // The variable is restored or removed, so later tests see the environment as it was.
    if (old)
        ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
}

TEST(Settings, ExtendedStatisticsKeyComesAfterTheOtherSwitches) {
    // A file of an earlier version has no such key: it reads as before, the switch off, and
    // the next write adds the key at the end of its section, keeping the rest in place.
    TTempFolder folder;
    const std::string path = folder.File("varidex.ini");
    const std::string old =
        "[BOOL]\nMonochrome=1\nGrid=1\nLegend=0\nSquare=1\n[STR]\nMRU1=/a.vrz\n";
    WriteBytes(path, old);
    TSettings s;
    s.ExtendedStatistics = true;
    // ExtendedStatistics starts true, so reading a file without the key shows it is set to its
    // file default of false.
    ASSERT_TRUE(ReadIniFile(path, s));
    EXPECT_FALSE(s.ExtendedStatistics);
    EXPECT_TRUE(s.Grayscale);
    EXPECT_FALSE(s.ShowLegend);
    s.ExtendedStatistics = true;
    ASSERT_TRUE(WriteIniFile(path, s));
    const std::string text = ReadBytes(path);
    // Searching backwards from position 0 can only match at the start, so this checks that the
    // text begins with the old [BOOL] lines followed by Extended=1.
    EXPECT_EQ(text.rfind("[BOOL]\nMonochrome=1\nGrid=1\nLegend=0\nSquare=1\nExtended=1\n[STR]\n",
                         0),
              0u)
        << text;
    TSettings again;
    ASSERT_TRUE(ReadIniFile(path, again));
    EXPECT_TRUE(again.ExtendedStatistics);
}
