// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's document: opening and saving the data files, the state flags and captions,
// the recent-file list, the save question and the design commands.
#include "app/Document.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/ScriptedPlatformServices.h"
#include "files/DataBlock.h"
#include "files/FileFormat.h"
#include "files/NativeFile.h"
#include "files/TextFileIO.h"
#include "sheet/SheetRoutines.h"
#include "stats/NumberFormat.h"
#include "support/FileBytes.h"
#include "support/SheetCells.h"
#include "support/TempFolder.h"

namespace {

// A fixture of the file tests (tests/data/files/).
std::string TestDataPath(const std::string& name) {
    // The path is the test-data root joined with the files folder, so "example.vrz" gives the root
    // followed by /files/example.vrz.
    return std::string(VARIDEX_TEST_DATA) + "/files/" + name;
}

using TRows = std::vector<std::vector<std::string>>;
using TDialog = TScriptedPlatformServices::TDialogAnswer;

// Records what the document tells its window; the design dialog is a scripted function.
class TRecordingView : public IDocumentView {
public:
    // Every caption the document reports is appended in call order, so a test can look at the
    // first one as well as the last.
    std::vector<std::string> Captions, DesignButtons;
    // One count per RecentFilesChanged call; the recent-list test expects 6 after six AddMRU
    // calls, one of which leaves the list as it was.
    int RecentChanges = 0;
    // The scripted design dialog gets the document's own Design by reference, so any edit it makes
    // stays; its return value is the dialog's OK (true) or Cancel (false).
    std::function<bool(TDesign&)> Dialog;
    // Set by the fixture after the document exists; while it is null, Selection hands back the
    // stored rectangle unclamped.
    TDocument* Doc = nullptr;

    void CaptionChanged(const std::string& caption) override { Captions.push_back(caption); }
    void DesignButtonChanged(const std::string& caption) override {
        DesignButtons.push_back(caption);
    }
    void RecentFilesChanged() override { ++RecentChanges; }
    void SheetChanged() override { ++SheetChanges; }
    int SheetChanges = 0;
    // With no script set, the dialog counts as cancelled and the design is not touched.
    bool RunDesignDialog() override { return Dialog ? Dialog(Doc->Design) : false; }
    // The grid's selection, kept inside the sheet as a grid keeps it.
    TGridRect Selected;
    // Only the returned rectangle is clamped; Selected itself keeps what was set, so a sheet that
    // grows again sees the original rectangle.
    TGridRect Selection() const override {
        return Doc ? KeepSelectionInside(Selected, Doc->Sheet.ColCount(), Doc->Sheet.RowCount())
                   : Selected;
    }
    // Stores exactly what the document asks for, so the tests can read the document's choice back
    // from Selected.
    void SetSelection(const TGridRect& selection) override { Selected = selection; }
};

class DocumentTest : public testing::Test {
protected:
    // The members are declared platform, view, doc, so the services and the view are built before
    // the document that takes them; the view's back-pointer can only be set here, once doc exists.
    DocumentTest() : doc(platform, TLocaleFormat{}, &view) { view.Doc = &doc; }

    // Saves through the scripted save dialog; an export question is answered by `answer`.
    bool SaveAs(const std::string& name, int filterIndex, TAnswer answer = TAnswer::Yes) {
        // The file dialog's answer is queued first. Only the text filters 2 and 3 ask the export
        // question, so only they queue `answer`; SaveAs("out.txt", 3) queues the dialog answer
        // {out.txt, 3} and then Yes.
        platform.DialogAnswers.push_back(TDialog{name, filterIndex});
        if (filterIndex == 2 || filterIndex == 3) platform.Answers.push_back(answer);
        // The result is the command's own: false for a cancelled dialog or question, a refused
        // native save or a failed write.
        return doc.SaveAs1Click();
    }

    void FillCells(const TRows& rows) { FillCells(doc, rows); }
    // rows[r][c] goes to sheet column c + 1 and row r + 4, past the label column and the four
    // header rows, so {{"keep"}} fills cell (1, 4), the first data cell.
    static void FillCells(TDocument& document, const TRows& rows) {
        for (std::size_t r = 0; r < rows.size(); ++r)
            for (std::size_t c = 0; c < rows[r].size(); ++c)
                document.Sheet.SetCell(static_cast<int>(c) + 1, static_cast<int>(r) + 4,
                                       rows[r][c]);
    }

