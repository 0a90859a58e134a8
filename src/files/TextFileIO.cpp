// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/TextFileIO.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "sheet/HugePages.h"
#include "stats/HugeBlock.h"
#include "stats/Utf8.h"

namespace {

// When this program started (as near as static initialisation comes): temporary files of a
// target older than this belong to a run that was killed during its save.
const timespec ProgramStart = [] {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return now;
}();

// Links followed before a chain is taken as a loop, as the system itself does.
constexpr int MaxLinkHops = 40;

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

// The temporary file of the save in progress, removed by SIGTERM and SIGINT. Plain static
// storage, as the signal handler may touch nothing else.
char PendingTemp[PATH_MAX + 1];
volatile sig_atomic_t PendingTempSet = 0;

void RemovePendingTemp(int signal) {
    if (PendingTempSet) ::unlink(PendingTemp);
    PendingTempSet = 0;
    // Installed only over the default action, which ends the program as the signal asks.
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    ::sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
    ::raise(signal);
}

// For the life of one save: the signals that end a program politely remove the temporary file.
// A program that handles those signals itself keeps its handlers.
class TPendingTempFile {
public:
    TPendingTempFile() {
        ::sigemptyset(&signals_);
        ::sigaddset(&signals_, SIGTERM);
        ::sigaddset(&signals_, SIGINT);
    }
    ~TPendingTempFile() {
        Release();
        Unhold();
    }
    TPendingTempFile(const TPendingTempFile&) = delete;
    TPendingTempFile& operator=(const TPendingTempFile&) = delete;

    // Blocks the two signals until Watch, so that no temporary file exists unwatched.
    void Hold() { holding_ = ::sigprocmask(SIG_BLOCK, &signals_, &saved_) == 0; }

    void Watch(const std::string& path) {
        if (path.size() <= PATH_MAX) {
            std::memcpy(PendingTemp, path.c_str(), path.size() + 1);
            PendingTempSet = 1;
            for (int i = 0; i < 2; ++i) {
                struct sigaction action {};
                action.sa_handler = RemovePendingTemp;
                ::sigemptyset(&action.sa_mask);
                installed_[i] = ::sigaction(Signals[i], nullptr, &previous_[i]) == 0 &&
                                previous_[i].sa_handler == SIG_DFL &&
                                !(previous_[i].sa_flags & SA_SIGINFO) &&
                                ::sigaction(Signals[i], &action, nullptr) == 0;
            }
        }
        Unhold();
    }

    void Unhold() {
        if (!holding_) return;
        holding_ = false;
        ::sigprocmask(SIG_SETMASK, &saved_, nullptr);
    }

    // The temporary file is gone (renamed or removed).
    void Release() {
        if (!PendingTempSet && !installed_[0] && !installed_[1]) return;
        sigset_t saved;
        ::sigprocmask(SIG_BLOCK, &signals_, &saved);
        for (int i = 0; i < 2; ++i)
            if (installed_[i]) ::sigaction(Signals[i], &previous_[i], nullptr);
        installed_[0] = installed_[1] = false;
        PendingTempSet = 0;
        ::sigprocmask(SIG_SETMASK, &saved, nullptr);
    }

private:
    static constexpr int Signals[2] = {SIGTERM, SIGINT};
    sigset_t signals_;
    sigset_t saved_;
    bool holding_ = false;
    bool installed_[2] = {false, false};
    struct sigaction previous_[2]{};
};

// ".<file>." followed by the six characters that mkostemp puts in place of "XXXXXX".
bool IsTempNameOf(const char* entry, const std::string& file) {
    const std::size_t length = std::strlen(entry);
    if (length != file.size() + 8 || entry[0] != '.' || entry[file.size() + 1] != '.') return false;
    if (std::memcmp(entry + 1, file.data(), file.size()) != 0) return false;
    for (std::size_t i = file.size() + 2; i < length; ++i)
        if (!std::isalnum(static_cast<unsigned char>(entry[i]))) return false;
    return true;
}

bool IsBeforeProgramStart(const timespec& time) {
    return time.tv_sec < ProgramStart.tv_sec ||
           (time.tv_sec == ProgramStart.tv_sec && time.tv_nsec < ProgramStart.tv_nsec);
}

// Removes the temporary files of target that an earlier run left behind when it was killed
// during a save (SIGKILL cannot be caught): this user's regular files of the temporary name
// last written before this program started. A save in progress in another running copy keeps
// writing its file, so it is newer.
void RemoveStaleTempFiles(const std::string& folder, const std::string& file) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    const int dirFd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        if (!IsTempNameOf(entry->d_name, file)) continue;
        struct stat st;
        if (::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && IsBeforeProgramStart(st.st_mtim))
            ::unlinkat(dirFd, entry->d_name, 0);
    }
    ::closedir(dir);
}

