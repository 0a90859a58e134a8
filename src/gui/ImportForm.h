// SPDX-License-Identifier: GPL-3.0-or-later
// The import dialog: a table file's first rows as read, the reading options (separator,
// header line, decimal comma) and the shape of the table. Wide: the columns to take as
// conditions, in order. Long: the value column, the subject column, up to three factor columns
// each between or within subjects, and whether subjects without a value in every condition
// are left out, and the order of each factor's levels. OK reshapes the table; a refusal is shown
// and the dialog stays open.
#pragma once

#include <QDialog>
#include <array>
#include <string>

#include "files/LongTable.h"
#include "files/TableReader.h"

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QLayout;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QWidget;
class IPlatformServices;

class TImportForm : public QDialog {
    Q_OBJECT
public:
    // text is the file's decoded content; decimalSeparator the sheet's decimal mark.
    TImportForm(const std::string& fileName, std::string text, char decimalSeparator,
                IPlatformServices& platform, QWidget* parent = nullptr);

    static constexpr int PreviewRows = 20;

    // Set when the dialog was closed with OK.
    TTableImport Result;
    const TTable& Table() const { return table_; }

    QComboBox* SeparatorBox;   // Found, Comma, Semicolon, Tab
    QCheckBox* HeaderCheck;
    QCheckBox* DecimalCommaCheck;
    QTableWidget* Preview;
    QLabel* SummaryLabel;
    QRadioButton* WideRadio;
    QRadioButton* LongRadio;
    QWidget* WidePanel;
    QListWidget* ColumnList;   // checkable, one item per column (its index as user data),
                               // in the order the conditions take
    QWidget* LongPanel;
    QComboBox* ValueBox;
    QComboBox* SubjectBox;                                 // item 0: none
    std::array<QComboBox*, MaxTableFactors> FactorBoxes;   // item 0: none
    std::array<QComboBox*, MaxTableFactors> RoleBoxes;     // Between, Within
    QCheckBox* DropIncompleteCheck;
    // Per factor box: the factor's levels in the order the design takes them, standard order
    // (numbers ascending, else first appearance) until the user drags them or uses the buttons
    // that move the selected level up or down.
    std::array<QListWidget*, MaxTableFactors> LevelLists;
    std::array<QPushButton*, MaxTableFactors> LevelUpButtons;
    std::array<QPushButton*, MaxTableFactors> LevelDownButtons;

    // The reading options as the dialog sets them.
    TTableReadOptions ReadOptions() const;
    // Re-reads the table with the dialog's options and refills the preview and the lists.
    void ReadAgain();
    // OK: reshapes the table into Result; false (with the reason shown) when it cannot.
    bool TakeTable();

    void accept() override;

private:
    // The constructor's steps: the controls of each part of the dialog, then the layout, the
    // signals, the first reading and the shape it suggests.
    QLayout* MakeReadingRow();
    void MakePreview();
    void MakeShapeChoice();
    void MakeWidePanel();
    void MakeLongPanel();
    QDialogButtonBox* MakeButtons();
    void LayOut(QLayout* readRow, QDialogButtonBox* buttons);
    void Connect(QDialogButtonBox* buttons);
    void ChooseShape();
    void FillColumns();
    void ShapeChanged();
    // Refills factor box f's level list in the standard order.
    void FillLevels(int f);
    // Moves the selected level of list f by step (-1 up, +1 down).
    void MoveLevel(int f, int step);

    IPlatformServices& platform_;
    std::string text_;
    char decimalSeparator_;
    TTable table_;
    bool readOk_ = false;
    bool filling_ = false;
    bool headerSet_ = false, decimalSet_ = false;   // chosen by the user, not found
};
