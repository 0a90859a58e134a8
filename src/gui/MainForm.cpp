// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/MainForm.h"

#include "gui/ImportForm.h"
#include "gui/QtLayout.h"
#include "gui/QtMenus.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontDialog>
#include <QFontInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/PlatformServices.h"
#include "app/Recovery.h"
#include "gui/ANOVAForm.h"
#include "gui/AboutForm.h"
#include "gui/QtAccessible.h"
#include "gui/QtFileAssociation.h"
#include "gui/QtSheetGrid.h"
#include "gui/QtUserGuide.h"
#include "sheet/CellBuffer.h"
#include "sheet/SheetRoutines.h"
#include "sheet/Transforms.h"
#include "stats/NumberFormat.h"

namespace {
// The main window's layout was made for a font 11 pixels high at 96 pixels per inch; with a
// larger system font the window starts proportionally larger, so that the sheet's eight data
// columns still fit beside the label column.
int FontScaled(int size) {
    // Example: with a 14-pixel system font, FontScaled(100) gives 100 × 14 / 11 ≈ 127. A 9-pixel
    // font gives a factor of max(1, 0.82) = 1, so the window never starts smaller than the layout.
    const int fontPixels = QFontInfo(QApplication::font()).pixelSize();
    return static_cast<int>(std::lround(size * std::max(1.0, fontPixels / 11.0)));
}

// The pixel height of a font, as the sheet routines size rows and columns by it.
int FontPixelHeight(const QFont& font) { return QFontInfo(font).pixelSize(); }

// The offer of a recovery copy: whose data, when it was kept and how large it is.
std::string RecoveryQuestion(const TLeftRecoveryCopy& copy) {
    // The time appears only when SavedAt is above 0, and the size only when both the row and the
    // column counts are above 0.
    std::string text = "Varidex ended without saving changes to ";
    text += copy.Origin.empty() ? std::string("unnamed data") : FileNameOnly(copy.Origin);
    if (copy.SavedAt > 0) {
        const QDateTime saved = QDateTime::fromSecsSinceEpoch(copy.SavedAt);
        text += " (kept " + saved.toString("yyyy-MM-dd HH:mm").toStdString();
        if (copy.DataRows > 0 && copy.DataColumns > 0)
            text += ", " + std::to_string(copy.DataRows) + " rows by " +
                    std::to_string(copy.DataColumns) + " columns";
        text += ")";
    }
    return text + ". Restore the unsaved data?";
}

// A menu caption shows "&" only when doubled.
QString MenuCaption(const std::string& text) {
    // Example: a file named "R&D.vrz" becomes "R&&D.vrz", so the menu shows the ampersand instead
    // of underlining D.
    return QString::fromStdString(text).replace('&', QStringLiteral("&&"));
}
}   // namespace

TMainForm::TMainForm(IPlatformServices& platform, const TProgramContext& context, QWidget* parent)
    : QMainWindow(parent),
      Document(platform, context.NumberFormat),
      RecoveryFolder(context.RecoveryFolder) {
    setObjectName("MainForm");
    setWindowTitle("Varidex");
    setAcceptDrops(true);
    CreateWidgets();
    CreateMenus();

    // FormCreate.
    AppleMenu->menuAction()->setVisible(false);
    // From here on the document calls back into this window. The destructor undoes this first.
    Document.SetView(this);
    Document.Transform = TTransform::None;
    Document.CellFreshlySelected = false;
    Document.DataModified = false;
    Document.Sheet.Resize(9, 15);
    DataGrid->SetSheet(&Document.Sheet);
    // Sizes the rows and fits the columns for the grid's starting font.
    FontSet(DataGrid->font());
    // Sets the first caption and design button text, before the window is shown.
    CaptionChanged(Document.Caption);
    DesignButtonChanged(Document.DesignButtonCaption);

    // The recovery copy is written from the event loop a moment after the last change, never
    // while a key is being handled.
    RecoveryTimer = new QTimer(this);
    RecoveryTimer->setObjectName("RecoveryTimer");
    RecoveryTimer->setSingleShot(true);
    RecoveryTimer->setInterval(RecoveryDelayMs);
    connect(RecoveryTimer, &QTimer::timeout, this, &TMainForm::SaveRecoveryCopy);
    // Runs after the timer exists, so its recovery step works. With DataModified false it only
    // stops the timer, and there is no copy yet to remove.
    DataChanged();

    // Without a primary screen the window keeps its default position.
    resize(FontScaled(LayoutPixels(1016)), FontScaled(LayoutPixels(802)));
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    DataGrid->setFocus();
}

