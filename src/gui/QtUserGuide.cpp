// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/QtUserGuide.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>

namespace {

// The folders that may hold share/varidex and share/doc/varidex: the installed program's
// prefix first, then the source tree the program was built from.
QStringList ShareFolders() {
    const QString program = QCoreApplication::applicationDirPath();
    return {program + "/../share", QStringLiteral(VARIDEX_SOURCE_DIR) + "/share-in-build",
            QStringLiteral(VARIDEX_BUILD_DIR) + "/share"};
}

}   // namespace

std::string UserGuidePath() {
    // The first share folder that holds the guide file wins, so the installed prefix is preferred
    // over the build-tree folders.
    for (const QString& share : ShareFolders()) {
        const QFileInfo guide(share + "/doc/varidex/guide.html");
        if (guide.isFile()) return guide.absoluteFilePath().toStdString();
    }
    // No folder holds the guide; ShowUserGuide reads this empty path as not installed.
    return {};
}

bool ShowUserGuide(QPointer<QTextBrowser>& guideWindow) {
    const std::string path = UserGuidePath();
    if (path.empty()) return false;
    // The pointer is null before the first call and again after the window is closed, since it
    // deletes itself; otherwise the existing window is reused without reloading the file.
    if (!guideWindow) {
        guideWindow = new QTextBrowser();
        guideWindow->setObjectName("UserGuide");
        guideWindow->setAttribute(Qt::WA_DeleteOnClose);
        guideWindow->setWindowTitle("Varidex User Guide");
        guideWindow->setOpenExternalLinks(true);
        guideWindow->resize(900, 760);
        guideWindow->setSource(QUrl::fromLocalFile(QString::fromStdString(path)));
    }
    // Raising and activating bring an already open guide window to the front.
    guideWindow->show();
    guideWindow->raise();
    guideWindow->activateWindow();
    return true;
}

std::vector<std::string> ExampleFiles() {
    for (const QString& share : ShareFolders()) {
        const QDir folder(share + "/varidex/examples");
        const QFileInfoList files =
            folder.entryInfoList({"*.vrz", "*.csv", "*.txt"}, QDir::Files, QDir::Name);
        // A folder with no matching file falls through to the next one, so an empty examples
        // folder does not hide later ones.
        if (files.isEmpty()) continue;
        std::vector<std::string> names;
        for (const QFileInfo& file : files) names.push_back(file.absoluteFilePath().toStdString());
        return names;
    }
    return {};
}
