// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/GraphForm.h"

#include "gui/QtMenus.h"

#include <QAction>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabBar>
#include <QVBoxLayout>

#include "app/PlatformServices.h"
#include "design/ConditionLayout.h"
#include "design/Design.h"
#include "files/FileFormat.h"
#include "files/TextFileIO.h"
#include "graph/GraphData.h"
#include "gui/QtLayout.h"
#include "gui/ResultsForm.h"
#include "results/ResultRecords.h"

// Image area ----------------------------------------------------------------------------------

TGraphImage::TGraphImage(QWidget* parent) : QWidget(parent) {
    // The expanding policy lets the image take all the height the tool row leaves; the 1x1 minimum
    // lets the window shrink it freely, since the picture is scaled to whatever size it gets.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMinimumSize(1, 1);
}

void TGraphImage::SetPicture(const QImage& picture) {
    picture_ = picture;
    update();
}

// Scales the picture to fit the widget, keeping its aspect ratio, and centres it. For example, an
// 800x600 picture in a 400x400 widget scales to 400x300 and is drawn at (0, 50). A null picture
// leaves the area unpainted.
void TGraphImage::paintEvent(QPaintEvent* /*event*/) {
    if (picture_.isNull()) return;
    QSize size = picture_.size();
    size.scale(this->size(), Qt::KeepAspectRatio);
    const QRect target(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(target, picture_);
}

void TGraphImage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The base handler runs first, so the new size is in place when OnResized redraws; with no
    // callback set, a resize only rescales the old picture at the next paint.
    if (OnResized) OnResized();
}

// Window --------------------------------------------------------------------------------------

namespace {
// The level count of the factor held fixed by an arrangement (AxB, BxA: C; AxC, CxA: B;
// BxC, CxB: A).
int HeldFactorLevels(const TLevelCounts& counts, int arrangement) {
    // Arrangements 0 and 1 hold C, 2 and 3 hold B, and every index above 3 holds A. For example,
    // arrangement 2 (AxC) returns counts.B.
    if (arrangement <= 1) return counts.C;
    if (arrangement <= 3) return counts.B;
    return counts.A;
}
// Uses the same index ranges as HeldFactorLevels, so the label always names the factor whose level
// count bounds the spin box.
std::string HeldFactorName(const TDesign& design, int arrangement) {
    if (arrangement <= 1) return design.C().Name;
    if (arrangement <= 3) return design.B().Name;
    return design.A().Name;
}
TLevelCounts LevelCountsOf(const TDesign& design) {
    // FactorCount, used below to choose the selectors, comes from NormaliseLevelCounts rather than
    // from the design kind.
    return NormaliseLevelCounts(design.A().Levels, design.B().Levels, design.C().Levels);
}

// The save dialog's file types, in the order of PictureFormats.
constexpr const char* SaveFilter = "PNG|*.png|SVG|*.svg|PDF|*.pdf";
// Must stay in the same order as SaveFilter: SaveBtnClick takes the dialog's 1-based filter index
// minus one, so filter 2 (SVG) picks PictureFormats[1].
constexpr TPictureFormat PictureFormats[] = {TPictureFormat::Png, TPictureFormat::Svg,
                                             TPictureFormat::Pdf};

// Tooltips, and names for screen readers, of the controls above the graph and of the graph.
void DescribeGraphControls(TGraphForm& form) {
    form.OptionBtn->setToolTip("Set the axes, the lines, the markers and the captions (Ctrl+O)");
    form.ErrorDrop->setAccessibleName("Error bars");
    form.FactorDrop->setAccessibleName("Arrangement of the factors");
    form.FactorDrop->setToolTip(
        "The factor along the horizontal axis and the factor whose levels are the lines");
    form.Factor3Edit->setAccessibleName("Level of the third factor");
    form.Factor3Edit->setToolTip("The level of the third factor whose means the graph shows");
    form.Factor3Label->setToolTip(form.Factor3Edit->toolTip());
    form.Image1->setAccessibleName("Graph of the condition means");
    form.Image1->setToolTip(
        "The means of the conditions; File > Save graph keeps it as a "
        "picture, Edit > Copy copies it");
    form.StaleBar->setToolTip("Ctrl+R runs the analysis again");
    form.ViewTabs->setAccessibleName("View");
    form.ViewTabs->setToolTip("The means graph (Alt+M) or the Q-Q plot of the residuals (Alt+Q)");
    form.ErrorDrop->setToolTip(
        "What the error bars show: nothing, the SD, the SE, the variance, the confidence "
        "interval of each mean or, with a within-subject factor, its within-subject interval");
}
}   // namespace