// The copy stays when the window goes without a clean exit: its data was not saved.
TMainForm::~TMainForm() {
    // Detached first, so that nothing the document does while the window is torn down calls into
    // it.
    Document.SetView(nullptr);
    // The guide is a window of its own, closed with the program's main window.
    delete guideWindow_;
}

void TMainForm::CreateWidgets() {
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);

    ToolPanel = new QWidget(central);
    ToolPanel->setObjectName("ToolPanel");
    auto* tools = new QHBoxLayout(ToolPanel);
    tools->setContentsMargins(4, 4, 4, 4);
    tools->setSpacing(6);
    // Its text comes from DesignButtonChanged with the document's caption.
    DesignBtn = new QPushButton(ToolPanel);
    DesignBtn->setObjectName("DesignBtn");
    DesignBtn->setMinimumWidth(LayoutPixels(360));
    ResultsBtn = new QPushButton("Results", ToolPanel);
    ResultsBtn->setObjectName("ResultsBtn");
    GraphBtn = new QPushButton(" Graph ", ToolPanel);
    GraphBtn->setObjectName("GraphBtn");
    DesignBtn->setToolTip("Set the factors, their levels and the number of rows (Ctrl+D)");
    DesignBtn->setAccessibleDescription("Shows the design; opens the design dialog");
    ResultsBtn->setToolTip("Run the analysis of variance and show its results (Ctrl+R)");
    GraphBtn->setToolTip("Show a graph of the condition means (Ctrl+G)");
    GraphBtn->setAccessibleName("Graph");
    for (QPushButton* button : {DesignBtn, ResultsBtn, GraphBtn}) {
        // With Qt::TabFocus the buttons take focus by Tab only, so clicking one leaves the focus
        // on the sheet.
        button->setFocusPolicy(Qt::TabFocus);
        tools->addWidget(button);
    }
    tools->addStretch();
    connect(DesignBtn, &QPushButton::clicked, this, &TMainForm::DesignBtnClick);
    connect(ResultsBtn, &QPushButton::clicked, this, &TMainForm::ResultsBtnClick);
    connect(GraphBtn, &QPushButton::clicked, this, &TMainForm::GraphBtnClick);

    InstallAccessibility();
    DataGrid = new TQtSheetGrid(central);
    DataGrid->setObjectName("DataGrid");
    DataGrid->OnKeyPress = [this](char c) { Document.DataGridKeyPress(c); };
    // The document handles the selection first, and the accessibility notice for the cell follows.
    DataGrid->OnSelectCell = [this](int col, int row) {
        Document.DataGridSelectCell(col, row);
        NotifySheetCellFocus(DataGrid, col, row);
    };
    DataGrid->OnDescribeColumn = [this](int col) { return ConditionText(col); };
    DataGrid->setAccessibleName("Data sheet");
    DataGrid->setToolTip(
        "The data: one column per condition, one row per observation. The header rows name "
        "the levels of each factor; the status bar shows the selected cell's condition.");
    DataGrid->OnStatus = [this] { ShowStatus(); };
    DataGrid->OnResized = [this] { FormResize(); };
    // Typed text is judged with the document's number format, so the sheet's decimal separator
    // applies.
    DataGrid->IsReadable = [this](std::string_view text) {
        return CellTextReadable(text, Document.NumberFormat);
    };

    layout->addWidget(ToolPanel);
    layout->addWidget(DataGrid, 1);
    setCentralWidget(central);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName("StatusBar1");
    StatusBar1->setSizeGripEnabled(true);
    StatusPanel0 = new QLabel(StatusBar1);
    StatusPanel0->setObjectName("StatusPanel0");
    // The first panel keeps a fixed width, and the second takes the rest of the bar.
    StatusPanel0->setFixedWidth(LayoutPixels(225));
    StatusPanel1 = new QLabel(StatusBar1);
    StatusPanel1->setObjectName("StatusPanel1");
    StatusPanel1->setMinimumWidth(LayoutPixels(75));
    StatusPanel0->setAccessibleName("Selected cell");
    StatusPanel1->setAccessibleName("Condition of the selected cell");
    StatusPanel0->setToolTip("The selected cell and its value, or the size of the selection");
    StatusPanel1->setToolTip("The condition of the selected cell: the level of each factor");
    StatusBar1->addWidget(StatusPanel0);
    StatusBar1->addWidget(StatusPanel1, 1);
    setStatusBar(StatusBar1);
}