    TScriptedPlatformServices platform;
    TRecordingView view;
    TDocument doc;
    // Each test writes into its own temporary folder; EntryCount counts what ended up there.
    TTempFolder dir;
};

// A fresh document has the initial three-factor design: 9 columns are the label column plus 8
// conditions, and 15 rows are 4 header rows plus 11 data rows, labelled 1 to 11.
TEST_F(DocumentTest, StartsWithTheInitialDesignOnAnEmptySheet) {
    EXPECT_EQ(doc.Caption, "Varidex");
    EXPECT_EQ(doc.DesignButtonCaption, "Design 3 Between Subject Factors");
    EXPECT_EQ(doc.Sheet.ColCount(), 9);
    EXPECT_EQ(doc.Sheet.RowCount(), 15);
    EXPECT_EQ(doc.Sheet.Cell(0, 0), "A");
    EXPECT_EQ(doc.Sheet.Cell(8, 2), "c2");
    EXPECT_EQ(doc.Sheet.Cell(0, 14), "11");
    EXPECT_FALSE(doc.DataModified);
    EXPECT_FALSE(doc.DesignUnspecified);
    EXPECT_EQ(doc.Buffer, nullptr);
}

// The fixture is a one-within, one-between design: A has 2 levels and B has 3, so each data row
// holds 2 x 3 = 6 cells.
TEST_F(DocumentTest, OpensTheExampleFileAsKindSix) {
    const std::string name = TestDataPath("example.vrz");
    ASSERT_TRUE(doc.OpenTextFile(name));
    EXPECT_TRUE(platform.Messages.empty());
    EXPECT_EQ(doc.Design.Kind, OneWithinOneBetween);
    EXPECT_EQ(doc.Design.A().Name, "Group");
    EXPECT_EQ(doc.Design.B().LevelNames, (std::vector<std::string>{"t1", "t2", "t3"}));
    EXPECT_EQ(doc.Design.C().Levels, 0);
    // An empty string is a cell the file left empty; it is read as empty, not as zero.
    EXPECT_EQ(DataCells(doc.Sheet), (TRows{{"5.1", "6.2", "7.0", "4.8", "5.9", "6.6"},
                                           {"5.3", "", "7.4", "4.4", "6.1", "6.9"}}));
    // The header rows are rebuilt from the design: the level names of A and of B and the factor
    // labels land in rows 0 to 3 above the data.
    EXPECT_EQ(doc.Sheet.Cell(4, 0), "old");
    EXPECT_EQ(doc.Sheet.Cell(4, 1), "t1");
    EXPECT_EQ(doc.Sheet.Cell(6, 3), "Fb");
    EXPECT_EQ(doc.Caption, "Varidex: example.vrz");
    EXPECT_EQ(doc.DesignButtonCaption, "Design 2 Factors 1 Within, 1 Between");
    // The button read "not specified" while the file was being opened.
    EXPECT_EQ(view.DesignButtons.front(), "Design: not specified");
    EXPECT_FALSE(doc.DesignUnspecified);
    EXPECT_FALSE(doc.DataModified);
    EXPECT_EQ(doc.RecentFiles[0], name);
}

// Exercises a design with three factors, renamed levels and names that hold colons, then checks
// that a fresh document reading the saved file gets all of it back.
TEST_F(DocumentTest, NativeRoundTripRestoresDesignAndEveryCell) {
    doc.Design.A().Name = "Drug: dose";
    doc.Design.SetLevels(0, 3);
    doc.Design.A().LevelNames = {"none", "low:10", "high"};
    doc.Design.B().Name = "Week";
    doc.Design.C().Name = "Task";
    doc.Design.ApplyKind(TwoWithinOneBetween);
    doc.ANOVABtnLabelUpdate();
    // 13 columns are the label column plus 3 x 2 x 2 = 12 conditions: A now has 3 levels, B and C
    // keep 2 each.
    ASSERT_EQ(doc.Sheet.ColCount(), 13);
    // 11 rows match the 11 data rows of the initial sheet, so every data cell of the sheet is
    // compared after the round trip.
    TRows cells(11, std::vector<std::string>(12));
    cells[0] = {"1.5", "-2", "", "3", "4", "5", "6", "7", "8", "9", "10", "11.25"};
    cells[3][11] = "0.001";   // rows 5..11 stay empty apart from this cell
    FillCells(cells);
    doc.DataModified = true;

    const std::string name = dir.File("run.vrz");
    ASSERT_TRUE(SaveAs(name, 1));
    EXPECT_FALSE(doc.DataModified);
    EXPECT_EQ(doc.Caption, "Varidex: run.vrz");

    // A second document on the same platform, built without a view and with the default number
    // format, reads the file; its messages go to the same list.
    TDocument back{platform};
    ASSERT_TRUE(back.OpenTextFile(name));
    EXPECT_EQ(back.Design.Kind, TwoWithinOneBetween);
    // The header lines separate their fields with colons (as in "#Factor1:2:G:x:y:b"), so a colon
    // inside a name would split the field; the saved file gives it back as a semicolon.
    EXPECT_EQ(back.Design.A().Name, "Drug; dose");   // colons come back as semicolons
    EXPECT_EQ(back.Design.A().LevelNames, (std::vector<std::string>{"none", "low;10", "high"}));
    EXPECT_EQ(back.Design.B().Name, "Week");
    EXPECT_TRUE(back.Design.C().Within);
    EXPECT_EQ(DataCells(back.Sheet), cells);
    EXPECT_EQ(back.Sheet.Cell(0, 0), "Drug; dose");
}

TEST_F(DocumentTest, CommaLocaleWritesPointsAndReadsCommasBack) {
    // The second character of the format is the other of the two, as the awkward-files test builds
    // it.
    const TLocaleFormat comma{',', '.'};
    TDocument written{platform, comma};
    written.Design.SetLevels(0, 2);
    written.Design.ApplyKind(OneBetween);
    written.ANOVABtnLabelUpdate();
    // The cells are typed in the comma format, as a user of that format would type them.
    FillCells(written, {{"2,5", "3"}, {"-0,75", ""}});
    const std::string name = dir.File("comma.vrz");
    platform.DialogAnswers.push_back(TDialog{name, 1});
    // The document has no file name yet, so Save asks for one and takes the queued dialog answer.
    ASSERT_TRUE(written.Save1Click());
    const std::string bytes = ReadBytes(name);
    // The file holds points whatever the locale, and each data line ends in CR LF; the empty last
    // cell leaves the line ending in its separator.
    EXPECT_NE(bytes.find("#UNUSEDv:2\r\n2.5,3\r\n-0.75,\r\n"), std::string::npos) << bytes;

    TDocument back{platform, comma};
    ASSERT_TRUE(back.OpenTextFile(name));
    // Read back under the comma format, the points in the file turn into commas again.
    EXPECT_EQ(DataCells(back.Sheet)[0], (std::vector<std::string>{"2,5", "3"}));
    EXPECT_EQ(DataCells(back.Sheet)[1], (std::vector<std::string>{"-0,75", ""}));
}

// Opening the file the sheet was read from again (as the first showing of the window does with
// the file the program was started with) gives the sheet of a fresh read whatever changed in
// between: an edit of a cell, a design applied, the file rewritten with the same length and
// its modification time put back, or nothing at all.
TEST_F(DocumentTest, OpeningTheSameFileAgainGivesWhatAFreshReadGives) {
    // Each case opens the file, makes its change, opens it again and checks the second open
    // against the file's present contents.
    const std::string name = dir.File("again.vrz");
    const std::string header =
        "#Version:B\r\n#Factor1:2:Group:g1:g2:b\r\n#Factor2:0:B:b\r\n#Factor3:0:C:b\r\n"
        "#UNUSEDv:2\r\n";
    // The header declares factor 1 with the two between levels g1 and g2 and factors 2 and 3 with
    // no levels, so the data has 2 columns.
    WriteBytes(name, header + "1\t2\r\n3\t4\r\n");
    const struct {
        const char* Name;
        std::function<void()> Change;
        TRows Cells;
    } cases[] =
        {
            {"nothing", [] {}, {{"1", "2"}, {"3", "4"}}},
            {"a cell edited", [&] { doc.Sheet.SetCell(1, 4, "9"); }, {{"1", "2"}, {"3", "4"}}},
            {"the design's labels",
             [&] { doc.Sheet.SetCell(1, 0, "other"); },
             {{"1", "2"}, {"3", "4"}}},
            {"the file rewritten, its time put back",
             [&] {
        // The rewrite gives the file the same length ("5\t6" for "1\t2") and then puts back both
        // times, so size and modification time alike cannot tell that it changed; the expected
        // cells are the new ones, so only the contents can.
        struct stat before;
        ASSERT_EQ(::stat(name.c_str(), &before), 0);
        WriteBytes(name, header + "5\t6\r\n7\t8\r\n");
        const struct timespec times[2] = {before.st_atim, before.st_mtim};
        ASSERT_EQ(::utimensat(AT_FDCWD, name.c_str(), times, 0), 0);
             },
             {{"5", "6"}, {"7", "8"}}},
    };
    // The three checks after the second open are that the sheet, the header labels and the file
    // state match a first open.
    for (const auto& c : cases) {
        ASSERT_TRUE(doc.OpenTextFile(name)) << c.Name;
        c.Change();
        ASSERT_TRUE(doc.OpenTextFile(name)) << c.Name;
        EXPECT_EQ(DataCells(doc.Sheet), c.Cells) << c.Name;
        // The header labels come from the file's design again, even after a case overwrote (1, 0).
        EXPECT_EQ(doc.Sheet.Cell(1, 0), "g1") << c.Name;
        EXPECT_EQ(doc.Sheet.Cell(2, 0), "g2") << c.Name;
        EXPECT_EQ(doc.Caption, "Varidex: again.vrz") << c.Name;
        EXPECT_FALSE(doc.DataModified) << c.Name;
        // Reopening starts a fresh history, so the edit made by the second case cannot be undone
        // afterwards.
        EXPECT_FALSE(doc.History.CanUndo()) << c.Name;
        EXPECT_EQ(doc.RecentFiles[0], name) << c.Name;
        EXPECT_TRUE(platform.Messages.empty()) << c.Name;
        // Each case starts from the original contents; the rewrite gives the file a new
        // modification time.
        WriteBytes(name, header + "1\t2\r\n3\t4\r\n");
    }
    // A third time in a row.
    ASSERT_TRUE(doc.OpenTextFile(name));
    // The loop's last open and these two make several opens in a row with nothing in between.
    ASSERT_TRUE(doc.OpenTextFile(name));
    EXPECT_EQ(DataCells(doc.Sheet), (TRows{{"1", "2"}, {"3", "4"}}));
}

TEST_F(DocumentTest, WrongVersionLineIsRefusedAndTheSheetStays) {
    FillCells({{"keep"}});
    // The fixture's first line is not "#Version:B", so opening stops there with the message and
    // nothing of the file reaches the window.
    ASSERT_FALSE(doc.OpenTextFile(TestDataPath("version_a.vrz")));
    EXPECT_EQ(platform.MessageTexts(),
              std::vector<std::string>{
                  "This software can not read this file. Perhaps you need to upgrade your "
                  "software. The first line should read \"#Version:B\"."});
    EXPECT_EQ(doc.Sheet.Cell(1, 4), "keep");
    EXPECT_EQ(doc.Sheet.ColCount(), 9);
    EXPECT_EQ(doc.Caption, "Varidex");
    EXPECT_EQ(doc.DesignButtonCaption, "Design 3 Between Subject Factors");
    EXPECT_FALSE(doc.DesignUnspecified);
    // The refused name is not added to the recent files, which are empty in a fresh document.
    EXPECT_TRUE(doc.RecentFiles[0].empty());
}

TEST_F(DocumentTest, AFailedOpenChangesNothingOfTheWindow) {
    // A binary file with the native extension, a native file too large for the sheet, and a
    // file that is not readable: caption, sheet, design, recent files and the unsaved state
    // all stay as they were after the file that opened last.
    const std::string good = dir.File("good.vrz");
    // A valid native file with one between factor G of levels x and y, so the window has a known
    // state to keep.
    WriteBytes(good,
               "#Version:B\r\n#Factor1:2:G:x:y:b\r\n#Factor2:0:B:b\r\n#Factor3:0:C:b\r\n"
               "#UNUSEDv:2\r\n1\t2\r\n3\t4\r\n");
    ASSERT_TRUE(doc.OpenTextFile(good));
    // An unsaved edit on top of the opened file, which each failed open must leave in place along
    // with the modified flag.
    doc.Sheet.SetCell(1, 4, "typed");
    doc.DataModified = true;
    const char binaryBytes[] =
        "\x7f"
        "ELF\x02\x01\x01\0\0\0\t\x03\x00>\x00\x01\r\n\xff\xfe";
    // sizeof counts the literal's terminating NUL, so 1 is taken off; the NULs inside are kept
    // because the string is built with an explicit length.
    const std::string binary(binaryBytes, sizeof binaryBytes - 1);   // NULs included
    WriteBytes(dir.File("binary.vrz"), binary);
    // The first data line holds 30000 tabs, so 30001 cells, followed by 1000 more lines.
    WriteBytes(
        dir.File("huge.vrz"),
        "#Version:B\r\n#Factor1:2:G:x:y:b\r\n#Factor2:0:B:b\r\n"
        "#Factor3:0:C:b\r\n#UNUSEDv:2\r\n" +
            std::string(30000, '\t') + "\r\n" + [] {
                std::string lines;
                for (int i = 0; i < 1000; ++i) lines += "\t\r\n";
                return lines;
            }());
    WriteBytes(dir.File("locked.csv"), "1,2\r\n");
    // No permission bits at all, so a reader without root rights cannot open the file.
    std::filesystem::permissions(dir.File("locked.csv"), std::filesystem::perms::none);
    const bool root = ::geteuid() == 0;   // root reads the file anyway
    // Each failure must give exactly one message and leave everything as good.vrz left it;
    // RecentFiles[1] staying empty shows that no failed name was added.
    for (const char* name : {"binary.vrz", "huge.vrz", "locked.csv"}) {
        if (root && std::string(name) == "locked.csv") continue;
        platform.Messages.clear();
        EXPECT_FALSE(doc.OpenTextFile(dir.File(name))) << name;
        EXPECT_EQ(platform.Messages.size(), 1u) << name;
        EXPECT_EQ(doc.Caption, "Varidex: good.vrz") << name;
        EXPECT_EQ(DataCells(doc.Sheet), (TRows{{"typed", "2"}, {"3", "4"}})) << name;
        EXPECT_EQ(doc.Design.A().Name, "G") << name;
        EXPECT_FALSE(doc.DesignUnspecified) << name;
        EXPECT_EQ(doc.DesignButtonCaption, "Design 1 Between Subject Factor") << name;
        EXPECT_EQ(doc.RecentFiles[0], good) << name;
        EXPECT_TRUE(doc.RecentFiles[1].empty()) << name;
        EXPECT_TRUE(doc.DataModified) << name;
    }
}

// Awkward data files, each with what opening it must give: the sheet that the whole decoded
// text read at once gives (the reference way of reading), whatever the file's reads cut.
struct TAwkwardFile {
    const char* Name;
    std::string Bytes;
};

std::vector<TAwkwardFile> AwkwardFiles() {
    // The factor name holds a two-byte UTF-8 sequence, which must come through unchanged; the last
    // check of the awkward-files test compares it.
    const std::string header =
        "#Version:B\r\n#Factor1:3:G\xC3\xA9:x:y:z:b\r\n#Factor2:0:B:b\r\n#Factor3:0:C:b\r\n"
        "#UNUSEDv:2\r\n";
    // Far more than one read of the file: lines of every length, a character cut by the first
    // 256 KB read, cells longer than a cell holds inline.
    std::string large = header;
    // Rows are added until the text passes 700000 bytes. Row r is r ".25", then "-1" unless r is a
    // multiple of 7, then a 20-character number; r = 0 gives "0.25\t\t12345678901234567.5\t9\n", r
    // = 1 gives "1.25\t-1\t12345678901234567.5\r\n".
    for (int r = 0; large.size() < 700000; ++r) {
        large += std::to_string(r) + ".25\t" + (r % 7 ? "-1" : "") + "\t12345678901234567.5";
        // Every fifth row has a fourth cell and ends with LF alone; the others end with CR LF, so
        // line ends and row widths are mixed.
        large += r % 5 == 0 ? "\t9\n" : "\r\n";
        // The two-byte sequence is added only when a row ends within a few bytes of 262144 (256
        // KB).
        if (large.size() > 262140 && large.size() < 262150) large += "\xC3\xA9";
    }
    // The files cover a byte-order mark, single-byte non-UTF-8 names and cells, LF, CR, LF CR and
    // CR LF ends with no final end, rows of uneven length and empty lines, rows narrower than the
    // design, the large body with and without a header and with a non-UTF-8 byte only at its end,
    // a text file with commas, an empty file and a header with no data.
    std::vector<TAwkwardFile> files = {
        {"bom.vrz", "\xEF\xBB\xBF" + header + "1\t2\t3\r\n4\t5\t6\r\n"},
        {"latin1.vrz",
         "#Version:B\r\n#Factor1:2:Gr\xF6\xDF"
         "e:a:b:b\r\n#Factor2:0:B:b\r\n"
         "#Factor3:0:C:b\r\n#UNUSEDv:2\r\n1\xB7"
         "2\t3\r\n"},
        {"line_ends.vrz",
         "#Version:B\n#Factor1:2:G:x:y:b\r#Factor2:0:B:b\n\r#Factor3:0:C:b\r\n"
         "#UNUSEDv:2\r1\t2\n3\t4\r5\t6\r\n7\t8"},
        {"ragged.vrz", header + "1\t2\t3\t4\t5\r\n\r\n6\r\n7\t\r\n8\t9\n"},
        {"narrow.vrz", header + "1\r\n2\t3\r\n"},
        {"large.vrz", large},
        {"latin1_late.txt", large.substr(header.size()) + "\xE9\t1\r\n"},
        {"ragged.txt", "1,2\r\n3\r\n4,5,6\n"},
        {"empty.txt", ""},
        {"header_only.vrz", header},
    };
    return files;
}

// What opening name gives, read the reference way: the whole decoded text, the data block
// read at once, the sheet given the design's columns.
TRows ReferenceCells(const std::string& name, const TDocument& opened) {
    // The reference: the whole file decoded at once by ReadTextFile, which must succeed for every
    // awkward file.
    std::string text, error;
    EXPECT_TRUE(ReadTextFile(name, text, error)) << error;
    std::string_view block = text;
    // For a native file the header is cut off at the offset ParseNativeHeader gives; a text file
    // is data from its first byte.
    if (FormatFromExtension(name) == TFileFormat::Native)
        block.remove_prefix(ParseNativeHeader(text).DataStart);
    TSheet sheet;
    // The block is read with the decimal separator the opened document uses, so both are read the
    // same way.
    ReadDataBlock(sheet, block, opened.NumberFormat.DecimalSeparator);
    // With a design, the reference sheet is given the label column plus the design's labelled data
    // columns, so it is cut or widened just as the opened sheet is; a text import keeps the width
    // its rows give.
    if (!opened.DesignUnspecified)
        sheet.SetColCount(LabelledDataColumns(opened.Design, false, sheet.ColCount() - 1) +
                          TSheet::FixedCols);
    return DataCells(sheet);
}

TEST_F(DocumentTest, OpeningAwkwardFilesGivesTheSheetOfTheWholeText) {
    // Both formats are tried. `reopened` lives through all the files, so each of its opens lands
    // on the sheet of the file before, which is another size.
    for (const char decimal : {'.', ','}) {
        const TLocaleFormat format{decimal, decimal == ',' ? '.' : ','};
        TDocument reopened{platform, format};
        for (const TAwkwardFile& file : AwkwardFiles()) {
            const std::string name = dir.File(file.Name);
            WriteBytes(name, file.Bytes);
            TDocument fresh{platform, format};
            // A fresh document, opened once, gives the sheet the reference is computed from.
            ASSERT_TRUE(fresh.OpenTextFile(name)) << file.Name;
            const TRows expected = ReferenceCells(name, fresh);
            EXPECT_EQ(DataCells(fresh.Sheet), expected) << file.Name;
            // The row count is the data rows plus the 4 header rows, so the empty file and the
            // header-only file give 4.
            EXPECT_EQ(fresh.Sheet.RowCount(), static_cast<int>(expected.size()) + 4) << file.Name;
            // Opened again over its own cells (the sheet is rewritten in place) and over the
            // cells of the file before (another size): the same sheet.
            ASSERT_TRUE(reopened.OpenTextFile(name)) << file.Name;
            EXPECT_EQ(DataCells(reopened.Sheet), expected) << file.Name;
            ASSERT_TRUE(reopened.OpenTextFile(name)) << file.Name;
            EXPECT_EQ(DataCells(reopened.Sheet), expected) << file.Name;
            // The first data row is labelled "1"; with no data rows there is no label to read.
            EXPECT_EQ(reopened.Sheet.Cell(0, 4), expected.empty() ? "" : "1") << file.Name;
        }
        // header_only.vrz is the last file, so its factor name, with the UTF-8 sequence intact, is
        // the design left in `reopened`.
        EXPECT_EQ(reopened.Design.A().Name, "G\xC3\xA9");
    }
}

// The command-line export copies the cells from the file without a sheet of them: it writes
// what saving the opened sheet writes, with the same messages, in every format and locale.
TEST_F(DocumentTest, ExportWithoutTheSheetWritesWhatTheSheetsSaveWrites) {
    // The native fixture is added, so a file with within factors and empty cells is exported too.
    std::vector<TAwkwardFile> files = AwkwardFiles();
    files.push_back({"example.vrz", ReadBytes(TestDataPath("example.vrz"))});
    for (const char decimal : {'.', ','}) {
        const TLocaleFormat format{decimal, decimal == ',' ? '.' : ','};
        for (const TAwkwardFile& file : files) {
            const std::string name = dir.File(file.Name);
            WriteBytes(name, file.Bytes);
            // Filter 1 is native (.vrz), 2 comma-delimited (.csv), 3 tab-delimited (.txt), as the
            // extension check below shows.
            for (const int filter : {1, 2, 3}) {
                // Each save clears the messages first and queues its dialog answer and, for an
                // export, a Yes, so the pair it returns holds the result and only that save's
                // messages.
                const auto save = [&](TDocument& document, const std::string& out) {
                    platform.Messages.clear();
                    platform.DialogAnswers.push_back(TDialog{out, filter});
                    if (filter != 1) platform.Answers.push_back(TAnswer::Yes);
                    const bool saved = document.SaveAs1Click();
                    return std::make_pair(saved, platform.MessageTexts());
                };
                const std::string where =
                    std::string(file.Name) + " " + decimal + " " + std::to_string(filter);
                TDocument bySheet{platform, format};
                ASSERT_TRUE(bySheet.OpenTextFile(name)) << where;
                // The name is typed without an extension; the chosen filter adds it, so by_sheet
                // becomes by_sheet.vrz, .csv or .txt.
                const auto sheetSave = save(bySheet, dir.File("by_sheet"));
                platform.Messages.clear();
                TDocument byFile{platform, format};
                ASSERT_TRUE(byFile.OpenTextFileForExport(name)) << where;
                const auto fileSave = save(byFile, dir.File("by_file"));
                // Same result and the same messages, then the same bytes.
                EXPECT_EQ(fileSave, sheetSave) << where;
                const std::string ext = filter == 1 ? ".vrz" : filter == 2 ? ".csv" : ".txt";
                EXPECT_EQ(ReadBytes(dir.File("by_file" + ext)),
                          ReadBytes(dir.File("by_sheet" + ext)))
                    << where;
                // 15 rows are the fresh document's, so the opened file's cells never went into the
                // sheet.
                EXPECT_EQ(byFile.Sheet.RowCount(), 15) << where;   // no sheet of the cells
                // Both files are removed; a later save to the same name would find a file the
                // filter renamed onto and ask a replace question that has no queued answer.
                std::filesystem::remove(dir.File("by_file" + ext));
                std::filesystem::remove(dir.File("by_sheet" + ext));
            }
        }
    }
}

// Opening a file whose level count is not a number must be refused before any part of the file is
// applied, leaving design, sheet and recent list as they were.
TEST_F(DocumentTest, BadLevelCountIsRefusedBeforeAnythingIsApplied) {
    FillCells({{"keep"}});
    // A copy of the whole design, compared after the failed open.
    const TDesign before = doc.Design;
    const std::string name = TestDataPath("bad_level_count.vrz");
    ASSERT_FALSE(doc.OpenTextFile(name));
    ASSERT_EQ(platform.Messages.size(), 1u);
    // The message names the file, the line, the factor, the text found and the range allowed, 0 to
    // 50.
    EXPECT_EQ(platform.Messages[0].Text,
              "Unable to open the file " + name +
                  ": line 3 gives the number of levels of factor B as \"two\", which is not a "
                  "whole number from 0 to 50. Nothing of the file was applied.");
    EXPECT_EQ(platform.Messages[0].Kind, TMessageKind::Error);
    EXPECT_EQ(doc.Design.A().Name, before.A().Name);
    EXPECT_EQ(doc.Design.A().LevelNames, before.A().LevelNames);
    EXPECT_EQ(doc.Design.Kind, before.Kind);
    EXPECT_EQ(doc.Sheet.Cell(1, 4), "keep");
    EXPECT_EQ(doc.Sheet.RowCount(), 15);
    EXPECT_TRUE(doc.RecentFiles[0].empty());
}

// A file with single-byte non-UTF-8 bytes must be read into UTF-8 text.
TEST_F(DocumentTest, Latin1FileIsReadAsUtf8) {
    ASSERT_TRUE(doc.OpenTextFile(TestDataPath("latin1.vrz")));
    // The name and level names are UTF-8 after reading; the second level name is checked as well.
    EXPECT_EQ(doc.Design.A().Name,
              "Gr\xC3\xB6\xC3\x9F"
              "e");
    EXPECT_EQ(doc.Design.A().LevelNames[1], "gro\xC3\x9F");
    EXPECT_EQ(DataCells(doc.Sheet), (TRows{{"1", "2"}, {"3", "4"}}));
    // Saved again as UTF-8.
    ASSERT_TRUE(SaveAs(dir.File("utf8.vrz"), 1));
    // The resave writes the UTF-8 bytes into the header line.
    EXPECT_NE(ReadBytes(dir.File("utf8.vrz"))
                  .find("#Factor1:2:Gr\xC3\xB6\xC3\x9F"
                        "e:klein:"),
              std::string::npos);
}

// Opening a text file over an unsaved sheet: the sheet is replaced without the question, the
// modified flag is cleared and the design becomes unspecified.
TEST_F(DocumentTest, TextFileImportLeavesTheDesignUnspecified) {
    doc.DataModified = true;
    const std::string name = TestDataPath("titles.CSV");
    // The upper-case extension is still recognised as comma-delimited text.
    ASSERT_TRUE(doc.OpenTextFile(name));
    EXPECT_EQ(platform.MessageTexts(),
              std::vector<std::string>{
                  "You need to define the experiment design [press the 'Design' button]"});
    EXPECT_TRUE(doc.DesignUnspecified);
    EXPECT_FALSE(doc.DataModified);
    EXPECT_EQ(doc.Caption, "Varidex: titles.CSV");
    EXPECT_EQ(doc.DesignButtonCaption, "Design: not specified");
    // The imported name is not put on the recent list.
    EXPECT_TRUE(doc.RecentFiles[0].empty());
    // The byte-order mark is not a separator; every letter, quote and semicolon is.
    EXPECT_EQ(doc.Sheet.ColCount(), 16);
    EXPECT_EQ(doc.Sheet.RowCount(), 7);
    const TRows cells = DataCells(doc.Sheet);
    EXPECT_EQ(cells[0][4], "1");
    EXPECT_EQ(cells[0][14], "3");
    EXPECT_EQ((std::vector<std::string>(cells[1].begin(), cells[1].begin() + 6)),
              (std::vector<std::string>{"1", "5", "2", "5", "3", ""}));
    EXPECT_EQ((std::vector<std::string>(cells[2].begin(), cells[2].begin() + 6)),
              (std::vector<std::string>{"", "4", "", "5", "-6", ""}));
    // Headers without a design: row 0 empty, rows 1 and 2 hidden.
    EXPECT_EQ(doc.Sheet.Cell(1, 0), "");
    // With no design, both header rows that a design would fill are off.
    EXPECT_EQ(doc.SheetHeaderRows, (THeaderRows{false, false}));

    // A native save is refused until the design is defined.
    platform.Messages.clear();
    // The native filter needs a design, so the save stops with a message and writes nothing.
    EXPECT_FALSE(SaveAs(dir.File("x.vrz"), 1));
    EXPECT_EQ(platform.MessageTexts(),
              std::vector<std::string>{"Unable to save this data as an Varidex format file until "
                                       "you have specified the conditions [press the 'Design' "
                                       "button]"});
    // ReadBytes gives "<missing>" for a path with no file.
    EXPECT_EQ(ReadBytes(dir.File("x.vrz")), "<missing>");
    EXPECT_TRUE(doc.RecentFiles[0].empty());
}

// A missing file and an unknown extension each open nothing; only the unknown extension says so.
TEST_F(DocumentTest, OpeningMissingOrUnknownFiles) {
    const std::string odd = dir.File("data.dat");
    WriteBytes(odd, "1,2\r\n");
    // A name of no file opens nothing and shows no message.
    EXPECT_FALSE(doc.OpenTextFile(dir.File("missing.vrz")));
    EXPECT_TRUE(platform.Messages.empty());
    EXPECT_EQ(doc.Caption, "Varidex");
    EXPECT_FALSE(doc.OpenTextFile(odd));
    EXPECT_EQ(platform.MessageTexts(),
              std::vector<std::string>{
                  "Varidex is unable to recognize the extension of the file: " + odd});
    EXPECT_EQ(doc.Caption, "Varidex");
    EXPECT_FALSE(doc.DesignUnspecified);
}

// The open command, the recent files and dropped files share the check: a name of no file and
// a folder open nothing in silence; a file that cannot be read says why.
TEST_F(DocumentTest, EveryOpenChecksTheNameTheSameWay) {
    // A folder whose name carries a text extension must open nothing, in silence.
    std::filesystem::create_directory(dir.File("folder.csv"));
    const std::string huge = dir.File("huge.csv");
    WriteBytes(huge, "");
    // The file is made larger than the limit by 1 MB without writing its bytes; the message's 257
    // MB is the 256 MB limit plus that megabyte.
    std::filesystem::resize_file(huge, MaxTextFileSize + (std::uintmax_t{1} << 20));
    const std::string tooLarge = "Unable to read the file " + huge +
                                 ": it is too large (257 MB; at most 256 MB can be opened).";
    struct TCase {
        std::string Name;
        std::vector<std::string> Messages;
    };
    const TCase cases[] = {
        {dir.File("gone.csv"), {}},
        {dir.File("folder.csv"), {}},
        {huge, {tooLarge}},
    };
    for (const TCase& c : cases) {
        // The same name is tried through the three open paths; MRUClick numbers the list from 1,
        // so MRUClick(1) opens RecentFiles[0].
        const std::vector<std::function<void()>> opens = {
            [&] { doc.OpenTextFile(c.Name); },
            [&] {
            doc.RecentFiles = {c.Name, "", "", "", ""};
            doc.MRUClick(1);
            },
            [&] { doc.FormDropFiles({c.Name}); },
        };
        for (const auto& open : opens) {
            platform.Messages.clear();
            open();
            // All three give the same messages, and the window keeps its first caption and
            // specified design.
            EXPECT_EQ(platform.MessageTexts(), c.Messages) << c.Name;
            EXPECT_EQ(doc.Caption, "Varidex") << c.Name;
            EXPECT_FALSE(doc.DesignUnspecified) << c.Name;
        }
    }
}

// A tab-delimited export, read back as a text import, gives the same data cells with no design.
TEST_F(DocumentTest, ExportThenImportGivesTheSameCells) {
    FillCells({{"1.5", "2", "", "4"}, {"5", "6", "7", "8"}});
    doc.DataModified = true;
    ASSERT_TRUE(SaveAs(dir.File("out.txt"), 3));
    // The text filter asks its export question once, with Yes and Cancel.
    ASSERT_EQ(platform.Questions.size(), 1u);
    EXPECT_EQ(platform.Questions[0].Text,
              "Export file as a text format? Note you will lose information about the "
              "experiment design [save to Native format to preserve condition information]");
    EXPECT_EQ(platform.Questions[0].Buttons, TButtons::YesCancel);
    // An export is not a save of the data set.
    EXPECT_TRUE(doc.DataModified);
    EXPECT_EQ(doc.Caption, "Varidex");
    // The exported file goes on the recent list even though the caption and the modified flag stay
    // as they were.
    EXPECT_EQ(doc.RecentFiles[0], dir.File("out.txt"));
    // Each line has 8 cells (7 tabs) for the 8 conditions, empty cells included, and data rows
    // with nothing in them are written as well.
    const std::string expected = "1.5\t2\t\t4\t\t\t\t\r\n5\t6\t7\t8\t\t\t\t\r\n\t\t\t\t\t\t\t\r\n";
    EXPECT_EQ(ReadBytes(dir.File("out.txt")).substr(0, expected.size()), expected);

    TDocument back{platform};
    ASSERT_TRUE(back.OpenTextFile(dir.File("out.txt")));
    EXPECT_EQ(DataCells(back.Sheet), DataCells(doc.Sheet));
    EXPECT_TRUE(back.DesignUnspecified);
}

// The chosen filter decides the extension: a typed extension is replaced, a missing one is added,
// and only the last extension counts, so "data.v1.csv" with native gives "data.v1.vrz".
TEST_F(DocumentTest, SaveTakesTheExtensionOfTheChosenFilter) {
    struct TCase {
        std::string Typed;
        int Filter;
        std::string Written;
    };
    const TCase cases[] =
        {
            {"data.txt", 2, "data.csv"},       {"data", 1, "data.vrz"},
            {"data.csv", 1, "data.vrz"},       {"data.vrz", 3, "data.txt"},
            {"data.v1.csv", 9, "data.v1.vrz"},   // an unknown filter counts as native
        };
    for (const TCase& c : cases) {
        ASSERT_TRUE(SaveAs(dir.File(c.Typed), c.Filter)) << c.Typed;
        EXPECT_NE(ReadBytes(dir.File(c.Written)), "<missing>") << c.Written;
        EXPECT_EQ(doc.RecentFiles[0], dir.File(c.Written));
        std::filesystem::remove(dir.File(c.Written));
    }
    // Nothing is left once each written file is removed, so no file under the typed name was
    // written as well.
    EXPECT_EQ(dir.EntryCount(), 0);
}

// A name changed by the filter points at a different file than the dialog confirmed, so the save
// must ask before replacing it.
TEST_F(DocumentTest, AFileThatTheFilterRenamesIsNotReplacedWithoutAQuestion) {
    // The dialog confirmed precious.csv; the native filter writes precious.vrz, which exists.
    const std::string precious = dir.File("precious.vrz");
    WriteBytes(precious, "old contents");
    doc.Sheet.SetCell(1, 4, "5");
    // The native filter queues no export answer, so this No answers the replace question.
    platform.Answers.push_back(TAnswer::No);
    EXPECT_FALSE(SaveAs(dir.File("precious.csv"), 1));
    ASSERT_EQ(platform.Questions.size(), 1u);
    EXPECT_EQ(platform.Questions[0].Text, "Replace precious.vrz?");
    EXPECT_EQ(platform.Questions[0].Buttons, TButtons::YesNo);
    EXPECT_EQ(ReadBytes(precious), "old contents");
    EXPECT_TRUE(doc.RecentFiles[0].empty());
    // The only entry is precious.vrz: nothing else was written.
    EXPECT_EQ(dir.EntryCount(), 1);

    platform.Answers.push_back(TAnswer::Yes);
    EXPECT_TRUE(SaveAs(dir.File("precious.csv"), 1));
    EXPECT_NE(ReadBytes(precious).find("#Version:B"), std::string::npos);
    // The name the dialog confirmed, or a renamed one that does not exist: no question.
    platform.Questions.clear();
    // precious.vrz is the confirmed name itself, and fresh.csv becomes fresh.vrz, which does not
    // exist yet.
    EXPECT_TRUE(SaveAs(precious, 1));
    EXPECT_TRUE(SaveAs(dir.File("fresh.csv"), 1));
    EXPECT_TRUE(platform.Questions.empty());
}

// Three saves that stop before writing: a cancelled dialog, a refused export, and a sheet with
// nothing in it to save.
TEST_F(DocumentTest, SavesThatWriteNothing) {
    // Cancelled dialog.
    EXPECT_FALSE(doc.SaveAs1Click());
    EXPECT_TRUE(platform.Questions.empty());
    // Export question answered Cancel: nothing written, recent files unchanged.
    EXPECT_FALSE(SaveAs(dir.File("a.csv"), 2, TAnswer::Cancel));
    EXPECT_TRUE(doc.RecentFiles[0].empty());
    // A sheet without data rows: nothing written, no message.
    doc.Sheet.SetRowCount(4);
    EXPECT_FALSE(SaveAs(dir.File("b.vrz"), 1));
    EXPECT_TRUE(platform.Messages.empty());
    EXPECT_EQ(dir.EntryCount(), 0);
}

// A write that fails must leave the earlier file as it was and keep the data marked as unsaved.
TEST_F(DocumentTest, FailedSaveKeepsThePreviousFileAndTheUnsavedState) {
    const std::string name = dir.File("data.vrz");
    // A first save that works, so a previous file exists to keep.
    ASSERT_TRUE(SaveAs(name, 1));
    const std::string previous = ReadBytes(name);
    FillCells({{"9"}});
    doc.DataModified = true;
    // The target has become a folder.
    std::filesystem::rename(name, dir.File("kept.vrz"));
    std::filesystem::create_directory(name);
    EXPECT_FALSE(SaveAs(name, 1));
    // The reason is the system's error text for the path.
    EXPECT_EQ(platform.MessageTexts(),
              std::vector<std::string>{"Unable to save the file " + name + ": Is a directory."});
    EXPECT_TRUE(doc.DataModified);
    // A folder path through a regular file.
    platform.Messages.clear();
    // A path that goes through the regular file kept.vrz as though it were a folder.
    EXPECT_FALSE(SaveAs(dir.File("kept.vrz/inner.vrz"), 1));
    EXPECT_EQ(platform.MessageTexts(),
              std::vector<std::string>{"Unable to save the file " + dir.File("kept.vrz/inner.vrz") +
                                       ": Not a directory."});
    EXPECT_EQ(ReadBytes(dir.File("kept.vrz")), previous);
    EXPECT_TRUE(doc.DataModified);
}

// The close question is asked only while the data is modified; Cancel stops the close, No allows
// it, and Yes allows it only once a save has gone through.
TEST_F(DocumentTest, CheckSave2CloseWithEachAnswer) {
    // Unmodified: no question.
    EXPECT_TRUE(doc.CheckSave2Close());
    EXPECT_TRUE(platform.Questions.empty());

    doc.DataModified = true;
    platform.Answers = {TAnswer::Cancel};
    EXPECT_FALSE(doc.CheckSave2Close());
    ASSERT_EQ(platform.Questions.size(), 1u);
    EXPECT_EQ(platform.Questions[0].Text, "Save changes?");
    EXPECT_EQ(platform.Questions[0].Buttons, TButtons::YesNoCancel);

    platform.Answers = {TAnswer::No};
    EXPECT_TRUE(doc.CheckSave2Close());
    // No lets the window close without touching the flag.
    EXPECT_TRUE(doc.DataModified);

    // With no file name, Yes leads to the save dialog, and no dialog answer is queued.
    platform.Answers = {TAnswer::Yes};   // and the save dialog is cancelled
    EXPECT_FALSE(doc.CheckSave2Close());

    platform.Answers = {TAnswer::Yes};
    platform.DialogAnswers.push_back(TDialog{dir.File("saved.vrz"), 1});
    // The queued dialog gives a name, the native save goes through and the close may go ahead.
    EXPECT_TRUE(doc.CheckSave2Close());
    EXPECT_FALSE(doc.DataModified);
    EXPECT_NE(ReadBytes(dir.File("saved.vrz")), "<missing>");

    doc.DataModified = true;
    doc.FileName.clear();                // unnamed again: Save asks for a name
    platform.Answers = {TAnswer::Yes};   // a text export
    // The second queued Yes answers the export question that the comma-delimited filter asks.
    platform.DialogAnswers.push_back(TDialog{dir.File("saved.csv"), 2});
    platform.Answers.push_back(TAnswer::Yes);
    EXPECT_TRUE(doc.CheckSave2Close());
    // The close goes ahead, but the export leaves the data marked as modified.
    EXPECT_TRUE(doc.DataModified);
}

// Exit asks like the close check, but No also clears the modified flag, where the close check's No
// leaves it set.
TEST_F(DocumentTest, ExitAsksAndClearsTheModifiedFlag) {
    doc.DataModified = true;
    platform.Answers = {TAnswer::Cancel};
    EXPECT_FALSE(doc.Quit1Click());
    EXPECT_TRUE(doc.DataModified);
    platform.Answers = {TAnswer::No};
    EXPECT_TRUE(doc.Quit1Click());
    EXPECT_FALSE(doc.DataModified);
}

// The list holds five names, newest first; an existing name moves to the front, a new one pushes
// the last entry out, names are compared case-sensitively ("B" beside "b"), and empty places stay
// at the end.
TEST_F(DocumentTest, AddMRUKeepsFiveDistinctNamesMostRecentFirst) {
    using TList = std::array<std::string, 5>;
    struct TCase {
        TList Before;
        std::string Name;
        TList After;
    };
    const TCase cases[] = {
        {{"a", "b", "c", "", ""}, "b", {"b", "a", "c", "", ""}},
        {{"a", "b", "c", "d", "e"}, "f", {"f", "a", "b", "c", "d"}},
        {{"a", "b", "c", "d", "e"}, "e", {"e", "a", "b", "c", "d"}},
        {{"a", "b", "c", "", ""}, "B", {"B", "a", "b", "c", ""}},
        {{"", "", "", "", ""}, "x", {"x", "", "", "", ""}},
        {{"x", "", "", "", ""}, "x", {"x", "", "", "", ""}},
    };
    for (const TCase& c : cases) {
        doc.RecentFiles = c.Before;
        doc.AddMRU(c.Name);
        EXPECT_EQ(doc.RecentFiles, c.After) << c.Name;
    }
    // One notification per call, including the call that leaves the list unchanged.
    EXPECT_EQ(view.RecentChanges, 6);

    // Passing one of the list's own entries (reopening a recent file) moves it to the front.
    doc.RecentFiles = {"a", "b", "c", "", ""};
    // The argument refers into RecentFiles itself, which the call rearranges; the expected {"c",
    // "a", "b"} shows that the name moved intact.
    doc.AddMRU(doc.RecentFiles[2]);
    EXPECT_EQ(doc.RecentFiles, (TList{"c", "a", "b", "", ""}));
}

TEST_F(DocumentTest, RecentAndDroppedFilesOpenOnlyExistingFiles) {
    const std::string a = dir.File("a.csv"), b = dir.File("b.csv");
    WriteBytes(a, "1,2\r\n");
    WriteBytes(b, "3,4,5\r\n");
    doc.RecentFiles = {dir.File("gone.vrz"), a, "", "", ""};
    // The path of a missing file is still handed to the open dialog as its next starting name.
    doc.MRUClick(1);   // no longer exists: nothing happens, it stays listed
    EXPECT_EQ(doc.Caption, "Varidex");
    EXPECT_EQ(doc.RecentFiles[0], dir.File("gone.vrz"));
    EXPECT_EQ(doc.OpenDialogFileName, dir.File("gone.vrz"));
    doc.MRUClick(2);
    EXPECT_EQ(doc.Caption, "Varidex: a.csv");
    // Place 4 is empty and 0 is outside the list's 1-based places; neither opens anything.
    doc.MRUClick(4);   // an empty place
    doc.MRUClick(0);
    EXPECT_EQ(doc.Caption, "Varidex: a.csv");

    // The first of the dropped names, b.csv, is what the window shows.
    doc.FormDropFiles({b, a, dir.File("gone.vrz")});
    EXPECT_EQ(doc.Caption, "Varidex: b.csv");
    // 4 columns are the label column plus the 3 cells of "3,4,5".
    EXPECT_EQ(doc.Sheet.ColCount(), 4);
    EXPECT_EQ(doc.OpenDialogFileName, b);

    // Unsaved changes: the question comes first and Cancel keeps the sheet.
    doc.DataModified = true;
    // Cancel answers the save question, and the drop, and then the recent file, open nothing.
    platform.Answers = {TAnswer::Cancel};
    doc.FormDropFiles({a});
    EXPECT_EQ(platform.Questions.back().Text, "Save changes?");
    EXPECT_EQ(doc.Caption, "Varidex: b.csv");
    platform.Answers = {TAnswer::Cancel};
    doc.MRUClick(2);
    EXPECT_EQ(doc.Caption, "Varidex: b.csv");
    EXPECT_TRUE(doc.DataModified);
}

// The open dialog's filters, starting filter and default extension, and how its next run starts
// where the last one ended.
TEST_F(DocumentTest, OpenCommandUsesTheDialogWithItsFilters) {
    const std::string a = dir.File("a.txt");
    WriteBytes(a, "1\t2\r\n");
    doc.OpenBtnClick();   // cancelled
    // No answer is queued, so the first run counts as cancelled.
    ASSERT_EQ(platform.Dialogs.size(), 1u);
    EXPECT_EQ(platform.Dialogs[0].Filter,
              "Native [vrz]|*.vrz|Comma delimited text [csv]|*.csv|Tab delimited text [txt]|"
              "*.txt|Native [vrz] or text [csv, txt]|*.vrz;*.csv;*.txt|All files|*.*");
    EXPECT_EQ(platform.Dialogs[0].FilterIndex, 1);
    EXPECT_EQ(platform.Dialogs[0].DefaultExt, ".vrz");
    EXPECT_EQ(doc.Caption, "Varidex");
    // The answer picks the tab-delimited filter, which the next run starts with.
    platform.DialogAnswers.push_back(TDialog{a, 3});
    doc.OpenBtnClick();
    EXPECT_EQ(doc.Caption, "Varidex: a.txt");
    // The next run starts where the last one ended.
    doc.OpenBtnClick();
    // Dialogs[2] is the third run; it starts at the last file and filter chosen.
    EXPECT_EQ(platform.Dialogs[2].FileName, a);
    EXPECT_EQ(platform.Dialogs[2].FilterIndex, 3);

    doc.SaveAs1Click();   // cancelled
    // The save dialog has only the three formats, with no combined or all-files filter.
    EXPECT_EQ(platform.Dialogs[3].Filter,
              "Native format [vrz]|*.vrz|Comma delimited text [csv]|*.csv|Tab delimited text "
              "[txt]|*.txt");
}

// A cancelled design dialog leaves the sheet, the flag and the caption as they were.
TEST_F(DocumentTest, DesignCommandCancelledChangesNothing) {
    FillCells({{"1"}});
    doc.Sheet.SetRowCount(4 + 6);
    view.Dialog = [](TDesign& d) {
        // The dialog sees 6 observations, the 10 rows less the 4 header rows.
        EXPECT_EQ(d.Observations, 6);
        return false;
    };
    EXPECT_FALSE(doc.DesignBtnClick());
    EXPECT_EQ(doc.Sheet.RowCount(), 10);
    EXPECT_FALSE(doc.DataModified);
    EXPECT_TRUE(view.Captions.empty());
}

// Confirming a new design relabels the sheet, cuts it to the design and marks the data as
// modified.
TEST_F(DocumentTest, DesignCommandConfirmedRelabelsAndMarksTheData) {
    ASSERT_TRUE(doc.OpenTextFile(TestDataPath("example.vrz")));
    view.Dialog = [](TDesign& d) {
        // The example file has 2 data rows, which the dialog sees as the observation count.
        EXPECT_EQ(d.Observations, 2);
        d.ApplyKind(OneWithin);   // one factor with two levels
        return true;
    };
    EXPECT_TRUE(doc.DesignBtnClick());
    // One within factor with 2 levels gives 3 columns, and 4 + 2 observations give 6 rows.
    EXPECT_EQ(doc.Sheet.RowCount(), 6);
    EXPECT_EQ(doc.Sheet.ColCount(), 3);   // the columns beyond the design are dropped
    EXPECT_EQ(DataCells(doc.Sheet), (TRows{{"5.1", "6.2"}, {"5.3", ""}}));
    EXPECT_TRUE(doc.DataModified);
    EXPECT_FALSE(doc.DesignUnspecified);
    // After the design change the caption no longer names the opened file.
    EXPECT_EQ(doc.Caption, "Varidex");
    EXPECT_EQ(doc.DesignButtonCaption, "Design 1 Within Subject Factor");

    // A changed observation count resizes the sheet.
    view.Dialog = [](TDesign& d) {
        d.Observations = 5;
        return true;
    };
    EXPECT_TRUE(doc.DesignBtnClick());
    // 5 observations give 4 + 5 = 9 rows, and the cells already there stay.
    EXPECT_EQ(doc.Sheet.RowCount(), 9);
    EXPECT_EQ(doc.Sheet.Cell(1, 4), "5.1");
}

// A text import followed by a confirmed, unchanged design takes that design's columns, and the
// native save then goes through.
TEST_F(DocumentTest, DesignAfterATextImportDefinesTheColumns) {
    ASSERT_TRUE(doc.OpenTextFile(TestDataPath("titles.CSV")));
    view.Dialog = [](TDesign&) { return true; };
    doc.DesignBtnClick();
    EXPECT_EQ(doc.Sheet.ColCount(), 9);   // the initial design's 8 conditions
    EXPECT_FALSE(doc.DesignUnspecified);
    ASSERT_TRUE(SaveAs(dir.File("now.vrz"), 1));
}

// New runs the design dialog with 12 observations; Cancel changes nothing, while OK sets 12 data
// rows and keeps the cells and the caption as a single undo step.
TEST_F(DocumentTest, NewCommandGivesTwelveRowsAndKeepsTheRest) {
    FillCells({{"1", "2"}});
    doc.DesignUnspecified = true;
    doc.Caption = "Varidex: x.csv";
    bool shown = false;
    // Cancelled, New changes nothing, whatever the dialog did to the design meanwhile.
    const std::string header = NativeHeaderText(doc.Design);
    const int rows = doc.Sheet.RowCount();
    view.Dialog = [&](TDesign& d) {
        shown = true;
        EXPECT_EQ(d.Observations, 12);
        d.ApplyKind(OneWithin);
        return false;
    };
    doc.NewBtnClick();
    EXPECT_TRUE(shown);
    EXPECT_EQ(doc.Sheet.RowCount(), rows);
    EXPECT_EQ(NativeHeaderText(doc.Design), header);
    EXPECT_TRUE(doc.DesignUnspecified);
    EXPECT_FALSE(doc.DataModified);
    EXPECT_FALSE(doc.History.CanUndo());

    // OK: twelve rows, the cells and the caption stay; one step that Undo takes back.
    view.Dialog = [](TDesign&) { return true; };
    doc.NewBtnClick();
    // 16 rows are 4 header rows and 12 data rows.
    EXPECT_EQ(doc.Sheet.RowCount(), 16);
    EXPECT_EQ(doc.Sheet.Cell(2, 4), "2");
    EXPECT_FALSE(doc.DesignUnspecified);
    EXPECT_TRUE(doc.DataModified);
    EXPECT_EQ(doc.Caption, "Varidex: x.csv");
    doc.Undo1Click();
    EXPECT_EQ(doc.Sheet.RowCount(), rows);
    // Undo restores both the row count and the unspecified state.
    EXPECT_TRUE(doc.DesignUnspecified);
}

// A first factor marked within (w) with a second marked between (b) is not supported; opening
// warns and gives a between A and a within B.
TEST_F(DocumentTest, UnsupportedFlagsInAFileWarnAndFallBack) {
    const std::string name = dir.File("mixed.vrz");
    WriteBytes(name,
               "#Version:B\r\n#Factor1:2:A:a1:a2:w\r\n#Factor2:2:B:b1:b2:b\r\n#Factor3:0:C:b\r\n"
               "#UNUSEDv:2\r\n1\t2\t3\t4\r\n");
    ASSERT_TRUE(doc.OpenTextFile(name));
    EXPECT_EQ(platform.MessageTexts(),
              std::vector<std::string>{"WARNING: unsupported mixed design."});
    EXPECT_EQ(doc.Design.Kind, OneWithinOneBetween);
    EXPECT_FALSE(doc.Design.A().Within);
    EXPECT_TRUE(doc.Design.B().Within);
}

// Typing, pasting, copying, clearing and select-all: which of them mark the data as modified and
// where they place the cells.
TEST_F(DocumentTest, EditCommandsMarkTheData) {
    view.Selected = {2, 5, 2, 5};
    // Selecting a cell marks it as freshly selected, so the first key pressed replaces its
    // contents.
    doc.DataGridSelectCell(2, 5);
    EXPECT_TRUE(doc.CellFreshlySelected);
    doc.DataGridKeyPress('7');
    EXPECT_EQ(doc.Sheet.Cell(2, 5), "7");
    EXPECT_TRUE(doc.DataModified);
    EXPECT_FALSE(doc.CellFreshlySelected);

    doc.DataModified = false;
    platform.Clipboard = "1\t2\r\n3\t4\r\n";
    // The clipboard's 2 x 2 block starts at the selected cell (2, 5), so "4" lands one column and
    // one row further on, at (3, 6).
    doc.Paste1Click();
    EXPECT_TRUE(doc.DataModified);
    EXPECT_EQ(doc.Sheet.Cell(3, 6), "4");

    view.Selected = {};
    doc.Copy1Click();   // nothing selected: every data cell
    // Row 4 is empty (8 cells, 7 tabs); row 5 holds the paste's "1" and "2" in columns 2 and 3,
    // the 7 typed earlier having been overwritten.
    const std::string firstRows = "\t\t\t\t\t\t\t\r\n\t1\t2\t\t\t\t\t\r\n";
    EXPECT_EQ(platform.Clipboard.substr(0, firstRows.size()), firstRows);

    doc.DataModified = false;
    // Clear-all empties the data cells and keeps the labels; it does not mark the data as
    // modified.
    doc.Clearallcells1Click();
    EXPECT_EQ(doc.Sheet.Cell(2, 5), "");
    EXPECT_EQ(doc.Sheet.Cell(0, 0), "A");
    EXPECT_FALSE(doc.DataModified);
    doc.Selectall1Click();
    // Select-all covers the data area of the 9 x 15 sheet: columns 1 to 8, rows 4 to 14.
    EXPECT_EQ(view.Selected, (TGridRect{1, 4, 8, 14}));
}

}   // namespace

