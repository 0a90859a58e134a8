// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/DataFileOpener.h"

#include <sys/stat.h>
#include <cerrno>
#include <cstring>

// A failed stat is sorted by errno: an empty name, ENOENT and ENOTDIR count as Missing, and any
// other errno counts as Unreadable, with the strerror text in the message.
TDataFileCheck CheckDataFile(const std::string& name) {
    TDataFileCheck check;
    struct stat st;
    if (name.empty() || ::stat(name.c_str(), &st) != 0) {
        // name.empty() is tested again so that errno is never read for an empty name, where the
        // short circuit skipped stat and left errno unset.
        if (name.empty() || errno == ENOENT || errno == ENOTDIR) {
            check.State = TDataFileState::Missing;
            check.Message = "No such data file: " + name;
        } else {
            check.State = TDataFileState::Unreadable;
            check.Message = "Unable to read the file " + name + ": " + std::strerror(errno) + ".";
        }
        return check;
    }
    // A name that exists but is a folder, device or the like is refused here, and OtherFileKind
    // names its kind in the message.
    if (!S_ISREG(st.st_mode)) {
        check.State = TDataFileState::NotAFile;
        check.Message = "Unable to open the file " + name + ": it is " + OtherFileKind(name) +
                        ", not a data file.";
        return check;
    }
    std::string error;
    // A successful stat does not prove the file can be read, so a permission failure is caught by
    // trying to open it.
    if (!CanOpenForReading(name, error)) {
        check.State = TDataFileState::Unreadable;
        check.Message = error;
    }
    return check;
}

// When stat fails the stamp stays all zero with Known false, and two such stamps compare equal, so
// only Known tells them from a real match.
TFileStamp FileStampOf(const std::string& name) {
    TFileStamp stamp;
    struct stat st;
    if (name.empty() || ::stat(name.c_str(), &st) != 0) return stamp;
    stamp.Known = true;
    stamp.Device = static_cast<std::uint64_t>(st.st_dev);
    stamp.Inode = static_cast<std::uint64_t>(st.st_ino);
    stamp.Bytes = static_cast<std::uint64_t>(st.st_size);
    // Seconds and nanoseconds are joined in 64 bits: tv_sec 2 with tv_nsec 5 gives 2000000005.
    stamp.Modified =
        static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    stamp.Changed =
        static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec;
    return stamp;
}

// With 3 lines of up to 2 fields, the last figure is SheetCellsForBlock, (3 + 4) rows times (2 +
// 1) columns, which is 21.
std::string DataFileTooLargeMessage(const std::string& name, const TDataBlockSize& size) {
    return "Unable to open the file " + name + ": its " + std::to_string(size.Lines) +
           " data lines of up to " + std::to_string(size.Widest) +
           " fields are more than the sheet can hold (at most " +
           std::to_string(MaxDataBlockCells) + " cells, and at most " +
           std::to_string(MaxSheetCells) + " with the header rows and the label column; " +
           "these lines need " + std::to_string(SheetCellsForBlock(size)) + ").";
}

// Records the error and returns false, so that each step can end with return Refuse(...).
bool TDataFileOpener::Refuse(const std::string& message) {
    Messages.push_back({message, TMessageKind::Error});
    return false;
}

// Missing files and folders are refused before the format is looked at. An unknown extension is
// reported ahead of an unreadable file.
bool TDataFileOpener::Open(const std::string& name, TFileFormat format, bool learnOnRead) {
    Messages.clear();
    name_ = name;
    check_ = CheckDataFile(name);
    if (check_.State == TDataFileState::Missing || check_.State == TDataFileState::NotAFile)
        return Refuse(check_.Message);
    format_ = format == TFileFormat::Unknown ? FormatFromExtension(name) : format;
    if (format_ == TFileFormat::Unknown) return Refuse(UnknownExtensionMessage + name);
    if (!check_.Ok()) return Refuse(check_.Message);
    stamp_ = FileStampOf(name);
    // The file is read in parts instead of being held whole beside the sheet made of it (a
    // hundred megabytes of text beside a hundred and sixty of cells): opening it keeps its
    // start (and learns the decoding of a delimited file), the next read measures the data
    // block (and learns a native file's decoding) and, unless it read the block into its
    // sink on the way, the last one does.
    file_ = std::make_unique<TTextFileParts>();
    std::string error;
    // A native file gets its header lines read with the start. The last argument is false only for
    // a native file whose decoding is to be learnt by the first read of its block.
    if (!file_->Open(name, TableSampleBytes, Native() ? NativeHeaderLines : 0, error,
                     !(learnOnRead && Native())))
        return Refuse(error);
    return true;
}

// Only delimited files are sampled; a native file is never a table.
bool TDataFileOpener::LooksLikeTable() const {
    return !Native() && ::LooksLikeTable(file_->Start());
}

