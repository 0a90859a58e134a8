// SPDX-License-Identifier: GPL-3.0-or-later
// The state and commands of the main window without any widget: the data sheet, the design,
// the state flags, the recent-file list and the cell buffer, and the commands that change
// them (open, save, design, new, key entry, paste, recent files, close). The main window
// is a thin view over one TDocument; the command line drives one without any window.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "design/Design.h"
#include "files/DataBlock.h"
#include "files/DataFileOpener.h"
#include "files/FileFormat.h"
#include "files/LongTable.h"
#include "files/TextFileIO.h"
#include "sheet/CellBuffer.h"
#include "sheet/Sheet.h"
#include "sheet/Transforms.h"
#include "sheet/UndoHistory.h"
#include "stats/NumberFormat.h"

class IPlatformServices;
struct TResults;

// What the document asks of the window that shows it. Every method has a do-nothing
// default so that a headless document needs no view.
class IDocumentView {
public:
    virtual ~IDocumentView() = default;
    virtual void CaptionChanged(const std::string& /*caption*/) {}
    virtual void DesignButtonChanged(const std::string& /*caption*/) {}
    // Texts, counts or header rows of the sheet changed.
    virtual void SheetChanged() {}
    // The design changed from outside the design dialog (a file was opened, the kind derived).
    virtual void DesignChanged() {}
    // Refit the sheet's columns to the window (FormResize).
    virtual void FitColumns() {}
    // Rebuild the recent-file menu (UpdateMRUMenu).
    virtual void RecentFilesChanged() {}
    // Show the design dialog modally on Design; true when it was closed with OK.
    virtual bool RunDesignDialog() { return false; }
    // Offer the import dialog for a table file (text is its decoded content); the dialog
    // calls ImportTable when confirmed. NotOffered reads the file number by number as before.
    enum class TImportOffer { NotOffered, Cancelled, Imported };
    virtual TImportOffer RunImportDialog(const std::string& /*name*/, const std::string& /*text*/) {
        return TImportOffer::NotOffered;
    }
    // The data changed (an edit, undo or redo, a design change, a file opened or saved):
    // DataModified and the undo history may differ now.
    virtual void DataChanged() {}
    // A passing note for the status bar (a paste that skipped a header line).
    virtual void StatusNote(const std::string& /*text*/) {}
    // The selected cells of the sheet, kept by the view's grid (empty for none). The document
    // reads it for typing, copying, pasting and deleting, and sets it when it selects cells
    // itself: the first data cell after a file is opened, all data cells, a pasted block's
    // first cell. A view that shows no grid has no selection.
    virtual TGridRect Selection() const { return TGridRect{}; }
    virtual void SetSelection(const TGridRect& /*selection*/) {}
};

class TDocument {
public:
    static constexpr int RecentFileCount = 5;

    // The document asks its questions, shows its messages and uses the clipboard through
    // platform, which must outlive it; numbers are typed, pasted, read and written in format.
    explicit TDocument(IPlatformServices& platform, const TLocaleFormat& format = {},
                       IDocumentView* view = nullptr);
    ~TDocument();
    TDocument(const TDocument&) = delete;
    TDocument& operator=(const TDocument&) = delete;
    void SetView(IDocumentView* view);
    // The services the document was given, for the windows and commands that act on it.
    IPlatformServices& Platform() const { return platform_; }

