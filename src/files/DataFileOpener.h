// SPDX-License-Identifier: GPL-3.0-or-later
// Opening a data file, the one way every caller takes: the desktop document, the command line's
// report, graph and export, and the long tables those read.
//
// A native, comma- or tab-delimited file goes through TDataFileOpener in three steps:
//     Open     the file is checked (CheckDataFile), its format taken from its extension and its
//              start read (a native file's header, the sample that tells a table);
//     Measure  the native header is parsed (ReadHeader) and the data block measured and
//              checked against the sheet's limits;
//     Read     the block fills one sink part by part, or, through WriteCopy, the text writer
//              that copies it into an exported file (TDataBlockTextWriter).
// ReadSheet and ReadValues measure and read in one read instead (the desktop's sheet, the
// command line's values); an export measures first and copies the block when it is saved.
// Each step returns false when the file is refused; Messages then says why. Nothing of the
// file is applied anywhere before Read, so a refused file leaves everything as it was.
//
// A long table is read whole by ReadTableFile (the table reader needs the whole text) and then
// reshaped by ReshapeLongTable (LongTable.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "files/DataBlock.h"
#include "files/FileFormat.h"
#include "files/NativeFile.h"
#include "files/TableReader.h"
#include "files/TextFileIO.h"
#include "stats/Messages.h"

// What a name given as a data file is, and what to tell the user when it is not one.
enum class TDataFileState { Regular, Missing, NotAFile, Unreadable };
struct TDataFileCheck {
    TDataFileState State = TDataFileState::Regular;
    // For anything but Regular: "No such data file: NAME", "Unable to open the file NAME: it
    // is a folder, not a data file." (or another kind of file), or the read failure of
    // ReadTextFile ("Unable to read the file NAME: Permission denied.").
    std::string Message;
    bool Ok() const { return State == TDataFileState::Regular; }
};

// The existence and kind check of every path that opens a data file.
TDataFileCheck CheckDataFile(const std::string& name);

// Which file a name led to and when it last changed: equal stamps taken before two reads mean
// that the second read would give what the first gave.
struct TFileStamp {
    bool Known = false;   // false when the file could not be looked at
    std::uint64_t Device = 0, Inode = 0, Bytes = 0;
    std::int64_t Modified = 0, Changed = 0;   // nanoseconds since the epoch (mtime, ctime)
    bool operator==(const TFileStamp&) const = default;
};
TFileStamp FileStampOf(const std::string& name);

// The message of a data file too large for the sheet.
std::string DataFileTooLargeMessage(const std::string& name, const TDataBlockSize& size);

class TDataFileOpener {
public:
    // Checks name and reads its start. format Unknown takes it from the extension (and refuses
    // an extension other than the three). Check() tells a missing file or a folder apart from
    // the other refusals, which the desktop program passes over in silence.
    // learnOnRead: a native file's decoding is learnt by the first read of its block (Measure,
    // ReadSheet, ReadValues) instead of in a read of the whole file here; a file that turns
    // out to be Latin-1 is then opened again and the read starts over. Header() before such
    // a read is that of the file read as UTF-8.
    bool Open(const std::string& name, TFileFormat format = TFileFormat::Unknown,
              bool learnOnRead = false);
    // A ".csv" or ".txt" file whose start is a table rather than plain numbers (LooksLikeTable).
    bool LooksLikeTable() const;
    // Parses a native file's header (nothing to parse in a delimited file); Read then reads
    // the block after it, unmeasured, into a sink that needs no size.
    bool ReadHeader();
    // ReadHeader, then measures the data block and checks it against the sheet's limits.
    bool Measure();

    // Passes the block to sink.Add (std::string_view) part by part; the caller finishes the
    // sink. False with the reason in error when a read fails. Memory that runs out in the sink
    // escapes as std::bad_alloc.
    template <class TSink>
    bool Read(TSink& sink, std::string& error) {
        return file_->ReadParts(
            blockStart_, [&](std::string_view part) { sink.Add(part); }, error);
    }
    // Writes the measured block to out as a file of format, as a save of the sheet that Read
    // makes of it would after its data columns became `columns`, with header first. False when
    // nothing was written: error empty when there are no data cells, else the reason.
    bool WriteCopy(const std::string& out, TFileFormat format, char decimalSeparator, int columns,
                   const std::string& header, std::string& error);

    const std::string& Name() const { return name_; }
    TFileFormat Format() const { return format_; }
    bool Native() const { return format_ == TFileFormat::Native; }
    const TDataFileCheck& Check() const { return check_; }
    const TNativeHeader& Header() const { return header_; }   // of a native file, after Measure
    const TDataBlockSize& Size() const { return size_; }      // after Measure
    // The file as it was when Open looked at it, before anything of it was read, and the start
    // of its text that Open read (the whole text of a file under 64 KB).
    const TFileStamp& Stamp() const { return stamp_; }
    const std::string& Start() const { return file_->Start(); }

    // Reads the block into buffer as ReadDataBlockValues does, measuring it on the way rather
    // than in a read of its own: ReadHeader, then one read. False when the file is refused
    // (Messages says why: a failed read, or a block too large for the sheet); buffer then
    // holds what was read, unchecked. Size is the block's after a read to the end.
    bool ReadValues(const TLocaleFormat& format, int columns, TCellBuffer& buffer,
                    TMessages& cellMessages);

    // Reads the block into the sheet as ReadDataBlock does, measuring it on the way rather than
    // in a read of its own: ReadHeader, then one read into cells apart from the sheet, which
    // takes them only when the whole block is read and fits. False when the file is refused
    // (Messages says why: a failed read, or a block too large for the sheet); the sheet is
    // then as it was. Size is the block's after a read to the end. Memory that runs out
    // escapes as std::bad_alloc, the sheet as it was.
    bool ReadSheet(TSheet& sheet, char decimalSeparator);
    // The file was read as Latin-1 (it is not UTF-8), after a read to its end.
    bool ReadAsLatin1() const { return file_ && file_->Latin1(); }

    // Why the last step refused the file.
    TMessages Messages;

private:
    bool Refuse(const std::string& message);
    // After a read that failed: true when it failed because the file is not UTF-8 and the file
    // is open again as Latin-1 (error: why it could not be, when it could not).
    bool ReadAgainAsLatin1(std::string& error);
    // ReadHeader, then one read of the block into the reader make(bytes after the header)
    // gives, measured on the way (a native file found to be Latin-1 late is read again from
    // the start); done(reader) then takes a block that was read whole and fits.
    template <class TMake, class TDone>
    bool ReadMeasuring(TMake&& make, TDone&& done);

    std::string name_;
    TFileFormat format_ = TFileFormat::Unknown;
    TDataFileCheck check_;
    std::unique_ptr<TTextFileParts> file_;
    TNativeHeader header_;
    std::size_t blockStart_ = 0;
    TDataBlockSize size_;
    TFileStamp stamp_;
};

// Checks name (CheckDataFile), reads it whole and reads it as a table. False with the message
// in error.
bool ReadTableFile(const std::string& name, const TTableReadOptions& options, TTable& table,
                   std::string& error);