// blockStart_ is reset first, so a delimited file's block starts at byte 0. A second call after a
// Latin-1 reopen parses the header again from the new start.
bool TDataFileOpener::ReadHeader() {
    Messages.clear();
    blockStart_ = 0;
    if (!Native()) return true;
    header_ = ParseNativeHeader(file_->Start());
    if (header_.Status == TNativeHeader::WrongVersion) return Refuse(VersionMessage);
    if (header_.Status == TNativeHeader::BadLevelCount)
        return Refuse(BadLevelCountMessage(name_, header_));
    blockStart_ = header_.DataStart;
    return true;
}

// A failure that has nothing to do with decoding returns false and leaves error as the read set
// it.
bool TDataFileOpener::ReadAgainAsLatin1(std::string& error) {
    // A file opened without the whole check that turns out not to be UTF-8 is read again from
    // its start, header and all, as Latin-1.
    if (!file_->DecodingChanged()) return false;
    if (!file_->Open(name_, TableSampleBytes, NativeHeaderLines, error)) return false;
    return true;
}

bool TDataFileOpener::Measure() {
    // The loop runs at most twice: only the first failed read may reopen as Latin-1 and start
    // over, and a second failure is refused.
    for (bool again = true;; again = false) {
        if (!ReadHeader()) return false;
        TDataBlockMeasure measure;
        std::string error;
        if (!file_->ReadParts(
                blockStart_, [&](std::string_view part) { measure.Add(part); }, error)) {
            if (again && ReadAgainAsLatin1(error)) continue;
            return Refuse(error);
        }
        size_ = measure.Finish();
        // The limits are checked only after the whole block has been counted, because a later line
        // may be the widest.
        if (!DataBlockFits(size_)) return Refuse(DataFileTooLargeMessage(name_, size_));
        return true;
    }
}

template <class TMake, class TDone>
bool TDataFileOpener::ReadMeasuring(TMake&& make, TDone&& done) {
    for (bool again = true;; again = false) {
        if (!ReadHeader()) return false;
        const std::uint64_t bytes = file_->Bytes();
        // Unsigned subtraction would wrap when the file is no longer than its header, so 0,
        // meaning unknown, is passed instead.
        auto reader = make(bytes > blockStart_ ? bytes - blockStart_ : 0);
        std::string error;
        if (!Read(reader, error)) {
            if (again && ReadAgainAsLatin1(error)) continue;
            return Refuse(error);
        }
        // Size and Fits are only valid after Finish.
        reader.Finish();
        size_ = reader.Size();
        if (!reader.Fits()) return Refuse(DataFileTooLargeMessage(name_, size_));
        // done runs only for a block read whole that fits, so a refused file leaves the sink's
        // target untouched.
        done(reader);
        return true;
    }
}

bool TDataFileOpener::ReadSheet(TSheet& sheet, char decimalSeparator) {
    return ReadMeasuring(
        [&](std::uint64_t blockBytes) {
        return TNewSheetBlockReader(decimalSeparator, blockBytes);
        },
        [&](TNewSheetBlockReader& reader) { reader.PutInto(sheet); });
}

bool TDataFileOpener::ReadValues(const TLocaleFormat& format, int columns, TCellBuffer& buffer,
                                 TMessages& cellMessages) {
    return ReadMeasuring(
        [&](std::uint64_t blockBytes) {
        // Clearing here means that a read started over as Latin-1 does not keep the messages of
        // the first try.
        cellMessages.clear();
        return TValuesBlockReader(format, columns, blockBytes, buffer, cellMessages);
        },
        [](TValuesBlockReader&) {});
}

bool TDataFileOpener::WriteCopy(const std::string& out, TFileFormat format, char decimalSeparator,
                                int columns, const std::string& header, std::string& error) {
    error.clear();
    // Returns false with error left empty, which tells the caller that there was nothing to write
    // rather than a failure.
    if (columns < 1 || size_.Lines < 1) return false;   // no data cells: nothing written
    return WriteTextFileReplacing(
        out,
        [&](const TTextWriter& write) {
        TDataBlockTextWriter writer(format, decimalSeparator, size_, columns, header, write);
        bool written = true;
        std::string readError;
        if (!file_->ReadParts(
                blockStart_, [&](std::string_view part) { written = written && writer.Add(part); },
                readError)) {
            // The save's message ends with its own point.
            while (!readError.empty() && readError.back() == '.') readError.pop_back();
            return readError;
        }
        if (written) writer.Finish();
        return std::string();
        },
        error);
}

// The file is checked first so that a missing file or a folder gives the same message as the other
// paths, and then it is read whole because the table reader needs the whole text.
bool ReadTableFile(const std::string& name, const TTableReadOptions& options, TTable& table,
                   std::string& error) {
    const TDataFileCheck check = CheckDataFile(name);
    if (!check.Ok()) {
        error = check.Message;
        return false;
    }
    std::string text;
    return ReadTextFile(name, text, error) && ReadTable(text, options, table, error);
}
