// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers for the fault tests of the savers: a file size limit that makes a write fail part
// way as a full disk does (tests run as root, whom permissions do not stop), and a listing of
// a folder to find left-over temporary files.
#pragma once

#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

// While it lives, a file may not grow past the given size: a write beyond it fails with
// EFBIG (the signal that would end the process is ignored), the way it fails on a full device.
class TFullDeviceSimulation {
public:
    explicit TFullDeviceSimulation(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        previousHandler_ = ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~TFullDeviceSimulation() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        ::signal(SIGXFSZ, previousHandler_);
    }
    TFullDeviceSimulation(const TFullDeviceSimulation&) = delete;
    TFullDeviceSimulation& operator=(const TFullDeviceSimulation&) = delete;

private:
    rlimit saved_{};
    sighandler_t previousHandler_;
};

// The names in a folder, sorted, one per line.
inline std::string FolderNames(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    std::string out;
    for (const std::string& name : names) out += name + "\n";
    return out;
}