    // The user's number format, given at start-up.
    const TLocaleFormat NumberFormat;
    TSheet Sheet{9, 15};
    // The sheet's header rows that carry labels; its views hide the others.
    THeaderRows SheetHeaderRows;
    TDesign Design;
    bool DataModified = false;
    bool DesignUnspecified = false;
    bool CellFreshlySelected = false;
    TTransform Transform = TTransform::None;
    // Place 1 (the most recent) is RecentFiles[0]; an empty text is a free place.
    std::array<std::string, RecentFileCount> RecentFiles;
    std::unique_ptr<TCellBuffer> Buffer;   // null before the first analysis

private:
    // Held by pointer so that this header needs none of the results headers.
    std::unique_ptr<TResults> results_;

public:
    // The results window's text and descriptive grid, kept from the last analysis run.
    TResults& Results;
    std::string Caption = "Varidex";
    // The file the sheet's data was read from (a data file or an imported table) or last saved
    // to as a native file; empty before any. No other output (an export, a graph picture, the
    // results text) may replace it.
    std::string DataFileName;
    // The native file that the data was last opened from or saved to; empty for data of no
    // file (new, imported, recovered, or a text file without a design). Save writes to it
    // without a dialog.
    std::string FileName;
    std::string DesignButtonCaption;
    // The open dialog's current file name (set by the recent-file and drop commands) and the
    // choices that the open and save dialogs remember from one run to the next.
    std::string OpenDialogFileName;
    int OpenDialogFilterIndex = 1;
    std::string SaveDialogFileName;
    int SaveDialogFilterIndex = 1;

    // Main window.
    void ANOVABtnLabelUpdate();
    void UpdateLabels();
    // Design command; false when the dialog was cancelled. Cancel leaves the design as it was;
    // OK with nothing changed changes nothing (caption, unsaved state, history); OK with a
    // change is one undo step, the cells that fewer rows or columns drop included.
    bool DesignBtnClick();
    // File > New: the design dialog starting at 12 observations, all or nothing as Design; the
    // cells and the caption stay.
    void NewBtnClick();
    bool CheckSave2Close();
    // One analysis run into Results (the Results and Graph commands); false when it could not
    // run (fewer than two data rows or columns, or an empty cell).
    bool ComputeResults();
    // The same run on the cells that OpenTextFileValues read into Buffer.
    bool ComputeResultsFromValues();
    // Exit: true when the program may close.
    bool Quit1Click();

    // Data files. OpenTextFile is true when the file was read into the sheet (a text file
    // still leaves the design unspecified); Save1Click is true when the file was written.
    bool OpenTextFile(const std::string& name);
    // For an analysis alone (the command-line report): opens the file as OpenTextFile does,
    // with the same checks and messages, but reads the data cells of a file with a design
    // straight into Buffer as numbers instead of into the sheet (which keeps no texts of
    // them); a file without a design reads no cells.
    bool OpenTextFileValues(const std::string& name);
    // For an export alone (the command-line export): opens the file as OpenTextFile does, with
    // the same checks and messages, but leaves its data cells in the file; the next save copies
    // them from there, writing the bytes that a save of the opened sheet would write (the sheet
    // keeps no texts of them).
    bool OpenTextFileForExport(const std::string& name);
    void OpenBtnClick();
    // Save: writes FileName in place when the data has one, else asks for a name as Save As
    // does. True when the file was written.
    bool Save1Click();
    // Save As: always asks for a name and a format first.
    bool SaveAs1Click();
    // The save of SaveAs1Click after its dialog: dialogName as the dialog gave it, the format
    // that its filter chose. The command-line export saves through it directly.
    bool SaveAs(const std::string& dialogName, TFileFormat format);
    // Opens a recovery copy (a native file) as unsaved data: the recent files do not change
    // and DataModified is true. designUnspecified: the copy was kept from a sheet without a
    // design, which it gets back without one. origin: the file that the data came from, whose
    // name the data takes back (the caption then names it; empty: "Varidex" alone).
    bool OpenRecoveryCopy(const std::string& name, bool designUnspecified,
                          const std::string& origin = {});

    // Tables. ImportTableClick is Data > Import table...: a file dialog, then the import
    // dialog. ImportTable puts a read and reshaped table into the sheet (and its design when
    // known), marks the data unsaved and shows the notes.
    void ImportTableClick();
    void ImportTable(const std::string& name, const TTableImport& table);

    // Recent and dropped files.
    void AddMRU(const std::string& name);
    void MRUClick(int place);   // 1..5
    void FormDropFiles(const std::vector<std::string>& names);

