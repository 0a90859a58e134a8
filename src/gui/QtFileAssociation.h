// SPDX-License-Identifier: GPL-3.0-or-later
// Registration of the native data file type with the desktop, so that opening a ".vrz" file
// from a file manager starts the program with that file. On Linux this writes, for the current
// user, a shared-mime-info package that names the file type, a desktop entry that opens it with
// this program, and the program's icon, then refreshes the desktop's caches when their tools
// are installed.
#pragma once

#include <QString>
#include <string>

// What the user is told when the registration could not be written.
inline constexpr char RestrictedUserMessage[] =
    "Only administrators can change file associations. You are currently logged in as a "
    "restricted user.";

// The MIME type of the native data files.
inline constexpr char VaridexMimeType[] = "application/x-varidex";

// Registers files with the extension (the dots in it are ignored, one is put in front) as the
// type typeName with the description, shown with the named icon and opened by this program.
// False when a file could not be written (the caller says RestrictedUserMessage); what was
// written before the failure stays.
bool RegisterFileType(const std::string& extension, const std::string& typeName,
                      const std::string& description, const std::string& icon);

// The folder that receives the registration: $XDG_DATA_HOME, or ~/.local/share.
QString UserDataFolder();
// The desktop entry's Exec value for a program path: the path quoted when it needs it, then %f.
QString DesktopExecLine(const QString& programPath);
