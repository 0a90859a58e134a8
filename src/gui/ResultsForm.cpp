// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/ResultsForm.h"

#include <cstdint>

#include "gui/QtAccessible.h"
#include "gui/QtMenus.h"

#include <QAction>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <exception>

#include "app/Document.h"
#include "app/PlatformServices.h"
#include "files/FileFormat.h"
#include "files/TextFileIO.h"
#include "gui/QtResultsMemo.h"
#include "gui/QtSheetGrid.h"
#include "results/ComputeResults.h"
#include "results/ExtendedReport.h"
#include "results/ResultsText.h"
#include "sheet/SheetRoutines.h"

namespace {
// The p values of the pair lines are worked out for this long per turn of the event loop (a
// block at a time), so that scrolling and the menus stay quick while the lines come and the
// view is not redrawn for every block.
constexpr std::chrono::milliseconds LinesPerTick{40};

// The pixel height of a font, as the sheet routines size rows and columns by it.
int FontPixelHeight(const QFont& font) { return QFontInfo(font).pixelSize(); }
}   // namespace

const char* const StaleResultsText = "The data changed since these results. Run again (Ctrl+R)";

std::string StaleQuestion(const std::string& action) {
    return "The data changed since these results were computed. " + action +
           " of the earlier data anyway?";
}