// Makes the rename durable; a folder that cannot be synced is no reason to report failure,
// the file itself is already on disk.
void SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}   // namespace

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

bool LooksLikeUtf16(std::string_view bytes) {
    if (bytes.size() >= 2 && (bytes.substr(0, 2) == "\xFF\xFE" || bytes.substr(0, 2) == "\xFE\xFF"))
        return true;
    const std::size_t pairs = std::min<std::size_t>(bytes.size() / 2, 32);
    if (pairs < 2) return false;
    bool little = true, big = true;
    for (std::size_t i = 0; i < pairs; ++i) {
        const bool evenZero = bytes[2 * i] == '\0', oddZero = bytes[2 * i + 1] == '\0';
        little = little && !evenZero && oddZero;
        big = big && evenZero && !oddZero;
    }
    return little || big;
}

constexpr const char* Utf16Reason = "the file is UTF-16; save it as UTF-8";

bool IsExistingFile(const std::string& name) {
    struct stat st;
    return !name.empty() && ::stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string OtherFileKind(const std::string& name) {
    struct stat st;
    if (name.empty() || ::stat(name.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return {};
    if (S_ISDIR(st.st_mode)) return "a folder";
    if (S_ISFIFO(st.st_mode)) return "a named pipe (FIFO)";
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "a device";
    if (S_ISSOCK(st.st_mode)) return "a socket";
    return "not a regular file";
}

bool IsSameFile(const std::string& first, const std::string& second) {
    struct stat a, b;
    return !first.empty() && !second.empty() && ::stat(first.c_str(), &a) == 0 &&
           ::stat(second.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::string SameFileRefusal(const std::string& output, const std::string& data) {
    if (!IsSameFile(output, data)) return {};
    return "the output file " + output + " is the data file " + data +
           " itself; nothing was written.";
}

bool ResolveSaveTarget(const std::string& name, std::string& target, std::string& reason) {
    std::string path = name;
    for (int hops = 0;; ++hops) {
        struct stat lst;
        if (::lstat(path.c_str(), &lst) != 0) {
            if (errno != ENOENT) {
                reason = SystemReason(errno);
                return false;
            }
            target = path;   // a new file, or the one a dangling link names
            return true;
        }
        if (!S_ISLNK(lst.st_mode)) break;
        if (hops == MaxLinkHops) {
            reason = "its symbolic links form a loop";
            return false;
        }
        std::vector<char> link(static_cast<std::size_t>(lst.st_size > 0 ? lst.st_size : PATH_MAX) +
                               1);
        const ssize_t n = ::readlink(path.c_str(), link.data(), link.size());
        if (n < 0 || static_cast<std::size_t>(n) >= link.size()) {
            reason = n < 0 ? SystemReason(errno) : "its symbolic link changed while it was read";
            return false;
        }
        std::string next(link.data(), static_cast<std::size_t>(n));
        if (next.empty()) {
            reason = SystemReason(ENOENT);
            return false;
        }
        if (next[0] != '/') {
            std::string folder, file;
            SplitPath(path, folder, file);
            next = (folder == "/" ? "" : folder) + "/" + next;
        }
        path = std::move(next);
    }
    target = path;
    struct stat st;
    if (::stat(target.c_str(), &st) != 0) {
        reason = SystemReason(errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        reason = S_ISDIR(st.st_mode) ? SystemReason(EISDIR) : "it is not a regular file";
        return false;
    }
    // rename() would replace a file whose permissions forbid writing it; the user's protection
    // holds here instead. Checked with the effective ids, as open() would.
    if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
        reason = errno == EACCES || errno == EPERM || errno == EROFS ? "it is read-only"
                                                                     : SystemReason(errno);
        return false;
    }
    return true;
}

std::string UserHomeFolder(const char* home) {
    std::string base = home ? home : "";
    if (base.empty() || base[0] != '/') {
        if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_dir) base = pw->pw_dir;
    }
    if (base.empty()) base = "/tmp";
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    return base == "/" ? std::string() : base;
}

namespace {

// Opens name for reading when it is a regular file of at most MaxTextFileSize bytes: the file
// descriptor, or -1 with the message in error.
int OpenTextFileForReading(const std::string& name, struct stat& st, std::string& error) {
    // Non-blocking, so that a named pipe given as a file name cannot hang the program; it is
    // refused below as not being a regular file.
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        error = ReadFailure(name, SystemReason(errno));
        return -1;
    }
    if (::fstat(fd, &st) != 0) {
        error = ReadFailure(name, SystemReason(errno));
        ::close(fd);
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        error = ReadFailure(name, S_ISDIR(st.st_mode) ? SystemReason(EISDIR)
                                                      : "it is not a regular file");
        ::close(fd);
        return -1;
    }
    if (static_cast<std::uintmax_t>(st.st_size) > MaxTextFileSize) {
        error = ReadFailure(name, "it is too large (" + std::to_string(st.st_size >> 20) +
                                      " MB; at most " + std::to_string(MaxTextFileSize >> 20) +
                                      " MB can be opened)");
        ::close(fd);
        return -1;
    }
    return fd;
}

constexpr bool StartsWithBom(std::string_view bytes) {
    return bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF";
}

// Checks that consecutive pieces of a text are UTF-8 together: a character cut by the end of a
// piece is kept until the next piece completes it.
class TUtf8Check {
public:
    bool Add(std::string_view piece) {
        std::size_t begin = 0;
        if (carried_ > 0) {
            // The cut character: its start and the next bytes, enough for any character.
            char bytes[8];
            std::memcpy(bytes, carry_, carried_);
            const std::size_t more = std::min<std::size_t>(piece.size(), 4);
            std::memcpy(bytes + carried_, piece.data(), more);
            const std::size_t length =
                Utf8SequenceLength(std::string_view(bytes, carried_ + more), 0);
            if (length < carried_) return false;
            begin = length - carried_;
            carried_ = 0;
        }
        // The piece ends before the start of its last character when that may be cut.
        std::size_t end = piece.size();
        const std::size_t lowest =
            std::max(begin, piece.size() - std::min<std::size_t>(piece.size(), 4));
        for (std::size_t i = piece.size(); i > lowest;) {
            --i;
            if (!IsUtf8Continuation(piece[i])) {
                end = i;
                break;
            }
        }
        if (!IsValidUtf8(piece.substr(begin, end - begin))) return false;
        carried_ = piece.size() - end;
        std::memcpy(carry_, piece.data() + end, carried_);
        return true;
    }
    // The end of the text: a character still cut is not UTF-8.
    bool Finish() const { return carried_ == 0 || IsValidUtf8(std::string_view(carry_, carried_)); }

private:
    char carry_[4];
    std::size_t carried_ = 0;
};

// The line ends of a text's start as the native header counts them: a line ends at CR or LF,
// and the other of the two right after it belongs to the same end.
class TLineEnds {
public:
    // Counts the ends among text[from, text.size()).
    void Count(std::string_view text, std::size_t from, int upTo) {
        for (std::size_t i = from; i < text.size() && ends_ < upTo; ++i) {
            const char c = text[i];
            if (c != '\r' && c != '\n') continue;
            if (ends_ > 0 && i == last_ + 1 && c != text[last_]) {
                ++last_;   // the pair's second half
                continue;
            }
            ++ends_;
            last_ = i;
        }
    }
    // The first `lines` lines are whole in text: their ends, and the byte after the last end
    // (which may be the other half of a pair), are there.
    bool Whole(std::string_view text, int lines) const {
        return lines <= 0 || (ends_ >= lines && last_ + 1 < text.size());
    }

private:
    int ends_ = 0;
    std::size_t last_ = 0;
};

}   // namespace

TTextFileParts::~TTextFileParts() {
    if (fd_ >= 0) ::close(fd_);
    GiveBackScratchBlock(buffer_, ReadBufferSize);
}

bool TTextFileParts::Open(const std::string& name, std::size_t startBytes, int startLines,
                          std::string& error, bool checkWhole) {
    if (fd_ >= 0) ::close(fd_);
    name_ = name;
    decoding_ = TDecoding::Unknown;
    decodingChanged_ = false;
    struct stat st;
    fd_ = OpenTextFileForReading(name, st, error);
    if (fd_ < 0) return false;
    bytes_ = static_cast<std::uint64_t>(st.st_size);
    char head[64];
    const ssize_t headBytes = ::pread(fd_, head, sizeof head, 0);
    if (headBytes > 0 &&
        LooksLikeUtf16(std::string_view(head, static_cast<std::size_t>(headBytes)))) {
        error = ReadFailure(name, Utf16Reason);
        return false;
    }
    for (;;) {
        start_.clear();
        TLineEnds ends;
        const std::function<bool()> startRead = [&] {
            return start_.size() >= startBytes && ends.Whole(start_, startLines);
        };
        // The start is taken a few kilobytes at a time until it is read: a piece of 256 KB
        // holds much more than a header or a table's sample needs.
        const auto keepStart = [&](std::string_view piece) {
            constexpr std::size_t Step = 16 * 1024;
            while (!piece.empty() && !startRead()) {
                const std::size_t before = start_.size();
                const std::size_t take =
                    std::min(piece.size(),
                             std::max(Step, startBytes > before ? startBytes - before : 0));
                start_.append(piece.substr(0, take));
                piece.remove_prefix(take);
                ends.Count(start_, before, startLines);
            }
        };
        bool invalid = false;
        try {
            const bool partly = !checkWhole && decoding_ == TDecoding::Unknown;
            if (ReadOnce(keepStart, invalid, error, partly ? &startRead : nullptr)) break;
        } catch (const std::bad_alloc&) {
            error = ReadFailure(name, "there is not enough memory to hold it");
            return false;
        }
        if (!invalid) return false;
        decoding_ = TDecoding::Latin1;   // and once more, as Latin-1
    }
    return true;
}

bool TTextFileParts::ReadParts(std::size_t from, const std::function<void(std::string_view)>& part,
                               std::string& error) {
    bool invalid = false;
    std::size_t at = 0;
    const auto skip = [&](std::string_view piece) {
        if (at + piece.size() <= from) {
            at += piece.size();
            return;
        }
        if (at < from) {
            piece.remove_prefix(from - at);
            at = from;
        }
        at += piece.size();
        part(piece);
    };
    decodingChanged_ = false;
    try {
        const bool undecided = decoding_ == TDecoding::Unknown;
        if (ReadOnce(skip, invalid, error)) return true;
        if (undecided && invalid) {
            decoding_ = TDecoding::Latin1;
            decodingChanged_ = true;
        }
        return false;
    } catch (const std::bad_alloc&) {
        error = ReadFailure(name_, "there is not enough memory to hold it");
        return false;
    }
}

bool TTextFileParts::ReadOnce(const std::function<void(std::string_view)>& part, bool& invalid,
                              std::string& error, const std::function<bool()>* enough) {
    invalid = false;
    if (fd_ < 0) {
        error = ReadFailure(name_, SystemReason(EBADF));
        return false;
    }
    constexpr std::size_t BufferSize = ReadBufferSize;
    // A scratch block: one huge page, faulted in once and handed on to the next step.
    if (buffer_ == nullptr) buffer_ = static_cast<char*>(TakeScratchBlock(BufferSize));
    char* const buffer = buffer_;
    TUtf8Check check;
    std::uintmax_t total = 0;
    bool first = true;
    for (;;) {
        // A full buffer each time but the last, so that the first holds the whole byte-order mark.
        std::size_t got = 0;
        while (got < BufferSize) {
            const ssize_t n =
                ::pread(fd_, buffer + got, BufferSize - got, static_cast<off_t>(total + got));
            if (n < 0) {
                if (errno == EINTR) continue;
                error = ReadFailure(name_, SystemReason(errno));
                return false;
            }
            if (n == 0) break;
            got += static_cast<std::size_t>(n);
        }
        total += got;
        if (total > MaxTextFileSize) {
            error = ReadFailure(name_, "it is too large");
            return false;
        }
        std::string_view piece(buffer, got);
        if (first && StartsWithBom(piece)) piece.remove_prefix(3);
        first = false;
        if (decoding_ == TDecoding::Unknown && !check.Add(piece)) {
            invalid = true;
            return false;
        }
        if (decoding_ == TDecoding::Latin1) {
            converted_ = Latin1ToUtf8(piece);
            piece = converted_;
        }
        if (!piece.empty()) part(piece);
        if (got < BufferSize) break;
        if (enough != nullptr && (*enough)()) return true;   // the decoding still unknown
    }
    if (decoding_ == TDecoding::Unknown) {
        if (!check.Finish()) {
            invalid = true;
            return false;
        }
        decoding_ = TDecoding::Utf8;
    }
    return true;
}

bool CanOpenForReading(const std::string& name, std::string& error) {
    struct stat st;
    const int fd = OpenTextFileForReading(name, st, error);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

bool ReadTextFile(const std::string& name, std::string& text, std::string& error) {
    text.clear();
    struct stat st;
    const int fd = OpenTextFileForReading(name, st, error);
    if (fd < 0) return false;
    try {
        // Straight into the text, in as few reads as the system allows: the size is known,
        // and a file that grows meanwhile is read on to its end.
        std::string& bytes = text;
        std::size_t got = 0;
        bytes.reserve(static_cast<std::size_t>(st.st_size) + 1);
        AdviseHugePages(bytes.data(), bytes.capacity());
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
        if (LooksLikeUtf16(bytes)) {
            error = ReadFailure(name, Utf16Reason);
            text.clear();
            return false;
        }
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
    return WriteTextFileReplacing(
        name,
        [text](const TTextWriter& write) {
        return write(text) ? std::string() : SystemReason(errno);
        },
        error);
}

bool WriteTextFileReplacing(const std::string& name,
                            const std::function<std::string(const TTextWriter& write)>& produce,
                            std::string& error) {
    const auto fail = [&](const std::string& reason, bool existed) {
        error = "Unable to save the file " + name + ": " + reason + ".";
        if (existed) error += " The existing file was left unchanged.";
        return false;
    };
    if (name.empty()) return fail("no file name was given", false);

    std::string target, reason;
    if (!ResolveSaveTarget(name, target, reason)) {
        struct stat st;
        return fail(reason, ::stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode));
    }
    struct stat st;
    const bool existed = ::stat(target.c_str(), &st) == 0;
    const mode_t mode = existed ? (st.st_mode & 07777) : NewFileMode();

    std::string folder, file;
    SplitPath(target, folder, file);
    if (file.empty()) return fail(SystemReason(EISDIR), false);
    RemoveStaleTempFiles(folder, file);
    std::string temp = (folder == "/" ? "" : folder) + "/." + file + ".XXXXXX";
    std::vector<char> templ(temp.begin(), temp.end());
    templ.push_back('\0');
    TPendingTempFile pending;
    pending.Hold();
    const int fd = ::mkostemp(templ.data(), O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        pending.Unhold();
        return fail(SystemReason(err), existed);
    }
    temp = templ.data();
    pending.Watch(temp);

    const auto abandon = [&](int err) {
        ::close(fd);
        ::unlink(temp.c_str());
        pending.Release();
        return fail(SystemReason(err), existed);
    };
    // The owner first: changing it clears the set-id bits, which the mode then restores. A
    // process that may not give the file away keeps at least the group where it can.
    if (existed && (st.st_uid != ::geteuid() || st.st_gid != ::getegid()) &&
        ::fchown(fd, st.st_uid, st.st_gid) != 0 && st.st_gid != ::getegid()) {
        [[maybe_unused]] const int ignored = ::fchown(fd, static_cast<uid_t>(-1), st.st_gid);
    }
    if (::fchmod(fd, mode) != 0) return abandon(errno);
    int writeError = 0;
    const std::string failure = produce([&](std::string_view piece) {
        if (WriteAll(fd, piece)) return true;
        writeError = errno;
        return false;
    });
    if (writeError != 0) return abandon(writeError);
    if (!failure.empty()) {
        ::close(fd);
        ::unlink(temp.c_str());
        pending.Release();
        return fail(failure, existed);
    }
    if (::fsync(fd) != 0) return abandon(errno);
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        pending.Release();
        return fail(SystemReason(err), existed);
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        pending.Release();
        return fail(SystemReason(err), existed);
    }
    pending.Release();
    SyncFolder(folder);
    return true;
}
