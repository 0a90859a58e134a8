#include "app/QtProgram.h"

#include <QApplication>
#include <QLocale>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <new>
#include <string>

#include "app/AboutForm.h"
#include "app/CommandGuard.h"
#include "app/CommandLine.h"
#include "app/MainForm.h"
#include "app/QtPlatformServices.h"
#include "design/ANOVAForm.h"
#include "graph/GraphForm.h"
#include "prefs/GraphSettingsForm.h"
#include "prefs/Settings.h"
#include "results/ResultsForm.h"
#include "stats/NumberFormat.h"

namespace {
// The program's standard error report: a failure that no command handles itself (memory
// exhausted, a matrix misused) ends the command with one message box, and the program keeps
// running instead of terminating with the user's unsaved data.
class TVaridexApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::bad_alloc&) {
            Platform().ShowMessage("There is not enough memory for this command; it was stopped.",
                                   TMessageKind::Error);
        } catch (const std::exception& error) {
            Platform().ShowMessage(std::string("The command was stopped: ") + error.what(),
                                   TMessageKind::Error);
        }
        return false;
    }
};

// A separator as one byte: texts in cells are ASCII numbers, so a separator outside ASCII
// (such as a narrow no-break space) is taken as a blank.
char SeparatorChar(const QString& text, char fallback) {
    if (text.size() != 1) return fallback;
    const char16_t c = text[0].unicode();
    return c > 0 && c < 128 ? static_cast<char>(c) : ' ';
}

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
void ReadLocaleNumberFormat() {
    const QLocale locale = QLocale::system();
    TLocaleFormat format;
    format.DecimalSeparator = SeparatorChar(locale.decimalPoint(), '.');
    format.ThousandSeparator = SeparatorChar(locale.groupSeparator(), ',');
    SetLocaleFormat(format);
}
}  // namespace

TProgramWindows::TProgramWindows(const std::vector<std::string>& arguments) {
    MainForm = std::make_unique<TMainForm>();
    TDocument& document = MainForm->Document;
    // The results and graph windows are windows of their own, not kept above the main window.
    ResultsForm = std::make_unique<TResultsForm>(document.Results);
    AboutForm = std::make_unique<TAboutForm>(MainForm.get());
    MainForm->SetAboutBox(AboutForm.get());
    // Creating the design dialog labels the sheet with its initial design.
    ANOVAForm = std::make_unique<TANOVAForm>(document, MainForm.get());
    MainForm->SetDesignDialog(ANOVAForm.get());
    GraphForm = std::make_unique<TGraphForm>(document.Design, document.Results.Grid);
    ResultsForm->OnResultsChanged = [this] { GraphForm->ResultsChanged(); };
    ResultsForm->OnShowGraph = [this] { GraphForm->ShowGraph(); };
    GraphSettingsForm =
        std::make_unique<TGraphSettingsForm>(MainForm.get(), GraphForm.get(), GraphForm.get());
    GraphForm->OnChooseGraphFont = [this] { return GraphSettingsForm->GraphFontDialog(); };
    GraphForm->OnSetup = [this](int lines) {
        GraphSettingsForm->SetNumLines(lines);
        GraphSettingsForm->exec();
    };
    GraphSettingsForm->ResultsWindow = ResultsForm.get();

    MainForm->OnResults = [this] {
        if (ResultsForm->ComputeResults(MainForm->Document)) ResultsForm->ShowResults();
    };
    MainForm->OnGraph = [this] {
        if (ResultsForm->ComputeResults(MainForm->Document)) GraphForm->ShowGraph();
    };
    MainForm->OnChooseGridFont = [this](QFont& font) {
        return GraphSettingsForm->GridFontDialog(font);
    };
    MainForm->OnGridFontChanged = [this](const QFont& font) { ResultsForm->SetGridFont(font); };
    // The results window's own setting travels with the settings file.
    GraphSettingsForm->OnSettingsRead = [this](const TSettings& settings) {
        ResultsForm->SetExtendedStatistics(settings.ExtendedStatistics);
    };
    GraphSettingsForm->OnSettingsWrite = [this](TSettings& settings) {
        settings.ExtendedStatistics = ResultsForm->ExtendedStatistics();
    };
    MainForm->OnClosing = [this] {
        GraphSettingsForm->WriteIniFile();
        // The program ends with the main window.
        GraphForm->close();
        ResultsForm->close();
    };

    // Reads the settings, then opens the file named by the first argument or labels the design.
    GraphSettingsForm->FormCreate(arguments);
}

TProgramWindows::~TProgramWindows() {
    // The dialogs are children of the main window: release them before it.
    if (MainForm) {
        MainForm->SetDesignDialog(nullptr);
        MainForm->SetAboutBox(nullptr);
        MainForm->OnResults = nullptr;
        MainForm->OnGraph = nullptr;
        MainForm->OnChooseGridFont = nullptr;
        MainForm->OnGridFontChanged = nullptr;
        MainForm->OnClosing = nullptr;
    }
    // The settings dialog is a child of the graph window.
    GraphSettingsForm.reset();
    GraphForm.reset();
    ANOVAForm.reset();
    AboutForm.reset();
    ResultsForm.reset();
    MainForm.reset();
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
    SetPlatform(&services);
    ReadLocaleNumberFormat();

    std::vector<std::string> arguments;
    const QStringList args = QApplication::arguments();
    for (qsizetype i = 1; i < args.size(); ++i) arguments.push_back(args[i].toStdString());
    int status = 0;
    {
        TProgramWindows windows(arguments);
        windows.MainForm->show();
        status = QApplication::exec();
    }
    SetPlatform(nullptr);
    return status;
}
