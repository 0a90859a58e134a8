// SPDX-License-Identifier: GPL-3.0-or-later
// Safety nets of the command-line tool: a command never ends the program by an exception or
// a signal it could have reported, a refusal always says why, and output that could not be
// written is reported rather than taken as success.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>

#include "app/CommandLine.h"

struct TCellBuffer;

// The message for memory exhausted during a command, as the desktop program words it.
extern const char* const OutOfMemoryMessage;

// Runs command and returns its status. When memory runs out (std::bad_alloc) or anything else
// is thrown, writes one line to standard error and returns TExitStatus::Failed.
TExitStatus RunGuarded(const std::function<TExitStatus()>& command);

// Flushes out. False, after a line on standard error, when it could not be written (a full
// device, a closed pipe).
bool OutputWritten(std::ostream& out);

// Why the analysis did not run when the analysis itself said nothing: fewer than two data rows
// or data columns in the cells it read (buffer; null when it read none).
std::string AnalysisNotRunMessage(const TCellBuffer* buffer);

// Whether the desktop program can reach a display, judged from the environment as Qt's choice
// of platform would be: QT_QPA_PLATFORM (null when unset), DISPLAY and WAYLAND_DISPLAY.
bool DisplayAvailable(const char* platform, const char* display, const char* waylandDisplay);

// What the desktop program says, on standard error, when it starts without a display.
extern const char* const NoDisplayMessage;
