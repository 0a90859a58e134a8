// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file; see Settings.h.
#include "prefs/Settings.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <iostream>

#include <sys/stat.h>
#include <unistd.h>

#include "files/TextFileIO.h"
#include "prefs/IniFile.h"

namespace {

constexpr int MinFontSize = 1;
constexpr int MaxFontSize = 1000;

// Places count from 1, giving "MRU1", "MRU2" and so on, as ReadIniFile and WriteIniFile both use
// them.
std::string RecentKey(int place) { return "MRU" + std::to_string(place); }

// A font block: the size is looked at only when the block names a font.
void ReadFontBlock(const TIniFile& ini, const char* section, TGraphFont& font) {
    const std::string name = ini.ReadString(section, "FNTID", "");
    if (name.empty()) return;
    // A named font takes the name even when its size is missing or out of range; the size then
    // keeps the value the caller had in font.
    font.Name = name;
    int size = 0;
    if (ParseDecimalInt(ini.ReadString(section, "FNTSZ", ""), size) && size >= MinFontSize &&
        size <= MaxFontSize)
        font.Size = size;
}

void WriteFontBlock(TIniFile& ini, const char* section, const TGraphFont& font) {
    ini.WriteString(section, "FNTID", font.Name);
    ini.WriteString(section, "FNTSZ", std::to_string(font.Size));
}

// "1" and "0" are what ReadBoolKey reads back: only a leading '1' is true.
const char* Bool(bool value) { return value ? "1" : "0"; }

// Creates every missing folder on the path; failures show up when the file is written.
void MakeFolders(const std::string& path) {
    // The search starts at index 1 to skip a leading "/". For "/home/u/.config" it creates
    // "/home", "/home/u" and then the whole path; mkdir just fails on folders that already exist.
    for (std::size_t at = path.find('/', 1);; at = path.find('/', at + 1)) {
        const std::string part = path.substr(0, at);
        if (!part.empty()) ::mkdir(part.c_str(), 0700);
        if (at == std::string::npos) break;
    }
}

}   // namespace

// Only the graph fields are copied; the window sizes, recent files and extended flag stay in
// TSettings alone.
void CopySettingsToGraphOptions(const TSettings& settings, TGraphOptions& options) {
    options.Grayscale = settings.Grayscale;
    options.GridLines = settings.GridLines;
    options.ShowLegend = settings.ShowLegend;
    options.Square = settings.Square;
    options.MarkerSize = settings.MarkerSize;
    options.SheetFont = settings.SheetFont;
    options.GraphFont = settings.GraphFont;
}

void CopyGraphOptionsToSettings(const TGraphOptions& options, TSettings& settings) {
    settings.Grayscale = options.Grayscale;
    settings.GridLines = options.GridLines;
    settings.ShowLegend = options.ShowLegend;
    settings.Square = options.Square;
    settings.MarkerSize = options.MarkerSize;
    settings.SheetFont = options.SheetFont;
    settings.GraphFont = options.GraphFont;
}

bool ReadIniFile(const std::string& path, TSettings& settings) {
    TIniFile ini;
    // On a failed load the settings are left untouched, not reset to the defaults below.
    if (!ini.LoadFromFile(path)) return false;

    settings.Grayscale = ReadBoolKey(ini, "Monochrome", false);
    settings.GridLines = ReadBoolKey(ini, "Grid", true);
    settings.ShowLegend = ReadBoolKey(ini, "Legend", true);
    settings.Square = ReadBoolKey(ini, "Square", false);
    settings.ExtendedStatistics = ReadBoolKey(ini, "Extended", false);
    for (int i = 1; i <= TSettings::RecentFileCount; ++i)
        settings.RecentFiles[static_cast<std::size_t>(i - 1)] = ReadStrKey(ini, RecentKey(i), "");
    // The marker size edit accepts 0..72 and brings any other value into that range.
    settings.MarkerSize = std::clamp(ReadIntKey(ini, "NodeSz", 3), 0, 72);
    settings.MainWidth = ReadIntKey(ini, "GridWid", 640);
    settings.MainHeight = ReadIntKey(ini, "GridHt", 480);
    // The graph and results window sizes default to what settings already holds, so a missing key
    // keeps the caller's value; the main window falls back to a fixed 640 by 480.
    settings.GraphWidth = ReadIntKey(ini, "GraphWid", settings.GraphWidth);
    settings.GraphHeight = ReadIntKey(ini, "GraphHt", settings.GraphHeight);
    settings.ResultsWidth = ReadIntKey(ini, "ResultsWid", settings.ResultsWidth);
    settings.ResultsHeight = ReadIntKey(ini, "ResultsHt", settings.ResultsHeight);
    ReadFontBlock(ini, "GRID", settings.SheetFont);
    ReadFontBlock(ini, "GRAPH", settings.GraphFont);
    return true;
}

