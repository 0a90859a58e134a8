// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/QtFileAssociation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include "files/TextFileIO.h"

namespace {
// Writes a whole file through the replace-on-success writer, so that a failed write leaves
// the previous file as it was.
bool WriteWholeFile(const QString& path, const QByteArray& content) {
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) return false;
    std::string error;
    return WriteTextFileReplacing(path.toStdString(),
                                  std::string_view(content.constData(), content.size()), error);
}

// Runs a cache tool with its arguments when it is installed; its outcome does not matter.
void RunToolIfPresent(const QString& tool, const QStringList& arguments) {
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty()) return;
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start();
    if (process.waitForStarted(5000)) process.waitForFinished(30000);
}

QString XmlEscaped(const QString& text) { return text.toHtmlEscaped(); }

// A desktop entry value holds no line breaks.
QString DesktopValue(const QString& text) {
    QString value = text;
    value.replace('\\', "\\\\").replace('\n', "\\n").replace('\r', "\\r").replace('\t', "\\t");
    return value;
}
}   // namespace

QString UserDataFolder() {
    const QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg)) return xdg;
    return QDir::homePath() + "/.local/share";
}

QString DesktopExecLine(const QString& programPath) {
    // Quoting rules of the desktop entry format: inside double quotes, the characters
    // " ` $ and \ are escaped with a backslash; and a backslash itself is escaped once more
    // because the value is a string.
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`=%");
    bool quote = false;
    for (QChar c : programPath)
        if (reserved.contains(c)) quote = true;
    if (!quote) return programPath + " %f";
    QString quoted;
    for (QChar c : programPath) {
        if (c == '"' || c == '`' || c == '$')
            quoted += "\\\\";
        else if (c == '\\')
            quoted += "\\\\\\";
        if (c == '%') quoted += '%';
        quoted += c;
    }
    return "\"" + quoted + "\" %f";
}

bool RegisterFileType(const std::string& extension, const std::string& typeName,
                      const std::string& description, const std::string& icon) {
    QString ext = QString::fromStdString(extension);
    ext.remove('.');
    ext.prepend('.');
    const QString type = QString::fromStdString(typeName);
    const QString base = type.toLower();
    const QString mimeType = QStringLiteral("application/x-") + base;
    const QString iconName = QString::fromStdString(icon);
    const QString folder = UserDataFolder();

    const QString mimePackage =
        QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
            "  <mime-type type=\"%1\">\n"
            "    <comment>%2</comment>\n"
            "    <icon name=\"%3\"/>\n"
            "    <glob pattern=\"*%4\"/>\n"
            "  </mime-type>\n"
            "</mime-info>\n")
            .arg(XmlEscaped(mimeType), XmlEscaped(QString::fromStdString(description)),
                 XmlEscaped(iconName), XmlEscaped(ext));
    const QString desktopEntry =
        QStringLiteral(
            "[Desktop Entry]\n"
            "Type=Application\n"
            "Name=%1\n"
            "Comment=Analysis of variance for small balanced experiments\n"
            "Exec=%2\n"
            "Icon=%3\n"
            "Terminal=false\n"
            "Categories=Education;Science;Math;\n"
            "MimeType=%4;\n")
            .arg(DesktopValue(type), DesktopExecLine(QCoreApplication::applicationFilePath()),
                 DesktopValue(iconName), mimeType);

    bool ok = WriteWholeFile(folder + "/mime/packages/" + base + ".xml", mimePackage.toUtf8()) &&
              WriteWholeFile(folder + "/applications/" + base + ".desktop", desktopEntry.toUtf8());
    if (ok) {
        // The icon ships inside the program; a missing one is no reason to fail.
        QFile svg(":/varidex/varidex.svg");
        if (svg.open(QIODevice::ReadOnly))
            ok = WriteWholeFile(folder + "/icons/hicolor/scalable/apps/" + iconName + ".svg",
                                svg.readAll());
    }
    if (!ok) return false;
    RunToolIfPresent("update-mime-database", {folder + "/mime"});
    RunToolIfPresent("update-desktop-database", {folder + "/applications"});
    return true;
}