// The document types, pastes and reads numbers in the format it was given, not in any other.
TEST_F(DocumentTest, TheGivenNumberFormatRulesTypingPastingAndTheAnalysis) {
    // A second document with its own view, in the comma format.
    TRecordingView commaView;
    TDocument comma{platform, TLocaleFormat{',', '.'}, &commaView};
    commaView.Doc = &comma;
    comma.Design.SetLevels(0, 2);
    comma.Design.ApplyKind(OneBetween);
    comma.ANOVABtnLabelUpdate();
    comma.Sheet.SetRowCount(TSheet::FixedRows + 3);
    commaView.Selected = {1, 4, 1, 4};
    comma.DataGridSelectCell(1, 4);
    // The point key is no key of this format and is dropped; the comma and the digits are typed.
    for (const char c : {'2', '.', ',', '5'}) comma.DataGridKeyPress(c);
    EXPECT_EQ(comma.Sheet.Cell(1, 4), "2,5");   // the point is no key of this format

    commaView.Selected = {1, 5, 1, 5};
    // The pasted "1,5E1" reads as 1.5 x 10 and lands as "15", while the plain "5,5" stays as
    // typed.
    platform.Clipboard = "1,5E1\t4\r\n3\t5,5\r\n";
    comma.Paste1Click();
    EXPECT_EQ(comma.Sheet.Cell(1, 5), "15");
    EXPECT_EQ(comma.Sheet.Cell(1, 6), "3");
    EXPECT_EQ(comma.Sheet.Cell(2, 6), "5,5");
    comma.Sheet.SetCell(2, 4, "4");
    comma.Sheet.SetCell(2, 5, "4");
    // The analysis reads "2,5" and "5,5" as numbers in this format; the values are read back from
    // the results buffer.
    ASSERT_TRUE(comma.ComputeResults());
    EXPECT_TRUE(platform.Messages.empty());
    double value = 0;
    ASSERT_TRUE(GetCellValue(comma.Buffer.get(), 1, 1, value));
    EXPECT_EQ(value, 2.5);
    ASSERT_TRUE(GetCellValue(comma.Buffer.get(), 3, 2, value));
    EXPECT_EQ(value, 5.5);

    // The same cells under the point format: "2,5" and "5,5" are no numbers there.
    TDocument point{platform};
    // The same sheet and design, now under the default point format.
    point.Sheet = comma.Sheet;
    point.Design = comma.Design;
    point.ComputeResults();
    const std::vector<std::string> messages = platform.MessageTexts();
    ASSERT_GE(messages.size(), 2u);
    // The messages name cells by data column letter and data row number: (1, 4) is A1 and (2, 6)
    // is B3.
    EXPECT_EQ(messages[0], "Cell A1: Unable to convert the string 2,5 to a number");
    EXPECT_EQ(messages[1], "Cell B3: Unable to convert the string 5,5 to a number");
}

