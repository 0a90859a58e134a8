// SPDX-License-Identifier: GPL-3.0-or-later
// The data file opener: the one existence and kind check, the refusals of each step, and the
// block read into its sinks.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "files/DataFileOpener.h"
#include "sheet/Sheet.h"
#include "support/FileBytes.h"
#include "support/TempFolder.h"

namespace {

// A file past the size that can be opened, without writing its bytes.
void MakeHugeFile(const std::string& name) {
    WriteBytes(name, "");
    std::filesystem::resize_file(name, MaxTextFileSize + (std::uintmax_t{1} << 20));
}

TEST(CheckDataFile, TellsEachKindOfNameWithOneMessage) {
    TTempFolder dir;
    WriteBytes(dir.File("data.csv"), "1,2\n");
    std::filesystem::create_directory(dir.File("folder.vrz"));
    ASSERT_EQ(::mkfifo(dir.File("pipe.csv").c_str(), 0600), 0);
    MakeHugeFile(dir.File("huge.csv"));
    struct TCase {
        std::string Name;
        TDataFileState State;
        std::string Message;
    };
    const TCase cases[] = {
        {dir.File("data.csv"), TDataFileState::Regular, ""},
        {dir.File("none.csv"), TDataFileState::Missing,
         "No such data file: " + dir.File("none.csv")},
        // A file where a folder is expected is as missing as a missing folder.
        {dir.File("data.csv/x.csv"), TDataFileState::Missing,
         "No such data file: " + dir.File("data.csv/x.csv")},
        {"", TDataFileState::Missing, "No such data file: "},
        {dir.File("folder.vrz"), TDataFileState::NotAFile,
         "Unable to open the file " + dir.File("folder.vrz") +
             ": it is a folder, not a data file."},
        {dir.File("pipe.csv"), TDataFileState::NotAFile,
         "Unable to open the file " + dir.File("pipe.csv") +
             ": it is a named pipe (FIFO), not a data file."},
        {dir.File("huge.csv"), TDataFileState::Unreadable,
         "Unable to read the file " + dir.File("huge.csv") + ": it is too large (257 MB; at most " +
             "256 MB can be opened)."},
    };
    for (const TCase& c : cases) {
        const TDataFileCheck check = CheckDataFile(c.Name);
        EXPECT_EQ(check.State, c.State) << c.Name;
        EXPECT_EQ(check.Message, c.Message) << c.Name;
        EXPECT_EQ(check.Ok(), c.State == TDataFileState::Regular) << c.Name;
    }
}

TEST(DataFileOpener, EachStepRefusesWithItsMessage) {
    TTempFolder dir;
    WriteBytes(dir.File("data.dat"), "1,2\n");
    WriteBytes(dir.File("old.vrz"), "#Version:A\r\n#Factor1:2:A:a1:a2:b\r\n");
    MakeHugeFile(dir.File("huge.dat"));
    struct TCase {
        std::string Name;
        bool Opens;   // the refusal comes from Measure, not from Open
        std::string Message;
    };
    const TCase cases[] = {
        {dir.File("none.csv"), false, "No such data file: " + dir.File("none.csv")},
        {dir.File("data.dat"), false, UnknownExtensionMessage + dir.File("data.dat")},
        // The extension is refused before the file is read, as it always was.
        {dir.File("huge.dat"), false, UnknownExtensionMessage + dir.File("huge.dat")},
        {dir.File("old.vrz"), true, VersionMessage},
    };
    for (const TCase& c : cases) {
        TDataFileOpener opener;
        EXPECT_EQ(opener.Open(c.Name), c.Opens) << c.Name;
        if (c.Opens) {
            EXPECT_TRUE(opener.Messages.empty());
            EXPECT_FALSE(opener.Measure()) << c.Name;
        }
        ASSERT_EQ(opener.Messages.size(), 1u) << c.Name;
        EXPECT_EQ(opener.Messages[0].Text, c.Message);
        EXPECT_EQ(opener.Messages[0].Kind, TMessageKind::Error);
    }
}

TEST(DataFileOpener, ReadsTheBlockAfterTheHeaderIntoTheSheet) {
    TTempFolder dir;
    const std::string name = dir.File("data.vrz");
    WriteBytes(name,
               "#Version:B\r\n#Factor1:2:A:a1:a2:b\r\n#Factor2:0:B:b\r\n#Factor3:0:C:b\r\n"
               "#UNUSEDv:2\r\n1.5\t3\r\n\r\n4\t\t6\r\n");
    TDataFileOpener opener;
    ASSERT_TRUE(opener.Open(name));
    EXPECT_FALSE(opener.LooksLikeTable());   // a native file never goes to the table import
    ASSERT_TRUE(opener.Measure());
    EXPECT_EQ(opener.Header().Status, TNativeHeader::Ok);
    EXPECT_EQ(opener.Size().Lines, 2);
    EXPECT_EQ(opener.Size().Widest, 3);
    TSheet sheet{9, 15};
    TSheetBlockReader reader(sheet, '.', opener.Size());
    std::string error;
    ASSERT_TRUE(opener.Read(reader, error)) << error;
    reader.Finish();
    EXPECT_EQ(sheet.RowCount(), 2 + TSheet::FixedRows);
    EXPECT_EQ(sheet.Cell(1, 4), "1.5");
    EXPECT_EQ(sheet.Cell(2, 4), "3");
    EXPECT_EQ(sheet.Cell(1, 5), "4");
    EXPECT_EQ(sheet.Cell(2, 5), "");
    EXPECT_EQ(sheet.Cell(3, 5), "6");
}

// Values read and measured in one read, the decoding learnt on the way, are those of a file
// opened whole, measured and then read: for UTF-8, and for a Latin-1 byte that only comes
// after the part that the opening reads (a byte that UTF-8 would skip and Latin-1 makes a
// separator), where the file is read again from its start as Latin-1.
TEST(DataFileOpener, ReadsValuesAsMeasuringAndReadingDo) {
    TTempFolder dir;
    const std::string header =
        "#Version:B\r\n#Factor1:2:A:\xC3\xA9t\xC3\xA9:hiver:b\r\n#Factor2:0:B:b\r\n"
        "#Factor3:0:C:b\r\n#UNUSEDv:2\r\n";
    std::string rows;
    for (int i = 0; i < 60000; ++i)
        rows += std::to_string(i) + ".25\t" + std::to_string(i % 7) + "\r\n";
    const struct {
        const char* Name;
        std::string Text;
    } cases[] = {
        {"small.vrz", header + "1.5\t3\r\n\r\n4\t\t6\r\n-\t2\r\n"},
        {"utf8.vrz", header + rows +
                         "7\xC2\xA0"
                         "8\r\n"},
        {"latin1.vrz", header + rows +
                           "1\x85"
                           "2\t3\r\n5\t6\r\n"},
        {"latin1-early.vrz", header +
                                 "1\x85"
                                 "2\t3\r\n" +
                                 rows},
        {"empty.vrz", header},
    };
    for (const auto& c : cases) {
        const std::string name = dir.File(c.Name);
        WriteBytes(name, c.Text);
        TDataFileOpener whole;
        ASSERT_TRUE(whole.Open(name)) << c.Name;
        ASSERT_TRUE(whole.Measure()) << c.Name;
        TCellBuffer expected;
        TMessages expectedMessages;
        TValuesBlockReader reader(TLocaleFormat{}, whole.Size(), 2, expected, expectedMessages);
        std::string error;
        ASSERT_TRUE(whole.Read(reader, error)) << c.Name;
        reader.Finish();

        TDataFileOpener once;
        ASSERT_TRUE(once.Open(name, TFileFormat::Unknown, true)) << c.Name;
        ASSERT_TRUE(once.ReadHeader()) << c.Name;
        TCellBuffer values;
        values.Values.assign(3, 1.0);
        TMessages messages;
        ASSERT_TRUE(once.ReadValues(TLocaleFormat{}, 2, values, messages)) << c.Name;
        EXPECT_EQ(once.Size().Lines, whole.Size().Lines) << c.Name;
        EXPECT_EQ(once.Size().Widest, whole.Size().Widest) << c.Name;
        EXPECT_EQ(once.Header().Factors[0].LevelNames, whole.Header().Factors[0].LevelNames)
            << c.Name;
        EXPECT_EQ(values.DataRows, expected.DataRows) << c.Name;
        EXPECT_EQ(values.DataColumns, expected.DataColumns) << c.Name;
        ASSERT_EQ(values.Values.size(), expected.Values.size()) << c.Name;
        // Bit for bit (NaN marks an empty cell); an empty buffer may have no storage at all.
        EXPECT_TRUE(values.Values.empty() ||
                    std::memcmp(values.Values.data(), expected.Values.data(),
                                values.Values.size() * sizeof(double)) == 0)
            << c.Name;
        ASSERT_EQ(messages.size(), expectedMessages.size()) << c.Name;
        for (std::size_t i = 0; i < messages.size(); ++i)
            EXPECT_EQ(messages[i].Text, expectedMessages[i].Text) << c.Name;

        // The sheet read in one read, and the block measured with the decoding learnt on the
        // way, are those of the file opened whole.
        TSheet expectedSheet;
        TSheetBlockReader sheetReader(expectedSheet, '.', whole.Size());
        ASSERT_TRUE(whole.Read(sheetReader, error)) << c.Name;
        sheetReader.Finish();
        TDataFileOpener sheetOnce;
        ASSERT_TRUE(sheetOnce.Open(name, TFileFormat::Unknown, true)) << c.Name;
        TSheet sheet;
        sheet.SetCell(0, 0, "a label that stays");
        ASSERT_TRUE(sheetOnce.ReadSheet(sheet, '.')) << c.Name;
        EXPECT_EQ(sheetOnce.ReadAsLatin1(), std::string(c.Name).starts_with("latin1")) << c.Name;
        EXPECT_EQ(sheetOnce.Header().Factors[0].LevelNames, whole.Header().Factors[0].LevelNames)
            << c.Name;
        EXPECT_EQ(sheetOnce.Size().Lines, whole.Size().Lines) << c.Name;
        EXPECT_EQ(sheetOnce.Size().Widest, whole.Size().Widest) << c.Name;
        ASSERT_EQ(sheet.RowCount(), expectedSheet.RowCount()) << c.Name;
        ASSERT_EQ(sheet.ColCount(), expectedSheet.ColCount()) << c.Name;
        EXPECT_EQ(sheet.Cell(0, 0), "a label that stays") << c.Name;
        for (int r = TSheet::FixedRows; r < sheet.RowCount(); ++r)
            for (int col = 1; col < sheet.ColCount(); ++col)
                ASSERT_EQ(sheet.Cell(col, r), expectedSheet.Cell(col, r)) << c.Name << r;
        TDataFileOpener measured;
        ASSERT_TRUE(measured.Open(name, TFileFormat::Unknown, true)) << c.Name;
        ASSERT_TRUE(measured.Measure()) << c.Name;
        EXPECT_EQ(measured.Size().Lines, whole.Size().Lines) << c.Name;
        EXPECT_EQ(measured.Size().Widest, whole.Size().Widest) << c.Name;
        EXPECT_EQ(measured.Header().Factors[0].LevelNames, whole.Header().Factors[0].LevelNames)
            << c.Name;
    }
}

// A block too large for the sheet, found so while it is read, is refused with the message that
// measuring it gives.
TEST(DataFileOpener, ReadValuesRefusesABlockTooLargeForTheSheet) {
    TTempFolder dir;
    const std::string name = dir.File("wide.vrz");
    WriteBytes(name,
               "#Version:B\r\n#Factor1:2:A:a1:a2:b\r\n#Factor2:0:B:b\r\n#Factor3:0:C:b\r\n"
               "#UNUSEDv:2\r\n1" +
                   std::string(6'000'001, '\t') + "\r\n1\t2\r\n");
    TDataFileOpener whole;
    ASSERT_TRUE(whole.Open(name));
    ASSERT_FALSE(whole.Measure());
    TDataFileOpener once;
    ASSERT_TRUE(once.Open(name, TFileFormat::Unknown, true));
    TCellBuffer values;
    TMessages messages;
    ASSERT_FALSE(once.ReadValues(TLocaleFormat{}, 2, values, messages));
    ASSERT_EQ(once.Messages.size(), 1u);
    ASSERT_EQ(whole.Messages.size(), 1u);
    EXPECT_EQ(once.Messages[0].Text, whole.Messages[0].Text);
    EXPECT_EQ(once.Messages[0].Kind, TMessageKind::Error);

    // Into the sheet: refused with the same message, the sheet as it was.
    TDataFileOpener sheetOnce;
    ASSERT_TRUE(sheetOnce.Open(name, TFileFormat::Unknown, true));
    TSheet sheet(3, 6);
    sheet.SetCell(1, 4, "7");
    sheet.SetCell(0, 0, "a label longer than seven bytes");
    const std::uint64_t revision = sheet.Revision();
    ASSERT_FALSE(sheetOnce.ReadSheet(sheet, '.'));
    ASSERT_EQ(sheetOnce.Messages.size(), 1u);
    EXPECT_EQ(sheetOnce.Messages[0].Text, whole.Messages[0].Text);
    EXPECT_EQ(sheet.Revision(), revision);
    EXPECT_EQ(sheet.ColCount(), 3);
    EXPECT_EQ(sheet.RowCount(), 6);
    EXPECT_EQ(sheet.Cell(1, 4), "7");
    EXPECT_EQ(sheet.Cell(0, 0), "a label longer than seven bytes");
}

TEST(DataFileOpener, TellsATableFromPlainNumbers) {
    TTempFolder dir;
    WriteBytes(dir.File("table.csv"), "id,rt\ns1,300\n");
    WriteBytes(dir.File("plain.csv"), "1,300\n2,310\n");
    TDataFileOpener table, plain;
    ASSERT_TRUE(table.Open(dir.File("table.csv")));
    ASSERT_TRUE(plain.Open(dir.File("plain.csv")));
    EXPECT_TRUE(table.LooksLikeTable());
    EXPECT_FALSE(plain.LooksLikeTable());
}

TEST(DataFileOpener, WritesNothingForABlockWithoutDataCells) {
    TTempFolder dir;
    WriteBytes(dir.File("lonely.csv"), "7\n8\n");   // lines without a separator are no rows
    TDataFileOpener opener;
    ASSERT_TRUE(opener.Open(dir.File("lonely.csv")));
    ASSERT_TRUE(opener.Measure());
    std::string error = "stale";
    EXPECT_FALSE(
        opener.WriteCopy(dir.File("out.csv"), TFileFormat::CommaDelimited, '.', 1, "", error));
    EXPECT_EQ(error, "");
    EXPECT_FALSE(std::filesystem::exists(dir.File("out.csv")));
}

TEST(ReadTableFile, RefusesWithTheCheckMessageBeforeReading) {
    TTempFolder dir;
    std::filesystem::create_directory(dir.File("folder.csv"));
    TTable table;
    std::string error;
    EXPECT_FALSE(ReadTableFile(dir.File("folder.csv"), {}, table, error));
    EXPECT_EQ(error, "Unable to open the file " + dir.File("folder.csv") +
                         ": it is a folder, not a data file.");
    EXPECT_FALSE(ReadTableFile(dir.File("none.csv"), {}, table, error));
    EXPECT_EQ(error, "No such data file: " + dir.File("none.csv"));
}

}   // namespace
