// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Document.h"

#include <new>
#include <string_view>

#include "app/PlatformServices.h"
#include "files/DataBlock.h"
#include "files/DataFileOpener.h"
#include "files/NativeFile.h"
#include "files/PasteBlock.h"
#include "files/TableReader.h"
#include "files/TextFileIO.h"
#include "results/ComputeResults.h"
#include "results/Results.h"
#include "sheet/Editing.h"
#include "sheet/SheetRoutines.h"
#include "stats/NumberFormat.h"

namespace {
const char* const AppCaption = "Varidex";
const char* const UnspecifiedDesignCaption = "Design: not specified";

// The question before a save replaces a file other than the one the save dialog confirmed.
std::string ReplaceQuestion(const std::string& name) {
    return "Replace " + FileNameOnly(name) + "?";
}

std::string DesignCaptionOf(TDesignKind kind) { return "Design " + DesignKindText(kind); }

}   // namespace

TDocument::TDocument(IPlatformServices& platform, const TLocaleFormat& format, IDocumentView* view)
    : NumberFormat(format),
      results_(std::make_unique<TResults>()),
      Results(*results_),
      platform_(platform),
      view_(view ? view : &noView_) {
    // The sheet starts labelled with the initial design. The view is not told: it may still
    // be under construction.
    LabelSheetHeaders(Sheet, Design, DesignUnspecified, SheetHeaderRows);
    DesignButtonCaption = DesignCaptionOf(Design.Kind);
}

TDocument::~TDocument() = default;

void TDocument::SetView(IDocumentView* view) { view_ = view ? view : &noView_; }

void TDocument::SetCaption(const std::string& caption) {
    Caption = caption;
    view_->CaptionChanged(Caption);
}

void TDocument::SetDesignButtonCaption(const std::string& caption) {
    DesignButtonCaption = caption;
    view_->DesignButtonChanged(DesignButtonCaption);
}

// ---- Main window ----

void TDocument::ANOVABtnLabelUpdate() {
    TMessages messages;
    const TDesignKind kind = KindFromFactors(Design, messages);
    platform_.ShowMessages(messages);
    Design.ApplyKind(kind);
    view_->DesignChanged();
    SetDesignButtonCaption(DesignCaptionOf(Design.Kind));
    UpdateLabels();
    view_->FitColumns();
}

void TDocument::UpdateLabels() {
    LabelSheetHeaders(Sheet, Design, DesignUnspecified, SheetHeaderRows);
    view_->SheetChanged();
}

bool TDocument::ComputeResults() {
    const bool ran = ::ComputeResults(Sheet, Design, DesignUnspecified, Transform, Buffer, Results,
                                      NumberFormat);
    platform_.ShowMessages(Results.Messages);
    // Unreadable cells keep their texts; the sheet shows them marked.
    view_->SheetChanged();
    return ran;
}

bool TDocument::ComputeResultsFromValues() {
    if (!Buffer) Buffer = std::make_unique<TCellBuffer>();
    const bool ran = ::ComputeResultsFromBuffer(Design, DesignUnspecified, Transform, *Buffer,
                                                Results, NumberFormat);
    platform_.ShowMessages(Results.Messages);
    return ran;
}

bool TDocument::DesignBtnClick() {
    int rows = Sheet.RowCount() - TSheet::FixedRows;
    if (rows < 2) rows = 2;
    return RunDesignStep(rows, false);
}

bool TDocument::RunDesignStep(int rows, bool keepCaption) {
    const TSheetFrame before = CurrentFrame();
    const std::string headerBefore = NativeHeaderText(Design);
    const int applied = filesApplied_;
    Design.Observations = rows;
    if (!view_->RunDesignDialog()) {
        // The dialog edits the design as the user goes; Cancel takes that back, unless its
        // Open button opened a file, whose design stays.
        if (applied == filesApplied_) Design = before.Design;
        return false;
    }
    const bool changed = applied != filesApplied_ || DesignUnspecified ||
                         Design.Observations + TSheet::FixedRows != before.Rows ||
                         NativeHeaderText(Design) != headerBefore;
    if (!changed) {
        Design = before.Design;
        return true;
    }
    // The rows and columns that the new design drops are kept for Undo.
    History.BeginFrame(Sheet, applied == filesApplied_ ? before : CurrentFrame());
    if (Sheet.RowCount() != Design.Observations + TSheet::FixedRows) {
        Sheet.SetRowCount(Design.Observations + TSheet::FixedRows);
        view_->SheetChanged();
    }
    DesignUnspecified = false;
    if (!keepCaption) SetCaption(AppCaption);
    FileName.clear();   // changed data is saved under a name of its own
    ANOVABtnLabelUpdate();
    DataModified = true;
    SelectFirstDataCellIfNone();
    History.EndFrame(Sheet, CurrentFrame());
    view_->DataChanged();
    return true;
}