bool WriteIniFile(const std::string& path, const TSettings& settings, std::string* error) {
    std::string reason;
    TIniFile ini;
    // The file's other sections and keys are kept, so a file that is there but cannot be
    // read is left alone rather than replaced by our keys alone.
    struct stat st {};
    // A missing file starts from an empty TIniFile. A path that is there but is not a regular file
    // also takes the write branch, and SaveToFile then reports why it cannot be replaced.
    const bool present = ::stat(path.c_str(), &st) == 0;
    if (present && S_ISREG(st.st_mode) && !ini.LoadFromFile(path)) {
        reason = "the existing file cannot be read or is too large for a settings file";
    } else {
        // WriteString keeps existing keys in place and rewrites their values. In a new file the
        // sections appear in call order: BOOL, STR, INT, GRID, GRAPH.
        ini.WriteString("BOOL", "Monochrome", Bool(settings.Grayscale));
        ini.WriteString("BOOL", "Grid", Bool(settings.GridLines));
        ini.WriteString("BOOL", "Legend", Bool(settings.ShowLegend));
        ini.WriteString("BOOL", "Square", Bool(settings.Square));
        ini.WriteString("BOOL", "Extended", Bool(settings.ExtendedStatistics));
        for (int i = 1; i <= TSettings::RecentFileCount; ++i)
            ini.WriteString("STR", RecentKey(i),
                            settings.RecentFiles[static_cast<std::size_t>(i - 1)]);
        ini.WriteString("INT", "NodeSz", std::to_string(settings.MarkerSize));
        ini.WriteString("INT", "GraphWid", std::to_string(settings.GraphWidth));
        ini.WriteString("INT", "GraphHt", std::to_string(settings.GraphHeight));
        ini.WriteString("INT", "GridWid", std::to_string(settings.MainWidth));
        ini.WriteString("INT", "GridHt", std::to_string(settings.MainHeight));
        // Added after the keys that older files hold, so that those files still read the same.
        ini.WriteString("INT", "ResultsWid", std::to_string(settings.ResultsWidth));
        ini.WriteString("INT", "ResultsHt", std::to_string(settings.ResultsHeight));
        WriteFontBlock(ini, "GRID", settings.SheetFont);
        WriteFontBlock(ini, "GRAPH", settings.GraphFont);
        // On failure reason holds SaveToFile's message, which is printed and handed on; the
        // unreadable-file case below adds the path to its message.
        if (ini.SaveToFile(path, &reason)) return true;
        std::cerr << "Varidex: " << reason << std::endl;
        if (error) *error = reason;
        return false;
    }
    std::cerr << "Varidex: the settings file " << path << " could not be written: " << reason
              << std::endl;
    if (error) *error = reason;
    return false;
}

std::string AppDataFolderFor(const char* xdgConfigHome, const char* home) {
    // Only an absolute XDG_CONFIG_HOME is used; an empty or relative one falls back to the home
    // folder's ".config".
    if (xdgConfigHome && xdgConfigHome[0] == '/') return xdgConfigHome;
    return UserHomeFolder(home) + "/.config";
}

std::string AppDataFolder() {
    return AppDataFolderFor(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
}

std::string ProgramPath() {
    std::string path(PATH_MAX, '\0');
    // readlink writes no terminating null. A result as long as the buffer may have been cut short,
    // so it counts as failure and the path comes back empty.
    const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= path.size()) return {};
    path.resize(static_cast<std::size_t>(n));
    // A program file replaced while it runs reads back as "... (deleted)".
    const std::string deleted = " (deleted)";
    if (path.size() > deleted.size() && path.ends_with(deleted))
        path.resize(path.size() - deleted.size());
    return path;
}

// Tests the effective user id, so a setuid-root run counts as administrator too.
bool IsAdministrator() { return ::geteuid() == 0; }

std::string PortableIniPath(const std::string& programPath) {
    if (programPath.empty()) return {};
    // The program's name with its extension, if it has one, replaced by ".ini".
    const std::size_t slash = programPath.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    // The dot must come after the start of the name. "/x/run.bin" gives "/x/run.ini", while
    // "/opt/v.1/varidex" and "/x/.hidden" just get ".ini" appended.
    const std::size_t dot = programPath.rfind('.');
    if (dot != std::string::npos && dot > nameStart) return programPath.substr(0, dot) + ".ini";
    return programPath + ".ini";
}

std::string IniPathFor(bool besideExists, const std::string& programPath,
                       const std::string& appDataFolder) {
    // The file beside the program wins only when the caller says it exists; otherwise the file
    // goes in the settings folder.
    if (besideExists && !programPath.empty()) return PortableIniPath(programPath);
    std::string folder = appDataFolder;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    // Trailing slashes are removed first, so "/home/u/.config/" gives
    // "/home/u/.config/varidex.ini" and a folder of "/" gives "/varidex.ini" rather than
    // "//varidex.ini".
    return (folder == "/" ? std::string() : folder) + "/varidex.ini";
}

std::string IniPath() {
    const std::string program = ProgramPath();
    if (!program.empty()) {
        struct stat info {};
        const std::string beside = PortableIniPath(program);
        // The portable file is used only when it is already there as a regular file; a folder or
        // device of that name is passed over.
        if (::stat(beside.c_str(), &info) == 0 && S_ISREG(info.st_mode))
            return IniPathFor(true, program, {});
    }
    const std::string folder = AppDataFolder();
    // The settings folder is created here, before any write, since SaveToFile only creates the
    // file; a failure here shows up when the file is written.
    MakeFolders(folder);
    return IniPathFor(false, {}, folder);
}
