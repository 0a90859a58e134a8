// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/QtProgram.h"

#include <QApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QLocale>
#include <QScreen>
#include <algorithm>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <new>
#include <string>
#include <utility>

#include "app/CommandGuard.h"
#include "app/CommandLine.h"
#include "app/Recovery.h"
#include "gui/ANOVAForm.h"
#include "gui/AboutForm.h"
#include "gui/GraphForm.h"
#include "gui/GraphSettingsForm.h"
#include "gui/MainForm.h"
#include "gui/QtPlatformServices.h"
#include "gui/ResultsForm.h"
#include "prefs/Settings.h"
#include "stats/NumberFormat.h"

namespace {
// The program's standard error report: a failure that no command handles itself (memory
// exhausted, a matrix misused) ends the command with one message box, and the program keeps
// running instead of terminating with the user's unsaved data.
class TVaridexApplication : public QApplication {
public:
    using QApplication::QApplication;

    // Where the report goes; until set, to standard error.
    IPlatformServices* Services = nullptr;

    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::bad_alloc&) {
            Report("There is not enough memory for this command; it was stopped.");
        } catch (const std::exception& error) {
            Report(std::string("The command was stopped: ") + error.what());
        }
        return false;
    }

private:
    void Report(const std::string& text) {
        if (Services)
            Services->ShowMessage(text, TMessageKind::Error);
        else
            std::cerr << text << '\n';
    }
};

// A separator as one byte: texts in cells are ASCII numbers, so a separator outside ASCII
// (such as a narrow no-break space) is taken as a blank.
char SeparatorChar(const QString& text, char fallback) {
    if (text.size() != 1) return fallback;
    const char16_t c = text[0].unicode();
    return c > 0 && c < 128 ? static_cast<char>(c) : ' ';
}

// Static: a Qt message handler is a plain function with no context to hold the one before it.
QtMessageHandler previousHandler = nullptr;

// While the application starts: a platform that cannot start (a display named but not reachable)
// is fatal to Qt, which would abort; the program says why and ends with the usage status.
void StopWithoutDisplay(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtFatalMsg) {
        std::cerr << NoDisplayMessage << std::endl;
        std::_Exit(ExitCode(TExitStatus::Failed));
    }
    if (previousHandler) previousHandler(type, context, text);
}

// The user's number format, read once at start-up.
TLocaleFormat ReadLocaleNumberFormat() {
    const QLocale locale = QLocale::system();
    TLocaleFormat format;
    format.DecimalSeparator = SeparatorChar(locale.decimalPoint(), '.');
    format.ThousandSeparator = SeparatorChar(locale.groupSeparator(), ',');
    return format;
}

// A window size read from the settings file, kept within what a screen can show.
int WindowExtent(int size) { return std::clamp(size, 100, 16384); }

// A window's size as the settings file keeps it: its normal size, also while maximised.
QSize NormalSize(const QWidget& window) {
    return window.isMaximized() || window.isFullScreen() ? window.normalGeometry().size()
                                                         : window.size();
}
}   // namespace

TProgramWindows::TProgramWindows(IPlatformServices& platform,
                                 const std::vector<std::string>& arguments,
                                 std::string settingsPath, const TProgramContext& context)
    : SettingsPath(std::move(settingsPath)) {
    MainForm = std::make_unique<TMainForm>(platform, context);
    TDocument& document = MainForm->Document;
    // The results and graph windows are windows of their own, not kept above the main window.
    ResultsForm = std::make_unique<TResultsForm>(document.Results, platform, document.NumberFormat);
    AboutForm = new TAboutForm(MainForm.get());
    MainForm->SetAboutBox(AboutForm);
    // Creating the design dialog labels the sheet with its initial design.
    ANOVAForm = new TANOVAForm(document, MainForm.get());
    MainForm->SetDesignDialog(ANOVAForm);
    GraphForm =
        std::make_unique<TGraphForm>(GraphData, GraphOptions, document.Design,
                                     document.Results.Conditions, platform, document.NumberFormat);
    GraphForm->Residuals = &document.Results.Residuals;
    ResultsForm->OnResultsChanged = [this] { GraphForm->ResultsChanged(); };
    ResultsForm->OnShowGraph = [this] { GraphForm->ShowGraph(); };
    GraphSettingsForm = new TGraphSettingsForm(GraphOptions, GraphForm.get());
    GraphSettingsForm->OnGraphOptionsChanged = [this] { GraphForm->DrawGraph(); };
    const auto dataFileName = [this] { return MainForm->Document.DataFileName; };
    ResultsForm->DataFileName = dataFileName;
    GraphForm->DataFileName = dataFileName;
    GraphForm->OnChooseGraphFont = [this] { return GraphSettingsForm->GraphFontDialog(); };
    GraphForm->OnSetup = [this](int lines) {
        GraphSettingsForm->SetNumLines(lines);
        GraphSettingsForm->exec();
    };

    MainForm->OnResults = [this] {
        if (ResultsForm->ComputeResults(MainForm->Document)) ResultsForm->ShowResults();
    };
    MainForm->OnGraph = [this] {
        if (ResultsForm->ComputeResults(MainForm->Document)) GraphForm->ShowGraph();
    };
    // Any change of the sheet, the design or the transform marks both windows out of date
    // until the next run or until the inputs are back as they were; Ctrl+R in either runs the
    // analysis again. The graph is drawn from the results' run, so both follow one stamp.
    MainForm->OnInputsChanged = [this] {
        GraphForm->SetStale(ResultsForm->CheckInputs(MainForm->Document));
    };
    ResultsForm->OnRunAgain = [this] { MainForm->OnResults(); };
    GraphForm->OnRunAgain = [this] { MainForm->OnGraph(); };
    MainForm->OnChooseGridFont = [this](QFont& font) {
        return GraphSettingsForm->GridFontDialog(font);
    };
    MainForm->OnGridFontChanged = [this](const QFont& font) { ResultsForm->SetGridFont(font); };
    MainForm->OnClosing = [this] {
        WriteSettings();
        // The program ends with the main window.
        GraphForm->close();
        ResultsForm->close();
    };

    QApplication::setWindowIcon(QIcon(QStringLiteral(":/varidex/varidex.svg")));
    // Start-up: the settings, then the file named by the first argument or the design's label.
    ReadSettings();
    // The recent-file list keeps full names, so a name relative to the starting folder is
    // made absolute before it can enter the list.
    if (!arguments.empty()) {
        const std::string& name = arguments.front();
        if (!name.empty() && !QFileInfo::exists(QString::fromStdString(name)))
            platform.ShowMessage("No such data file: " + name, TMessageKind::Error);
        MainForm->OpenTextFile(
            name.empty()
                ? name
                : QFileInfo(QString::fromStdString(name)).absoluteFilePath().toStdString());
    } else {
        MainForm->ANOVABtnLabelUpdate();
    }
    // The recent files just read belong in the menu also when the opened file is not one.
    MainForm->UpdateMRUMenu();
}

