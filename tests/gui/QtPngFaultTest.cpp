// SPDX-License-Identifier: GPL-3.0-or-later
// Saving the graph as PNG where it cannot be written: under a regular file, onto a folder and
// on a device that runs out of room. The user is told, the previous picture keeps every byte
// and no temporary file is left behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "graph/GraphRenderer.h"
#include "gui/QtCanvas.h"
#include "support/FileBytes.h"
#include "support/FileFaults.h"
#include "support/TempFolder.h"

namespace {

// Three positions with one rising line: column 1 holds 1, 2, 3 and column 2 holds 0.5 at each
// position.
TGraphData OneLine() {
    TGraphData data;
    data.Reset(3, 2);
    for (int p = 1; p <= 3; ++p) {
        std::string name = "a";
        name += std::to_string(p);
        data.SetPositionName(p, name);
        data.SetValue(p, 1, static_cast<float>(p));
        data.SetValue(p, 2, 0.5f);
    }
    data.SetLineName(1, "b1");
    data.Ready = true;
    return data;
}

TEST(QtPngFaults, UnwritablePlacesAndAFullDeviceKeepThePreviousPicture) {
    TTempFolder dir;
    const std::string previous = "previous picture bytes";
    // graph.png holds bytes that must survive the full-device save; "plain" is a regular file, so
    // "plain/graph.png" has no folder to go in; folder.png is a folder standing at a target name.
    WriteBytes(dir.File("graph.png"), previous);
    WriteBytes(dir.File("plain"), "a regular file");
    std::filesystem::create_directory(dir.File("folder.png"));

    TGraphOptions options;
    options.RangeMin = 0;
    options.RangeMax = 4;
    options.TickSpacing = 1;
    const TGraphData data = OneLine();

    struct TCase {
        std::string Target;
        bool FullDevice;
    };
    // One case per failure: a path under a regular file, a path that is a folder, and an existing
    // file on a full device.
    const TCase cases[] = {
        {dir.File("plain/graph.png"), false},
        {dir.File("folder.png"), false},
        {dir.File("graph.png"), true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Target);
        TQtCanvas canvas;
        TGraphDrawRequest request;
        request.ClientWidth = 400;
        request.ClientHeight = 300;
        request.FileName = c.Target;
        TGraphLayout layout;
        layout = DrawGraph(canvas, data, options, request, TLocaleFormat{});
        if (c.FullDevice) {
            // The simulation lives only in this block, so drawing happens before it and only the
            // save meets the full device.
            TFullDeviceSimulation full(8);
            OutputGraphPicture(canvas, request, layout);
        } else {
            OutputGraphPicture(canvas, request, layout);
        }
        EXPECT_TRUE(layout.Drawn);
        EXPECT_TRUE(layout.OutputFailed);
        // A failed save leaves SavedAs empty and reports one message naming the target path.
        EXPECT_TRUE(layout.SavedAs.empty());
        ASSERT_EQ(layout.Messages.size(), 1u);
        EXPECT_NE(layout.Messages[0].Text.find(c.Target), std::string::npos)
            << layout.Messages[0].Text;
    }
    EXPECT_EQ(ReadBytes(dir.File("graph.png")), previous);
    EXPECT_EQ(ReadBytes(dir.File("plain")), "a regular file");
    EXPECT_TRUE(std::filesystem::is_directory(dir.File("folder.png")));
    // The listing must hold exactly the three seeded names, so no failed save left a temporary
    // file behind.
    EXPECT_EQ(FolderNames(dir.Path()), "folder.png\ngraph.png\nplain\n");
}

}   // namespace
