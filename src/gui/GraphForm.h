// SPDX-License-Identifier: GPL-3.0-or-later
// The "Graphics" window: the means graph drawn at the size of its image area, or in its
// second view the normal Q-Q plot of the model's residuals, the three
// selectors that decide what is plotted (error bars, arrangement of the factors, held level of
// the third factor, labelled with its name), and the commands that save the graph as PNG, SVG
// or PDF, copy it as a bitmap with its SVG beside it, choose its font and open the graph
// settings dialog. The table and the settings are handed in by their owner, and the drawing
// belongs to the graph library; the window feeds it the selectors and the image area's size,
// and re-reads the table when a new analysis has run.
#pragma once

#include <QImage>
#include <QMainWindow>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "graph/GraphRenderer.h"
#include "graph/QQPlot.h"
#include "gui/QtCanvas.h"

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;
class QSpinBox;
class QTabBar;
class IPlatformServices;
struct TConditionResult;
struct TDesign;
struct TGraphData;
struct TGraphOptions;

// The image area: shows a picture centred and scaled to fit, keeping its proportions, with
// smooth scaling.
class TGraphImage : public QWidget {
    Q_OBJECT
public:
    explicit TGraphImage(QWidget* parent = nullptr);
    void SetPicture(const QImage& picture);
    const QImage& Picture() const { return picture_; }
    // The area changed size.
    std::function<void()> OnResized;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QImage picture_;
};

class TGraphForm : public QMainWindow {
    Q_OBJECT
public:
    // data and options: the plotted table and the graph settings, which the window rebuilds
    // and draws (not owned; they outlive the window). design: the current design (the design
    // dialog's); conditions: the condition records of the last run, which the results window's
    // descriptive grid shows. Both are read at every
    // rebuild of the graph. platform: the save dialog, the boxes and the clipboard, which
    // outlive the window. format: the grid's number format, which the vertical labels share.
    TGraphForm(TGraphData& data, TGraphOptions& options, const TDesign& design,
               const std::vector<TConditionResult>& conditions, IPlatformServices& platform,
               const TLocaleFormat& format, QWidget* parent = nullptr);

    // The graph settings dialog, which the program puts beside this window (unset: the
    // buttons do nothing): choosing the graph font, true when one was chosen; and showing the
    // dialog for the graph's number of lines.
    std::function<bool()> OnChooseGraphFont;
    std::function<void(int lines)> OnSetup;
    // The data file the graph is drawn from (TDocument::DataFileName): Save never replaces it.
    std::function<std::string()> DataFileName;
    // The residuals of the last run (TResults::Residuals), which the Q-Q plot draws; read at
    // every rebuild like the condition records. Unset: the Q-Q plot has nothing to draw.
    const std::vector<double>* Residuals = nullptr;

    // The view shown: the means graph (tab "Means graph") or the Q-Q plot (tab "Q-Q plot").
    // Save and Copy take what is shown.
    TGraphView View() const;
    void SetView(TGraphView view);

    // Shows the window. When it is already shown it comes to the front and re-reads the
    // condition records, so that it never shows the means of an earlier run.
    void ShowGraph();
    // A new analysis has filled the condition records: an open window re-reads them at once,
    // keeping its selectors and the caption and range the user typed (a range or caption that
    // the graph chose itself follows the new means). A hidden window waits for its next show.
    void ResultsChanged();
    // Rebuilds the graph table from the selectors, the design and the condition records, then
    // draws. Returns the automatic range's result.
    bool ReadGraf();

    // Out of date: the data changed since the run the graph shows. The bar above the graph
    // shows, Copy and Save ask first and Ctrl+R runs the analysis again; a new run clears it.
    bool Stale() const { return stale_; }
    void SetStale(bool stale);
    // Ctrl+R while out of date: the program runs the analysis again (unset: only redraws).
    std::function<void()> OnRunAgain;
    // Draws at the image area's size; fileName not empty: also save in format; copy: put a
    // double-size picture on the clipboard instead, drawn aside so that the image area keeps
    // its picture.
    void DrawGraph(const std::string& fileName = {}, bool copy = false,
                   TPictureFormat format = TPictureFormat::Png);
    // The geometry and outcome of the last draw.
    const TGraphLayout& LastDraw() const { return lastDraw_; }

    // Widgets, named as in the form layout.
    QWidget* ToolPanel = nullptr;
    QTabBar* ViewTabs = nullptr;
    QLabel* StaleBar = nullptr;
    QPushButton* OptionBtn = nullptr;
    QComboBox* ErrorDrop = nullptr;
    QComboBox* FactorDrop = nullptr;
    QLabel* Factor3Label = nullptr;   // the held factor's name
    QSpinBox* Factor3Edit = nullptr;
    TGraphImage* Image1 = nullptr;
    QMenuBar* MainMenu1 = nullptr;
    QMenu *FileMenu = nullptr, *EditMenu = nullptr, *ViewMenu = nullptr;
    QAction *SaveMenu = nullptr, *CloseMenu = nullptr, *CopyMenu = nullptr;
    QAction *FontMenu = nullptr, *OptionsMenu = nullptr, *RefreshMenu = nullptr;
    QAction* RunAgainMenu = nullptr;

    // The file name and type the save dialog proposes; it remembers the last ones chosen.
    std::string SaveDialogFileName;
    int SaveDialogFilterIndex = 1;   // 1 PNG, 2 SVG, 3 PDF

    // Event handlers.
    void FormCreate();
    void FormShow();
    void FactorDropChange();
    void ViewTabsChange();
    void FormResize();
    void SaveBtnClick();
    void CloseMenuClick();
    void CopyBtnClick();
    void FontBtn2Click();
    void SetupBtnClick();
    void RefreshBtnClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void CreateWidgets();
    void CreateMenus();
    // Shows the selectors that the design's factor count calls for and fills the arrangement
    // list; keepArrangement keeps the chosen arrangement when the list stays the same.
    void UpdateSelectors(bool keepArrangement);
    // Re-reads the table with the selectors as they are, keeping what the user typed.
    void Reread();

    IPlatformServices& platform_;
    TGraphData& data_;
    TGraphOptions& options_;
    const TDesign& design_;
    const std::vector<TConditionResult>& conditions_;
    const TLocaleFormat format_;
    TQtCanvas canvas_;
    TGraphLayout lastDraw_;
    TQQPlotData qq_;
    bool centred_ = false;
    // What the last table build wrote itself, to tell the user's caption and range from it.
    std::string autoCaption_;
    double autoMin_ = 0, autoMax_ = 0, autoSpacing_ = 0;
    bool keepTyped_ = false;
    bool stale_ = false;
    // Asks before copying or saving an out-of-date graph; true when up to date.
    bool ConfirmStale(
        const std::string& action);   // the next build keeps the caption and range the user typed
};