TProgramWindows::~TProgramWindows() = default;

void TProgramWindows::ReadSettings() {
    TSettings settings;
    CopyGraphOptionsToSettings(GraphOptions, settings);
    settings.RecentFiles = MainForm->Document.RecentFiles;
    settings.GraphWidth = GraphForm->width();
    settings.GraphHeight = GraphForm->height();
    settings.ResultsWidth = ResultsForm->width();
    settings.ResultsHeight = ResultsForm->height();
    if (!SettingsPath.empty() && ReadIniFile(SettingsPath, settings)) {
        CopySettingsToGraphOptions(settings, GraphOptions);
        GraphSettingsForm->LoadControls();
        MainForm->Document.RecentFiles = settings.RecentFiles;
        MainForm->resize(WindowExtent(settings.MainWidth), WindowExtent(settings.MainHeight));
        // The window opens centred at its new size.
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            MainForm->move(screen->availableGeometry().center() - MainForm->rect().center());
        GraphForm->resize(WindowExtent(settings.GraphWidth), WindowExtent(settings.GraphHeight));
        ResultsForm->resize(WindowExtent(settings.ResultsWidth),
                            WindowExtent(settings.ResultsHeight));
    }
    // The sheet always starts in the settings' font, so that the first run looks like the next.
    MainForm->FontSet(SettingsQFont(GraphOptions.SheetFont));
    ResultsForm->SetExtendedStatistics(settings.ExtendedStatistics);
}

bool TProgramWindows::WriteSettings() {
    TSettings settings;
    CopyGraphOptionsToSettings(GraphOptions, settings);
    settings.RecentFiles = MainForm->Document.RecentFiles;
    const QSize mainSize = NormalSize(*MainForm);
    settings.MainWidth = mainSize.width();
    settings.MainHeight = mainSize.height();
    const QSize graphSize = NormalSize(*GraphForm);
    settings.GraphWidth = graphSize.width();
    settings.GraphHeight = graphSize.height();
    const QSize resultsSize = NormalSize(*ResultsForm);
    settings.ResultsWidth = resultsSize.width();
    settings.ResultsHeight = resultsSize.height();
    settings.ExtendedStatistics = ResultsForm->ExtendedStatistics();
    return SettingsPath.empty() || WriteIniFile(SettingsPath, settings);
}

int RunDesktopProgram(int argc, char** argv) {
    if (!DisplayAvailable(std::getenv("QT_QPA_PLATFORM"), std::getenv("DISPLAY"),
                          std::getenv("WAYLAND_DISPLAY"))) {
        std::cerr << NoDisplayMessage << std::endl;
        return ExitCode(TExitStatus::Failed);
    }
    previousHandler = qInstallMessageHandler(StopWithoutDisplay);
    // Display scaling to the screen's resolution is on in Qt 6; fractional factors pass through.
    TVaridexApplication app(argc, argv);
    qInstallMessageHandler(previousHandler);
    QApplication::setApplicationName("Varidex");
    TQtPlatformServices services;
    app.Services = &services;
    TProgramContext context;
    context.NumberFormat = ReadLocaleNumberFormat();
    context.RecoveryFolder = RecoveryFolder();

    std::vector<std::string> arguments;
    const QStringList args = QApplication::arguments();
    // "--" before a file name only ends the options.
    const qsizetype first = args.size() > 1 && args[1] == QStringLiteral("--") ? 2 : 1;
    for (qsizetype i = first; i < args.size(); ++i) arguments.push_back(args[i].toStdString());
    int status = 0;
    {
        TProgramWindows windows(services, arguments, IniPath(), context);
        windows.MainForm->show();
        status = QApplication::exec();
    }
    app.Services = nullptr;
    return status;
}
