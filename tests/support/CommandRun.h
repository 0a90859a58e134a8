// SPDX-License-Identifier: GPL-3.0-or-later
// One in-process run of the command line with its standard output and error captured.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "stats/NumberFormat.h"

struct TRun {
    int Status = 0;
    bool Handled = false;
    std::string Out, Err;
};

// The commands write their numbers in the format given, not the test machine's locale's.
inline TRun RunTool(const std::vector<std::string>& args,
                    const TLocaleFormat& format = TLocaleFormat{}) {
    TRun run{};
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    run.Status = RunCommandLine(args, run.Handled, format);
    run.Out = testing::internal::GetCapturedStdout();
    run.Err = testing::internal::GetCapturedStderr();
    return run;
}
