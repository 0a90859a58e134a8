// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: the design button, the Results and Graph buttons, the data sheet, the menus
// and the two-panel status bar. It is a thin view over its TDocument, which holds the sheet,
// the design and the state flags and runs every command; the window binds widgets to it and
// shows what the document reports through IDocumentView.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/Document.h"
#include "gui/ProgramContext.h"

class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;
class QStatusBar;
class QTextBrowser;
class TANOVAForm;
class TAboutForm;
class TImportForm;
class TQtSheetGrid;
class TRecoveryFile;
class QTimer;

class TMainForm : public QMainWindow, public IDocumentView {
    Q_OBJECT
public:
    // The window's document asks, tells and copies through platform, which outlives it; the
    // context gives the number format and the recovery folder.
    explicit TMainForm(IPlatformServices& platform, const TProgramContext& context = {},
                       QWidget* parent = nullptr);
    ~TMainForm() override;

    TDocument Document;

    // Windows created after this one at start-up (not owned).
    void SetDesignDialog(TANOVAForm* dialog) { ANOVAForm = dialog; }
    void SetAboutBox(TAboutForm* box) { AboutForm = box; }
    TANOVAForm* ANOVAForm = nullptr;
    TAboutForm* AboutForm = nullptr;

    // Hooks for the windows that the Results and Graph commands fill and show.
    std::function<void()> OnResults;
    std::function<void()> OnGraph;
    // The sheet, the design or the transform may have changed: the results and graph windows
    // check whether they are out of date (unset: nothing happens).
    std::function<void()> OnInputsChanged;
    // The grid font dialog (owned with the settings); true when a font was chosen. Without it
    // a standard font dialog is shown.
    std::function<bool(QFont& font)> OnChooseGridFont;
    // Other windows that follow the sheet's font (the results window).
    std::function<void(const QFont& font)> OnGridFontChanged;
    // The window closes for good: write the settings.
    std::function<void()> OnClosing;

    // Widgets, named as in the form layout.
    QWidget* ToolPanel = nullptr;
    QPushButton* DesignBtn = nullptr;
    QPushButton* ResultsBtn = nullptr;
    QPushButton* GraphBtn = nullptr;
    TQtSheetGrid* DataGrid = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QLabel* StatusPanel0 = nullptr;
    QLabel* StatusPanel1 = nullptr;
    QMenuBar* MainMenu1 = nullptr;
    QMenu *AppleMenu = nullptr, *File1 = nullptr, *Edit1 = nullptr, *View1 = nullptr,
          *Data1 = nullptr, *Transform1 = nullptr, *Help1 = nullptr;
    QAction* AppleAboutMenu;
    QAction *New1, *Open1, *Save1, *SaveAs1, *Quit1;
    QMenu* OpenExample1 = nullptr;   // File > Open example: the installed example data
    // New, Open, Open example, Save, Save As and Quit come before the recent files.
    static constexpr int FileMenuFixedItems = 6;
    QAction *Cut1, *Copy1, *Paste1, *Selectall1, *Clearallcells1, *Undo1, *Redo1;
    QAction *FontMenu, *DesignMenu, *ResultsMenu, *GraphMenu;
    QAction* ImportTable1;
    QAction *UserGuide1, *HelpMenu, *AssociatevrzfileswithVaridex1;
    QActionGroup* TransformGroup;
    std::vector<QAction*> TransformActions;   // menu order, data: the transform codes -3..4

    // Operations that other parts of the program call.
    void ANOVABtnLabelUpdate();
    void UpdateLabels();
    void FormResize();
    void ShowStatus();
    // The condition of a data column in words: "A = a1, B = b2" (the data column's number
    // while the design is unspecified).
    std::string ConditionText(int col) const;
    void FontSet(const QFont& font);
    bool CheckSave2Close();
    void OpenTextFile(const std::string& name);
    void AddMRU(const std::string& name);
    void UpdateMRUMenu();
    // The first showing: reopen the most recent file, then label the design.
    void FormShow();

    // Event handlers.
    void DesignBtnClick();
    void NewBtnClick();
    void OpenBtnClick();
    void SaveBtnClick();
    void SaveAs1Click();
    void Quit1Click();
    void Cut1Click();
    void Copy1Click();
    void Paste1Click();
    void Selectall1Click();
    void Clearallcells1Click();
    void Undo1Click();
    void Redo1Click();
    void FontBtnClick();
    void ResultsBtnClick();
    void GraphBtnClick();
    void ImportTableClick();
    void TransformMenu(QAction* item);
    void HelpMenuClick();
    void UserGuide1Click();   // Help > User guide (F1)
    void AssociatevrzfileswithVaridex1Click();
    void MRUClick(QAction* item);
    void FormDropFiles(const std::vector<std::string>& names);

    // IDocumentView.
    void CaptionChanged(const std::string& caption) override;
    void DesignButtonChanged(const std::string& caption) override;
    void SheetChanged() override;
    void DesignChanged() override;
    void FitColumns() override;
    void RecentFilesChanged() override;
    bool RunDesignDialog() override;
    TImportOffer RunImportDialog(const std::string& name, const std::string& text) override;
    // Runs the import dialog made here (tests drive it before it is shown).
    std::function<void(TImportForm& form)> OnImportDialog;

    void DataChanged() override;
    void StatusNote(const std::string& text) override;
    TGridRect Selection() const override;
    void SetSelection(const TGridRect& selection) override;

    // The recovery copy. While the data has unsaved changes, a copy is written this long after
    // the last change; it is deleted after a save and at a clean exit.
    static constexpr int RecoveryDelayMs = 3000;
    QTimer* RecoveryTimer = nullptr;
    void SaveRecoveryCopy();
    // At start-up: offers the newest copy that a program left behind (Yes opens it, No
    // deletes it).
    void OfferRecoveryCopy();
    // The folder of the recovery copies; empty: recovery copies are off.
    const std::string RecoveryFolder;
    std::string RecoveryCopyPath() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void CreateMenus();
    void CreateWidgets();
    // The caption with "*" before it while the data has unsaved changes.
    void UpdateTitle();
    void FormClose();

    void RemoveRecoveryCopy();

    std::string statusText0_, statusText1_;
    bool shown_ = false;
    std::unique_ptr<TRecoveryFile> recovery_;
    int recoveryCopiesMade_ = 0;   // the serial of the last recovery file made
    bool recoveryFailureShown_ = false;
    QPointer<QTextBrowser> guideWindow_;   // the user guide, while it is open
};
