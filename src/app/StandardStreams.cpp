// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/StandardStreams.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <vector>

#include <unistd.h>

// The file goes before the folder, as rmdir removes only an empty folder; when Make was never
// called or failed, both paths are empty and nothing is removed.
TStandardStreamFile::~TStandardStreamFile() {
    if (!path_.empty()) std::remove(path_.c_str());
    if (!folder_.empty()) ::rmdir(folder_.c_str());
}

bool TStandardStreamFile::Make(const std::string& name, const std::string& extension,
                               std::string& error) {
    const char* tmp = std::getenv("TMPDIR");
    // TMPDIR counts only when it is an absolute path; mkdtemp replaces the six trailing X with a
    // unique name.
    std::string pattern = std::string(tmp && tmp[0] == '/' ? tmp : "/tmp") + "/varidex-XXXXXX";
    // mkdtemp writes the name into its argument, so it gets a writable copy ended by a NUL.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!::mkdtemp(buffer.data())) {
        error = "a temporary folder could not be made in " + pattern.substr(0, pattern.rfind('/')) +
                ": " + std::strerror(errno);
        return false;
    }
    folder_ = buffer.data();
    path_ = folder_ + "/" + name + extension;
    return true;
}

bool TStandardStreamFile::ReadStandardInput(std::string& error) {
    std::ofstream file(path_, std::ios::binary);
    std::vector<char> block(1 << 16);
    // The loop ends at end of input (read gives 0) or once a write has failed the stream; a read
    // cut short by a signal is tried again.
    while (file) {
        const ssize_t n = ::read(STDIN_FILENO, block.data(), block.size());
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            error = std::string("standard input could not be read: ") + std::strerror(errno);
            return false;
        }
        file.write(block.data(), n);
    }
    // Closing first flushes the stream, so a failed last write shows in the check below.
    file.close();
    if (!file) {
        error = "standard input could not be kept in " + path_;
        return false;
    }
    return true;
}

bool TStandardStreamFile::CopyTo(std::ostream& out, std::string& error) const {
    std::ifstream file(path_, std::ios::binary);
    if (!file) {
        error = path_ + " could not be read";
        return false;
    }
    out << file.rdbuf();
    out.flush();
    if (!out) {
        error = "standard output could not be written";
        return false;
    }
    return true;
}