// The selection is the view's: the document selects cells through it. Opening a file selects
// the first data cell unless the grid has a selection inside the sheet; a copy of nothing
// selects every data cell; a paste with no data cell selected starts at, and selects, the
// first data cell.
TEST_F(DocumentTest, SelectsCellsThroughTheView) {
    // Opening with no selection in the grid selects the first data cell, (1, 4).
    ASSERT_TRUE(doc.OpenTextFile(TestDataPath("example.vrz")));
    EXPECT_EQ(view.Selected, (TGridRect{1, 4, 1, 4}));
    // A selection inside the sheet survives the next open.
    view.Selected = {2, 5, 3, 5};
    ASSERT_TRUE(doc.OpenTextFile(TestDataPath("example.vrz")));
    EXPECT_EQ(view.Selected, (TGridRect{2, 5, 3, 5}));

    view.Selected = {};
    // A copy with nothing selected selects every data cell through the view.
    doc.Copy1Click();
    EXPECT_EQ(view.Selected, SelectAllData(doc.Sheet));
    EXPECT_FALSE(view.Selected.Empty());

    // The selection is a header cell, so the paste starts at the first data cell and selects it.
    view.Selected = {2, 0, 2, 0};   // a header cell
    platform.Clipboard = "7\r\n";
    doc.Paste1Click();
    EXPECT_EQ(view.Selected, (TGridRect{1, 4, 1, 4}));
    EXPECT_EQ(doc.Sheet.Cell(1, 4), "7");
}