void TDocument::SelectFirstDataCellIfNone() {
    if (!view_->Selection().Empty()) return;
    if (Sheet.ColCount() <= TSheet::FixedCols || Sheet.RowCount() <= TSheet::FixedRows) return;
    view_->SetSelection(
        TGridRect{TSheet::FixedCols, TSheet::FixedRows, TSheet::FixedCols, TSheet::FixedRows});
    CellFreshlySelected = true;
    view_->SheetChanged();
}

TSheetFrame TDocument::CurrentFrame() const {
    TSheetFrame frame;
    frame.Cols = Sheet.ColCount();
    frame.Rows = Sheet.RowCount();
    frame.Design = Design;
    frame.DesignUnspecified = DesignUnspecified;
    return frame;
}

void TDocument::NewBtnClick() { RunDesignStep(12, true); }

bool TDocument::CheckSave2Close() {
    if (!DataModified) return true;
    switch (platform_.Ask("Save changes?", TButtons::YesNoCancel, TMessageKind::Warning)) {
        case TAnswer::Cancel: return false;
        case TAnswer::Yes: return Save1Click();
        default: return true;
    }
}

bool TDocument::Quit1Click() {
    if (!CheckSave2Close()) return false;
    DataModified = false;
    return true;
}

// ---- Data files ----

bool TDocument::OpenTextFile(const std::string& name) { return OpenTextFile(name, TOpenAs::File); }

bool TDocument::OpenTextFileValues(const std::string& name) {
    return OpenTextFile(name, TOpenAs::Values);
}

bool TDocument::OpenTextFileForExport(const std::string& name) {
    return OpenTextFile(name, TOpenAs::Export);
}

bool TDocument::OpenTextFile(const std::string& name, TOpenAs as) {
    const bool recovered = as == TOpenAs::Recovered || as == TOpenAs::RecoveredWithoutDesign;
    return ReadDataFile(name, recovered ? TFileFormat::Native : TFileFormat::Unknown, as);
}

bool TDocument::OpenRecoveryCopy(const std::string& name, bool designUnspecified,
                                 const std::string& origin) {
    recoveredOrigin_ = origin;
    const bool opened = OpenTextFile(name, designUnspecified ? TOpenAs::RecoveredWithoutDesign
                                                             : TOpenAs::Recovered);
    recoveredOrigin_.clear();
    return opened;
}

