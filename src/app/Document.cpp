#include "app/Document.h"

#include <new>
#include <string_view>

#include "app/PlatformServices.h"
#include "files/DataBlock.h"
#include "files/NativeFile.h"
#include "files/TextFileIO.h"
#include "results/ComputeResults.h"
#include "sheet/Editing.h"
#include "sheet/SheetRoutines.h"

namespace {
const char* const AppCaption = "Varidex";
const char* const UnspecifiedDesignCaption = "Design: not specified";

std::string DesignCaptionOf(int kind) { return "Design " + DesignKindText(kind); }

std::string TooLargeMessage(const std::string& name, const TDataBlockSize& size) {
    return "Unable to open the file " + name + ": its " + std::to_string(size.Lines) +
           " data lines of up to " + std::to_string(size.Widest) +
           " fields are more than the sheet can hold (at most " +
           std::to_string(MaxDataBlockCells) + " cells, and at most " +
           std::to_string(MaxSheetCells) + " with the header rows and the label column; " +
           "these lines need " + std::to_string(SheetCellsForBlock(size)) + ").";
}
}  // namespace

TDocument::TDocument(IDocumentView* view) : view_(view ? view : &noView_) {
    // The sheet starts labelled with the initial design. The view is not told: it may still
    // be under construction.
    LabelSheetHeaders(Sheet, Design, DesignUnspecified);
    DesignButtonCaption = DesignCaptionOf(Design.Kind);
}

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
    const int kind = KindFromFactors(Design);
    Design.ApplyKind(kind);
    view_->DesignChanged();
    SetDesignButtonCaption(DesignCaptionOf(Design.Kind));
    UpdateLabels();
    view_->FitColumns();
}

void TDocument::UpdateLabels() {
    LabelSheetHeaders(Sheet, Design, DesignUnspecified);
    view_->SheetChanged();
}

bool TDocument::ComputeResults() {
    const std::uint64_t revision = Sheet.Revision();
    const bool ran =
        ::ComputeResults(Sheet, Design, DesignUnspecified, TransformCode, Buffer, Results);
    // Unreadable cells have been emptied in the sheet.
    if (Sheet.Revision() != revision) view_->SheetChanged();
    return ran;
}

bool TDocument::DesignBtnClick() {
    int rows = Sheet.RowCount() - TSheet::FixedRows;
    if (rows < 2) rows = 2;
    Design.Observations = rows;
    if (!view_->RunDesignDialog()) return false;
    if (Design.Observations != rows) {
        Sheet.SetRowCount(Design.Observations + TSheet::FixedRows);
        view_->SheetChanged();
    }
    DesignUnspecified = false;
    SetCaption(AppCaption);
    ANOVABtnLabelUpdate();
    DataModified = true;
    return true;
}

void TDocument::NewBtnClick() {
    Design.Observations = 12;
    view_->RunDesignDialog();   // however it was closed
    Sheet.SetRowCount(Design.Observations + TSheet::FixedRows);
    view_->SheetChanged();
    DesignUnspecified = false;
    ANOVABtnLabelUpdate();
}

