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

// The locale format a command may have changed is set back afterwards.
inline TRun RunTool(const std::vector<std::string>& args) {
    TRun run{};
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    run.Status = RunCommandLine(args, run.Handled);
    run.Out = testing::internal::GetCapturedStdout();
    run.Err = testing::internal::GetCapturedStderr();
    SetLocaleFormat(TLocaleFormat{});
    return run;
}
