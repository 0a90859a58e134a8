// SPDX-License-Identifier: GPL-3.0-or-later
// Whole-file text input and output for the data files: decoding what is read into UTF-8, and
// replacing a file only once its new contents are completely on disk.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

// Files larger than this are refused before they are read: a data sheet never needs that much.
constexpr std::uintmax_t MaxTextFileSize = std::uintmax_t{256} << 20;

// Latin-1 bytes as UTF-8.
std::string Latin1ToUtf8(std::string_view bytes);

// The UTF-8 text of a file's bytes: bytes that form valid UTF-8 (IsValidUtf8 in stats/Utf8.h)
// are kept as they are, anything else is taken as Latin-1 and converted. A leading UTF-8
// byte-order mark is dropped.
std::string DecodeFileText(std::string_view bytes);

// True when bytes begin as UTF-16 text: a UTF-16 byte-order mark, or (without one) the first
// characters each a byte followed or preceded by a zero byte, as ASCII text is in UTF-16.
bool LooksLikeUtf16(std::string_view bytes);

// True when name is an existing regular file (symbolic links followed).
bool IsExistingFile(const std::string& name);

// What name is when it exists but is not a regular file (symbolic links followed): "a folder",
// "a named pipe (FIFO)", "a device", "a socket". Empty for a regular file or no file at all.
std::string OtherFileKind(const std::string& name);

// False with the message that ReadTextFile would give when name cannot be opened for reading
// (no such file, a folder, no permission, too large); the file is closed again.
bool CanOpenForReading(const std::string& name, std::string& error);

// True when both names lead to one existing file: the same device and inode, symbolic links
// and hard links included.
bool IsSameFile(const std::string& first, const std::string& second);

// Every output the program writes (a saved or exported data file, a graph picture, the results
// text) is checked here against the data file it is made from, before anything is written:
// "the output file OUT is the data file DATA itself; nothing was written." when the two are one
// file (IsSameFile), empty otherwise or when either name is empty. The caller adds its advice.
std::string SameFileRefusal(const std::string& output, const std::string& data);

// The file that a save to name writes: name itself, or, for a symbolic link, the file at the
// end of its chain of links (which need not exist yet). False with the reason when the chain
// forms a loop or cannot be read, when the file there is not a regular file, or when it exists
// and the user may not write it ("it is read-only").
bool ResolveSaveTarget(const std::string& name, std::string& target, std::string& reason);

// The user's home folder without a trailing slash ("" for the root folder): home (normally
// $HOME) when it is an absolute path, else the password database's entry, else "/tmp".
std::string UserHomeFolder(const char* home);

// Reads a regular file whole and decodes it with DecodeFileText. On failure returns false and
// error holds a message that names the file and the system's reason; a UTF-16 file (which
// would read as letters between zero bytes) is refused with "Unable to read the file NAME: the
// file is UTF-16; save it as UTF-8.".
bool ReadTextFile(const std::string& name, std::string& text, std::string& error);

// A regular file read in parts through one buffer of a few hundred kilobytes, decoded as
// ReadTextFile decodes it, for files too large to be held whole beside what is made of them
// (the sheet of a data file of a hundred megabytes). Open reads the file once to learn its
// decoding and keeps its start; ReadParts reads it again as often as asked. A file changed
// between two reads gives each read the bytes it then holds.
class TTextFileParts {
public:
    TTextFileParts() = default;
    ~TTextFileParts();
    TTextFileParts(const TTextFileParts&) = delete;
    TTextFileParts& operator=(const TTextFileParts&) = delete;

    // Opens name with the checks of ReadTextFile and reads it through: whether it is UTF-8 or
    // Latin-1, and Start. Start holds at least the first startBytes of the decoded text and its
    // first startLines whole lines (each ended by CR, LF or a pair of the two, as the native
    // file's header reads them), or the whole text when it is shorter. False with the message
    // of ReadTextFile in error.
    //
    // With checkWhole false the file is read only as far as Start needs; unless that was the
    // whole file, whether it is UTF-8 is then learnt by the first ReadParts, which passes the
    // bytes on as UTF-8 while they are, and fails with DecodingChanged() set at the first byte
    // that is not (the file is Latin-1, and Start and every piece passed on were not decoded
    // as such: the caller opens it again with checkWhole true and starts over).
    bool Open(const std::string& name, std::size_t startBytes, int startLines, std::string& error,
              bool checkWhole = true);
    const std::string& Start() const { return start_; }
    // The file's length in bytes when it was opened.
    std::uint64_t Bytes() const { return bytes_; }

    // Reads the decoded text again from offset `from` on and calls part with consecutive pieces
    // of it; together they are text.substr(from) for the text ReadTextFile gives. False with
    // the message of ReadTextFile in error when a read fails or the file has grown too large.
    bool ReadParts(std::size_t from, const std::function<void(std::string_view)>& part,
                   std::string& error);
    // The last ReadParts found that a file opened without the whole check is not UTF-8.
    bool DecodingChanged() const { return decodingChanged_; }
    // The file is read as Latin-1.
    bool Latin1() const { return decoding_ == TDecoding::Latin1; }

private:
    enum class TDecoding { Unknown, Utf8, Latin1 };
    // One read from the start to the end: part gets the decoded pieces. While the decoding is
    // Unknown the bytes are checked and passed on as UTF-8; false with invalid set when they
    // are not UTF-8.
    // When enough is given, the read stops as soon as it returns true after a piece, leaving
    // the decoding as it was.
    bool ReadOnce(const std::function<void(std::string_view)>& part, bool& invalid,
                  std::string& error, const std::function<bool()>* enough = nullptr);

    std::string name_;
    int fd_ = -1;
    TDecoding decoding_ = TDecoding::Unknown;
    std::string start_;
    std::uint64_t bytes_ = 0;
    std::string converted_;   // a Latin-1 piece as UTF-8
    bool decodingChanged_ = false;
    // The buffer of every read: pieces of 256 KB stay in the processor's cache while every
    // consumer goes over them.
    static constexpr std::size_t ReadBufferSize = 256 * 1024;
    char* buffer_ = nullptr;
};

// Writes text to name. The text goes to a temporary file ".<name>.XXXXXX" in the target's
// folder, which is flushed to disk and then renamed over the target, so that a failed write
// leaves an existing file exactly as it was. A symbolic link is written through (the file at the
// end of its chain is replaced or, for a dangling link, created); a loop of links is refused, and
// so is an existing file the user may not write. The new file keeps the permissions of the file
// it replaces, and its owner and group where the process may set them. On failure returns
// false, removes the temporary file, and error names the file and the reason.
// SIGTERM and SIGINT during the write remove the temporary file before the program ends (when
// the program has not set handlers of its own), and every save first removes the temporary
// files of the same target that a killed run left behind: those older than this program's start.
bool WriteTextFileReplacing(const std::string& name, std::string_view text, std::string& error);

// The same with the text made while it is written: produce calls write with consecutive pieces of
// it and returns an empty text, or the reason why the text could not be made (the save then
// fails with that reason); write returns false when writing failed, and produce then stops.
using TTextWriter = std::function<bool(std::string_view)>;
bool WriteTextFileReplacing(const std::string& name,
                            const std::function<std::string(const TTextWriter& write)>& produce,
                            std::string& error);
