// SPDX-License-Identifier: GPL-3.0-or-later
// Saving the results text on a device that runs out of room: the user is told, the previous
// file keeps every byte and no temporary file is left beside it.
#include <gtest/gtest.h>

#include <string>

#include "app/Document.h"
#include "app/ScriptedPlatformServices.h"
#include "gui/ResultsForm.h"
#include "support/FileBytes.h"
#include "support/FileFaults.h"
#include "support/TempFolder.h"

namespace {

TEST(QtResultsSaveFaults, AFullDeviceKeepsThePreviousFile) {
    TScriptedPlatformServices platform;
    TDocument doc{platform};
    TResultsForm form{doc.Results, platform, doc.NumberFormat};
    ASSERT_TRUE(doc.OpenTextFile(std::string(VARIDEX_TEST_DATA) + "/windows/dose.vrz"));
    ASSERT_TRUE(form.ComputeResults(doc));
    platform.Messages.clear();

    TTempFolder dir;
    const std::string target = dir.File("results.txt");
    const std::string previous = "the results of an earlier run\r\n";
    WriteBytes(target, previous);
    platform.DialogAnswers.push_back(TScriptedPlatformServices::TDialogAnswer{target});
    {
        TFullDeviceSimulation full(8);
        form.SaveMenu->trigger();
    }
    EXPECT_EQ(ReadBytes(target), previous);
    ASSERT_EQ(platform.Messages.size(), 1u);
    EXPECT_EQ(platform.Messages[0].Text.rfind("Cannot save the results as \"" + target + "\": ", 0),
              0u)
        << platform.Messages[0].Text;
    EXPECT_EQ(ReadBytes(target), previous);
    EXPECT_EQ(FolderNames(dir.Path()), "results.txt\n");
}

}   // namespace