// The form keeps references to the data, options, design, conditions, platform and locale format,
// and reads them on every redraw, so they must outlive it. Widgets come before menus and tooltips,
// because those refer to the controls; FormCreate runs last.
TGraphForm::TGraphForm(TGraphData& data, TGraphOptions& options, const TDesign& design,
                       const std::vector<TConditionResult>& conditions, IPlatformServices& platform,
                       const TLocaleFormat& format, QWidget* parent)
    : QMainWindow(parent),
      platform_(platform),
      data_(data),
      options_(options),
      design_(design),
      conditions_(conditions),
      format_(format) {
    setObjectName("GraphForm");
    setWindowTitle("Graphics");
    CreateWidgets();
    CreateMenus();
    DescribeGraphControls(*this);
    resize(LayoutPixels(1584), LayoutPixels(852));
    FormCreate();
}

void TGraphForm::CreateWidgets() {
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    StaleBar = new QLabel(QString::fromUtf8(StaleResultsText), central);
    StaleBar->setObjectName("StaleBar");
    StaleBar->setStyleSheet("QLabel { background: #fff3b0; color: black; padding: 4px; }");
    // Hidden until SetStale(true); ResultsChanged hides it again.
    StaleBar->setVisible(false);
    layout->addWidget(StaleBar);

    ToolPanel = new QWidget(central);
    ToolPanel->setObjectName("ToolPanel");
    auto* tools = new QHBoxLayout(ToolPanel);
    tools->setContentsMargins(4, 4, 4, 4);
    tools->setSpacing(6);
    // The two views share the selectors' row, so that the image area keeps its size.
    ViewTabs = new QTabBar(ToolPanel);
    ViewTabs->setObjectName("ViewTabs");
    ViewTabs->addTab("&Means graph");
    ViewTabs->addTab("&Q-Q plot");
    ViewTabs->setTabToolTip(0, "The means of the conditions");
    ViewTabs->setTabToolTip(1, "The residuals of the model against the normal quantiles");
    ViewTabs->setExpanding(false);
    ViewTabs->setDrawBase(false);
    connect(ViewTabs, &QTabBar::currentChanged, this, &TGraphForm::ViewTabsChange);
    OptionBtn = new QPushButton("Options", ToolPanel);
    OptionBtn->setObjectName("OptionBtn");
    ErrorDrop = new QComboBox(ToolPanel);
    ErrorDrop->setObjectName("ErrorDrop");
    // The within-subject interval joins these for a design with a within-subject factor.
    for (int i = 0; i < MoreyErrorIndex; ++i)
        ErrorDrop->addItem(QString::fromStdString(ErrorTexts()[static_cast<std::size_t>(i)]));
    FactorDrop = new QComboBox(ToolPanel);
    FactorDrop->setObjectName("FactorDrop");
    for (const std::string& item : ArrangementTexts())
        FactorDrop->addItem(QString::fromStdString(item));
    Factor3Label = new QLabel(ToolPanel);
    Factor3Label->setObjectName("Factor3Label");
    Factor3Edit = new QSpinBox(ToolPanel);
    Factor3Edit->setObjectName("Factor3Edit");
    // A provisional range: FactorDropChange replaces the maximum with the level count of the
    // factor the current arrangement holds.
    Factor3Edit->setRange(1, 99);
    Factor3Edit->setValue(1);
    // Wide enough for two digits whatever the current limit, so that "50" shows whole.
    Factor3Edit->setMinimumWidth(Factor3Edit->sizeHint().width());
    Factor3Label->setBuddy(Factor3Edit);
    tools->addWidget(ViewTabs);
    tools->addWidget(OptionBtn);
    tools->addWidget(ErrorDrop);
    tools->addWidget(FactorDrop);
    tools->addWidget(Factor3Label);
    tools->addWidget(Factor3Edit);
    tools->addStretch();
    connect(OptionBtn, &QPushButton::clicked, this, &TGraphForm::SetupBtnClick);
    // All three selectors go to FactorDropChange, so any change first refits the third-factor spin
    // box and then rereads and redraws the graph.
    connect(ErrorDrop, &QComboBox::currentIndexChanged, this, &TGraphForm::FactorDropChange);
    connect(FactorDrop, &QComboBox::currentIndexChanged, this, &TGraphForm::FactorDropChange);
    connect(Factor3Edit, &QSpinBox::valueChanged, this, &TGraphForm::FactorDropChange);

    Image1 = new TGraphImage(central);
    Image1->setObjectName("Image1");
    // A resize redraws through FormResize at the new client size instead of only rescaling the old
    // picture.
    Image1->OnResized = [this] { FormResize(); };

    layout->addWidget(ToolPanel);
    layout->addWidget(Image1, 1);
    setCentralWidget(central);
}