// Every command that changes what the sheet shows tells the view, which draws nothing else.
TEST_F(DocumentTest, SheetCommandsTellTheView) {
    // Sets up a saved file to reopen and a clipboard to paste, so every command in the list has
    // something to act on.
    FillCells({{"1", "2"}, {"3", "4"}});
    const std::string name = dir.File("told.vrz");
    ASSERT_TRUE(SaveAs(name, 1));
    platform.Clipboard = "5\t6\r\n";
    const std::vector<std::pair<const char*, std::function<void()>>> commands =
        {
            {"key",
             [&] {
        view.Selected = {1, 4, 1, 4};
        doc.DataGridSelectCell(1, 4);
        doc.DataGridKeyPress('9');
             }},
            {"paste", [&] { doc.Paste1Click(); }},
            {"undo", [&] { doc.Undo1Click(); }},
            {"redo", [&] { doc.Redo1Click(); }},
            {"select all", [&] { doc.Selectall1Click(); }},
            {"copy", [&] { doc.Copy1Click(); }},
            {"delete a range", [&] { doc.ClearSelection(); }},
            {"clear all", [&] { doc.Clearallcells1Click(); }},
            {"labels", [&] { doc.UpdateLabels(); }},
            {"open", [&] { doc.OpenTextFile(name); }},
            {"new",
             [&] {
        view.Dialog = [](TDesign&) { return true; };
        doc.NewBtnClick();
             }},
                                                                     };
    // The counter is reset before each command, and each command must notify at least once.
    for (const auto& [what, command] : commands) {
        view.SheetChanges = 0;
        command();
        EXPECT_GT(view.SheetChanges, 0) << what;
    }
}

