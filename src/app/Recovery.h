// SPDX-License-Identifier: GPL-3.0-or-later
// The recovery copy: while the sheet has unsaved changes the program keeps a copy of it, in
// the native format, in the user's state folder, so that typing is not lost when the program
// or the machine dies. Each running program has its own copy, named after its process and
// its start, and holds a lock on it; a copy whose lock nobody holds was left by a program that
// ended without cleaning up, and is offered back at the next start.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "design/Design.h"
#include "sheet/Sheet.h"

// $XDG_STATE_HOME/varidex when XDG_STATE_HOME holds an absolute path, else
// <home>/.local/state/varidex.
std::string RecoveryFolderFor(const char* xdgStateHome, const char* home);
std::string RecoveryFolder();

// The native text of a sheet and its design as the recovery copy holds them; decimalSeparator
// is the sheet's (the locale's) decimal mark, written as a point like every native file.
std::string RecoveryText(const TSheet& sheet, const TDesign& design, char decimalSeparator = '.');

// This program's recovery copy in a folder. The copy is named after the process, its start
// and serial, which keeps apart the copies that one program makes (its owner counts them).
class TRecoveryFile {
public:
    TRecoveryFile(std::string folder, int serial);
    // Releases the lock; the copy stays unless removed.
    ~TRecoveryFile();
    TRecoveryFile(const TRecoveryFile&) = delete;
    TRecoveryFile& operator=(const TRecoveryFile&) = delete;

    // Writes the copy through the replace-on-success writer (creating the folder when
    // missing). A sheet without a design is kept under a name that says so. origin is the
    // file that the data came from (empty: unnamed data); it and the sheet's size go into the
    // lock file, for the offer at the next start. False with a message in error when it could
    // not be written; an earlier copy then stays.
    bool Write(const TSheet& sheet, const TDesign& design, bool designUnspecified,
               std::string& error, char decimalSeparator = '.', const std::string& origin = {});
    // Deletes the copy and its lock file (after a save or a clean exit).
    void Remove();
    // The copy's file name when written (with or without a design); empty before.
    const std::string& Path() const { return written_; }

private:
    bool Lock(std::string& error);

    std::string folder_, stem_, written_;
    int lockFd_ = -1;
};

// A copy left by a program that no longer runs.
struct TLeftRecoveryCopy {
    std::string Path;
    bool DesignUnspecified = false;
    std::string Origin;   // the file the data came from; empty for unnamed data
    int DataRows = 0;     // the sheet's data rows and columns (0 when not known)
    int DataColumns = 0;
    std::int64_t SavedAt = 0;   // when the copy was written, seconds since 1970 (UTC)
};

// The copies in folder whose program no longer runs, newest first.
std::vector<TLeftRecoveryCopy> FindLeftRecoveryCopies(const std::string& folder);
// Deletes a left copy with its lock file.
void RemoveLeftRecoveryCopy(const TLeftRecoveryCopy& copy);
