// SPDX-License-Identifier: GPL-3.0-or-later
// Reading and writing a file's bytes exactly, for tests that compare files byte for byte.
#pragma once

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

// Replaces the file's contents with the bytes; a failed write fails the test by throwing.
inline void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out) throw std::runtime_error("cannot write " + path);
}

// The file's bytes, or "<missing>" when it cannot be opened (so that a test can tell a
// missing file from an empty one).
inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "<missing>";
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