void TMainForm::CreateMenus() {
    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName("MainMenu1");
    setMenuBar(MainMenu1);

    AppleMenu = MainMenu1->addMenu("Varidex");
    AppleMenu->setObjectName("AppleMenu");
    AppleAboutMenu =
        AddMenuItem(this, AppleMenu, "AppleAboutMenu", "About", {}, &TMainForm::HelpMenuClick);

    File1 = MainMenu1->addMenu("&File");
    File1->setObjectName("File1");
    New1 = AddMenuItem(this, File1, "New1", "&New...", QKeySequence(Qt::CTRL | Qt::Key_N),
                       &TMainForm::NewBtnClick);
    Tip(New1, "Start new data with a design of its own");
    Open1 = AddMenuItem(this, File1, "Open1", "&Open...", QKeySequence(Qt::CTRL | Qt::Key_O),
                        &TMainForm::OpenBtnClick);
    Tip(Open1, "Open a data file");
    OpenExample1 = File1->addMenu("Open e&xample");
    OpenExample1->setObjectName("OpenExample1");
    OpenExample1->menuAction()->setStatusTip("Open one of the example data files");
    // The caption is the part after the last '/'. Without a '/', rfind gives npos, npos + 1 wraps
    // to 0, and the whole name is shown. An example opens the same way as a dropped file.
    for (const std::string& example : ExampleFiles()) {
        QAction* item =
            OpenExample1->addAction(QString::fromStdString(example.substr(example.rfind('/') + 1)));
        connect(item, &QAction::triggered, this, [this, example] { FormDropFiles({example}); });
    }
    // The submenu is disabled when there are no example files.
    OpenExample1->setEnabled(!OpenExample1->isEmpty());
    Save1 = AddMenuItem(this, File1, "Save1", "&Save", QKeySequence(Qt::CTRL | Qt::Key_S),
                        &TMainForm::SaveBtnClick);
    Tip(Save1, "Save the data to its file (asks for a name when it has none)");
    SaveAs1 = AddMenuItem(this, File1, "SaveAs1", "Save &As...",
                          QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), &TMainForm::SaveAs1Click);
    Tip(SaveAs1, "Save the data under a new name or in another format");
    Quit1 = AddMenuItem(this, File1, "Quit1", "&Quit", QKeySequence(Qt::CTRL | Qt::Key_Q),
                        &TMainForm::Quit1Click);
    Tip(Quit1, "Close Varidex (asks to save unsaved changes)");

    Edit1 = MainMenu1->addMenu("&Edit");
    Edit1->setObjectName("Edit1");
    Undo1 = AddMenuItem(this, Edit1, "Undo1", "&Undo", QKeySequence(Qt::CTRL | Qt::Key_Z),
                        &TMainForm::Undo1Click);
    Tip(Undo1, "Take back the last change to the data");
    Redo1 = AddMenuItem(this, Edit1, "Redo1", "&Redo", QKeySequence(Qt::CTRL | Qt::Key_Y),
                        &TMainForm::Redo1Click);
    // Both Ctrl+Y and Ctrl+Shift+Z redo. This replaces the single shortcut set just above.
    Redo1->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    Tip(Redo1, "Apply the change taken back again");
    Edit1->addSeparator();
    Cut1 = AddMenuItem(this, Edit1, "Cut1", "Cu&t", QKeySequence(Qt::CTRL | Qt::Key_X),
                       &TMainForm::Cut1Click);
    Tip(Cut1, "Copy the selected cells and empty them");
    Copy1 = AddMenuItem(this, Edit1, "Copy1", "&Copy", QKeySequence(Qt::CTRL | Qt::Key_C),
                        &TMainForm::Copy1Click);
    Tip(Copy1, "Copy the selected cells");
    Paste1 = AddMenuItem(this, Edit1, "Paste1", "&Paste", QKeySequence(Qt::CTRL | Qt::Key_V),
                         &TMainForm::Paste1Click);
    Tip(Paste1, "Paste cells from the clipboard at the selected cell");
    Selectall1 = AddMenuItem(this, Edit1, "Selectall1", "Select &all cells",
                             QKeySequence(Qt::CTRL | Qt::Key_A), &TMainForm::Selectall1Click);
    Tip(Selectall1, "Select every data cell");
    Clearallcells1 = AddMenuItem(this, Edit1, "Clearallcells1", "C&lear all cells...", {},
                                 &TMainForm::Clearallcells1Click);
    Tip(Clearallcells1, "Empty every data cell");

    View1 = MainMenu1->addMenu("&View");
    View1->setObjectName("View1");
    FontMenu = AddMenuItem(this, View1, "FontMenu", "&Font...", {}, &TMainForm::FontBtnClick);
    Tip(FontMenu, "Choose the font of the data sheet");
    DesignMenu = AddMenuItem(this, View1, "DesignMenu", "&Design...",
                             QKeySequence(Qt::CTRL | Qt::Key_D), &TMainForm::DesignBtnClick);
    ResultsMenu = AddMenuItem(this, View1, "ResultsMenu", "&Results",
                              QKeySequence(Qt::CTRL | Qt::Key_R), &TMainForm::ResultsBtnClick);
    GraphMenu = AddMenuItem(this, View1, "GraphMenu", "&Graph", QKeySequence(Qt::CTRL | Qt::Key_G),
                            &TMainForm::GraphBtnClick);
    RunsOnce(ResultsMenu);
    RunsOnce(GraphMenu);
    Tip(DesignMenu, "Set the factors, their levels and the number of rows");
    Tip(ResultsMenu, "Run the analysis of variance and show its results");
    Tip(GraphMenu, "Show a graph of the condition means");

    Data1 = MainMenu1->addMenu("&Data");
    Data1->setObjectName("Data1");
    ImportTable1 = AddMenuItem(this, Data1, "ImportTable1", "&Import table...", {},
                               &TMainForm::ImportTableClick);
    Tip(ImportTable1, "Read a table of one row per observation into the sheet");
    Transform1 = Data1->addMenu("&Transform");
    Transform1->menuAction()->setStatusTip("Transform the data before the analysis");
    Transform1->setObjectName("Transform1");
    Transform1->menuAction()->setObjectName("Transform1Item");
    // Exclusive, so exactly one transform is checked. Each action's data holds its TransformCode,
    // and "None" starts checked to match the constructor's Document.Transform.
    TransformGroup = new QActionGroup(this);
    TransformGroup->setExclusive(true);
    for (const TTransformItem& item : TransformItems()) {
        QAction* action = Transform1->addAction(QString::fromUtf8(item.Caption));
        action->setObjectName(item.Name);
        action->setData(TransformCode(item.Tag));
        action->setCheckable(true);
        action->setChecked(item.Tag == TTransform::None);
        TransformGroup->addAction(action);
        TransformActions.push_back(action);
    }
    connect(TransformGroup, &QActionGroup::triggered, this, &TMainForm::TransformMenu);

    Help1 = MainMenu1->addMenu("&Help");
    Help1->setObjectName("Help1");
    UserGuide1 = AddMenuItem(this, Help1, "UserGuide1", "User &guide", QKeySequence(Qt::Key_F1),
                             &TMainForm::UserGuide1Click);
    Tip(UserGuide1, "Open the user guide");
    HelpMenu =
        AddMenuItem(this, Help1, "HelpMenu", "&About this software", {}, &TMainForm::HelpMenuClick);
    Tip(HelpMenu, "Show the version and the licence");
    AssociatevrzfileswithVaridex1 = AddMenuItem(this, Help1, "AssociatevrzfileswithVaridex1",
                                                "Associate *.&vrz files with Varidex", {},
                                                &TMainForm::AssociatevrzfileswithVaridex1Click);
    Tip(AssociatevrzfileswithVaridex1, "Open .vrz files with Varidex when they are double-clicked");
}

