// SPDX-License-Identifier: GPL-3.0-or-later
// The "Results" window: the results text of the last analysis in a read-only text area, the
// descriptive grid below it with its two-panel status bar, and the commands that save and copy
// them or show the graph. The window is a view over the document's TResults, the last run's
// results; the analysis itself and every text it copies or saves come from the results library.
#pragma once

#include <QMainWindow>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "app/AnalysisStamp.h"
#include "results/Results.h"
#include "stats/NumberFormat.h"

class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QStatusBar;
class QTimer;
class QWidget;
class IPlatformServices;
class TDocument;
class TQtResultsMemo;
class TQtSheetGrid;
struct TCellBuffer;

class TResultsForm : public QMainWindow {
    Q_OBJECT
public:
    // results: the results of the last analysis run (the document's), not owned; platform:
    // the dialogs, boxes and clipboard the window uses, which outlive it; format: the numbers'
    // format of the extended statistics (the document's).
    TResultsForm(TResults& results, IPlatformServices& platform, const TLocaleFormat& format,
                 QWidget* parent = nullptr);

    // The last run: the results text and the descriptive grid.
    TResults& Results;

    // The graph window, which the program puts beside this one (unset: nothing happens): a new
    // analysis has filled the descriptive grid; the user asks for the graph.
    std::function<void()> OnResultsChanged;
    std::function<void()> OnShowGraph;
    // The data file the results come from (TDocument::DataFileName): Save never replaces it.
    std::function<std::string()> DataFileName;

    // One analysis run of the document (whose results this window shows); the memo and the
    // grid show what it left, also when it failed. False when the ANOVA could not run.
    bool ComputeResults(TDocument& document);
    // Shows the memo and the grid as Results holds them.
    void ResultsChanged();
    // Shows the window, or brings it to the front when it is already shown.
    void ShowResults();

    // The document may have changed (an edit, a design or transform change, a file opened):
    // when its cells, design or transform differ from those of the last run, the window is
    // marked out of date, and when they are back as they were, no longer. Returns whether it
    // is out of date.
    bool CheckInputs(const TDocument& document);
    // Out of date: the bar above the results shows, and Copy and Save ask first. A run
    // clears it.
    bool Stale() const { return stale_; }
    void SetStale(bool stale);
    // Asks whether to go on with an out-of-date copy or save (action "Copy the results" or
    // "Save the results"); true
    // at once when the window is up to date.
    bool ConfirmStale(const std::string& action);
    // Ctrl+R in this window: the program runs the analysis again (unset: nothing happens).
    std::function<void()> OnRunAgain;

    // The data sheet's font for the grid, and its size for the fixed-pitch memo; resizes the
    // grid to it.
    void SetGridFont(const QFont& font);
    // Row heights from the grid's font, the grid's height from its rows, then its columns.
    void GridHeight();

    // Widgets, named as in the form layout.
    QWidget* Panel1 = nullptr;
    QLabel* StaleBar = nullptr;   // "The data changed since these results. ..."
    TQtResultsMemo* Memo1 = nullptr;
    TQtSheetGrid* DescriptiveGrid = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QLabel* StatusPanel0 = nullptr;
    QLabel* StatusPanel1 = nullptr;
    QMenuBar* MainMenu1 = nullptr;
    QMenu *FileMenu = nullptr, *EditMenu = nullptr, *ViewMenu = nullptr;
    QAction *SaveMenu = nullptr, *CloseMenu = nullptr;
    QAction *CopyMenu = nullptr, *CopyResultsMenu = nullptr, *CopyDescriptivesMenu = nullptr;
    QAction* GraphMenu = nullptr;
    QAction* RunAgainMenu = nullptr;
    // View > Extended statistics: checked, the extended statistics section follows the report
    // in the text area, in Copy, Copy results only and Save results.
    QAction* ExtendedMenu = nullptr;
    // View > Simple effects: checked, the extended section lists the simple effects too (the
    // window's runs always work them out); enabled while the section is shown.
    QAction* SimpleEffectsMenu = nullptr;

    bool ExtendedStatistics() const;
    void SetExtendedStatistics(bool on);
    bool SimpleEffects() const;

    // The file name the save dialog proposes; it remembers the last one chosen.
    std::string SaveDialogFileName;

    // Event handlers.
    void SaveBtnClick();
    void CloseMenuClick();
    void CopyBtnClick();
    void CopyResultsMenuClick();
    void CopyDescriptivesMenuClick();
    void LineGraphBtnClick();
    void ExtendedMenuClick();
    void SimpleEffectsMenuClick();
    void RunAgainClick();
    void FormResize();
    void FormShow();
    void DescriptiveGridDrawCell();
    void DescriptiveGridMouseMove();

    // The pair lines of a large run come after the window shows its first screen, a few
    // blocks of p values at a time from the event loop; the memo keeps them as what makes the
    // lines, and forms a block's lines when they are read. Whether every line is in;
    // FinishLines works out the rest at once (everything that reads the whole text calls it
    // first).
    bool LinesComplete() const { return Results.Memo.Complete(); }
    void FinishLines();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // One step of the pair lines (a timer tick): blocks of p values for about `time`, then the
    // view follows.
    void MoreLines(std::chrono::milliseconds time);
    void CreateWidgets();
    void CreateMenus();
    void ShowStatus();
    // The results text as the window shows it: the memo, then the extended section when asked.
    void ShowMemo();
    std::string ExtendedText() const;
    // Works out the pairwise records and follow-up statistics of the last run, which a run
    // without the extended section leaves out, from the values and design it ran on.
    void CompleteFollowUp();

    IPlatformServices& platform_;
    const TLocaleFormat format_;
    std::string statusText0_, statusText1_;
    bool centred_ = false;
    // The extended statistics section of the last run, while the menu item is checked.
    TResultsMemo extended_;
    TAnalysisStamp stamp_;
    bool stale_ = false;
    // A run made while the extended section was not shown keeps no pairwise records (half a
    // million of them for a thousand conditions) and no follow-up: they are worked out when the
    // section is asked for, from the run's own values (the document's cell buffer, which only a
    // run rewrites) and a copy of its design.
    bool followUpPending_ = false;
    // The document's buffer as the document holds it: gone when the document lets go of it.
    const std::unique_ptr<TCellBuffer>* runBuffer_ = nullptr;
    TDesign runDesign_;
    bool runDesignUnspecified_ = false;
    // Ticks while the memo's pair lines still come.
    QTimer* linesTimer_ = nullptr;
    // The messages of the pair lines made after the run, shown once they are all in.
    TMessages lineMessages_;
};

// The bar an out-of-date results or graph window shows at its top.
extern const char* const StaleResultsText;
// The question before copying or saving out-of-date results or graph; action is, say, "Copy
// the results" or "Save the graph".
std::string StaleQuestion(const std::string& action);

// The name a results file is saved under: ".txt" appended when the file name has no extension.
std::string ResultsFileName(const std::string& fileName);