bool TDocument::ReadDataFile(const std::string& name, TFileFormat format, TOpenAs as) {
    // A file that cannot be read leaves the window as it was: the sheet still holds the
    // user's data, so neither the caption nor the unsaved state may change.
    auto opener = std::make_unique<TDataFileOpener>();
    if (!opener->Open(name, format, as != TOpenAs::Export)) {
        // No such file (or a folder where a file was expected): nothing happens, silently.
        const TDataFileState state = opener->Check().State;
        if (state == TDataFileState::Missing || state == TDataFileState::NotAFile) return false;
        platform_.ShowMessages(opener->Messages);
        return false;
    }
    // A table with a header line or quoted fields goes to the import dialog, when the view has
    // one; plain numbers are read as they always were.
    if (opener->LooksLikeTable()) {
        std::string text, error;
        if (!ReadTextFile(name, text, error)) {
            platform_.ShowMessage(error, TMessageKind::Error);
            return false;
        }
        switch (view_->RunImportDialog(name, text)) {
            case IDocumentView::TImportOffer::Imported: return true;
            case IDocumentView::TImportOffer::Cancelled: return false;
            case IDocumentView::TImportOffer::NotOffered: break;
        }
    }
    // Everything is checked before anything of the file is applied, so that a refused file
    // leaves the design and the sheet as they were.
    if (as == TOpenAs::Values && opener->Native()) {
        if (!ReadValuesOf(*opener)) return false;
        unreadBlock_.reset();
        ApplyOpenedFile(name, *opener, as);
        return true;
    }
    if (as == TOpenAs::File && SheetHoldsFile(*opener)) {
        // The sheet holds this file's cells already: only the header is read again.
        if (!opener->ReadHeader()) {
            platform_.ShowMessages(opener->Messages);
            return false;
        }
    } else if (as != TOpenAs::Export && as != TOpenAs::Values) {
        if (!ReadSheetOf(*opener)) return false;
    } else if (!opener->Measure()) {
        // An export leaves the cells in the file; its save copies them from there.
        platform_.ShowMessages(opener->Messages);
        return false;
    }
    // An export keeps the file open: its save copies the cells from there.
    unreadBlock_.reset();
    if (as == TOpenAs::Export) unreadBlock_ = std::move(opener);
    ApplyOpenedFile(name, unreadBlock_ ? *unreadBlock_ : *opener, as);
    sheetSource_ = TSheetSource();
    if (as == TOpenAs::File && opener && opener->Stamp().Known && !opener->ReadAsLatin1()) {
        sheetSource_.Name = name;
        sheetSource_.Stamp = opener->Stamp();
        sheetSource_.Start = opener->Start();
        sheetSource_.DecimalSeparator = NumberFormat.DecimalSeparator;
        sheetSource_.Revision = Sheet.Revision();
        sheetSource_.FilesApplied = filesApplied_;
    }
    return true;
}

bool TDocument::SheetHoldsFile(const TDataFileOpener& opener) const {
    return !DataModified && sheetSource_.FilesApplied == filesApplied_ &&
           sheetSource_.Revision == Sheet.Revision() && sheetSource_.Name == opener.Name() &&
           sheetSource_.DecimalSeparator == NumberFormat.DecimalSeparator && opener.Stamp().Known &&
           sheetSource_.Stamp == opener.Stamp() && sheetSource_.Start == opener.Start();
}

bool TDocument::RefuseForMemory(const std::string& name) {
    platform_.ShowMessage("Unable to open the file " + name +
                              ": there is not enough memory for its data.",
                          TMessageKind::Error);
    UpdateLabels();
    return false;
}

bool TDocument::ReadSheetOf(TDataFileOpener& opener) {
    // The data goes in before anything else changes, and only once the whole block is read and
    // fits: a file refused half-way (a failed read, a block too large for the sheet, memory
    // that runs out) leaves the sheet, the caption, the design, the recent files and the
    // unsaved state as they were.
    try {
        if (!opener.ReadSheet(Sheet, NumberFormat.DecimalSeparator)) {
            platform_.ShowMessages(opener.Messages);
            return false;
        }
    } catch (const std::bad_alloc&) {
        return RefuseForMemory(opener.Name());
    }
    return true;
}

bool TDocument::ReadValuesOf(TDataFileOpener& opener) {
    // The numbers alone, in the data columns of the file's design (whose levels, at most
    // MaxFileLevels a factor, always give a count of conditions that fits), read and measured
    // in one read of the block into a buffer of their own: a refused file leaves Buffer as it
    // was.
    auto values = std::make_unique<TCellBuffer>();
    TMessages cellMessages;
    try {
        if (!opener.ReadHeader()) {
            platform_.ShowMessages(opener.Messages);
            return false;
        }
        TDesign fileDesign = Design;
        ApplyNativeHeader(fileDesign, opener.Header());
        if (!opener.ReadValues(NumberFormat, LabelledDataColumns(fileDesign, false, 0), *values,
                               cellMessages)) {
            platform_.ShowMessages(opener.Messages);
            return false;
        }
    } catch (const std::bad_alloc&) {
        return RefuseForMemory(opener.Name());
    }
    if (Buffer)
        *Buffer = std::move(*values);
    else
        Buffer = std::move(values);
    platform_.ShowMessages(cellMessages);
    return true;
}

