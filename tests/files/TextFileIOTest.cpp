// SPDX-License-Identifier: GPL-3.0-or-later
// Decoding of file bytes and the file reader and writer, including writes that fail.
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "files/TextFileIO.h"
#include "stats/Utf8.h"
#include "support/FileBytes.h"
#include "support/FileFaults.h"
#include "support/TempFolder.h"

namespace {

TEST(IsValidUtf8, AcceptsWellFormedAndRefusesTheRest) {
    struct TCase {
        std::string Bytes;
        bool Valid;
    };
    const TCase cases[] = {
        {"", true},
        {"plain ASCII 1.5", true},
        {"Gr\xC3\xB6\xC3\x9F"
         "e",
         true},                       // Größe
        {"\xE2\x82\xAC", true},       // euro sign
        {"\xF0\x9F\x98\x80", true},   // an emoji
        {"Gr\xF6\xDF"
         "e",
         false},           // Latin-1 Größe
        {"\xC3", false},   // cut short
        {"\xE2\x82", false},
        {"\xC0\xAF", false},           // overlong '/'
        {"\xE0\x80\xAF", false},       // overlong
        {"\xED\xA0\x80", false},       // surrogate
        {"\xF4\x90\x80\x80", false},   // above U+10FFFF
        {"\x80", false},               // stray continuation byte
        {"\xFF", false},
    };
    for (const TCase& c : cases) EXPECT_EQ(IsValidUtf8(c.Bytes), c.Valid) << c.Bytes;
}

TEST(DecodeFileText, KeepsUtf8ConvertsLatin1AndDropsTheByteOrderMark) {
    EXPECT_EQ(DecodeFileText("Gr\xC3\xB6\xC3\x9F"
                             "e"),
              "Gr\xC3\xB6\xC3\x9F"
              "e");
    EXPECT_EQ(DecodeFileText("Gr\xF6\xDF"
                             "e"),
              "Gr\xC3\xB6\xC3\x9F"
              "e");
    EXPECT_EQ(DecodeFileText("\xA0\xFF"), "\xC2\xA0\xC3\xBF");
    EXPECT_EQ(DecodeFileText("\xEF\xBB\xBF"
                             "1,2"),
              "1,2");
    EXPECT_EQ(DecodeFileText("1\r\n"), "1\r\n");
}

TEST(ReadTextFile, ReadsAndDecodesAFile) {
    TTempFolder dir;
    WriteBytes(dir.File("a.csv"), "caf\xE9,1\r\n");
    std::string text, error;
    ASSERT_TRUE(ReadTextFile(dir.File("a.csv"), text, error)) << error;
    EXPECT_EQ(text, "caf\xC3\xA9,1\r\n");
}

TEST(ReadTextFile, FailuresGiveAMessageNamingTheFile) {
    TTempFolder dir;
    std::filesystem::create_directory(dir.File("folder.vrz"));
    ASSERT_EQ(::mkfifo(dir.File("pipe.csv").c_str(), 0600), 0);
    {
        // Larger than the limit without using the disk: a sparse file.
        WriteBytes(dir.File("huge.csv"), "");
        std::filesystem::resize_file(dir.File("huge.csv"), MaxTextFileSize + 1);
    }
    struct TCase {
        std::string Name;
        std::string Reason;
    };
    const TCase cases[] = {
        {dir.File("missing.vrz"), "No such file or directory"},
        {dir.File("folder.vrz"), "Is a directory"},
        {dir.File("pipe.csv"), "it is not a regular file"},   // and it does not block
        {dir.File("huge.csv"), "it is too large"},
    };
    for (const TCase& c : cases) {
        std::string text = "stale", error;
        EXPECT_FALSE(ReadTextFile(c.Name, text, error)) << c.Name;
        EXPECT_EQ(error.rfind("Unable to read the file " + c.Name + ": " + c.Reason, 0), 0u)
            << error;
        EXPECT_TRUE(text.empty());
    }
    EXPECT_FALSE(IsExistingFile(dir.File("folder.vrz")));
    EXPECT_FALSE(IsExistingFile(dir.File("pipe.csv")));
    EXPECT_FALSE(IsExistingFile(dir.File("missing.vrz")));
    EXPECT_TRUE(IsExistingFile(dir.File("huge.csv")));
}

// A table saved as UTF-16 (with or without its byte-order mark, either byte order) is refused
// with a plain reason, by the whole-file reader and the reader in parts alike; UTF-8 and Latin-1
// text, a lone zero byte included, still reads.
TEST(ReadTextFile, Utf16IsRefusedWithItsReason) {
    TTempFolder dir;
    using namespace std::string_literals;
    const struct {
        const char* Name;
        std::string Bytes;
        bool Utf16;
    } cases[] = {
        {"le-bom.csv", "\xFF\xFEs\0,\0a\0\r\0\n\0"s, true},
        {"be-bom.csv", "\xFE\xFF\0s\0,\0a"s, true},
        {"le.csv", "s\0u\0b\0,\0v\0a\0l\0\r\0\n\0"s, true},
        {"be.csv", "\0s\0u\0b\0,\0v"s, true},
        {"utf8.csv", "sub,val\r\n1,2\r\n"s, false},
        {"latin1.csv", "\xFFs,1\r\n"s, false},
        {"zero.csv", "a\0b,1\r\n"s, false},
    };
    for (const auto& c : cases) {
        const std::string name = dir.File(c.Name);
        WriteBytes(name, c.Bytes);
        EXPECT_EQ(LooksLikeUtf16(c.Bytes), c.Utf16) << c.Name;
        std::string text, error;
        EXPECT_EQ(ReadTextFile(name, text, error), !c.Utf16) << c.Name;
        TTextFileParts parts;
        std::string partsError;
        EXPECT_EQ(parts.Open(name, 64, 2, partsError), !c.Utf16) << c.Name;
        if (!c.Utf16) continue;
        const std::string message =
            "Unable to read the file " + name + ": the file is UTF-16; save it as UTF-8.";
        EXPECT_EQ(error, message);
        EXPECT_EQ(partsError, message);
        EXPECT_EQ(error.find('\0'), std::string::npos);
    }
}

// The reader in parts gives the text of ReadTextFile, wherever its 256 KB reads cut the file: a
// character cut by a read, an invalid byte found only after the first read (the parts start
// again as Latin-1), a byte-order mark, every line end, a length that is no multiple of the
// read, and the empty file. Its start holds the lines asked for and the other half of a line
// end's pair.
TEST(TextFileParts, GiveTheTextOfReadTextFile) {
    constexpr std::size_t Read = 256 * 1024;
    const auto filler = [](std::size_t n) {
        std::string text;
        while (text.size() < n) text += "12.5\t-3\r\n4\n5\r";
        text.resize(n);
        return text;
    };
    struct TCase {
        const char* Name;
        std::string Bytes;
    };
    const TCase cases[] = {
        {"empty", ""},
        {"byte-order mark alone", "\xEF\xBB\xBF"},
        {"byte-order mark and Latin-1",
         "\xEF\xBB\xBF"
         "caf\xE9\r\n1\t2"},
        {"line ends", "#Version:B\r\n#F1\n#F2\r#F3\n\r#U\r\n1\t2"},
        {"character cut by the first read", filler(Read - 1) + "\xC3\xA9" + filler(1000)},
        {"four-byte character cut by a read", filler(2 * Read - 2) + "\xF0\x9F\x98\x80" + "1"},
        {"invalid byte after the first read", filler(Read + 10) + "\xE9" + filler(300)},
        {"start cut after the byte-order mark", "\xEF\xBB\xBF" + filler(3 * Read + 17)},
        {"Latin-1 byte at the very end", filler(Read) + "\xFF"},
        {"truncated character at the end", filler(100) + "\xE2\x82"},
    };
    TTempFolder dir;
    for (const TCase& c : cases) {
        WriteBytes(dir.File("data.vrz"), c.Bytes);
        std::string expected, error;
        ASSERT_TRUE(ReadTextFile(dir.File("data.vrz"), expected, error)) << c.Name;
        TTextFileParts file;
        ASSERT_TRUE(file.Open(dir.File("data.vrz"), 100, 5, error)) << c.Name << error;
        // The start: the text's first bytes, at least the 100 asked for or the whole text.
        EXPECT_EQ(expected.rfind(file.Start(), 0), 0u) << c.Name;
        EXPECT_GE(file.Start().size(), std::min<std::size_t>(expected.size(), 100)) << c.Name;
        for (const std::size_t from : {std::size_t{0}, std::size_t{7}, Read + 3}) {
            std::string parts;
            ASSERT_TRUE(file.ReadParts(
                from, [&](std::string_view part) { parts.append(part); }, error))
                << c.Name;
            EXPECT_EQ(parts, expected.substr(std::min(from, expected.size()))) << c.Name << from;
        }
    }

    // A header of five lines that ends with the first half of a CR LF pair right at the end of
    // a read: the start holds the LF too, so that the header reads as in the whole text.
    const std::string header = "#Version:B\r\n#1\r\n#2\r\n#3\r\n#U" + std::string(Read, 'x');
    const std::string bytes = header.substr(0, Read - 1) + "\r\n1\t2\r\n";
    WriteBytes(dir.File("header.vrz"), bytes);
    TTextFileParts file;
    std::string error;
    ASSERT_TRUE(file.Open(dir.File("header.vrz"), 0, 5, error)) << error;
    EXPECT_EQ(file.Start().substr(0, Read + 1), bytes.substr(0, Read + 1));
}

TEST(TextFileParts, FailuresGiveTheMessagesOfReadTextFile) {
    TTempFolder dir;
    std::filesystem::create_directory(dir.File("folder.vrz"));
    WriteBytes(dir.File("huge.csv"), "");
    std::filesystem::resize_file(dir.File("huge.csv"), MaxTextFileSize + 1);
    for (const char* name : {"missing.vrz", "folder.vrz", "huge.csv"}) {
        std::string text, expected, error;
        EXPECT_FALSE(ReadTextFile(dir.File(name), text, expected));
        TTextFileParts file;
        EXPECT_FALSE(file.Open(dir.File(name), 0, 0, error)) << name;
        EXPECT_EQ(error, expected);
    }
}

TEST(WriteTextFileReplacing, TextMadeInPiecesAndAFailureToMakeIt) {
    TTempFolder dir;
    const std::string name = dir.File("out.csv");
    WriteBytes(name, "old\r\n");
    std::string error;
    ASSERT_TRUE(WriteTextFileReplacing(
        name,
        [](const TTextWriter& write) {
        return write("1,") && write("2\r\n") ? std::string() : std::string("unwritten");
        },
        error))
        << error;
    EXPECT_EQ(ReadBytes(name), "1,2\r\n");
    // The text cannot be made (its source failed): the file stays, with the reason given.
    EXPECT_FALSE(WriteTextFileReplacing(
        name,
        [](const TTextWriter& write) {
        write("partial");
        return std::string("the data file could not be read");
        },
        error));
    EXPECT_EQ(error, "Unable to save the file " + name +
                         ": the data file could not be read. The existing file was left "
                         "unchanged.");
    EXPECT_EQ(ReadBytes(name), "1,2\r\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                            std::filesystem::directory_iterator()),
              1);   // no temporary file left
}

TEST(WriteTextFileReplacing, CreatesAndReplacesKeepingPermissions) {
    TTempFolder dir;
    const std::string name = dir.File("data.vrz");
    std::string error;
    ASSERT_TRUE(WriteTextFileReplacing(name, "first\r\n", error)) << error;
    EXPECT_EQ(ReadBytes(name), "first\r\n");
    ASSERT_EQ(::chmod(name.c_str(), 0640), 0);
    ASSERT_TRUE(WriteTextFileReplacing(name, "second\r\n", error)) << error;
    EXPECT_EQ(ReadBytes(name), "second\r\n");
    struct stat st;
    ASSERT_EQ(::stat(name.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(dir.EntryCount(), 1);   // no temporary file left behind
}

TEST(WriteTextFileReplacing, WritesThroughASymbolicLink) {
    TTempFolder dir;
    WriteBytes(dir.File("real.csv"), "old");
    std::filesystem::create_symlink(dir.File("real.csv"), dir.File("link.csv"));
    std::string error;
    ASSERT_TRUE(WriteTextFileReplacing(dir.File("link.csv"), "new", error)) << error;
    EXPECT_TRUE(std::filesystem::is_symlink(dir.File("link.csv")));
    EXPECT_EQ(ReadBytes(dir.File("real.csv")), "new");
}

TEST(WriteTextFileReplacing, UnwritablePlacesGiveTheSystemsReason) {
    TTempFolder dir;
    WriteBytes(dir.File("plain"), "not a folder");
    std::filesystem::create_directory(dir.File("folder.csv"));
    struct TCase {
        std::string Name;
        std::string Message;
    };
    const TCase cases[] = {
        {dir.File("plain/data.vrz"),
         "Unable to save the file " + dir.File("plain/data.vrz") + ": Not a directory."},
        {dir.File("nowhere/data.vrz"), "Unable to save the file " + dir.File("nowhere/data.vrz") +
                                           ": No such file or directory."},
        {dir.File("folder.csv"),
         "Unable to save the file " + dir.File("folder.csv") + ": Is a directory."},
        {"/dev/null", "Unable to save the file /dev/null: it is not a regular file."},
    };
    for (const TCase& c : cases) {
        std::string error;
        EXPECT_FALSE(WriteTextFileReplacing(c.Name, "1\t2\r\n", error)) << c.Name;
        EXPECT_EQ(error, c.Message);
    }
    EXPECT_EQ(ReadBytes(dir.File("plain")), "not a folder");
    EXPECT_TRUE(std::filesystem::is_directory(dir.File("folder.csv")));
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
}

// Lowers the file size limit so that writing more than a few bytes fails with EFBIG, as a
// full disk would, and restores it afterwards.
class TFileSizeLimit {
public:
    explicit TFileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        previousHandler_ = ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~TFileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        ::signal(SIGXFSZ, previousHandler_);
    }

private:
    rlimit saved_{};
    sighandler_t previousHandler_;
};

TEST(WriteTextFileReplacing, FailedWriteLeavesThePreviousFileByteForByte) {
    TTempFolder dir;
    const std::string name = dir.File("data.vrz");
    const std::string previous = "#Version:B\r\n#Factor1:2:A:a1:a2:b\r\n";
    WriteBytes(name, previous);
    std::string error;
    {
        TFileSizeLimit limit(16);
        EXPECT_FALSE(WriteTextFileReplacing(name, std::string(4096, '1'), error));
    }
    EXPECT_EQ(error, "Unable to save the file " + name +
                         ": File too large. The existing file was left unchanged.");
    EXPECT_EQ(ReadBytes(name), previous);
    EXPECT_EQ(dir.EntryCount(), 1);
}

int FolderEntries(const std::string& folder);

// The tests run as root, whom permissions do not stop: the user's side runs in a child process
// that has become "nobody". Returns the child's exit status (or -1 when it ended otherwise);
// what the child reports goes through a file.
constexpr uid_t Nobody = 65534;
constexpr gid_t NoGroup = 65534;

int RunAsNobody(const std::function<int()>& body) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(NoGroup) != 0 || ::setuid(Nobody) != 0)
            ::_exit(99);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A folder that every user may write, as a shared folder is.
void ShareFolder(const TTempFolder& dir) { ASSERT_EQ(::chmod(dir.Path().c_str(), 0777), 0); }

std::string OwnerOf(const std::string& name) {
    struct stat st;
    if (::stat(name.c_str(), &st) != 0) return "<missing>";
    return std::to_string(st.st_uid) + ":" + std::to_string(st.st_gid);
}

// rename() ignores the target's own permissions; the writer must not.
TEST(WriteTextFileReplacing, RefusesATargetTheUserMayNotWrite) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to become another user";
    TTempFolder dir;
    ShareFolder(dir);
    struct TCase {
        const char* Name;
        uid_t Owner;
        mode_t Mode;
        bool Written;
    } cases[] = {
        {"own-readonly.vrz", Nobody, 0444, false},   // chmod 444 by the user
        {"roots.vrz", 0, 0644, false},               // another user's file in a shared folder
        {"roots-readonly.vrz", 0, 0444, false},
        {"own.vrz", Nobody, 0644, true},
        {"shared.vrz", 0, 0666, true},
    };
    for (const TCase& c : cases) {
        const std::string name = dir.File(c.Name);
        WriteBytes(name, "protected");
        ASSERT_EQ(::chown(name.c_str(), c.Owner, c.Owner == 0 ? 0 : NoGroup), 0);
        ASSERT_EQ(::chmod(name.c_str(), c.Mode), 0);
        const std::string report = name + ".error";
        const int status = RunAsNobody([&] {
            std::string error;
            const bool written = WriteTextFileReplacing(name, "replaced", error);
            WriteBytes(report, error);
            return written ? 0 : 1;
        });
        EXPECT_EQ(status, c.Written ? 0 : 1) << c.Name;
        EXPECT_EQ(ReadBytes(name), c.Written ? "replaced" : "protected") << c.Name;
        if (!c.Written) {
            EXPECT_EQ(ReadBytes(report), "Unable to save the file " + name +
                                             ": it is read-only. The existing file was left "
                                             "unchanged.");
        }
        // A refused file keeps its owner. A written one is the user's new file: a user may not
        // give a file to another, so root's world-writable file becomes the user's.
        EXPECT_EQ(OwnerOf(name), c.Owner == 0 && !c.Written ? "0:0" : "65534:65534") << c.Name;
        struct stat st;
        ASSERT_EQ(::stat(name.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.Mode) << c.Name;
        ::unlink(report.c_str());
    }
    EXPECT_EQ(dir.EntryCount(), 5);   // no temporary file left behind
}

// Where the process may (root saving a user's file), the new file keeps owner and group.
TEST(WriteTextFileReplacing, KeepsOwnerAndGroupWhereTheProcessMay) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to own a file for another user";
    TTempFolder dir;
    const std::string name = dir.File("users.csv");
    WriteBytes(name, "1,2\r\n");
    ASSERT_EQ(::chown(name.c_str(), Nobody, NoGroup), 0);
    ASSERT_EQ(::chmod(name.c_str(), 0640), 0);
    std::string error;
    ASSERT_TRUE(WriteTextFileReplacing(name, "3,4\r\n", error)) << error;
    EXPECT_EQ(ReadBytes(name), "3,4\r\n");
    EXPECT_EQ(OwnerOf(name), "65534:65534");
    struct stat st;
    ASSERT_EQ(::stat(name.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// Every kind of link is written through to the file it names; a loop is refused and left alone.
TEST(WriteTextFileReplacing, LinksAreWrittenThroughAndLoopsRefused) {
    TTempFolder dir;
    namespace fs = std::filesystem;
    fs::create_directory(dir.File("sub"));
    fs::create_symlink("sub/target.vrz", dir.File("dangling.vrz"));   // relative, no file yet
    fs::create_symlink("dangling.vrz", dir.File("chain.vrz"));        // link to a link
    fs::create_symlink(dir.File("loop-b.vrz"), dir.File("loop-a.vrz"));
    fs::create_symlink(dir.File("loop-a.vrz"), dir.File("loop-b.vrz"));
    fs::create_symlink("self.vrz", dir.File("self.vrz"));

    std::string error;
    ASSERT_TRUE(WriteTextFileReplacing(dir.File("dangling.vrz"), "first", error)) << error;
    EXPECT_TRUE(fs::is_symlink(dir.File("dangling.vrz")));
    EXPECT_EQ(ReadBytes(dir.File("sub/target.vrz")), "first");
    ASSERT_TRUE(WriteTextFileReplacing(dir.File("chain.vrz"), "second", error)) << error;
    EXPECT_TRUE(fs::is_symlink(dir.File("chain.vrz")));
    EXPECT_TRUE(fs::is_symlink(dir.File("dangling.vrz")));
    EXPECT_EQ(ReadBytes(dir.File("sub/target.vrz")), "second");

    for (const char* loop : {"loop-a.vrz", "self.vrz"}) {
        EXPECT_FALSE(WriteTextFileReplacing(dir.File(loop), "third", error)) << loop;
        EXPECT_EQ(error, "Unable to save the file " + dir.File(loop) +
                             ": its symbolic links form a loop.");
        EXPECT_TRUE(fs::is_symlink(dir.File(loop)));
    }
    EXPECT_EQ(dir.EntryCount(), 6);
    EXPECT_EQ(FolderEntries(dir.File("sub")), 1);
}

// SIGTERM or SIGINT while a save writes: the program ends by the signal as before, but its
// temporary file goes with it and the previous file stays as it was.
TEST(WriteTextFileReplacing, TerminationSignalsRemoveTheTemporaryFile) {
    for (const int signal : {SIGTERM, SIGINT}) {
        TTempFolder dir;
        const std::string name = dir.File("large.csv");
        WriteBytes(name, "previous");
        const pid_t pid = ::fork();
        if (pid == 0) {
            // Large enough that writing and flushing it takes a while.
            const std::string text(std::size_t{128} << 20, '7');
            std::string error;
            WriteTextFileReplacing(name, text, error);
            ::_exit(0);
        }
        // Wait for the temporary file to appear, then interrupt the save.
        bool seen = false;
        const auto start = std::chrono::steady_clock::now();
        while (!seen && std::chrono::steady_clock::now() - start < std::chrono::seconds(20)) {
            for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
                if (entry.path().filename().string().rfind(".large.csv.", 0) == 0) seen = true;
            if (!seen) std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        if (seen) ::kill(pid, signal);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(seen) << "the save never made its temporary file";
        // A save that finished before the signal arrived proves nothing: the machine was fast.
        if (WIFEXITED(status)) GTEST_SKIP() << "the save ended before the signal";
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), signal);
        EXPECT_EQ(FolderNames(dir.Path()), "large.csv\n") << strsignal(signal);
        EXPECT_EQ(ReadBytes(name), "previous");
    }
}

// A save killed outright (SIGKILL) leaves its temporary file; the next save of the same target
// removes it once it is older than the program, and nothing else.
TEST(WriteTextFileReplacing, RemovesStaleTemporaryFilesOfItsTarget) {
    TTempFolder dir;
    const auto make = [&](const std::string& name, int ageSeconds) {
        WriteBytes(dir.File(name), "partial");
        struct timeval now;
        ::gettimeofday(&now, nullptr);
        struct timeval times[2] = {now, now};
        times[0].tv_sec -= ageSeconds;
        times[1].tv_sec -= ageSeconds;
        ASSERT_EQ(::utimes(dir.File(name).c_str(), times), 0);
    };
    make(".data.csv.a1B2c3", 3600);    // left by a killed run: removed
    make(".data.csv.Zz9Yy8", -3600);   // newer than this program: a save in progress
    make(".data.csv.bak", 3600);       // not a temporary name
    make(".data.csv.a1B2c3x", 3600);
    make(".other.csv.a1B2c3", 3600);   // another target's
    std::string error;
    ASSERT_TRUE(WriteTextFileReplacing(dir.File("data.csv"), "1,2\r\n", error)) << error;
    EXPECT_EQ(FolderNames(dir.Path()),
              ".data.csv.Zz9Yy8\n.data.csv.a1B2c3x\n.data.csv.bak\n.other.csv.a1B2c3\n"
              "data.csv\n");
}

TEST(IsSameFile, FollowsLinksAndComparesInodes) {
    TTempFolder dir;
    WriteBytes(dir.File("a.vrz"), "x");
    WriteBytes(dir.File("b.vrz"), "x");
    std::filesystem::create_hard_link(dir.File("a.vrz"), dir.File("hard.vrz"));
    std::filesystem::create_symlink(dir.File("a.vrz"), dir.File("soft.vrz"));
    EXPECT_TRUE(IsSameFile(dir.File("a.vrz"), dir.File("a.vrz")));
    EXPECT_TRUE(IsSameFile(dir.File("a.vrz"), dir.Path() + "/./a.vrz"));
    EXPECT_TRUE(IsSameFile(dir.File("hard.vrz"), dir.File("a.vrz")));
    EXPECT_TRUE(IsSameFile(dir.File("soft.vrz"), dir.File("a.vrz")));
    EXPECT_FALSE(IsSameFile(dir.File("b.vrz"), dir.File("a.vrz")));   // same bytes, other file
    EXPECT_FALSE(IsSameFile(dir.File("missing.vrz"), dir.File("missing.vrz")));
    EXPECT_FALSE(IsSameFile("", ""));
}

TEST(OtherFileKind, NamesWhatIsNotARegularFile) {
    TTempFolder dir;
    WriteBytes(dir.File("plain.vrz"), "x");
    std::filesystem::create_directory(dir.File("folder.vrz"));
    ASSERT_EQ(::mkfifo(dir.File("fifo.vrz").c_str(), 0600), 0);
    EXPECT_EQ(OtherFileKind(dir.File("plain.vrz")), "");
    EXPECT_EQ(OtherFileKind(dir.File("missing.vrz")), "");
    EXPECT_EQ(OtherFileKind(dir.File("folder.vrz")), "a folder");
    EXPECT_EQ(OtherFileKind(dir.File("fifo.vrz")), "a named pipe (FIFO)");
    EXPECT_EQ(OtherFileKind("/dev/null"), "a device");
}

int FolderEntries(const std::string& folder) {
    int n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++n;
    return n;
}

}   // namespace
