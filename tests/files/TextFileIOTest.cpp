// Decoding of file bytes and the file reader and writer, including writes that fail.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "files/TestFiles.h"
#include "files/TextFileIO.h"

namespace {

TEST(IsValidUtf8, AcceptsWellFormedAndRefusesTheRest) {
    struct TCase {
        std::string Bytes;
        bool Valid;
    };
    const TCase cases[] = {
        {"", true},
        {"plain ASCII 1.5", true},
        {"Gr\xC3\xB6\xC3\x9F" "e", true},            // Größe
        {"\xE2\x82\xAC", true},                      // euro sign
        {"\xF0\x9F\x98\x80", true},                  // an emoji
        {"Gr\xF6\xDF" "e", false},                   // Latin-1 Größe
        {"\xC3", false},                             // cut short
        {"\xE2\x82", false},
        {"\xC0\xAF", false},                         // overlong '/'
        {"\xE0\x80\xAF", false},                     // overlong
        {"\xED\xA0\x80", false},                     // surrogate
        {"\xF4\x90\x80\x80", false},                 // above U+10FFFF
        {"\x80", false},                             // stray continuation byte
        {"\xFF", false},
    };
    for (const TCase& c : cases) EXPECT_EQ(IsValidUtf8(c.Bytes), c.Valid) << c.Bytes;
}

TEST(DecodeFileText, KeepsUtf8ConvertsLatin1AndDropsTheByteOrderMark) {
    EXPECT_EQ(DecodeFileText("Gr\xC3\xB6\xC3\x9F" "e"), "Gr\xC3\xB6\xC3\x9F" "e");
    EXPECT_EQ(DecodeFileText("Gr\xF6\xDF" "e"), "Gr\xC3\xB6\xC3\x9F" "e");
    EXPECT_EQ(DecodeFileText("\xA0\xFF"), "\xC2\xA0\xC3\xBF");
    EXPECT_EQ(DecodeFileText("\xEF\xBB\xBF" "1,2"), "1,2");
    EXPECT_EQ(DecodeFileText("1\r\n"), "1\r\n");
}

TEST(ReadTextFile, ReadsAndDecodesAFile) {
    TTempDir dir;
    WriteBytes(dir.Path("a.csv"), "caf\xE9,1\r\n");
    std::string text, error;
    ASSERT_TRUE(ReadTextFile(dir.Path("a.csv"), text, error)) << error;
    EXPECT_EQ(text, "caf\xC3\xA9,1\r\n");
}

TEST(ReadTextFile, FailuresGiveAMessageNamingTheFile) {
    TTempDir dir;
    std::filesystem::create_directory(dir.Path("folder.vrz"));
    ASSERT_EQ(::mkfifo(dir.Path("pipe.csv").c_str(), 0600), 0);
    {
        // Larger than the limit without using the disk: a sparse file.
        WriteBytes(dir.Path("huge.csv"), "");
        std::filesystem::resize_file(dir.Path("huge.csv"), MaxTextFileSize + 1);
    }
    struct TCase {
        std::string Name;
        std::string Reason;
    };
    const TCase cases[] = {
        {dir.Path("missing.vrz"), "No such file or directory"},
        {dir.Path("folder.vrz"), "Is a directory"},
        {dir.Path("pipe.csv"), "it is not a regular file"},   // and it does not block
        {dir.Path("huge.csv"), "it is too large"},
    };
    for (const TCase& c : cases) {
        std::string text = "stale", error;
        EXPECT_FALSE(ReadTextFile(c.Name, text, error)) << c.Name;
        EXPECT_EQ(error.rfind("Unable to read the file " + c.Name + ": " + c.Reason, 0), 0u)
            << error;
        EXPECT_TRUE(text.empty());
    }
    EXPECT_FALSE(IsExistingFile(dir.Path("folder.vrz")));
    EXPECT_FALSE(IsExistingFile(dir.Path("pipe.csv")));
    EXPECT_FALSE(IsExistingFile(dir.Path("missing.vrz")));
    EXPECT_TRUE(IsExistingFile(dir.Path("huge.csv")));
}

TEST(WriteTextFileReplacing, CreatesAndReplacesKeepingPermissions) {
    TTempDir dir;
    const std::string name = dir.Path("data.vrz");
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
    TTempDir dir;
    WriteBytes(dir.Path("real.csv"), "old");
    std::filesystem::create_symlink(dir.Path("real.csv"), dir.Path("link.csv"));
    std::string error;
    ASSERT_TRUE(WriteTextFileReplacing(dir.Path("link.csv"), "new", error)) << error;
    EXPECT_TRUE(std::filesystem::is_symlink(dir.Path("link.csv")));
    EXPECT_EQ(ReadBytes(dir.Path("real.csv")), "new");
}

TEST(WriteTextFileReplacing, UnwritablePlacesGiveTheSystemsReason) {
    TTempDir dir;
    WriteBytes(dir.Path("plain"), "not a folder");
    std::filesystem::create_directory(dir.Path("folder.csv"));
    struct TCase {
        std::string Name;
        std::string Message;
    };
    const TCase cases[] = {
        {dir.Path("plain/data.vrz"),
         "Unable to save the file " + dir.Path("plain/data.vrz") + ": Not a directory."},
        {dir.Path("nowhere/data.vrz"),
         "Unable to save the file " + dir.Path("nowhere/data.vrz") +
             ": No such file or directory."},
        {dir.Path("folder.csv"),
         "Unable to save the file " + dir.Path("folder.csv") + ": Is a directory."},
        {"/dev/null", "Unable to save the file /dev/null: it is not a regular file."},
    };
    for (const TCase& c : cases) {
        std::string error;
        EXPECT_FALSE(WriteTextFileReplacing(c.Name, "1\t2\r\n", error)) << c.Name;
        EXPECT_EQ(error, c.Message);
    }
    EXPECT_EQ(ReadBytes(dir.Path("plain")), "not a folder");
    EXPECT_TRUE(std::filesystem::is_directory(dir.Path("folder.csv")));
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
    TTempDir dir;
    const std::string name = dir.Path("data.vrz");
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

}  // namespace
