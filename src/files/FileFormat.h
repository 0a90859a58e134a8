// SPDX-License-Identifier: GPL-3.0-or-later
// The three data file formats, how a file name's extension selects one, the open and save
// dialogs' filters and the messages that opening and saving show.
#pragma once

#include <string>

enum class TFileFormat { Unknown, Native, CommaDelimited, TabDelimited };

// The extension of the file name itself (from its last '.', folders ignored), with A..Z turned
// into lower case; empty when there is none.
std::string FileExtension(const std::string& name);
// ".vrz", ".csv", ".txt" select their formats; anything else is Unknown.
TFileFormat FormatFromExtension(const std::string& name);
// The save dialog's filter index: 2 comma-delimited, 3 tab-delimited, any other native.
TFileFormat FormatFromFilterIndex(int filterIndex);
// ".vrz", ".csv" or ".txt"; empty for Unknown.
std::string FormatExtension(TFileFormat format);
// name with its extension (from the last '.' of the file name itself) replaced by extension,
// or with extension appended when it has none.
std::string ChangeFileExt(const std::string& name, const std::string& extension);
// The file name without its folder.
std::string FileNameOnly(const std::string& name);

extern const char* const OpenDialogFilter;
extern const char* const SaveDialogFilter;

extern const char* const UnknownExtensionMessage;   // followed by the full file name
extern const char* const VersionMessage;
extern const char* const DefineDesignMessage;
extern const char* const ExportQuestion;
extern const char* const NativeSaveRefusedMessage;
