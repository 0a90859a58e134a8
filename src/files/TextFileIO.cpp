#include "files/TextFileIO.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace {

std::string SystemReason(int error) { return std::strerror(error); }

std::string ReadFailure(const std::string& name, const std::string& reason) {
    return "Unable to read the file " + name + ": " + reason + ".";
}

// The folder part of a path ("." when there is none) and the file name part.
void SplitPath(const std::string& path, std::string& folder, std::string& file) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        folder = ".";
        file = path;
    } else {
        folder = slash == 0 ? "/" : path.substr(0, slash);
        file = path.substr(slash + 1);
    }
}

bool WriteAll(int fd, std::string_view text) {
    const char* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

mode_t NewFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Makes the rename durable; a folder that cannot be synced is no reason to report failure,
// the file itself is already on disk.
void SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

bool IsValidUtf8(std::string_view bytes) {
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int extra;
        unsigned char lo = 0x80, hi = 0xBF;   // allowed range of the second byte
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            if (c == 0xE0) lo = 0xA0;          // no overlong forms
            if (c == 0xED) hi = 0x9F;          // no surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            if (c == 0xF0) lo = 0x90;
            if (c == 0xF4) hi = 0x8F;          // nothing above U+10FFFF
        } else {
            return false;
        }
        if (n - i <= static_cast<std::size_t>(extra)) return false;   // cut short
        if (s[i + 1] < lo || s[i + 1] > hi) return false;
        for (int k = 2; k <= extra; ++k)
            if (s[i + k] < 0x80 || s[i + k] > 0xBF) return false;
        i += static_cast<std::size_t>(extra) + 1;
    }
    return true;
}

std::string DecodeFileText(std::string_view bytes) {
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    if (IsValidUtf8(bytes)) return std::string(bytes);
    return Latin1ToUtf8(bytes);
}

std::string Latin1ToUtf8(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size() + bytes.size() / 8);
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            text.push_back(ch);
        } else {
            text.push_back(static_cast<char>(0xC0 | (c >> 6)));
            text.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return text;
}

bool IsExistingFile(const std::string& name) {
    struct stat st;
    return !name.empty() && ::stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool ReadTextFile(const std::string& name, std::string& text, std::string& error) {
    text.clear();
    // Non-blocking, so that a named pipe given as a file name cannot hang the program; it is
    // refused below as not being a regular file.
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        error = ReadFailure(name, SystemReason(errno));
        return false;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        error = ReadFailure(name, SystemReason(errno));
        ::close(fd);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        error = ReadFailure(name, S_ISDIR(st.st_mode) ? SystemReason(EISDIR)
                                                      : "it is not a regular file");
        ::close(fd);
        return false;
    }
    if (static_cast<std::uintmax_t>(st.st_size) > MaxTextFileSize) {
        error = ReadFailure(name, "it is too large (" + std::to_string(st.st_size >> 20) +
                                      " MB; at most " + std::to_string(MaxTextFileSize >> 20) +
                                      " MB can be opened)");
        ::close(fd);
        return false;
    }
    try {
        // Straight into the text, in as few reads as the system allows: the size is known,
        // and a file that grows meanwhile is read on to its end.
        std::string& bytes = text;
        std::size_t got = 0;
        bytes.resize(static_cast<std::size_t>(st.st_size) + 1);
        for (;;) {
            if (got == bytes.size()) {
                if (bytes.size() > MaxTextFileSize) {
                    error = ReadFailure(name, "it is too large");
                    ::close(fd);
                    text.clear();
                    return false;
                }
                bytes.resize(std::max<std::size_t>(bytes.size() * 2, 65536));
            }
            const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
            if (n < 0) {
                if (errno == EINTR) continue;
                error = ReadFailure(name, SystemReason(errno));
                ::close(fd);
                text.clear();
                return false;
            }
            if (n == 0) break;
            got += static_cast<std::size_t>(n);
        }
        ::close(fd);
        if (got > MaxTextFileSize) {
            error = ReadFailure(name, "it is too large");
            text.clear();
            return false;
        }
        bytes.resize(got);
        // Valid UTF-8 stays where it was read; only Latin-1 needs a converted copy.
        if (bytes.size() >= 3 && std::string_view(bytes).substr(0, 3) == "\xEF\xBB\xBF")
            bytes.erase(0, 3);
        if (!IsValidUtf8(bytes)) bytes = Latin1ToUtf8(bytes);
    } catch (const std::bad_alloc&) {
        ::close(fd);
        text.clear();
        error = ReadFailure(name, "there is not enough memory to hold it");
        return false;
    }
    return true;
}

bool WriteTextFileReplacing(const std::string& name, std::string_view text, std::string& error) {
    const auto fail = [&](const std::string& reason, bool existed) {
        error = "Unable to save the file " + name + ": " + reason + ".";
        if (existed) error += " The existing file was left unchanged.";
        return false;
    };
    if (name.empty()) return fail("no file name was given", false);

    // Write through a symbolic link to the file it names.
    std::string target = name;
    struct stat lst;
    if (::lstat(name.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode)) {
        if (char* resolved = ::realpath(name.c_str(), nullptr)) {
            target = resolved;
            std::free(resolved);
        }
    }

    struct stat st;
    const bool existed = ::stat(target.c_str(), &st) == 0;
    if (existed && !S_ISREG(st.st_mode)) {
        return fail(S_ISDIR(st.st_mode) ? SystemReason(EISDIR) : "it is not a regular file",
                    false);
    }
    const mode_t mode = existed ? (st.st_mode & 07777) : NewFileMode();

    std::string folder, file;
    SplitPath(target, folder, file);
    if (file.empty()) return fail(SystemReason(EISDIR), false);
    std::string temp = (folder == "/" ? "" : folder) + "/." + file + ".XXXXXX";
    std::vector<char> templ(temp.begin(), temp.end());
    templ.push_back('\0');
    const int fd = ::mkostemp(templ.data(), O_CLOEXEC);
    if (fd < 0) return fail(SystemReason(errno), existed);
    temp = templ.data();

    const auto abandon = [&](int err) {
        ::close(fd);
        ::unlink(temp.c_str());
        return fail(SystemReason(err), existed);
    };
    if (::fchmod(fd, mode) != 0) return abandon(errno);
    if (!WriteAll(fd, text)) return abandon(errno);
    if (::fsync(fd) != 0) return abandon(errno);
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        return fail(SystemReason(err), existed);
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        return fail(SystemReason(err), existed);
    }
    SyncFolder(folder);
    return true;
}
