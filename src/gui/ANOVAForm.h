// SPDX-License-Identifier: GPL-3.0-or-later
// The "ANOVA Design" dialog: the design kind, each factor's name, level count and level names,
// and the observations per condition. It edits the document's design in place: every change of
// a control goes straight into the TDesign, and the controls are reloaded from it, so the design
// stays the one truth (a change made before Cancel stays in effect).
#pragma once

#include <QDialog>

#include "design/Design.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QWidget;
class TDocument;
struct TDesign;

class TANOVAForm : public QDialog {
    Q_OBJECT
public:
    explicit TANOVAForm(TDocument& document, QWidget* parent = nullptr);
    ~TANOVAForm() override;

    // Shows every control as the document's design holds it.
    void LoadControls();
    // The current kind.
    TDesignKind doDesign() const;

    // Event handlers.
    void DesignDropChange();
    void AValChange();
    void BValChange();
    void CValChange();
    void RowEditChange();
    void OKBtnClick();
    void OpenBtnClick();

    QPushButton* OpenBtn;
    QLabel* DesignLabel;
    QComboBox* DesignDrop;
    QLabel *WithinLabel, *LevelLabel, *NameLabel, *NamesLabel;
    QCheckBox *ARepCheck, *BRepCheck, *CRepCheck;
    QLabel *ALabel, *BLabel, *CLabel;
    QSpinBox *AVal, *BVal, *CVal;
    QLineEdit *AEdit, *BEdit, *CEdit;
    QTableWidget *ALevelNames, *BLevelNames, *CLevelNames;
    QWidget *FactorBPanel, *FactorCPanel;
    QLabel* RowLabel;
    QSpinBox* RowEdit;
    QPushButton *CancelBtn, *OKBtn;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The constructor's steps.
    void CreateControls();
    void LayOutControls();
    void ConnectControls();
    // The row of column headings above the factor rows, and factor A's row.
    QWidget* headingRow_ = nullptr;
    QWidget* factorARow_ = nullptr;
    TDesign& Design();
    QWidget* FactorRow(int factor, QCheckBox*& check, QLabel*& label, QSpinBox*& levels,
                       QLineEdit*& name, QTableWidget*& names);
    void LoadLevelNames(int factor);
    void LevelNameEdited(int factor, int column);
    void NameEdited(int factor);
    void FocusChanged(QWidget* old, QWidget* now);

    TDocument& document_;
    bool loading_ = false;
};
