// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/QtPlatformServices.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QImage>
#include <QMessageBox>
#include <QMimeData>
#include <algorithm>

namespace {
// Boxes and dialogs are parented to whichever window is active; when none is, the parent is null
// and the box stands on its own.
QWidget* DialogParent() { return QApplication::activeWindow(); }

// Information, and any kind the switch does not list, gets the plain information icon.
QMessageBox::Icon IconOf(TMessageKind kind) {
    switch (kind) {
        case TMessageKind::Warning: return QMessageBox::Warning;
        case TMessageKind::Error: return QMessageBox::Critical;
        case TMessageKind::Confirmation: return QMessageBox::Question;
        case TMessageKind::Information: break;
    }
    return QMessageBox::Information;
}

// Used by both the open and the save dialog. The dialog's FilterIndex counts from 1. It is clamped
// to the filters there are, so with two filters 0 selects the first and 5 the second. Only an
// accepted choice writes back into the dialog.
bool RunDialog(TFileDialog& dialog, QFileDialog::AcceptMode mode) {
    QFileDialog box(DialogParent(), QString::fromStdString(dialog.Title));
    box.setAcceptMode(mode);
    box.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                    : QFileDialog::AnyFile);
    const QStringList filters = QtNameFilters(dialog.Filter);
    if (!filters.isEmpty()) {
        box.setNameFilters(filters);
        const int index = std::clamp(dialog.FilterIndex, 1, static_cast<int>(filters.size()));
        box.selectNameFilter(filters[index - 1]);
    }
    if (!dialog.InitialDir.empty()) box.setDirectory(QString::fromStdString(dialog.InitialDir));
    if (!dialog.FileName.empty()) box.selectFile(QString::fromStdString(dialog.FileName));
    if (!dialog.DefaultExt.empty()) {
        QString ext = QString::fromStdString(dialog.DefaultExt);
        // Qt's default suffix has no leading dot, so ".vrz" becomes "vrz".
        if (ext.startsWith('.')) ext.remove(0, 1);
        box.setDefaultSuffix(ext);
    }
    // On cancel, or with nothing selected, the dialog's fields stay as they came in.
    if (box.exec() != QDialog::Accepted || box.selectedFiles().isEmpty()) return false;
    dialog.FileName = box.selectedFiles().first().toStdString();
    // With no filters, indexOf gives -1, so the sum is 0 and is raised to 1.
    dialog.FilterIndex = static_cast<int>(filters.indexOf(box.selectedNameFilter())) + 1;
    if (dialog.FilterIndex < 1) dialog.FilterIndex = 1;
    return true;
}
}   // namespace

// The filter is read as caption and pattern pairs; an odd last part with no pattern is dropped.
// For example, "Varidex|*.vrz;*.txt" becomes "Varidex (*.vrz *.txt)", since Qt separates patterns
// with spaces. A caption that already holds "(" keeps its own pattern text.
QStringList QtNameFilters(const std::string& filter) {
    const QStringList parts = QString::fromStdString(filter).split('|');
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString caption = parts[i];
        const QString pattern = QString(parts[i + 1]).replace(';', ' ');
        if (!caption.contains('(')) caption += " (" + pattern + ")";
        filters << caption;
    }
    return filters;
}

void TQtPlatformServices::ShowMessage(const std::string& text, TMessageKind kind) {
    QMessageBox box(IconOf(kind), QApplication::applicationName(), QString::fromStdString(text),
                    QMessageBox::Ok, DialogParent());
    box.exec();
}

TAnswer TQtPlatformServices::Ask(const std::string& text, TButtons buttons, TMessageKind kind) {
    QMessageBox::StandardButtons set = QMessageBox::Ok;
    switch (buttons) {
        case TButtons::OK: set = QMessageBox::Ok; break;
        case TButtons::YesNo: set = QMessageBox::Yes | QMessageBox::No; break;
        case TButtons::YesCancel: set = QMessageBox::Yes | QMessageBox::Cancel; break;
        case TButtons::YesNoCancel:
            set = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
            break;
    }
    QMessageBox box(IconOf(kind), QApplication::applicationName(), QString::fromStdString(text),
                    set, DialogParent());
    // Any result other than Ok, Yes or No maps to Cancel, such as a box closed with Escape where
    // Cancel is offered.
    switch (box.exec()) {
        case QMessageBox::Ok: return TAnswer::OK;
        case QMessageBox::Yes: return TAnswer::Yes;
        case QMessageBox::No: return TAnswer::No;
        default: return TAnswer::Cancel;
    }
}

bool TQtPlatformServices::RunOpenDialog(TFileDialog& dialog) {
    return RunDialog(dialog, QFileDialog::AcceptOpen);
}

bool TQtPlatformServices::RunSaveDialog(TFileDialog& dialog) {
    return RunDialog(dialog, QFileDialog::AcceptSave);
}

std::string TQtPlatformServices::ClipboardText() {
    return QApplication::clipboard()->text().toStdString();
}

void TQtPlatformServices::SetClipboardText(const std::string& text) {
    QApplication::clipboard()->setText(QString::fromStdString(text));
}

void TQtPlatformServices::SetClipboardImage(const TImage& image) {
    // The pixels are read as 32-bit ARGB rows of Width*4 bytes. A QImage made on a buffer does not
    // copy it, so copy() gives the clipboard pixels of its own.
    QImage picture(reinterpret_cast<const uchar*>(image.Pixels.data()), image.Width, image.Height,
                   image.Width * 4, QImage::Format_ARGB32);
    QApplication::clipboard()->setImage(picture.copy());
}

void TQtPlatformServices::SetClipboardPicture(const TImage& image, const std::string& svg) {
    QImage picture(reinterpret_cast<const uchar*>(image.Pixels.data()), image.Width, image.Height,
                   image.Width * 4, QImage::Format_ARGB32);
    // Both a bitmap and, when given, the SVG text are offered, so a receiving program can take
    // either format.
    auto* data = new QMimeData;
    data->setImageData(picture.copy());
    if (!svg.empty())
        data->setData("image/svg+xml", QByteArray(svg.data(), static_cast<qsizetype>(svg.size())));
    QApplication::clipboard()->setMimeData(data);   // the clipboard owns it
}