void TDocument::ApplyOpenedFile(const std::string& name, const TDataFileOpener& opened,
                                TOpenAs as) {
    // A recovered copy is unsaved data of no file: it keeps the program's caption, stays out
    // of the recent files and still needs saving.
    const bool recovered = as == TOpenAs::Recovered || as == TOpenAs::RecoveredWithoutDesign;
    const bool withDesign = opened.Native() && as != TOpenAs::RecoveredWithoutDesign;
    const std::string& shownName = recovered ? recoveredOrigin_ : name;
    SetCaption(shownName.empty() ? std::string(AppCaption)
                                 : std::string(AppCaption) + ": " + FileNameOnly(shownName));
    FileName = withDesign ? shownName : std::string();
    // A file without a design is saved under its own name in the native format.
    if (!recovered) SaveDialogFileName = ChangeFileExt(name, FormatExtension(TFileFormat::Native));
    if (!recovered) DataFileName = name;
    DataModified = recovered;
    DesignUnspecified = true;
    SetDesignButtonCaption(UnspecifiedDesignCaption);
    if (withDesign) {
        ApplyNativeHeader(Design, opened.Header());
        DesignUnspecified = false;
        ANOVABtnLabelUpdate();
        if (!recovered) AddMRU(name);
    }
    History.Clear();
    ++filesApplied_;
    UpdateLabels();
    SelectFirstDataCellIfNone();
    view_->FitColumns();
    view_->DataChanged();
    if (DesignUnspecified && !recovered)
        platform_.ShowMessage(DefineDesignMessage, TMessageKind::Information);
}

void TDocument::OpenBtnClick() {
    if (DataModified && !CheckSave2Close()) return;
    TFileDialog dialog;
    dialog.Filter = OpenDialogFilter;
    dialog.FilterIndex = OpenDialogFilterIndex;
    dialog.FileName = OpenDialogFileName;
    dialog.DefaultExt = ".vrz";
    if (!platform_.RunOpenDialog(dialog)) return;
    OpenDialogFileName = dialog.FileName;
    OpenDialogFilterIndex = dialog.FilterIndex;
    OpenTextFile(dialog.FileName);   // a name of no file does nothing
}

bool TDocument::Save1Click() {
    if (FileName.empty() || unreadBlock_) return SaveAs1Click();
    return SaveAs(FileName, TFileFormat::Native);
}

bool TDocument::SaveAs1Click() {
    TFileDialog dialog;
    dialog.Filter = SaveDialogFilter;
    dialog.FilterIndex = SaveDialogFilterIndex;
    dialog.FileName = SaveDialogFileName;
    dialog.DefaultExt = ".vrz";
    if (!platform_.RunSaveDialog(dialog)) return false;
    SaveDialogFileName = dialog.FileName;
    SaveDialogFilterIndex = dialog.FilterIndex;
    return SaveAs(dialog.FileName, FormatFromFilterIndex(dialog.FilterIndex));
}