// Operations ----------------------------------------------------------------------------------

void TMainForm::ANOVABtnLabelUpdate() { Document.ANOVABtnLabelUpdate(); }

void TMainForm::UpdateLabels() { Document.UpdateLabels(); }

// Returns while the grid is not yet made. Otherwise it fits the columns to the viewport width and
// font height, shows the header rows, and then tells the grid the sheet changed.
void TMainForm::FormResize() {
    if (!DataGrid) return;
    FitSheetColumns(DataGrid->Geometry(), Document.Sheet.ColCount(), DataGrid->viewport()->width(),
                    FontPixelHeight(DataGrid->font()));
    ShowHeaderRows(DataGrid->Geometry(), Document.SheetHeaderRows);
    DataGrid->SheetChanged();
}

void TMainForm::ShowStatus() {
    if (!StatusPanel0) return;
    TGridRect s = DataGrid->Selection();
    SelectionStatus(Document.Sheet, s, statusText0_, statusText1_);
    if (s != DataGrid->Selection()) DataGrid->SetSelection(s);   // a header selection is dropped
    // A single cell: its condition in full, one "factor = level" per factor.
    if (!s.Empty() && s.Left == s.Right && s.Top == s.Bottom) {
        const std::string condition = ConditionText(s.Left);
        // A single data cell replaces the second panel with its full condition. An empty
        // condition, such as for a label column, leaves SelectionStatus's text in place.
        if (!condition.empty()) statusText1_ = condition;
    }
    const QString panel0 = QString::fromStdString(statusText0_);
    const QString panel1 = QString::fromStdString(statusText1_);
    // Each panel text is set only when it differs, so moving within the same status leaves the
    // labels alone.
    if (StatusPanel0->text() != panel0) StatusPanel0->setText(panel0);
    if (StatusPanel1->text() != panel1) StatusPanel1->setText(panel1);
}

