// Whole-file text input and output for the data files: decoding what is read into UTF-8, and
// replacing a file only once its new contents are completely on disk.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Files larger than this are refused before they are read: a data sheet never needs that much.
constexpr std::uintmax_t MaxTextFileSize = std::uintmax_t{256} << 20;

bool IsValidUtf8(std::string_view bytes);

// Latin-1 bytes as UTF-8.
std::string Latin1ToUtf8(std::string_view bytes);

// The UTF-8 text of a file's bytes: bytes that form valid UTF-8 are kept as they are, anything
// else is taken as Latin-1 and converted. A leading UTF-8 byte-order mark is dropped.
std::string DecodeFileText(std::string_view bytes);

// True when name is an existing regular file (symbolic links followed).
bool IsExistingFile(const std::string& name);

// Reads a regular file whole and decodes it with DecodeFileText. On failure returns false and
// error holds a message that names the file and the system's reason.
bool ReadTextFile(const std::string& name, std::string& text, std::string& error);

// Writes text to name. The text goes to a temporary file in the target's folder, which is
// flushed to disk and then renamed over the target, so that a failed write leaves an existing
// file exactly as it was. A symbolic link is written through (the file it points to is
// replaced). The new file keeps the permissions of the file it replaces. On failure returns
// false, removes the temporary file, and error names the file and the system's reason.
bool WriteTextFileReplacing(const std::string& name, std::string_view text, std::string& error);