bool TDocument::SaveAs(const std::string& dialogName, TFileFormat format) {
    if (format != TFileFormat::Native) {
        if (platform_.Ask(ExportQuestion, TButtons::YesCancel, TMessageKind::Warning) !=
            TAnswer::Yes)
            return false;
    } else if (DesignUnspecified) {
        platform_.ShowMessage(NativeSaveRefusedMessage, TMessageKind::Error);
        return false;
    }
    const std::string name = ChangeFileExt(dialogName, FormatExtension(format));
    // Saving the sheet natively over its own file is Save; anything else written there would
    // replace the data with an export of it.
    if (format != TFileFormat::Native) {
        std::string refusal = SameFileRefusal(name, DataFileName);
        if (!refusal.empty()) {
            refusal[0] = 'T';
            platform_.ShowMessage(refusal + " Save the export under another name.",
                                  TMessageKind::Error);
            return false;
        }
    }
    // The dialog asked only about the name it showed; a different file that the format's
    // extension points to is not replaced without a question of its own.
    if (name != dialogName && IsExistingFile(name) &&
        platform_.Ask(ReplaceQuestion(name), TButtons::YesNo, TMessageKind::Warning) !=
            TAnswer::Yes)
        return false;
    AddMRU(name);
    std::string error;
    if (unreadBlock_) {
        if (!WriteUnreadBlock(name, format, error)) {
            if (error.empty()) return false;
            platform_.ShowMessage(error, TMessageKind::Error);
            return false;
        }
    } else {
        if (Sheet.ColCount() <= TSheet::FixedCols || Sheet.RowCount() <= TSheet::FixedRows)
            return false;
        const std::string text =
            DataFileText(Sheet, format, NumberFormat.DecimalSeparator,
                         format == TFileFormat::Native ? NativeHeaderText(Design) : std::string());
        if (!WriteTextFileReplacing(name, text, error)) {
            platform_.ShowMessage(error, TMessageKind::Error);
            return false;
        }
    }
    if (format == TFileFormat::Native) {
        if (const std::string note = NativeNameChangeNote(Design); !note.empty())
            platform_.ShowMessage(note, TMessageKind::Warning);
        DataFileName = name;
        SetCaption(std::string(AppCaption) + ": " + FileNameOnly(name));
        FileName = name;
        DataModified = false;
        view_->DataChanged();
    }
    return true;
}

bool TDocument::WriteUnreadBlock(const std::string& name, TFileFormat format,
                                 std::string& error) const {
    // The sheet that opening the file would have made: a row per line of the block, and the
    // columns that labelling it with the design leaves.
    const int columns = LabelledDataColumns(Design, DesignUnspecified,
                                            static_cast<int>(unreadBlock_->Size().Widest));
    return unreadBlock_->WriteCopy(name, format, NumberFormat.DecimalSeparator, columns,
                                   format == TFileFormat::Native ? NativeHeaderText(Design)
                                                                 : std::string(),
                                   error);
}

// ---- Tables ----

void TDocument::ImportTableClick() {
    if (DataModified && !CheckSave2Close()) return;
    TFileDialog dialog;
    dialog.Filter = "Text tables [csv, txt]|*.csv;*.txt|All files|*.*";
    dialog.FilterIndex = 1;
    dialog.FileName = OpenDialogFileName;
    dialog.DefaultExt = ".csv";
    if (!platform_.RunOpenDialog(dialog)) return;
    std::string text, error;
    if (!ReadTextFile(dialog.FileName, text, error)) {
        platform_.ShowMessage(error, TMessageKind::Error);
        return;
    }
    view_->RunImportDialog(dialog.FileName, text);
}

void TDocument::ImportTable(const std::string& name, const TTableImport& table) {
    FillSheet(Sheet, table);
    unreadBlock_.reset();
    SetCaption(std::string(AppCaption) + ": " + FileNameOnly(name));
    DataFileName = name;
    FileName.clear();
    if (table.DesignKnown) {
        Design = table.Design;
        DesignUnspecified = false;
        ANOVABtnLabelUpdate();
    } else {
        DesignUnspecified = true;
        SetDesignButtonCaption(UnspecifiedDesignCaption);
        UpdateLabels();
        view_->FitColumns();
    }
    // Nothing of it is saved yet; like an opened file it starts an empty history.
    DataModified = true;
    History.Clear();
    ++filesApplied_;
    SelectFirstDataCellIfNone();
    view_->DataChanged();
    for (const std::string& note : table.Notes)
        platform_.ShowMessage(note, TMessageKind::Information);
    if (DesignUnspecified) platform_.ShowMessage(DefineDesignMessage, TMessageKind::Information);
}

// ---- Recent and dropped files ----

void TDocument::AddMRU(const std::string& newName) {
    // A copy: the caller may pass one of the list's own entries, which the loop below clears.
    const std::string name = newName;
    for (std::string& place : RecentFiles)
        if (place == name) place.clear();
    // Close the gaps left by the removed places.
    for (int i = 0; i < RecentFileCount - 1; ++i) {
        if (!RecentFiles[i].empty()) continue;
        for (int k = i + 1; k < RecentFileCount; ++k) {
            if (!RecentFiles[k].empty()) {
                RecentFiles[i] = std::move(RecentFiles[k]);
                RecentFiles[k].clear();
                break;
            }
        }
    }
    for (int i = RecentFileCount - 1; i > 0; --i) RecentFiles[i] = RecentFiles[i - 1];
    RecentFiles[0] = name;
    view_->RecentFilesChanged();
}

