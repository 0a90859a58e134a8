// SPDX-License-Identifier: GPL-3.0-or-later
// The about box: the program's name, authors, web page, version and the widget set it runs on.
#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

// The product's web page, opened by the link in the about box.
// The licence the program is distributed under; the about box links to its text.
inline constexpr char ProductWebPage[] = "https://www.gnu.org/licenses/gpl-3.0.html";

class TAboutForm : public QDialog {
    Q_OBJECT
public:
    explicit TAboutForm(QWidget* parent = nullptr);

    void FormShow();
    void URLClick();

    QFrame* Bevel1;
    QLabel* ProductName;
    QLabel* Author;
    QLabel* URL;
    QLabel* Version;
    QLabel* Widgetset;
    QPushButton* OKbtn;

protected:
    void showEvent(QShowEvent* event) override;
};
