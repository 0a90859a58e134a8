// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/AboutForm.h"

#include <QDesktopServices>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

TAboutForm::TAboutForm(QWidget* parent) : QDialog(parent) {
    setObjectName("AboutForm");
    setWindowTitle("About Varidex");

    Bevel1 = new QFrame(this);
    Bevel1->setObjectName("Bevel1");
    Bevel1->setFrameShape(QFrame::StyledPanel);
    Bevel1->setFrameShadow(QFrame::Sunken);

    ProductName = new QLabel("Varidex", Bevel1);
    ProductName->setObjectName("ProductName");
    QFont big("Arial Black");
    big.setPixelSize(32);
    big.setBold(true);
    ProductName->setFont(big);

    Author = new QLabel("The Varidex developers", Bevel1);
    Author->setObjectName("Author");

    // The web page is HTML-escaped before it goes into the rich-text label, so an ampersand or a
    // quote in it cannot break the anchor's markup.
    const QString page = QString::fromLatin1(ProductWebPage);
    URL = new QLabel(QStringLiteral("Free software under the <a href=\"%1\">GNU General Public "
                                    "License, version 3 or later</a> (GPL-3.0-or-later).")
                         .arg(page.toHtmlEscaped()),
                     Bevel1);
    URL->setObjectName("URL");
    URL->setTextFormat(Qt::RichText);
    URL->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // The label does not open links itself: linkActivated goes to URLClick, which opens
    // ProductWebPage through the desktop services, whatever href was clicked.
    URL->setOpenExternalLinks(false);
    URL->setCursor(Qt::PointingHandCursor);
    connect(URL, &QLabel::linkActivated, this, [this] { URLClick(); });

    auto* frameLayout = new QVBoxLayout(Bevel1);
    frameLayout->addWidget(ProductName);
    frameLayout->addWidget(Author);
    frameLayout->addWidget(URL);

    // VARIDEX_VERSION is pasted in as a string literal, so it must be defined as a quoted string
    // when this file is compiled.
    Version = new QLabel(QStringLiteral("version: ") + QStringLiteral(VARIDEX_VERSION), this);
    Version->setObjectName("Version");
    Widgetset = new QLabel(this);
    Widgetset->setObjectName("Widgetset");
    OKbtn = new QPushButton("OK", this);
    OKbtn->setObjectName("OKbtn");
    OKbtn->setDefault(true);
    connect(OKbtn, &QPushButton::clicked, this, &QDialog::accept);

    auto* texts = new QVBoxLayout;
    texts->addWidget(Version);
    texts->addWidget(Widgetset);
    auto* bottom = new QHBoxLayout;
    bottom->addLayout(texts);
    bottom->addStretch();
    bottom->addWidget(OKbtn, 0, Qt::AlignBottom);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(Bevel1);
    layout->addLayout(bottom);
    // SetFixedSize pins the dialog to its layout's size hint, so the box grows to fit its texts
    // and the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TAboutForm::FormShow() {
    // qVersion reports the Qt library loaded at run time, which can differ from the one the
    // program was built against; the label is filled on each show rather than in the constructor.
    Widgetset->setText(QStringLiteral(" 64-bit Qt ") + QString::fromLatin1(qVersion()));
}

void TAboutForm::URLClick() {
    QDesktopServices::openUrl(QUrl(QString::fromLatin1(ProductWebPage)));
}

// FormShow runs before the base handler, so the widget-set label already holds its text when the
// dialog first paints.
void TAboutForm::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
}