// Builds five steps: typed "15", typed "7", a 2 x 2 paste, a Delete on a range and clear-all.
TEST_F(DocumentTest, UndoAndRedoTakeBackEachKindOfChange) {
    FillCells({{"1", "2"}, {"3", "4"}});
    EXPECT_FALSE(doc.History.CanUndo());

    // One typed value is one step, however many keys it took.
    view.Selected = {1, 4, 1, 4};
    doc.DataGridSelectCell(1, 4);
    // Two keys in one cell are one step.
    for (char c : std::string("15")) doc.DataGridKeyPress(c);
    view.Selected = {1, 5, 1, 5};
    doc.DataGridSelectCell(1, 5);
    doc.DataGridKeyPress('7');
    // A paste is one step.
    view.Selected = {2, 4, 2, 4};
    platform.Clipboard = "8\t9\n10\t11\n";
    doc.Paste1Click();
    // Delete on a range empties it as one step.
    view.Selected = {1, 4, 2, 5};
    // Key 127 is Delete. It empties columns 1 and 2 of rows 4 and 5, leaving the pasted 9 and 11
    // in column 3.
    doc.DataGridKeyPress(127);
    EXPECT_EQ(DataCells(doc.Sheet)[0], (std::vector<std::string>{"", "", "9", "", "", "", "", ""}));
    EXPECT_EQ(DataCells(doc.Sheet)[1],
              (std::vector<std::string>{"", "", "11", "", "", "", "", ""}));
    doc.Clearallcells1Click();
    EXPECT_EQ(doc.History.StepCount(), 5u);

    // Traced: undoing clear-all gives the emptied range; undoing Delete brings back 15, 8 and 7;
    // undoing the paste gives back 2; undoing the typed 7 gives back 3; undoing the typed 15 gives
    // back 1.
    const std::vector<std::pair<std::string, std::string>> states = {
        // cells (1,4) and (2,4) after undoing each step in turn, then (1,5)
        {"", ""},
        {"15", "8"},
        {"15", "2"},
        {"15", "2"},
        {"1", "2"}};
    const std::vector<std::string> cell15 = {"", "7", "7", "3", "3"};
    for (std::size_t i = 0; i < states.size(); ++i) {
        doc.DataModified = false;
        doc.Undo1Click();
        // Each undo marks the data as modified again.
        EXPECT_TRUE(doc.DataModified);
        EXPECT_EQ(std::string(doc.Sheet.Cell(1, 4)), states[i].first) << i;
        EXPECT_EQ(std::string(doc.Sheet.Cell(2, 4)), states[i].second) << i;
        EXPECT_EQ(std::string(doc.Sheet.Cell(1, 5)), cell15[i]) << i;
    }
    EXPECT_FALSE(doc.History.CanUndo());
    doc.Undo1Click();   // nothing left: nothing changes
    EXPECT_EQ(doc.Sheet.Cell(1, 4), "1");
    // Five redos replay every step, clear-all included, so (3, 4) is empty again; one undo brings
    // back its 9.
    for (int i = 0; i < 5; ++i) doc.Redo1Click();
    EXPECT_FALSE(doc.History.CanRedo());
    EXPECT_EQ(doc.Sheet.Cell(3, 4), "");
    doc.Undo1Click();
    EXPECT_EQ(doc.Sheet.Cell(3, 4), "9");
    // A new change ends the redo.
    view.Selected = {4, 4, 4, 4};
    // A new typed value after an undo discards the steps that could be redone.
    doc.DataGridSelectCell(4, 4);
    doc.DataGridKeyPress('3');
    EXPECT_FALSE(doc.History.CanRedo());
}

