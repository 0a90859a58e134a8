// Small helpers for tests that work with real files: a private temporary folder that is
// removed afterwards, and reading or writing a file's bytes exactly.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>

class TTempDir {
public:
    TTempDir() {
        std::string templ =
            (std::filesystem::temp_directory_path() / "varidex-test-XXXXXX").string();
        if (!::mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
        Dir = templ;
    }
    ~TTempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(Dir, ignored);
    }
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;

    std::string Path(const std::string& name) const { return Dir + "/" + name; }
    // Number of entries in the folder (to find left-over temporary files).
    int EntryCount() const {
        int n = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(Dir)) ++n;
        return n;
    }

    std::string Dir;
};

inline void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out) throw std::runtime_error("cannot write " + path);
}

inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "<missing>";
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline std::string TestDataPath(const std::string& name) {
    return std::string(VARIDEX_TEST_DATA) + "/files/" + name;
}
