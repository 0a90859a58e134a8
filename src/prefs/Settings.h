// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file: the preferences kept between runs (four graph switches, the marker
// size, the recent files, the sizes of the main and graph windows, the sheet and graph
// fonts), where the file lives, and reading it at start-up and writing it at exit.
#pragma once

#include <array>
#include <string>

#include "graph/GraphOptions.h"

struct TSettings {
    static constexpr int RecentFileCount = 5;

    // Graph switches and marker size (TGraphOptions).
    bool Grayscale = false;
    bool GridLines = true;
    bool ShowLegend = true;
    bool Square = false;
    int MarkerSize = 5;   // 0..72
    // Place 1 (the most recent) is RecentFiles[0]; an empty text is a free place.
    std::array<std::string, RecentFileCount> RecentFiles;
    // Window sizes in pixels: the design sizes at 96 pixels per inch.
    int MainWidth = 677;
    int MainHeight = 535;
    int GraphWidth = 1056;
    int GraphHeight = 568;
    // The results window's size, as it is created.
    int ResultsWidth = 983;
    int ResultsHeight = 628;
    // Only the name and the size in points are kept in the file.
    TGraphFont SheetFont;
    TGraphFont GraphFont;
    // The results window's View > Extended statistics ("Extended" under "BOOL", written after
    // the other switches so that files of earlier versions read as they did; off when missing).
    bool ExtendedStatistics = false;
};

// Copies the switches, the marker size and both fonts between the settings and the graph's
// appearance settings.
void CopySettingsToGraphOptions(const TSettings& settings, TGraphOptions& options);
void CopyGraphOptionsToSettings(const TGraphOptions& options, TSettings& settings);

// Reads the file at path into settings. When no file exists there (or none that can be read
// as a settings file, see TIniFile::LoadFromFile), settings keep their values and the result
// is false. Otherwise every key takes the file's value, or when missing, empty
// or not a decimal integer, its default: switches off, except grid lines and legend on;
// recent files empty; marker size 3; main window 640 x 480. A font changes only when its
// block names one, and its size only to a value of 1..1000 points. A marker size outside
// 0..72 is brought into that range. The sizes of the graph and results windows change only
// where the file gives them ("GraphWid", "GraphHt", "ResultsWid", "ResultsHt").
bool ReadIniFile(const std::string& path, TSettings& settings);

// Writes every key into the file at path, keeping the file's other sections and keys; an
// existing file that cannot be read (see TIniFile::LoadFromFile) is not replaced. The
// new text replaces the file only once it is completely written. On failure the reason goes
// to standard error (and to error, when given), the previous file stays as it was, and the
// result is false.
bool WriteIniFile(const std::string& path, const TSettings& settings, std::string* error = nullptr);

// Where the settings file lives: "varidex.ini" in the user's configuration folder, which is
// created when missing; a portable copy of the program keeps its file beside it (the program's
// base name and ".ini") when that file already exists there. None is ever created beside the
// program.
std::string IniPath();
bool IsAdministrator();
// $XDG_CONFIG_HOME when it holds an absolute path, else the home folder's ".config".
std::string AppDataFolder();
// The running program file (from /proc/self/exe); empty when unknown.
std::string ProgramPath();

// The rules behind IniPath and AppDataFolder, without looking at the running system:
// besideExists tells whether the file beside programPath (PortableIniPath) exists.
std::string IniPathFor(bool besideExists, const std::string& programPath,
                       const std::string& appDataFolder);
// The settings file beside the program: its name with the extension replaced by ".ini".
std::string PortableIniPath(const std::string& programPath);
std::string AppDataFolderFor(const char* xdgConfigHome, const char* home);
