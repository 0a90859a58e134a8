// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file under faults: a write that runs out of room on the device and a target
// that is a device. The previous file keeps every byte, the failure is reported and no
// temporary file is left behind.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "prefs/Settings.h"
#include "support/FileBytes.h"
#include "support/FileFaults.h"
#include "support/TempFolder.h"

namespace {

TEST(SettingsFaults, AFullDeviceOrADeviceTargetLosesNothingAndIsReported) {
    TTempFolder folder;
    const std::string path = folder.File("varidex.ini");
    const std::string previous = "[Mine]\nkeep=1\n[INT]\nNodeSz=7\n";
    WriteBytes(path, previous);
    TSettings settings;
    settings.RecentFiles[0] = "/data/study.vrz";
    {
        // Standard error is not captured here: a captured stream is a file, which the
        // limit would cut short too.
        std::string error;
        {
            TFullDeviceSimulation full(8);
            EXPECT_FALSE(WriteIniFile(path, settings, &error));
        }
        // The message names the file and the system's reason.
        EXPECT_NE(error.find(path), std::string::npos) << error;
        EXPECT_NE(error.find("File too large"), std::string::npos) << error;
    }
    EXPECT_EQ(ReadBytes(path), previous);
    EXPECT_EQ(FolderNames(folder.Path()), "varidex.ini\n");

    // A device as the settings file: refused, and the device stays what it was.
    std::string error;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(WriteIniFile("/dev/full", settings, &error));
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(error.empty());
    struct stat st {};
    ASSERT_EQ(::stat("/dev/full", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));

    // With room again the file is written and keeps the foreign section.
    ASSERT_TRUE(WriteIniFile(path, settings, &error)) << error;
    EXPECT_NE(ReadBytes(path).find("[Mine]\nkeep=1\n"), std::string::npos);
    EXPECT_NE(ReadBytes(path).find("MRU1=/data/study.vrz"), std::string::npos);
}

}   // namespace