void TGraphForm::CreateMenus() {
    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName("MainMenu1");
    setMenuBar(MainMenu1);

    FileMenu = MainMenu1->addMenu("&File");
    FileMenu->setObjectName("FileMenu");
    SaveMenu = AddMenuItem(this, FileMenu, "SaveMenu", "&Save graph...",
                           QKeySequence(Qt::CTRL | Qt::Key_S), &TGraphForm::SaveBtnClick);
    CloseMenu = AddMenuItem(this, FileMenu, "CloseMenu", "&Close window",
                            QKeySequence(Qt::CTRL | Qt::Key_W), &TGraphForm::CloseMenuClick);

    EditMenu = MainMenu1->addMenu("&Edit");
    EditMenu->setObjectName("EditMenu");
    CopyMenu = AddMenuItem(this, EditMenu, "CopyMenu", "&Copy", QKeySequence(Qt::CTRL | Qt::Key_C),
                           &TGraphForm::CopyBtnClick);

    ViewMenu = MainMenu1->addMenu("&View");
    ViewMenu->setObjectName("ViewMenu");
    FontMenu = AddMenuItem(this, ViewMenu, "FontMenu", "&Font...",
                           QKeySequence(Qt::CTRL | Qt::Key_F), &TGraphForm::FontBtn2Click);
    OptionsMenu = AddMenuItem(this, ViewMenu, "OptionsMenu", "&Options...",
                              QKeySequence(Qt::CTRL | Qt::Key_O), &TGraphForm::SetupBtnClick);
    RefreshMenu = AddMenuItem(this, ViewMenu, "RefreshMenu", "&Refresh graph",
                              QKeySequence(Qt::CTRL | Qt::Key_R), &TGraphForm::RefreshBtnClick);
    // RefreshMenu stays hidden and shares Ctrl+R with RunAgainMenu. Both call RefreshBtnClick,
    // which decides between running again and redrawing.
    RefreshMenu->setVisible(false);
    // Ctrl+R: runs the analysis again when the graph is out of date, else redraws.
    RunAgainMenu = AddMenuItem(this, ViewMenu, "RunAgainMenu", "Run &again",
                               QKeySequence(Qt::CTRL | Qt::Key_R), &TGraphForm::RefreshBtnClick);
    Tip(SaveMenu, "Save the graph as a picture");
    RunsOnce(RefreshMenu);
    RunsOnce(RunAgainMenu);
    Tip(RunAgainMenu, "Run the analysis again on the current data");
    Tip(CloseMenu, "Close the graph window");
    Tip(CopyMenu, "Copy the graph as a picture");
    Tip(FontMenu, "Choose the font of the graph");
    Tip(OptionsMenu, "Set the axes, the lines, the markers and the captions");
    Tip(RefreshMenu, "Draw the graph again from the current data");
}

// Operations ----------------------------------------------------------------------------------