void TDocument::MRUClick(int place) {
    if (place < 1 || place > RecentFileCount) return;
    const std::string name = RecentFiles[place - 1];
    if (name.empty()) return;
    if (DataModified && !CheckSave2Close()) return;
    OpenDialogFileName = name;
    OpenTextFile(name);   // a name of no file does nothing and stays in the list
}

void TDocument::FormDropFiles(const std::vector<std::string>& names) {
    if (names.empty()) return;
    if (DataModified && !CheckSave2Close()) return;
    OpenDialogFileName = names.front();
    OpenTextFile(names.front());
}

// ---- Sheet editing ----

void TDocument::DataGridSelectCell(int /*col*/, int /*row*/) { CellFreshlySelected = true; }

void TDocument::DataGridKeyPress(char c) {
    const TGridRect selection = view_->Selection();
    const bool range = !selection.Empty() &&
                       (selection.Left != selection.Right || selection.Top != selection.Bottom);
    if ((c == 8 || c == 127) && range) {
        ClearSelection();
        return;
    }
    // Typing with no cell selected goes into the first data cell.
    SelectFirstDataCellIfNone();
    const TGridRect s = view_->Selection();
    const std::uint64_t before = Sheet.Revision();
    const bool continued = !CellFreshlySelected;
    const std::string old(Sheet.Cell(s.Left, s.Top));
    SheetKeyPress(Sheet, s, c, CellFreshlySelected, DataModified, NumberFormat);
    if (Sheet.Revision() != before) {
        History.RecordTyping(s.Left, s.Top, old, Sheet.Cell(s.Left, s.Top), continued);
        view_->SheetChanged();
        view_->DataChanged();
    }
}

void TDocument::ClearSelection() {
    const TGridRect s = view_->Selection();
    if (s.Empty()) return;
    History.BeginCells(Sheet, s);
    ClearRange(Sheet, s);
    History.EndCells(Sheet);
    DataModified = true;
    view_->SheetChanged();
    view_->DataChanged();
}

void TDocument::Undo1Click() { StepHistory(&TUndoHistory::Undo); }

void TDocument::Redo1Click() { StepHistory(&TUndoHistory::Redo); }

void TDocument::StepHistory(bool (TUndoHistory::*step)(TSheet&, const TSheetFrame*&)) {
    const TSheetFrame* frame = nullptr;
    if (!(History.*step)(Sheet, frame)) return;
    if (frame) ShowRestoredDesign(*frame);
    DataModified = true;
    view_->SheetChanged();
    view_->DataChanged();
}

void TDocument::ShowRestoredDesign(const TSheetFrame& frame) {
    Design = frame.Design;
    DesignUnspecified = frame.DesignUnspecified;
    if (DesignUnspecified) {
        view_->DesignChanged();
        SetDesignButtonCaption(UnspecifiedDesignCaption);
        UpdateLabels();
        view_->FitColumns();
    } else {
        ANOVABtnLabelUpdate();
    }
}

void TDocument::Copy1Click() {
    TGridRect selection = view_->Selection();
    platform_.SetClipboardText(SelectionText(Sheet, selection));
    view_->SetSelection(selection);   // an empty selection became all data cells
    view_->SheetChanged();
}

namespace {

// "rows 5 to 15" or "row 5" of the pasted block, counted from 1.
std::string BlockRange(const char* noun, int from, int to) {
    const std::string base = std::string(noun) + (from == to ? " " : "s ") + std::to_string(from);
    return from == to ? base : base + " to " + std::to_string(to);
}

}   // namespace

