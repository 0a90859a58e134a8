// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/FileFormat.h"

namespace {
// Returns the index just past the last '/', or 0 when there is none; only '/' counts as a folder
// mark, so "a/b.txt" gives 2.
std::string::size_type FileNameStart(const std::string& name) {
    const auto slash = name.find_last_of('/');
    return slash == std::string::npos ? 0 : slash + 1;
}

// Accepts the last '.' only when it lies in the file name itself, so "dir.v/file" has no extension
// (the dot at 3 comes before the name's start at 6).
std::string::size_type ExtensionStart(const std::string& name) {
    const auto dot = name.find_last_of('.');
    if (dot == std::string::npos || dot < FileNameStart(name)) return std::string::npos;
    return dot;
}
}   // namespace

// Each filter is a description|pattern pair; the save filter's order (native, comma, tab) is what
// FormatFromFilterIndex maps indexes 2 and 3 onto.
const char* const OpenDialogFilter =
    "Native [vrz]|*.vrz|Comma delimited text [csv]|*.csv|Tab delimited text [txt]|*.txt|"
    "Native [vrz] or text [csv, txt]|*.vrz;*.csv;*.txt|All files|*.*";
const char* const SaveDialogFilter =
    "Native format [vrz]|*.vrz|Comma delimited text [csv]|*.csv|Tab delimited text [txt]|*.txt";

const char* const UnknownExtensionMessage =
    "Varidex is unable to recognize the extension of the file: ";
const char* const VersionMessage =
    "This software can not read this file. Perhaps you need to upgrade your software. The "
    "first line should read \"#Version:B\".";
const char* const DefineDesignMessage =
    "You need to define the experiment design [press the 'Design' button]";
const char* const ExportQuestion =
    "Export file as a text format? Note you will lose information about the experiment design "
    "[save to Native format to preserve condition information]";
const char* const NativeSaveRefusedMessage =
    "Unable to save this data as an Varidex format file until you have specified the "
    "conditions [press the 'Design' button]";

// The dot is kept and only ASCII A..Z are lowered: "Data.CSV" gives ".csv".
std::string FileExtension(const std::string& name) {
    const auto dot = ExtensionStart(name);
    if (dot == std::string::npos) return {};
    std::string ext = name.substr(dot);
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return ext;
}

TFileFormat FormatFromExtension(const std::string& name) {
    const std::string ext = FileExtension(name);
    if (ext == ".vrz") return TFileFormat::Native;
    if (ext == ".csv") return TFileFormat::CommaDelimited;
    if (ext == ".txt") return TFileFormat::TabDelimited;
    return TFileFormat::Unknown;
}

// Any index other than 2 or 3, including 0 or one out of range, falls back to Native.
TFileFormat FormatFromFilterIndex(int filterIndex) {
    if (filterIndex == 2) return TFileFormat::CommaDelimited;
    if (filterIndex == 3) return TFileFormat::TabDelimited;
    return TFileFormat::Native;
}

std::string FormatExtension(TFileFormat format) {
    switch (format) {
        case TFileFormat::Native: return ".vrz";
        case TFileFormat::CommaDelimited: return ".csv";
        case TFileFormat::TabDelimited: return ".txt";
        case TFileFormat::Unknown: break;
    }
    return {};
}

// extension should carry its dot: ("a/b.TXT", ".vrz") gives "a/b.vrz", and ("a.d/b", ".vrz") gives
// "a.d/b.vrz" because the folder's dot is ignored.
std::string ChangeFileExt(const std::string& name, const std::string& extension) {
    const auto dot = ExtensionStart(name);
    return (dot == std::string::npos ? name : name.substr(0, dot)) + extension;
}

// With no '/' the whole name is returned.
std::string FileNameOnly(const std::string& name) { return name.substr(FileNameStart(name)); }