void TGraphForm::ShowGraph() {
    // A visible window rereads in place and keeps its arrangement; a hidden one is shown, and its
    // showEvent rebuilds the selectors. Either way the window is then raised and activated.
    if (isMinimized()) showNormal();
    if (isVisible()) {
        Reread();
    } else {
        show();   // FormShow builds the graph
    }
    raise();
    activateWindow();
}

void TGraphForm::ResultsChanged() {
    // New results clear the stale bar. A hidden window is not reread now, because its next show
    // rebuilds everything anyway.
    SetStale(false);
    if (isVisible()) Reread();
}

void TGraphForm::SetStale(bool stale) {
    stale_ = stale;
    StaleBar->setVisible(stale);
}

bool TGraphForm::ConfirmStale(const std::string& action) {
    // Only a stale graph asks; the action goes ahead only on Yes, and No or any other answer
    // cancels it.
    if (!stale_) return true;
    return platform_.Ask(StaleQuestion(action), TButtons::YesNo, TMessageKind::Warning) ==
           TAnswer::Yes;
}

void TGraphForm::Reread() {
    // keepTyped_ is true only during this call, so ReadGraf keeps a caption or range the user
    // typed. A first show, which comes through FormShow, takes the automatic values instead.
    keepTyped_ = true;
    UpdateSelectors(true);
    keepTyped_ = false;
}

TGraphView TGraphForm::View() const {
    return ViewTabs->currentIndex() == 1 ? TGraphView::QQ : TGraphView::Means;
}

void TGraphForm::SetView(TGraphView view) {
    ViewTabs->setCurrentIndex(view == TGraphView::QQ ? 1 : 0);
}

// Refits the selectors to the design and view, then reads the graph exactly once: either directly,
// or through FactorDropChange.
void TGraphForm::UpdateSelectors(bool keepArrangement) {
    const TLevelCounts model = LevelCountsOf(design_);
    const bool means = View() == TGraphView::Means;
    ErrorDrop->setVisible(means);
    {
        // The within-subject interval is offered for designs with a within-subject factor.
        const QSignalBlocker blocker(ErrorDrop);
        // The item count switches between MoreyErrorIndex and MoreyErrorIndex + 1. The blocker
        // stops these edits from reaching FactorDropChange and redrawing midway.
        const bool offered = !IsBetweenOnly(design_.Kind);
        const int items = offered ? MoreyErrorIndex + 1 : MoreyErrorIndex;
        // A design without one draws no bars rather than another kind of interval.
        if (ErrorDrop->currentIndex() >= items) ErrorDrop->setCurrentIndex(0);
        while (ErrorDrop->count() > items) ErrorDrop->removeItem(ErrorDrop->count() - 1);
        while (ErrorDrop->count() < items)
            ErrorDrop->addItem(
                QString::fromStdString(ErrorTexts()[static_cast<std::size_t>(ErrorDrop->count())]));
        if (ErrorDrop->currentIndex() < 0) ErrorDrop->setCurrentIndex(0);
    }
    Factor3Edit->setVisible(means && model.FactorCount == 3);
    Factor3Label->setVisible(means && model.FactorCount == 3);
    // With one factor, or in the Q-Q view, there is no arrangement to choose, so the graph is read
    // straight away.
    if (model.FactorCount <= 1 || !means) {
        FactorDrop->setVisible(false);
        ReadGraf();
        return;
    }
    FactorDrop->setVisible(true);
    // Three factors can be ordered on the axis and lines in 6 ways, two factors in 2.
    const int count = model.FactorCount == 3 ? 6 : 2;
    // The old choice is kept only when asked and when the item count is unchanged. For example,
    // going from a three-factor to a two-factor design changes the count from 6 to 2, so the index
    // resets to 0.
    const int index = keepArrangement && FactorDrop->count() == count
                          ? std::max(0, FactorDrop->currentIndex())
                          : 0;
    {
        // The blocker keeps clear and addItem from firing FactorDropChange once per item; it is
        // called once, explicitly, after the rebuild.
        const QSignalBlocker blocker(FactorDrop);
        FactorDrop->clear();
        for (int i = 0; i < count; ++i)
            FactorDrop->addItem(
                QString::fromStdString(ArrangementTexts()[static_cast<std::size_t>(i)]));
        FactorDrop->setCurrentIndex(index);
    }
    FactorDropChange();
    update();
}

