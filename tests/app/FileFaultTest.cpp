// SPDX-License-Identifier: GPL-3.0-or-later
// Data files under faults: a save that runs out of room on the device, and files that exist
// but cannot be read. The user is told, the previous file keeps every byte and the document
// keeps its sheet, design and unsaved state.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/Document.h"
#include "app/ScriptedPlatformServices.h"
#include "files/TextFileIO.h"
#include "stats/NumberFormat.h"
#include "support/FileBytes.h"
#include "support/FileFaults.h"
#include "support/TempFolder.h"

namespace {

using TDialog = TScriptedPlatformServices::TDialogAnswer;

class FileFaultTest : public testing::Test {
protected:
    FileFaultTest() {
        for (int r = TSheet::FixedRows; r < doc.Sheet.RowCount(); ++r)
            for (int c = 1; c < doc.Sheet.ColCount(); ++c)
                doc.Sheet.SetCell(c, r, std::to_string(r * 100 + c) + ".25");
        doc.DataModified = true;
    }

    bool SaveAs(const std::string& name, int filterIndex) {
        platform.DialogAnswers.push_back(TDialog{name, filterIndex});
        if (filterIndex != 1) platform.Answers.push_back(TAnswer::Yes);
        return doc.Save1Click();
    }

    std::vector<std::string> Cells() const {
        std::vector<std::string> cells;
        for (int r = 0; r < doc.Sheet.RowCount(); ++r)
            for (int c = 0; c < doc.Sheet.ColCount(); ++c) cells.emplace_back(doc.Sheet.Cell(c, r));
        return cells;
    }

    TScriptedPlatformServices platform;
    TDocument doc{platform};
    TTempFolder dir;
};

TEST_F(FileFaultTest, SaveOnAFullDeviceKeepsThePreviousFileInEveryFormat) {
    struct TCase {
        const char* Name;
        int Filter;
    };
    for (const TCase& c : {TCase{"data.vrz", 1}, TCase{"data.csv", 2}, TCase{"data.txt", 3}}) {
        SCOPED_TRACE(c.Name);
        const std::string name = dir.File(c.Name);
        const std::string previous = std::string("previous contents of ") + c.Name + "\r\n";
        WriteBytes(name, previous);
        platform.Messages.clear();
        const std::string caption = doc.Caption;
        {
            // Room for less than the header line: the write fails part way.
            TFullDeviceSimulation full(8);
            EXPECT_FALSE(SaveAs(name, c.Filter));
        }
        ASSERT_EQ(platform.Messages.size(), 1u);
        EXPECT_EQ(platform.Messages[0].Text,
                  "Unable to save the file " + name +
                      ": File too large. The existing file was left unchanged.");
        EXPECT_EQ(ReadBytes(name), previous);
        EXPECT_TRUE(doc.DataModified);
        EXPECT_EQ(doc.Caption, caption);
    }
    EXPECT_EQ(FolderNames(dir.Path()), "data.csv\ndata.txt\ndata.vrz\n");   // no temporary file

    // With room again the same save goes through.
    EXPECT_TRUE(SaveAs(dir.File("data.vrz"), 1));
    EXPECT_FALSE(doc.DataModified);
}

TEST_F(FileFaultTest, AFileThatCannotBeReadIsReportedAndChangesNothing) {
    doc.Caption = "Varidex: mine.vrz";
    const TDesign design = doc.Design;
    const std::vector<std::string> cells = Cells();

    // A name that exists as a regular file but whose reading fails (EIO): the process's own
    // memory file, reached through a link with a data file's name.
    const std::string unreadable = dir.File("unreadable.vrz");
    std::filesystem::create_symlink("/proc/self/mem", unreadable);
    // A file far larger than any data sheet, refused before it is read.
    const std::string huge = dir.File("huge.csv");
    WriteBytes(huge, "1,2\r\n");
    ASSERT_EQ(::truncate(huge.c_str(), static_cast<off_t>(MaxTextFileSize + 1)), 0);

    for (const std::string& name : {unreadable, huge}) {
        SCOPED_TRACE(name);
        platform.Messages.clear();
        EXPECT_FALSE(doc.OpenTextFile(name));
        ASSERT_EQ(platform.Messages.size(), 1u);
        EXPECT_NE(platform.Messages[0].Text.find(name), std::string::npos)
            << platform.Messages[0].Text;
        EXPECT_EQ(Cells(), cells);
        EXPECT_EQ(doc.Design.Kind, design.Kind);
        EXPECT_EQ(doc.Design.A().Levels, design.A().Levels);
        EXPECT_FALSE(doc.DesignUnspecified);
        // The data in the sheet are still the user's unsaved data.
        EXPECT_TRUE(doc.DataModified);
        EXPECT_EQ(doc.Caption, "Varidex: mine.vrz");
    }

    // A file that vanished after it was chosen: opening does nothing, silently.
    const std::string gone = dir.File("gone.vrz");
    WriteBytes(gone, "#Version:B\r\n");
    std::filesystem::remove(gone);
    platform.Messages.clear();
    EXPECT_FALSE(doc.OpenTextFile(gone));
    EXPECT_TRUE(platform.Messages.empty());
    EXPECT_EQ(Cells(), cells);
    EXPECT_TRUE(doc.DataModified);
}

}   // namespace
