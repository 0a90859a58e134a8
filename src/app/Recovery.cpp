// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Recovery.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/DataBlock.h"
#include "files/NativeFile.h"
#include "files/TextFileIO.h"

namespace {

const char* const Prefix = "recovery-";
const char* const NoDesignSuffix = "-nodesign.vrz";
const char* const DesignSuffix = ".vrz";
const char* const LockSuffix = ".lock";

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The stem of a copy's file name ("recovery-<pid>-<start>"), empty for other files.
std::string StemOf(const std::string& fileName) {
    if (fileName.rfind(Prefix, 0) != 0) return {};
    if (EndsWith(fileName, NoDesignSuffix))
        return fileName.substr(0, fileName.size() - std::strlen(NoDesignSuffix));
    if (EndsWith(fileName, DesignSuffix))
        return fileName.substr(0, fileName.size() - std::strlen(DesignSuffix));
    return {};
}

bool MakeFolders(const std::string& path, std::string& error) {
    std::error_code code;
    std::filesystem::create_directories(path, code);
    if (code) {
        error = "Unable to create the folder " + path + ": " + code.message() + ".";
        return false;
    }
    return true;
}

// The size and origin that Write left in a lock file ("rows columns\norigin").
void ReadAbout(const std::string& lockPath, TLeftRecoveryCopy& copy) {
    std::string text, error;
    if (!ReadTextFile(lockPath, text, error)) return;
    const std::size_t end = text.find('\n');
    if (end == std::string::npos) return;
    const std::string size = text.substr(0, end);
    const std::size_t space = size.find(' ');
    if (space == std::string::npos) return;
    copy.DataRows = std::atoi(size.c_str());
    copy.DataColumns = std::atoi(size.c_str() + space + 1);
    copy.Origin = text.substr(end + 1);
}

}   // namespace

std::string RecoveryFolderFor(const char* xdgStateHome, const char* home) {
    if (xdgStateHome && xdgStateHome[0] == '/') return std::string(xdgStateHome) + "/varidex";
    return UserHomeFolder(home) + "/.local/state/varidex";
}

std::string RecoveryFolder() {
    return RecoveryFolderFor(std::getenv("XDG_STATE_HOME"), std::getenv("HOME"));
}

std::string RecoveryText(const TSheet& sheet, const TDesign& design, char decimalSeparator) {
    // Written as a save writes the native format in the locale, so that opening the copy in
    // the same locale gives the same cells: decimal commas become points.
    return DataFileText(sheet, TFileFormat::Native, decimalSeparator, NativeHeaderText(design));
}

TRecoveryFile::TRecoveryFile(std::string folder, int serial) : folder_(std::move(folder)) {
    const auto start = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
    // The process id keeps running programs apart, the start time a later program that gets
    // the same id, and the serial two copies made by one program.
    stem_ = std::string(Prefix) + std::to_string(::getpid()) + "-" + std::to_string(start) + "-" +
            std::to_string(serial);
}

TRecoveryFile::~TRecoveryFile() {
    if (lockFd_ >= 0) ::close(lockFd_);
}

bool TRecoveryFile::Lock(std::string& error) {
    if (lockFd_ >= 0) return true;
    if (!MakeFolders(folder_, error)) return false;
    const std::string lockPath = folder_ + "/" + stem_ + LockSuffix;
    const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        error = "Unable to create the file " + lockPath + ": " + std::strerror(errno) + ".";
        if (fd >= 0) ::close(fd);
        return false;
    }
    lockFd_ = fd;
    return true;
}

bool TRecoveryFile::Write(const TSheet& sheet, const TDesign& design, bool designUnspecified,
                          std::string& error, char decimalSeparator, const std::string& origin) {
    if (!Lock(error)) return false;
    const std::string path =
        folder_ + "/" + stem_ + (designUnspecified ? NoDesignSuffix : DesignSuffix);
    if (!WriteTextFileReplacing(path, RecoveryText(sheet, design, decimalSeparator), error))
        return false;
    // The copy under the other name (the sheet got or lost its design) is out of date.
    if (!written_.empty() && written_ != path) ::unlink(written_.c_str());
    written_ = path;
    // What the offer at the next start tells: the sheet's size, then the data's file. Only a
    // help for that question, so a failure here is not the save's.
    const std::string about = std::to_string(sheet.RowCount() - TSheet::FixedRows) + " " +
                              std::to_string(sheet.ColCount() - TSheet::FixedCols) + "\n" + origin;
    if (::ftruncate(lockFd_, 0) != 0 ||
        ::pwrite(lockFd_, about.data(), about.size(), 0) != static_cast<ssize_t>(about.size())) {
        // The offer then names no file and no size.
    }
    return true;
}

void TRecoveryFile::Remove() {
    if (!written_.empty()) ::unlink(written_.c_str());
    written_.clear();
    if (lockFd_ >= 0) {
        ::unlink((folder_ + "/" + stem_ + LockSuffix).c_str());
        ::close(lockFd_);
        lockFd_ = -1;
    }
}

std::vector<TLeftRecoveryCopy> FindLeftRecoveryCopies(const std::string& folder) {
    struct TFound {
        TLeftRecoveryCopy Copy;
        std::filesystem::file_time_type Time;
    };
    std::vector<TFound> found;
    std::error_code code;
    for (const auto& entry : std::filesystem::directory_iterator(folder, code)) {
        const std::string name = entry.path().filename().string();
        const std::string stem = StemOf(name);
        if (stem.empty() || !entry.is_regular_file(code)) continue;
        // A lock that can be taken is held by nobody: the program that wrote the copy is gone.
        const std::string lockPath = folder + "/" + stem + LockSuffix;
        const int fd = ::open(lockPath.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
            ::close(fd);
            if (held) continue;
        }
        TFound item;
        item.Copy.Path = entry.path().string();
        item.Copy.DesignUnspecified = EndsWith(name, NoDesignSuffix);
        item.Time = entry.last_write_time(code);
        item.Copy.SavedAt = std::chrono::duration_cast<std::chrono::seconds>(
                                std::chrono::file_clock::to_sys(item.Time).time_since_epoch())
                                .count();
        ReadAbout(lockPath, item.Copy);
        found.push_back(std::move(item));
    }
    std::sort(found.begin(), found.end(),
              [](const TFound& a, const TFound& b) { return a.Time > b.Time; });
    std::vector<TLeftRecoveryCopy> copies;
    for (TFound& item : found) copies.push_back(std::move(item.Copy));
    return copies;
}

void RemoveLeftRecoveryCopy(const TLeftRecoveryCopy& copy) {
    ::unlink(copy.Path.c_str());
    const std::string name = std::filesystem::path(copy.Path).filename().string();
    const std::string stem = StemOf(name);
    if (!stem.empty())
        ::unlink((std::filesystem::path(copy.Path).parent_path() / (stem + LockSuffix)).c_str());
}