// Returns what the free ::ReadGraf returns. That call refills data_ and writes an automatic
// caption and range into options. These are remembered in the auto fields, so a later reread can
// tell a typed value from an automatic one.
bool TGraphForm::ReadGraf() {
    TGraphSelection selection;
    selection.ErrorIndex = std::max(0, ErrorDrop->currentIndex());
    selection.Arrangement = std::max(0, FactorDrop->currentIndex());
    selection.HeldLevel = Factor3Edit->value();
    TGraphOptions& options = options_;
    const TGraphOptions before = options;
    // A value counts as typed when it differs from the last automatic one. For example, if the
    // automatic caption was "X" and the user typed "Y", the reread stores the new automatic
    // caption but puts back "Y".
    const bool ownCaption = keepTyped_ && options.Caption != autoCaption_;
    const bool ownRange =
        keepTyped_ && (options.RangeMin != autoMin_ || options.RangeMax != autoMax_ ||
                       options.TickSpacing != autoSpacing_);
    // The Q-Q data is rebuilt on every read; with no Residuals it gets an empty vector, which
    // later makes the Q-Q view draw nothing.
    qq_ = MakeQQPlotData(Residuals ? *Residuals : std::vector<double>());
    TMessages messages;
    const bool ranged =
        ::ReadGraf(data_, options, selection, design_, conditions_, messages, format_);
    platform_.ShowMessages(messages);
    // When the data is not ready, neither the remembered automatic values nor the typed ones are
    // touched, so a failed read forgets nothing.
    if (data_.Ready) {
        autoCaption_ = options.Caption;
        autoMin_ = options.RangeMin;
        autoMax_ = options.RangeMax;
        autoSpacing_ = options.TickSpacing;
        if (ownCaption) options.Caption = before.Caption;
        if (ownRange) {
            options.RangeMin = before.RangeMin;
            options.RangeMax = before.RangeMax;
            options.TickSpacing = before.TickSpacing;
        }
    }
    DrawGraph();
    return ranged;
}

// Draws the current view at the image area's size. An empty file name and copy false give an
// on-screen redraw; a file name saves in the given format; copy draws for the clipboard.
void TGraphForm::DrawGraph(const std::string& fileName, bool copy, TPictureFormat format) {
    TGraphDrawRequest request;
    request.ClientWidth = Image1->width();
    request.ClientHeight = Image1->height();
    request.ErrorIndex = std::max(0, ErrorDrop->currentIndex());
    request.FileName = fileName;
    request.Format = format;
    // The data file's name is asked for only when saving to a file, and only if the callback is
    // set.
    if (!fileName.empty() && DataFileName) request.DataFile = DataFileName();
    request.Copy = copy;
    const bool qq = View() == TGraphView::QQ;
    const auto draw = [&](IPicture& picture) {
        return qq ? DrawQQPlot(picture, qq_, options_, request, format_)
                  : ::DrawGraph(picture, data_, options_, request, format_);
    };
    if (copy) {
        // The copy is drawn on its own canvas, so canvas_ and the picture on screen stay as they
        // were.
        TQtCanvas aside;
        lastDraw_ = draw(aside);
        OutputGraphPicture(aside, request, lastDraw_);
        // The clipboard gets both a bitmap and an SVG, and only when the draw reports CopyReady.
        if (lastDraw_.CopyReady) {
            platform_.SetClipboardPicture(aside.ToImage(), aside.ToSvg());
            lastDraw_.Copied = true;
        }
        platform_.ShowMessages(lastDraw_.Messages);
        return;
    }
    lastDraw_ = draw(canvas_);
    OutputGraphPicture(canvas_, request, lastDraw_);
    platform_.ShowMessages(lastDraw_.Messages);
    // A draw that did not happen leaves the previous picture in place; a Q-Q plot without
    // residuals shows none rather than the means graph.
    if (lastDraw_.Drawn)
        Image1->SetPicture(canvas_.Image());
    else if (qq)
        Image1->SetPicture(QImage());
}