std::string TMainForm::ConditionText(int col) const {
    const TSheet& sheet = Document.Sheet;
    // Returns nothing for the fixed label columns and for columns past the sheet's end.
    if (col < TSheet::FixedCols || col >= sheet.ColCount()) return {};
    // Without a design, data columns are numbered from 1: column FixedCols reads "column 1".
    if (Document.DesignUnspecified) return "column " + std::to_string(col - TSheet::FixedCols + 1);
    std::string text;
    // Each factor with levels adds "name = level", taking the level from header row f of the
    // column. For example, factors A with 2 levels and B with 0 levels give "A = a1".
    for (int f = 0; f < 3 && f < TSheet::FixedRows; ++f) {
        const TFactor& factor = Document.Design.Factors[f];
        if (factor.Levels == 0) continue;
        if (!text.empty()) text += ", ";
        text.append(factor.Name).append(" = ").append(sheet.Cell(col, f));
    }
    return text;
}

void TMainForm::FontSet(const QFont& font) {
    DataGrid->setFont(font);
    // The row height follows the font's pixel height at 96 dots per inch, and then the columns are
    // fitted again.
    SetSheetRowHeight(DataGrid->Geometry(), Document.Sheet.RowCount(), FontPixelHeight(font), 96.0);
    FormResize();
    // Hands the new font out, so that the sheet font can be kept outside this window.
    if (OnGridFontChanged) OnGridFontChanged(font);
}

bool TMainForm::CheckSave2Close() { return Document.CheckSave2Close(); }

void TMainForm::OpenTextFile(const std::string& name) { Document.OpenTextFile(name); }

void TMainForm::AddMRU(const std::string& name) { Document.AddMRU(name); }