std::string ResultsFileName(const std::string& fileName) {
    const std::size_t slash = fileName.find_last_of('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = fileName.find_last_of('.');
    // A leading dot names a hidden file, not an extension.
    if (dot == std::string::npos || dot <= nameStart) return fileName + ".txt";
    return fileName;
}

TResultsForm::TResultsForm(TResults& results, IPlatformServices& platform,
                           const TLocaleFormat& format, QWidget* parent)
    : QMainWindow(parent), Results(results), platform_(platform), format_(format) {
    setObjectName("ResultsForm");
    setWindowTitle("Results");
    CreateWidgets();
    CreateMenus();
    resize(983, 628);
    DescriptiveGrid->SetSheet(&Results.Grid);
    GridHeight();
    Results.KeepSimpleEffects = true;   // View > Simple effects shows them without a new run
    linesTimer_ = new QTimer(this);
    linesTimer_->setInterval(0);
    linesTimer_->callOnTimeout(this, [this] { MoreLines(LinesPerTick); });
}

void TResultsForm::CreateWidgets() {
    Panel1 = new QWidget(this);
    Panel1->setObjectName("Panel1");
    auto* layout = new QVBoxLayout(Panel1);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    StaleBar = new QLabel(QString::fromUtf8(StaleResultsText), Panel1);
    StaleBar->setObjectName("StaleBar");
    StaleBar->setStyleSheet("QLabel { background: #fff3b0; color: black; padding: 4px; }");
    StaleBar->setVisible(false);

    InstallAccessibility();
    Memo1 = new TQtResultsMemo(platform_, Panel1);
    Memo1->setAccessibleName("Results");
    Memo1->setObjectName("Memo1");
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Out of the Tab order; the padded columns of the report need a fixed-pitch font.
    Memo1->setFocusPolicy(Qt::ClickFocus);
    Memo1->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    Memo1->BeforeWholeText = [this] { FinishLines(); };

    DescriptiveGrid = new TQtSheetGrid(Panel1);
    DescriptiveGrid->setObjectName("DescriptiveGrid");
    DescriptiveGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    DescriptiveGrid->setFixedHeight(255);
    // No OnKeyPress: the grid is read-only.
    DescriptiveGrid->OnStatus = [this] { DescriptiveGridDrawCell(); };
    DescriptiveGrid->OnResized = [this] { FormResize(); };

    layout->addWidget(StaleBar);
    layout->addWidget(Memo1, 1);
    layout->addWidget(DescriptiveGrid);
    setCentralWidget(Panel1);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName("StatusBar1");
    StatusPanel0 = new QLabel(StatusBar1);
    StatusPanel0->setObjectName("StatusPanel0");
    StatusPanel0->setFixedWidth(200);
    StatusPanel1 = new QLabel(StatusBar1);
    StatusPanel1->setObjectName("StatusPanel1");
    StatusPanel1->setMinimumWidth(50);
    StatusBar1->addWidget(StatusPanel0);
    StatusBar1->addWidget(StatusPanel1, 1);
    setStatusBar(StatusBar1);

    Memo1->setToolTip("The analysis of variance of the last run; Edit > Copy copies it");
    DescriptiveGrid->setAccessibleName("Descriptive statistics");
    DescriptiveGrid->setToolTip(
        "The descriptive statistics, one column per condition; the "
        "status bar tells the selected cell's condition");
    StatusPanel0->setAccessibleName("Selected cell");
    StatusPanel0->setToolTip("The selected cell and its value, or the size of the selection");
    StatusPanel1->setAccessibleName("Condition of the selected cell");
    StatusPanel1->setToolTip("The condition of the selected cell: the level of each factor");
    StaleBar->setToolTip("Ctrl+R runs the analysis again");
}

void TResultsForm::CreateMenus() {
    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName("MainMenu1");
    setMenuBar(MainMenu1);

    FileMenu = MainMenu1->addMenu("&File");
    FileMenu->setObjectName("FileMenu");
    SaveMenu = AddMenuItem(this, FileMenu, "SaveMenu", "&Save results...",
                           QKeySequence(Qt::CTRL | Qt::Key_S), &TResultsForm::SaveBtnClick);
    CloseMenu = AddMenuItem(this, FileMenu, "CloseMenu", "&Close window",
                            QKeySequence(Qt::CTRL | Qt::Key_W), &TResultsForm::CloseMenuClick);

    EditMenu = MainMenu1->addMenu("&Edit");
    EditMenu->setObjectName("EditMenu");
    CopyMenu = AddMenuItem(this, EditMenu, "CopyMenu", "&Copy", QKeySequence(Qt::CTRL | Qt::Key_C),
                           &TResultsForm::CopyBtnClick);
    CopyResultsMenu = AddMenuItem(this, EditMenu, "CopyResultsMenu", "Copy &results only", {},
                                  &TResultsForm::CopyResultsMenuClick);
    CopyDescriptivesMenu =
        AddMenuItem(this, EditMenu, "CopyDescriptivesMenu", "Copy &descriptives only",
                    QKeySequence(Qt::CTRL | Qt::Key_D), &TResultsForm::CopyDescriptivesMenuClick);

    ViewMenu = MainMenu1->addMenu("&View");
    ViewMenu->setObjectName("ViewMenu");
    GraphMenu = AddMenuItem(this, ViewMenu, "GraphMenu", "&Graph",
                            QKeySequence(Qt::CTRL | Qt::Key_G), &TResultsForm::LineGraphBtnClick);
    ExtendedMenu = AddMenuItem(this, ViewMenu, "ExtendedMenu", "&Extended statistics", {},
                               &TResultsForm::ExtendedMenuClick);
    ExtendedMenu->setCheckable(true);
    SimpleEffectsMenu = AddMenuItem(this, ViewMenu, "SimpleEffectsMenu", "&Simple effects", {},
                                    &TResultsForm::SimpleEffectsMenuClick);
    SimpleEffectsMenu->setCheckable(true);
    SimpleEffectsMenu->setEnabled(false);
    RunAgainMenu = AddMenuItem(this, ViewMenu, "RunAgainMenu", "Run &again",
                               QKeySequence(Qt::CTRL | Qt::Key_R), &TResultsForm::RunAgainClick);
    Tip(SaveMenu, "Save the results as text");
    RunsOnce(RunAgainMenu);
    RunsOnce(GraphMenu);
    Tip(RunAgainMenu, "Run the analysis again on the current data");
    Tip(CloseMenu, "Close the results window");
    Tip(CopyMenu, "Copy the results and the descriptives");
    Tip(CopyResultsMenu, "Copy the analysis of variance table");
    Tip(CopyDescriptivesMenu, "Copy the means and standard deviations");
    Tip(GraphMenu, "Show a graph of the condition means");
    Tip(ExtendedMenu, "Show effect sizes, assumption checks and pairwise comparisons");
    Tip(SimpleEffectsMenu,
        "Compare each factor's levels at every level of another factor in the extended "
        "statistics");
}

// Operations ----------------------------------------------------------------------------------

bool TResultsForm::ComputeResults(TDocument& document) {
    Results.KeepPairs = ExtendedStatistics();
    // The pair lines past the first block come after the window shows (MoreLines), as their p
    // values, each block's lines formed when the view draws them; a run started while the lines
    // of an earlier one come drops those.
    linesTimer_->stop();
    lineMessages_.clear();
    Results.Memo.AllowDeferred(true);
    const bool done = document.ComputeResults();
    Results.Memo.AllowDeferred(false);
    if (!Results.Memo.Complete()) linesTimer_->start();
    followUpPending_ = done && !Results.KeepPairs;
    runBuffer_ = &document.Buffer;
    runDesign_ = document.Design;
    runDesignUnspecified_ = document.DesignUnspecified;
    Results.KeepPairs = true;
    stamp_.Take(document);
    SetStale(false);
    ResultsChanged();
    if (done && OnResultsChanged) OnResultsChanged();   // an open graph follows the analysis
    return done;
}

bool TResultsForm::CheckInputs(const TDocument& document) {
    // An out-of-date window is looked at again, so that a value typed back as it was clears the
    // mark; on very large sheets, where each look hashes every cell, the mark stays until the
    // next run.
    constexpr std::int64_t MaxCellsLookedAtAgain = 4'000'000;
    const std::int64_t cells =
        static_cast<std::int64_t>(document.Sheet.ColCount()) * document.Sheet.RowCount();
    if (!stale_ || cells <= MaxCellsLookedAtAgain) SetStale(stamp_.Differs(document));
    return stale_;
}

void TResultsForm::SetStale(bool stale) {
    stale_ = stale;
    StaleBar->setVisible(stale);
}

bool TResultsForm::ConfirmStale(const std::string& action) {
    if (!stale_) return true;
    return platform_.Ask(StaleQuestion(action), TButtons::YesNo, TMessageKind::Warning) ==
           TAnswer::Yes;
}

void TResultsForm::ResultsChanged() {
    ShowMemo();
    GridHeight();
    ShowStatus();
}

namespace {

// Where the lines of a run made only for its records go.
class TDiscardedLines : public TLineSink {
public:
    void Write(std::string_view) override {}
};

}   // namespace

void TResultsForm::CompleteFollowUp() {
    if (!followUpPending_ || !runBuffer_ || !*runBuffer_) return;
    followUpPending_ = false;
    // The same run again on the values the first one left in the buffer (already transformed,
    // so without the transform), for its records alone; its text and grid are dropped.
    TCellBuffer values = **runBuffer_;
    TResults records;
    TDiscardedLines discarded;
    records.Memo.StreamTo(&discarded);
    records.KeepResiduals = Results.KeepResiduals;
    records.KeepSimpleEffects = Results.KeepSimpleEffects;
    if (!ComputeResultsFromBuffer(runDesign_, runDesignUnspecified_, TTransform::None, values,
                                  records, format_))
        return;
    Results.Pairs = std::move(records.Pairs);
    Results.FollowUp = std::move(records.FollowUp);
}

void TResultsForm::MoreLines(std::chrono::milliseconds time) {
    if (Results.Memo.Complete()) {
        linesTimer_->stop();
        return;
    }
    bool complete = false;
    try {
        if (time == std::chrono::milliseconds::max()) {
            complete = Results.Memo.MakeDeferred(SIZE_MAX, lineMessages_);
        } else {
            const auto until = std::chrono::steady_clock::now() + time;
            do complete = Results.Memo.MakeDeferred(1, lineMessages_);
            while (!complete && std::chrono::steady_clock::now() < until);
        }
    } catch (const std::exception&) {
        // Out of memory: the lines worked out so far stay, the rest is left out.
        Results.Memo.StopDeferred();
        complete = true;
        lineMessages_.push_back(
            {"Not all pairwise comparisons could be listed: out of memory.", TMessageKind::Error});
    }
    Memo1->LinesAdded();
    if (!complete) return;
    linesTimer_->stop();
    if (!lineMessages_.empty()) {
        const TMessages messages = std::move(lineMessages_);
        lineMessages_.clear();
        platform_.ShowMessages(messages);
    }
}

void TResultsForm::FinishLines() {
    if (!Results.Memo.Complete()) MoreLines(std::chrono::milliseconds::max());
}

void TResultsForm::ShowMemo() {
    extended_.Clear();
    SimpleEffectsMenu->setEnabled(ExtendedStatistics());
    if (ExtendedStatistics()) {
        FinishLines();   // the section follows the last pair line
        CompleteFollowUp();
        AppendExtendedStatistics(Results, extended_, format_, SimpleEffects());
        Memo1->SetMemo(&Results.Memo, &extended_);
    } else {
        Memo1->SetMemo(&Results.Memo);
    }
}

bool TResultsForm::ExtendedStatistics() const { return ExtendedMenu->isChecked(); }

bool TResultsForm::SimpleEffects() const { return SimpleEffectsMenu->isChecked(); }

void TResultsForm::SetExtendedStatistics(bool on) {
    if (ExtendedMenu->isChecked() == on) return;
    ExtendedMenu->setChecked(on);
    ShowMemo();
}

std::string TResultsForm::ExtendedText() const {
    return ExtendedStatistics() ? ExtendedStatisticsText(Results, "\r\n", format_, SimpleEffects())
                                : std::string();
}

void TResultsForm::ShowResults() {
    if (isMinimized()) showNormal();
    show();
    raise();
    activateWindow();
}

void TResultsForm::SetGridFont(const QFont& font) {
    DescriptiveGrid->setFont(font);
    // The memo takes the size of the sheet's font but stays fixed-pitch: the report's columns
    // are padded with blanks and line up only when every character is equally wide.
    QFont memoFont = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    memoFont.setPixelSize(std::max(1, FontPixelHeight(font)));
    Memo1->setFont(memoFont);
    GridHeight();
}

void TResultsForm::GridHeight() {
    const TSheet& grid = Results.Grid;
    TSheetGeometry& geometry = DescriptiveGrid->Geometry();
    const int fontHeight = FontPixelHeight(DescriptiveGrid->font());
    SetSheetRowHeight(geometry, grid.RowCount(), fontHeight, 96.0);
    ShowHeaderRows(geometry, Results.GridHeaderRows);
    // Every row shows at once; hidden rows take no room in this grid.
    int rows = 0;
    for (int r = 0; r < grid.RowCount(); ++r) rows += std::max(0, geometry.RowHeight(r));
    const int frame = 2 * DescriptiveGrid->frameWidth();
    const int width = DescriptiveGrid->width() - frame;
    FitSheetColumns(geometry, grid.ColCount(), width, fontHeight);
    int columns = 0;
    for (int c = 0; c < grid.ColCount(); ++c) columns += std::max(0, geometry.ColWidth(c));
    // Columns that cannot shrink to the window scroll sideways below the rows.
    const int scrollBar =
        columns > width ? DescriptiveGrid->horizontalScrollBar()->sizeHint().height() : 0;
    DescriptiveGrid->setFixedHeight(rows + frame + scrollBar);
    DescriptiveGrid->SheetChanged();
}

void TResultsForm::ShowStatus() {
    TGridRect selection = DescriptiveGrid->Selection();
    SelectionStatus(Results.Grid, selection, statusText0_, statusText1_);
    if (selection != DescriptiveGrid->Selection()) DescriptiveGrid->SetSelection(selection);
    const QString panel0 = QString::fromStdString(statusText0_);
    const QString panel1 = QString::fromStdString(statusText1_);
    if (StatusPanel0->text() != panel0) StatusPanel0->setText(panel0);
    if (StatusPanel1->text() != panel1) StatusPanel1->setText(panel1);
}

// Handlers ------------------------------------------------------------------------------------

void TResultsForm::SaveBtnClick() {
    FinishLines();   // the whole text
    if (Results.Memo.Empty()) {
        platform_.ShowMessage("No text to save.", TMessageKind::Information);
        return;
    }
    if (!ConfirmStale("Save the results")) return;
    TFileDialog dialog;
    dialog.Title = "Save results";
    dialog.Filter = "Text files|*.txt";
    dialog.FileName = SaveDialogFileName;
    if (!platform_.RunSaveDialog(dialog) || dialog.FileName.empty()) return;
    SaveDialogFileName = dialog.FileName;

    const std::string path = ResultsFileName(dialog.FileName);
    std::string refusal = SameFileRefusal(path, DataFileName ? DataFileName() : std::string());
    if (!refusal.empty()) {
        refusal[0] = 'T';   // "the output file" opens the sentence
        platform_.ShowMessage(refusal + " Save the results under another name.",
                              TMessageKind::Error);
        return;
    }
    // The dialog asked only about the name it showed; the file the added extension names is
    // not replaced without a question of its own.
    if (path != dialog.FileName && IsExistingFile(path) &&
        platform_.Ask("Replace " + FileNameOnly(path) + "?", TButtons::YesNo,
                      TMessageKind::Warning) != TAnswer::Yes)
        return;
    const std::string text = ResultsText(Results) + ExtendedText() + "\r\n";
    // The text goes to a temporary file beside the target, which is flushed to disk and only
    // then renamed over the target: a failed save (a full device included) leaves the previous
    // file as it was.
    std::string error;
    if (!WriteTextFileReplacing(path, text, error)) {
        // The writer's message names the file itself; the reason follows its prefix.
        const std::string prefix = "Unable to save the file " + path + ": ";
        const std::string reason =
            error.rfind(prefix, 0) == 0 ? error.substr(prefix.size()) : error;
        platform_.ShowMessage("Cannot save the results as \"" + path + "\": " + reason,
                              TMessageKind::Error);
    }
}

void TResultsForm::CloseMenuClick() { close(); }

void TResultsForm::CopyBtnClick() {
    FinishLines();   // the whole text
    if (!ConfirmStale("Copy the results")) return;
    platform_.SetClipboardText(ResultsText(Results) + ExtendedText());
}

void TResultsForm::CopyResultsMenuClick() {
    FinishLines();   // the whole text
    if (!ConfirmStale("Copy the results")) return;
    Memo1->selectAll();
    platform_.SetClipboardText(ResultsLinesText(Results) + ExtendedText());
}

void TResultsForm::CopyDescriptivesMenuClick() {
    if (!ConfirmStale("Copy the results")) return;
    TGridRect all = SelectAllData(Results.Grid);
    platform_.SetClipboardText(SelectionText(Results.Grid, all));
    DescriptiveGrid->SetSelection(all);
    DescriptiveGrid->SheetChanged();
}

void TResultsForm::LineGraphBtnClick() {
    if (OnShowGraph) OnShowGraph();
}

void TResultsForm::RunAgainClick() {
    if (OnRunAgain) OnRunAgain();
}

// The action has already toggled its check mark.
void TResultsForm::ExtendedMenuClick() { ShowMemo(); }

void TResultsForm::SimpleEffectsMenuClick() { ShowMemo(); }

void TResultsForm::FormResize() {
    // Also before the first showing, so that the grid is sized when the window opens.
    GridHeight();
}

void TResultsForm::FormShow() {}

void TResultsForm::DescriptiveGridDrawCell() { ShowStatus(); }

void TResultsForm::DescriptiveGridMouseMove() { ShowStatus(); }

// Window events -------------------------------------------------------------------------------

void TResultsForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!centred_) {
        centred_ = true;
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
    }
    FormShow();
}