    // Sheet editing on the view's selection (IDocumentView::Selection); DataGridSelectCell is
    // the grid's current-cell change.
    void DataGridSelectCell(int col, int row);
    void DataGridKeyPress(char c);
    void Copy1Click();
    void Paste1Click();
    void Selectall1Click();
    void Clearallcells1Click();
    // Edit menu "Undo" and "Redo".
    void Undo1Click();
    void Redo1Click();
    // Empties the selected data cells as one undoable step (Delete or Backspace on a range).
    void ClearSelection();

    // The sheet's changes that Undo and Redo take back and apply again.
    TUndoHistory History;

private:
    // File: into the sheet; Values: the data cells straight into Buffer (OpenTextFileValues);
    // Export: the data cells left in the file (OpenTextFileForExport).
    enum class TOpenAs { File, Values, Export, Recovered, RecoveredWithoutDesign };
    // Opens name through the data file opener (format Unknown: from its extension), offers a
    // table to the import dialog, and reads and applies the file.
    bool ReadDataFile(const std::string& name, TFileFormat format, TOpenAs as);
    // Reads a native file's block into Buffer as numbers, measuring it on the way; false, with
    // the message shown and Buffer as it was, when the file is refused.
    bool ReadValuesOf(TDataFileOpener& opener);
    // Reads the block into the sheet, measuring it on the way; false, with the message shown
    // and the sheet as it was, when the file is refused.
    bool ReadSheetOf(TDataFileOpener& opener);
    // Shows that memory ran out for the data of the file name; false.
    bool RefuseForMemory(const std::string& name);
    // The caption, the design, the recent files and the state flags of a file just read.
    void ApplyOpenedFile(const std::string& name, const TDataFileOpener& opened, TOpenAs as);
    TSheetFrame CurrentFrame() const;
    // The design dialog for Design and New, starting at rows observations: false, with the
    // design as it was, when it was cancelled; otherwise the new counts as one undo step.
    // keepCaption: the caption keeps the file's name (New).
    bool RunDesignStep(int rows, bool keepCaption);
    // The first data cell becomes the selection when there is none.
    void SelectFirstDataCellIfNone();
    // Undo or Redo (step) of the history, and what the window shows after it.
    void StepHistory(bool (TUndoHistory::*step)(TSheet&, const TSheetFrame*&));
    // Shows the design after an undo or redo brought it back.
    void ShowRestoredDesign(const TSheetFrame& frame);
    void SetCaption(const std::string& caption);
    void SetDesignButtonCaption(const std::string& caption);
    bool OpenTextFile(const std::string& name, TOpenAs as);
    // Writes the data block left in its file by OpenTextFileForExport to name.
    bool WriteUnreadBlock(const std::string& name, TFileFormat format, std::string& error) const;

    // The file that the recovery copy being opened came from.
    std::string recoveredOrigin_;
    // Counts the files opened and tables imported, so that a dialog learns whether its Open
    // button replaced the design it started from.
    int filesApplied_ = 0;
    // The measured data block that OpenTextFileForExport left in its file.
    std::unique_ptr<TDataFileOpener> unreadBlock_;
    // The file whose data cells the sheet holds as they were read, unchanged since (the sheet's
    // revision, the files applied and the decimal separator as they were then). Opening the
    // same file again while its stamp and start are the same only applies it again: the
    // program's first showing reopens the file it was started with.
    struct TSheetSource {
        std::string Name;
        TFileStamp Stamp;
        std::string Start;   // the start of its text (a file rewritten within the stamp's tick)
        char DecimalSeparator = '.';
        std::uint64_t Revision = 0;
        int FilesApplied = -1;
    };
    TSheetSource sheetSource_;
    bool SheetHoldsFile(const TDataFileOpener& opener) const;

    IPlatformServices& platform_;
    IDocumentView* view_;
    IDocumentView noView_;
};