void TMainForm::UpdateMRUMenu() {
    const QList<QAction*> items = File1->actions();
    // Removes every action after the fixed File items, the old recent-file separator included.
    // deleteLater waits for the event loop, so an action still handling its triggered signal is
    // not destroyed under it.
    for (qsizetype i = FileMenuFixedItems; i < items.size(); ++i) {
        File1->removeAction(items[i]);
        items[i]->deleteLater();
    }
    int used = 0;
    while (used < TDocument::RecentFileCount && !Document.RecentFiles[used].empty()) ++used;
    if (used == 0) return;
    // A separator and items are added only when there is at least one recent file.
    File1->addSeparator()->setObjectName("MRUSeparator");
    for (int place = 1; place <= used; ++place) {
        QAction* item = File1->addAction(MenuCaption(Document.RecentFiles[place - 1]));
        item->setObjectName(QStringLiteral("MRU%1").arg(place));
        // The item's data is its 1-based place, which MRUClick passes to the document.
        item->setData(place);
        connect(item, &QAction::triggered, this, [this, item] { MRUClick(item); });
    }
}

void TMainForm::FormShow() {
    // A copy: opening the file reorders the list that the name comes from.
    const std::string recent = Document.RecentFiles[0];
    // The last file is opened first, then the button label is updated, and the leftover recovery
    // copy is offered last.
    if (!recent.empty()) Document.OpenTextFile(recent);
    Document.ANOVABtnLabelUpdate();
    OfferRecoveryCopy();
}

// Commands ------------------------------------------------------------------------------------

void TMainForm::DesignBtnClick() { Document.DesignBtnClick(); }

void TMainForm::NewBtnClick() { Document.NewBtnClick(); }

void TMainForm::OpenBtnClick() { Document.OpenBtnClick(); }

void TMainForm::SaveBtnClick() { Document.Save1Click(); }

void TMainForm::SaveAs1Click() { Document.SaveAs1Click(); }

void TMainForm::Quit1Click() {
    // The window closes only when the document agrees. close() then goes through closeEvent.
    if (Document.Quit1Click()) close();
}

void TMainForm::Cut1Click() {
    // The copy, then one undoable step that empties the cells.
    Document.Copy1Click();
    Document.ClearSelection();
}

void TMainForm::Copy1Click() { Document.Copy1Click(); }

void TMainForm::Paste1Click() { Document.Paste1Click(); }

void TMainForm::Selectall1Click() { Document.Selectall1Click(); }

void TMainForm::Clearallcells1Click() { Document.Clearallcells1Click(); }

void TMainForm::Undo1Click() { Document.Undo1Click(); }

void TMainForm::Redo1Click() { Document.Redo1Click(); }

void TMainForm::FontBtnClick() {
    QFont font = DataGrid->font();
    bool chosen = false;
    // OnChooseGridFont, when set, replaces the standard dialog. Whichever runs, a font that was
    // not chosen leaves the sheet unchanged.
    if (OnChooseGridFont)
        chosen = OnChooseGridFont(font);
    else
        font = QFontDialog::getFont(&chosen, font, this, "Font");
    if (chosen) FontSet(font);
}

void TMainForm::ResultsBtnClick() {
    if (OnResults) OnResults();
}

void TMainForm::GraphBtnClick() {
    if (OnGraph) OnGraph();
}

void TMainForm::TransformMenu(QAction* item) {
    // Records the chosen transform in the document by the action's code, and then lets the
    // listeners recompute.
    item->setChecked(true);
    TransformFromCode(item->data().toInt(), Document.Transform);
    if (OnInputsChanged) OnInputsChanged();
}

void TMainForm::UserGuide1Click() {
    if (!ShowUserGuide(guideWindow_))
        Document.Platform().ShowMessage(
            "The user guide is not installed (share/doc/varidex/guide.html).", TMessageKind::Error);
}

void TMainForm::HelpMenuClick() {
    if (AboutForm) AboutForm->exec();
}