void TDocument::Paste1Click() {
    TPasteBlock block;
    std::string error;
    if (!ReadPasteBlock(platform_.ClipboardText(), NumberFormat, block, error)) {
        platform_.ShowMessage(error, TMessageKind::Error);
        return;
    }
    const int blockRows = static_cast<int>(block.Cells.size());
    const int blockCols = block.Columns;
    if (blockRows == 0 || blockCols == 0) return;
    if (Sheet.ColCount() <= TSheet::FixedCols || Sheet.RowCount() <= TSheet::FixedRows) return;
    // The block's top left corner goes to the selection's top left cell, or to the first data
    // cell when no data cell is selected.
    TGridRect selection = view_->Selection();
    if (!(selection.Left >= TSheet::FixedCols && selection.Top >= TSheet::FixedRows &&
          selection.Left < Sheet.ColCount() && selection.Top < Sheet.RowCount())) {
        selection =
            TGridRect{TSheet::FixedCols, TSheet::FixedRows, TSheet::FixedCols, TSheet::FixedRows};
        view_->SetSelection(selection);
    }
    const int left = selection.Left, top = selection.Top;
    const int roomRows = Sheet.RowCount() - top, roomCols = Sheet.ColCount() - left;
    bool grow = false;
    if (blockRows > roomRows || blockCols > roomCols) {
        const std::string question =
            "The pasted block has " + std::to_string(blockRows) + " rows and " +
            std::to_string(blockCols) + " columns; the sheet has room for " +
            std::to_string(roomRows) + " \u00d7 " + std::to_string(roomCols) +
            " from the selected cell. Add the rows?";
        const TAnswer answer = blockRows > roomRows ? platform_.Ask(question, TButtons::YesNoCancel,
                                                                    TMessageKind::Confirmation)
                                                    : TAnswer::No;
        if (answer == TAnswer::Cancel) return;
        grow = answer == TAnswer::Yes;
    }
    const int rows = grow ? blockRows : std::min(blockRows, roomRows);
    const int cols = std::min(blockCols, roomCols);
    const std::uint64_t revision = Sheet.Revision();
    try {
        if (grow) {
            // The added rows and the pasted cells are one step.
            const TSheetFrame before = CurrentFrame();
            History.BeginFrame(Sheet, before);
            Sheet.SetRowCount(top + rows);
            Design.Observations = Sheet.RowCount() - TSheet::FixedRows;
            UpdateLabels();
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < cols; ++c) {
                    const std::string old(Sheet.Cell(left + c, top + r));
                    Sheet.SetCell(left + c, top + r, block.Cells[r][c]);
                    History.RecordFrameCell(left + c, top + r, old, block.Cells[r][c]);
                }
            History.EndFrame(Sheet, CurrentFrame());
        } else {
            History.BeginCells(Sheet, TGridRect{left, top, left + cols - 1, top + rows - 1});
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < cols; ++c) Sheet.SetCell(left + c, top + r, block.Cells[r][c]);
            History.EndCells(Sheet);
        }
    } catch (const std::bad_alloc&) {
        // What was written so far stays one step of its own, so Undo takes it back.
        if (grow) History.EndFrame(Sheet, CurrentFrame());
        platform_.ShowMessage("There is not enough memory for the pasted block.",
                              TMessageKind::Error);
    }
    if (Sheet.Revision() != revision) DataModified = true;
    view_->SheetChanged();
    view_->DataChanged();
    // What did not fit is said, and so is a header line that was left out.
    std::string leftOut;
    if (rows < blockRows) leftOut = BlockRange("row", rows + 1, blockRows);
    if (cols < blockCols)
        leftOut += (leftOut.empty() ? "" : " and ") + BlockRange("column", cols + 1, blockCols);
    if (!leftOut.empty())
        platform_.ShowMessage("Not pasted: " + leftOut + " of the pasted block, for which the " +
                                  "sheet has no room from the selected cell.",
                              TMessageKind::Information);
    if (block.HeaderSkipped)
        view_->StatusNote("The first line of the pasted block was a header and was skipped.");
}

void TDocument::Selectall1Click() {
    view_->SetSelection(SelectAllData(Sheet));
    view_->SheetChanged();
}

void TDocument::Clearallcells1Click() {
    History.BeginCells(Sheet, DataArea(Sheet));
    ClearAllCells(Sheet);
    History.EndCells(Sheet);
    view_->SheetChanged();
    view_->DataChanged();
}