// Handlers ------------------------------------------------------------------------------------

void TGraphForm::FormCreate() { ErrorDrop->setCurrentIndex(0); }

// Passing false resets the arrangement to the first one on each show that FormShow handles.
void TGraphForm::FormShow() { UpdateSelectors(false); }

void TGraphForm::FactorDropChange() {
    const TLevelCounts counts = LevelCountsOf(design_);
    // Only a three-factor design has a held level. The maximum is at least 1 even when the held
    // factor has no levels. The blocker stops a clamped value from calling this handler again;
    // ReadGraf then reads the clamped value.
    if (counts.FactorCount == 3) {
        const int arrangement = std::max(0, FactorDrop->currentIndex());
        const QSignalBlocker blocker(Factor3Edit);
        // For example, arrangement 4 (BxC) with A at 3 levels sets the maximum to 3, and a value
        // of 5 becomes 3.
        Factor3Edit->setMaximum(std::max(1, HeldFactorLevels(counts, arrangement)));
        Factor3Label->setText(QString::fromStdString(HeldFactorName(design_, arrangement)));
    }
    ReadGraf();
}

void TGraphForm::ViewTabsChange() {
    Reread();
    // The message comes after Reread, because qq_ is only rebuilt there.
    if (View() == TGraphView::QQ && qq_.Empty())
        platform_.ShowMessage(
            "The Q-Q plot has no residuals to draw: the data columns do not "
            "match the design's conditions.",
            TMessageKind::Information);
}

void TGraphForm::FormResize() { DrawGraph(); }

void TGraphForm::SaveBtnClick() {
    if (!ConfirmStale("Save the graph")) return;
    TFileDialog dialog;
    dialog.Title = "Save graph";
    dialog.Filter = SaveFilter;
    dialog.FilterIndex = SaveDialogFilterIndex;
    dialog.FileName = SaveDialogFileName;
    // A cancelled dialog or an empty name does nothing.
    if (!platform_.RunSaveDialog(dialog) || dialog.FileName.empty()) return;
    // The file gets the extension of the type chosen, PNG when the choice is unknown.
    const int index = dialog.FilterIndex >= 1 && dialog.FilterIndex <= 3 ? dialog.FilterIndex : 1;
    const TPictureFormat format = PictureFormats[index - 1];
    // The chosen type and the name with its extension are kept for the next save dialog.
    SaveDialogFilterIndex = index;
    SaveDialogFileName = PictureFileName(dialog.FileName, format);
    // The dialog asked only about the name it showed; a different file that the type's
    // extension names is not replaced without a question of its own.
    if (SaveDialogFileName != dialog.FileName && IsExistingFile(SaveDialogFileName) &&
        platform_.Ask("Replace " + FileNameOnly(SaveDialogFileName) + "?", TButtons::YesNo,
                      TMessageKind::Warning) != TAnswer::Yes)
        return;
    DrawGraph(dialog.FileName, false, format);
}

void TGraphForm::CloseMenuClick() { close(); }

void TGraphForm::CopyBtnClick() {
    if (ConfirmStale("Copy the graph")) DrawGraph({}, true);
}

void TGraphForm::FontBtn2Click() {
    if (OnChooseGraphFont && OnChooseGraphFont()) DrawGraph();
}

void TGraphForm::SetupBtnClick() {
    // Passes half of data_.ColumnCount; with no OnSetup set, the button does nothing.
    if (OnSetup) OnSetup(data_.ColumnCount / 2);
}

void TGraphForm::RefreshBtnClick() {
    // Runs the analysis again only when the graph is stale and a callback is set; otherwise it
    // just redraws.
    if (stale_ && OnRunAgain)
        OnRunAgain();
    else
        DrawGraph();
}

// Window events -------------------------------------------------------------------------------

void TGraphForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // A window coming back from being minimised keeps its graph.
    if (event->spontaneous()) return;
    // Centres on the primary screen's available area only on the first show; after that the window
    // stays where the user put it.
    if (!centred_) {
        centred_ = true;
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
    }
    FormShow();
}