void TMainForm::AssociatevrzfileswithVaridex1Click() {
    // Any answer other than No goes on to register the file type.
    const TAnswer answer = Document.Platform().Ask(
        "Varidex installation:\rDo you want Varidex to automatically open .vrz files when you "
        "double click on their icons?",
        TButtons::YesNo, TMessageKind::Confirmation);
    // A failed registration shows RestrictedUserMessage.
    if (answer != TAnswer::No && !RegisterFileType(".vrz", "Varidex", "Varidex", "varidex"))
        Document.Platform().ShowMessage(RestrictedUserMessage, TMessageKind::Error);
}

void TMainForm::MRUClick(QAction* item) { Document.MRUClick(item->data().toInt()); }

void TMainForm::FormDropFiles(const std::vector<std::string>& names) {
    Document.FormDropFiles(names);
}

// Document view -------------------------------------------------------------------------------

void TMainForm::CaptionChanged(const std::string& /*caption*/) { UpdateTitle(); }

void TMainForm::UpdateTitle() {
    // Unsaved changes show as a "*" before the caption. The title has no "[*]" placeholder
    // (the mark goes first on every platform), so the window flag is set without it.
    const QString title =
        QString::fromStdString((Document.DataModified ? "*" : "") + Document.Caption);
    // The title is set only when it changes, while the modified flag is set every time.
    if (windowTitle() != title) setWindowTitle(title);
    setAttribute(Qt::WA_WindowModified, Document.DataModified);
}

void TMainForm::DesignButtonChanged(const std::string& caption) {
    if (DesignBtn) DesignBtn->setText(MenuCaption(caption));
}

void TMainForm::SheetChanged() {
    if (DataGrid) {
        ShowHeaderRows(DataGrid->Geometry(), Document.SheetHeaderRows);
        DataGrid->SheetChanged();
    }
    // The header rows and the grid are refreshed first, then the listeners are told the inputs
    // changed.
    if (OnInputsChanged) OnInputsChanged();
}

void TMainForm::DesignChanged() {
    // The design dialog reloads its controls from the new design.
    if (ANOVAForm) ANOVAForm->LoadControls();
    if (OnInputsChanged) OnInputsChanged();
}

void TMainForm::FitColumns() { FormResize(); }

void TMainForm::RecentFilesChanged() {
    if (File1) UpdateMRUMenu();
}

TMainForm::TImportOffer TMainForm::RunImportDialog(const std::string& name,
                                                   const std::string& text) {
    TImportForm form(name, text, Document.NumberFormat.DecimalSeparator, Document.Platform(), this);
    // OnImportDialog, when set, runs the form instead of exec(), and the result is read the same
    // way afterwards.
    if (OnImportDialog)
        OnImportDialog(form);
    else
        form.exec();
    // The form is accepted only when its TakeTable succeeded, so Result is complete whenever it is
    // imported.
    if (form.result() != QDialog::Accepted) return TImportOffer::Cancelled;
    Document.ImportTable(name, form.Result);
    return TImportOffer::Imported;
}

void TMainForm::ImportTableClick() { Document.ImportTableClick(); }

bool TMainForm::RunDesignDialog() {
    // Without a design dialog this reports not accepted.
    if (!ANOVAForm) return false;
    return ANOVAForm->exec() == QDialog::Accepted;
}

void TMainForm::StatusNote(const std::string& text) {
    // The note disappears from the status bar after 10000 ms, ten seconds.
    if (StatusBar1) StatusBar1->showMessage(QString::fromStdString(text), 10000);
}

TGridRect TMainForm::Selection() const { return DataGrid ? DataGrid->Selection() : TGridRect{}; }

void TMainForm::SetSelection(const TGridRect& selection) {
    if (DataGrid) DataGrid->SetSelection(selection);
}

// Brings the title and Undo/Redo up to date and tells the listeners the inputs changed. Then it
// schedules or removes the recovery copy. It returns before that step when called before the timer
// exists.
void TMainForm::DataChanged() {
    UpdateTitle();
    if (Undo1) Undo1->setEnabled(Document.History.CanUndo());
    if (Redo1) Redo1->setEnabled(Document.History.CanRedo());
    if (OnInputsChanged) OnInputsChanged();
    if (!RecoveryTimer) return;
    if (Document.DataModified)
        RecoveryTimer->start();   // restarts: the copy follows the last of a run of changes
    else
        RemoveRecoveryCopy();
}