// Undoing a design change brings back the design, the header labels and the columns and rows that
// the change cut.
TEST_F(DocumentTest, UndoAfterADesignChangeBringsBackTheDroppedCellsAndTheDesign) {
    ASSERT_TRUE(doc.OpenTextFile(TestDataPath("example.vrz")));   // kind 6, 2 x 3, 2 rows
    const TRows before = DataCells(doc.Sheet);
    const std::string header = NativeHeaderText(doc.Design);
    EXPECT_FALSE(doc.History.CanUndo());   // an opened file starts an empty history
    view.Dialog = [](TDesign& d) {
        d.ApplyKind(OneWithin);
        // One within factor and one observation give 3 columns and 4 + 1 = 5 rows.
        d.Observations = 1;
        return true;
    };
    ASSERT_TRUE(doc.DesignBtnClick());
    EXPECT_EQ(doc.Sheet.ColCount(), 3);
    EXPECT_EQ(doc.Sheet.RowCount(), 5);
    doc.Undo1Click();
    EXPECT_EQ(DataCells(doc.Sheet), before);
    EXPECT_EQ(NativeHeaderText(doc.Design), header);
    EXPECT_EQ(doc.DesignButtonCaption, "Design 2 Factors 1 Within, 1 Between");
    EXPECT_EQ(doc.Sheet.Cell(1, 1), "t1");   // headers follow the design again
    doc.Redo1Click();
    EXPECT_EQ(doc.Sheet.ColCount(), 3);
    EXPECT_EQ(doc.Sheet.RowCount(), 5);
    EXPECT_EQ(doc.DesignButtonCaption, "Design 1 Within Subject Factor");
    // A design confirmed without any change is no step.
    view.Dialog = [](TDesign&) { return true; };
    // Undo goes back to the file's design, so the unchanged confirm that follows is checked
    // against a known step count.
    doc.Undo1Click();
    const std::size_t steps = doc.History.StepCount();
    ASSERT_TRUE(doc.DesignBtnClick());
    EXPECT_EQ(doc.History.StepCount(), steps);

    // New is one step too: the rows it cuts come back with Undo.
    const TRows kept = DataCells(doc.Sheet);
    const int keptRows = doc.Sheet.RowCount();
    // The dialog script still returns true, so New goes through and sets 16 rows.
    doc.NewBtnClick();
    EXPECT_EQ(doc.Sheet.RowCount(), 16);
    doc.Undo1Click();
    EXPECT_EQ(doc.Sheet.RowCount(), keptRows);
    EXPECT_EQ(DataCells(doc.Sheet), kept);
}

// Undoing a design given to a text import makes the design unspecified again and brings back the
// imported width and cells.
TEST_F(DocumentTest, UndoOfADesignGivenToATextImportMakesItUnspecifiedAgain) {
    ASSERT_TRUE(doc.OpenTextFile(TestDataPath("titles.CSV")));
    const TRows before = DataCells(doc.Sheet);
    const int cols = doc.Sheet.ColCount();
    view.Dialog = [](TDesign& d) {
        d.ApplyKind(OneWithin);
        return true;
    };
    ASSERT_TRUE(doc.DesignBtnClick());
    EXPECT_FALSE(doc.DesignUnspecified);
    doc.Undo1Click();
    EXPECT_TRUE(doc.DesignUnspecified);
    EXPECT_EQ(doc.DesignButtonCaption, "Design: not specified");
    EXPECT_EQ(doc.Sheet.ColCount(), cols);
    EXPECT_EQ(DataCells(doc.Sheet), before);
}