bool TDocument::CheckSave2Close() {
    if (!DataModified) return true;
    switch (Platform().Ask("Save changes?", TButtons::YesNoCancel, TMessageKind::Warning)) {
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

bool TDocument::OpenTextFile(const std::string& name) {
    if (!IsExistingFile(name)) return false;
    const TFileFormat format = FormatFromExtension(name);
    if (format == TFileFormat::Unknown) {
        Platform().ShowMessage(UnknownExtensionMessage + name, TMessageKind::Error);
        return false;
    }
    // A file that cannot be read leaves the window as it was: the sheet still holds the
    // user's data, so neither the caption nor the unsaved state may change.
    std::string text, error;
    if (!ReadTextFile(name, text, error)) {
        Platform().ShowMessage(error, TMessageKind::Error);
        return false;
    }
    SetCaption(std::string(AppCaption) + ": " + FileNameOnly(name));
    DataModified = false;
    DesignUnspecified = true;
    SetDesignButtonCaption(UnspecifiedDesignCaption);

    // Everything is checked before anything of the file is applied, so that a refused file
    // leaves the design and the sheet as they were.
    std::string_view block = text;
    TNativeHeader header;
    if (format == TFileFormat::Native) {
        header = ParseNativeHeader(text);
        if (header.Status == TNativeHeader::WrongVersion) {
            Platform().ShowMessage(VersionMessage, TMessageKind::Error);
            return false;
        }
        if (header.Status == TNativeHeader::BadLevelCount) {
            Platform().ShowMessage(BadLevelCountMessage(name, header), TMessageKind::Error);
            return false;
        }
        block.remove_prefix(header.DataStart);
    }
    const TDataBlockSize size = MeasureDataBlock(block);
    if (!DataBlockFits(size)) {
        Platform().ShowMessage(TooLargeMessage(name, size), TMessageKind::Error);
        return false;
    }

    if (format == TFileFormat::Native) {
        ApplyNativeHeader(Design, header);
        DesignUnspecified = false;
        ANOVABtnLabelUpdate();
        AddMRU(name);
    }
    try {
        ReadDataBlock(Sheet, block, LocaleFormat().DecimalSeparator);
    } catch (const std::bad_alloc&) {
        Platform().ShowMessage("Unable to open the file " + name +
                                   ": there is not enough memory for its data.",
                               TMessageKind::Error);
        UpdateLabels();
        return false;
    }
    UpdateLabels();
    view_->FitColumns();
    if (DesignUnspecified) Platform().ShowMessage(DefineDesignMessage, TMessageKind::Information);
    return true;
}

void TDocument::OpenBtnClick() {
    if (DataModified && !CheckSave2Close()) return;
    TFileDialog dialog;
    dialog.Filter = OpenDialogFilter;
    dialog.FilterIndex = OpenDialogFilterIndex;
    dialog.FileName = OpenDialogFileName;
    dialog.DefaultExt = ".vrz";
    if (!Platform().RunOpenDialog(dialog)) return;
    OpenDialogFileName = dialog.FileName;
    OpenDialogFilterIndex = dialog.FilterIndex;
    if (IsExistingFile(dialog.FileName)) OpenTextFile(dialog.FileName);
}

bool TDocument::Save1Click() {
    TFileDialog dialog;
    dialog.Filter = SaveDialogFilter;
    dialog.FilterIndex = SaveDialogFilterIndex;
    dialog.FileName = SaveDialogFileName;
    dialog.DefaultExt = ".vrz";
    if (!Platform().RunSaveDialog(dialog)) return false;
    SaveDialogFileName = dialog.FileName;
    SaveDialogFilterIndex = dialog.FilterIndex;
    return SaveAs(dialog.FileName, FormatFromFilterIndex(dialog.FilterIndex));
}

bool TDocument::SaveAs(const std::string& dialogName, TFileFormat format) {
    if (format != TFileFormat::Native) {
        if (Platform().Ask(ExportQuestion, TButtons::YesCancel, TMessageKind::Warning) !=
            TAnswer::Yes)
            return false;
    } else if (DesignUnspecified) {
        Platform().ShowMessage(NativeSaveRefusedMessage, TMessageKind::Error);
        return false;
    }
    const std::string name = ChangeFileExt(dialogName, FormatExtension(format));
    AddMRU(name);
    if (Sheet.ColCount() <= TSheet::FixedCols || Sheet.RowCount() <= TSheet::FixedRows)
        return false;

    const std::string text =
        DataFileText(Sheet, format, LocaleFormat().DecimalSeparator,
                     format == TFileFormat::Native ? NativeHeaderText(Design) : std::string());
    std::string error;
    if (!WriteTextFileReplacing(name, text, error)) {
        Platform().ShowMessage(error, TMessageKind::Error);
        return false;
    }
    if (format == TFileFormat::Native) {
        SetCaption(std::string(AppCaption) + ": " + FileNameOnly(name));
        DataModified = false;
    }
    return true;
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
    if (IsExistingFile(name)) OpenTextFile(name);
}

void TDocument::FormDropFiles(const std::vector<std::string>& names) {
    if (names.empty()) return;
    if (DataModified && !CheckSave2Close()) return;
    OpenDialogFileName = names.front();
    if (IsExistingFile(names.front())) OpenTextFile(names.front());
}

// ---- Sheet editing ----

void TDocument::DataGridSelectCell(int /*col*/, int /*row*/) { CellFreshlySelected = true; }

void TDocument::DataGridKeyPress(char c) {
    const std::uint64_t before = Sheet.Revision();
    SheetKeyPress(Sheet, c, CellFreshlySelected, DataModified);
    if (Sheet.Revision() != before) view_->SheetChanged();
}

void TDocument::Copy1Click() {
    CopySelection(Sheet);
    view_->SheetChanged();   // an empty selection became all data cells
}

void TDocument::Paste1Click() {
    const std::string text = Platform().ClipboardText();
    PasteText(Sheet, text);
    DataModified = true;
    view_->SheetChanged();
}

void TDocument::Selectall1Click() {
    SelectAllData(Sheet);
    view_->SheetChanged();
}

void TDocument::Clearallcells1Click() {
    ClearAllCells(Sheet);
    view_->SheetChanged();
}