// Recovery copy -------------------------------------------------------------------------------

std::string TMainForm::RecoveryCopyPath() const {
    return recovery_ ? recovery_->Path() : std::string();
}

void TMainForm::SaveRecoveryCopy() {
    // Data with nothing unsaved needs no copy, so the copy is removed instead.
    if (!Document.DataModified) {
        RemoveRecoveryCopy();
        return;
    }
    // No recovery folder means no copy at all.
    if (RecoveryFolder.empty()) return;
    // The window makes its recovery file once, numbered by a counter that rises with each one
    // made, and then rewrites that same file on every save.
    if (!recovery_)
        recovery_ = std::make_unique<TRecoveryFile>(RecoveryFolder, ++recoveryCopiesMade_);
    std::string error;
    if (recovery_->Write(Document.Sheet, Document.Design, Document.DesignUnspecified, error,
                         Document.NumberFormat.DecimalSeparator, Document.FileName))
        return;
    // Said once: the data in the window is not affected, and a box at every change would
    // stand in the way of the typing it protects.
    if (recoveryFailureShown_) return;
    recoveryFailureShown_ = true;
    Document.Platform().ShowMessage(
        "The recovery copy of the unsaved data could not be written. " + error +
            " Your data in this window is not affected; save it to keep it.",
        TMessageKind::Warning);
}

// Stopping the timer first keeps a pending save from writing the copy again after it is removed.
void TMainForm::RemoveRecoveryCopy() {
    if (RecoveryTimer) RecoveryTimer->stop();
    if (recovery_) recovery_->Remove();
}

void TMainForm::OfferRecoveryCopy() {
    if (RecoveryFolder.empty()) return;
    const std::vector<TLeftRecoveryCopy> copies = FindLeftRecoveryCopies(RecoveryFolder);
    // Only the first leftover copy is offered on each start.
    if (copies.empty()) return;
    const TLeftRecoveryCopy& copy = copies.front();
    const TAnswer answer = Document.Platform().Ask(RecoveryQuestion(copy), TButtons::YesNo,
                                                   TMessageKind::Confirmation);
    if (answer == TAnswer::Yes) {
        // If opening fails, the leftover copy stays for a later start.
        if (!Document.OpenRecoveryCopy(copy.Path, copy.DesignUnspecified, copy.Origin)) return;
        // The data now lives in this window; it gets its own copy at once.
        SaveRecoveryCopy();
        // The old copy is removed only once this window has a copy of its own, so the data is
        // always covered by at least one copy.
        if (!RecoveryCopyPath().empty()) RemoveLeftRecoveryCopy(copy);
    } else if (answer == TAnswer::No) {
        // Any answer other than Yes or No leaves the copy for the next start.
        RemoveLeftRecoveryCopy(copy);
    }
}

// Window events -------------------------------------------------------------------------------

void TMainForm::closeEvent(QCloseEvent* event) {
    // FormCloseQuery, then FormClose.
    if (!CheckSave2Close()) {
        // Ignoring the event keeps the window open with its data.
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}

void TMainForm::FormClose() {
    // A clean exit: the data was saved or the user chose not to save it.
    RemoveRecoveryCopy();
    // The buffer is released as part of the clean close.
    Document.Buffer.reset();
    if (OnClosing) OnClosing();
}

void TMainForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Runs once: later shows, such as after minimizing, skip the start-up steps.
    if (shown_) return;
    shown_ = true;
    DataGrid->setFocus();
    // Reopening the last file may show message boxes, so it runs once the window is up.
    QTimer::singleShot(0, this, &TMainForm::FormShow);
}

void TMainForm::dragEnterEvent(QDragEnterEvent* event) {
    // Accepts any drag that carries URLs. Files that are not local are filtered out at the drop.
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TMainForm::dropEvent(QDropEvent* event) {
    std::vector<std::string> names;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile()) names.push_back(url.toLocalFile().toStdString());
    // A drop with no local file is not accepted and opens nothing.
    if (names.empty()) return;
    event->acceptProposedAction();
    FormDropFiles(names);
}
