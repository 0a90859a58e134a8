// SPDX-License-Identifier: GPL-3.0-or-later
// The recovery copy's folder, name, lock and contents, without any window.
#include "app/Recovery.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "files/DataBlock.h"
#include "files/NativeFile.h"
#include "support/FileBytes.h"
#include "support/TempFolder.h"

namespace {

TEST(Recovery, FolderFollowsTheStateHome) {
    struct {
        const char* State;
        const char* Home;
        const char* Folder;
    } cases[] = {
        {"/s/state", "/home/ann", "/s/state/varidex"},
        {nullptr, "/home/ann", "/home/ann/.local/state/varidex"},
        {"", "/home/ann/", "/home/ann/.local/state/varidex"},
        {"relative/state", "/home/ann",
         "/home/ann/.local/state/varidex"},   // not absolute: ignored
    };
    for (const auto& c : cases)
        EXPECT_EQ(RecoveryFolderFor(c.State, c.Home), c.Folder) << (c.State ? c.State : "(none)");
}

TEST(Recovery, ACopyIsNativeLockedWhileItsProgramRunsAndLeftOnceItEnds) {
    TTempFolder dir;
    const std::string folder = dir.File("state/varidex");
    TSheet sheet(3, 6);
    sheet.SetCell(1, 4, "1.5");
    sheet.SetCell(2, 5, "7");
    TDesign design;
    std::string path;
    {
        TRecoveryFile copy(folder, 1);
        std::string error;
        ASSERT_TRUE(copy.Write(sheet, design, false, error)) << error;
        path = copy.Path();
        EXPECT_EQ(ReadBytes(path), NativeHeaderText(design) + "1.5\t\r\n\t7\r\n");
        // Its program still runs: not offered.
        EXPECT_TRUE(FindLeftRecoveryCopies(folder).empty());
        // A second copy in the same folder has a file of its own.
        TRecoveryFile other(folder, 2);
        ASSERT_TRUE(other.Write(sheet, design, true, error));
        EXPECT_NE(other.Path(), path);
        EXPECT_NE(other.Path().find("-nodesign.vrz"), std::string::npos);
        const std::string otherPath = other.Path();
        other.Remove();
        EXPECT_FALSE(std::filesystem::exists(otherPath));
        EXPECT_TRUE(std::filesystem::exists(path));
    }
    // The program ended without removing its copy.
    const auto left = FindLeftRecoveryCopies(folder);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].Path, path);
    EXPECT_FALSE(left[0].DesignUnspecified);
    RemoveLeftRecoveryCopy(left[0]);
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}

// The copy reads back as the cells it was written from in either decimal locale: decimal commas
// are written as points between comma separators, as a save writes them.
TEST(Recovery, TheCopyReadsBackAsItsCellsInEitherLocale) {
    for (char decimal : {'.', ','}) {
        const std::string half = decimal == ',' ? "1,5" : "1.5";
        const std::string small = decimal == ',' ? "0,0000015" : "0.0000015";
        TSheet sheet(3, 6);
        sheet.SetCell(1, 4, half);
        sheet.SetCell(2, 4, small);
        sheet.SetCell(2, 5, "-7");
        const std::string text = RecoveryText(sheet, TDesign(), decimal);
        TSheet back(1, 1);
        ReadDataBlock(back, std::string_view(text).substr(ParseNativeHeader(text).DataStart),
                      decimal);
        EXPECT_EQ(back.ColCount(), 3) << decimal;
        EXPECT_EQ(back.Cell(1, 4), half);
        EXPECT_EQ(back.Cell(2, 4), small);
        EXPECT_EQ(back.Cell(1, 5), "");
        EXPECT_EQ(back.Cell(2, 5), "-7");
    }
}

TEST(Recovery, LosingTheDesignReplacesTheCopyUnderTheOtherName) {
    TTempFolder dir;
    TSheet sheet(3, 6);
    TRecoveryFile copy(dir.Path(), 1);
    std::string error;
    ASSERT_TRUE(copy.Write(sheet, TDesign(), false, error));
    const std::string withDesign = copy.Path();
    ASSERT_TRUE(copy.Write(sheet, TDesign(), true, error));
    EXPECT_FALSE(std::filesystem::exists(withDesign));
    EXPECT_TRUE(std::filesystem::exists(copy.Path()));
    copy.Remove();
    EXPECT_EQ(dir.EntryCount(), 0);
}

TEST(Recovery, AFolderThatCannotBeMadeIsReported) {
    TTempFolder dir;
    WriteBytes(dir.File("file"), "x");
    TRecoveryFile copy(dir.File("file/varidex"), 1);
    std::string error;
    EXPECT_FALSE(copy.Write(TSheet(3, 6), TDesign(), false, error));
    EXPECT_NE(error.find(dir.File("file/varidex")), std::string::npos) << error;
    EXPECT_TRUE(copy.Path().empty());
    EXPECT_TRUE(FindLeftRecoveryCopies(dir.File("file/varidex")).empty());
}

}   // namespace
