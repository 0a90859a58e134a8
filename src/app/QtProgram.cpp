#include "app/QtProgram.h"

#include <QApplication>
#include <QLocale>

#include "app/AboutForm.h"
#include "app/MainForm.h"
#include "app/QtPlatformServices.h"
#include "design/ANOVAForm.h"

namespace {
// A separator as one byte: texts in cells are ASCII numbers, so a separator outside ASCII
// (such as a narrow no-break space) is taken as a blank.
char SeparatorChar(const QString& text, char fallback) {
    if (text.size() != 1) return fallback;
    const char16_t c = text[0].unicode();
    return c > 0 && c < 128 ? static_cast<char>(c) : ' ';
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
    AboutForm = std::make_unique<TAboutForm>(MainForm.get());
    MainForm->SetAboutBox(AboutForm.get());
    // Creating the design dialog labels the sheet with its initial design.
    ANOVAForm = std::make_unique<TANOVAForm>(MainForm->Document, MainForm.get());
    MainForm->SetDesignDialog(ANOVAForm.get());

    // Reading the settings (recent files, window size, grid font) belongs here.
    if (!arguments.empty()) {
        MainForm->OpenTextFile(arguments.front());
    } else {
        MainForm->ANOVABtnLabelUpdate();
        MainForm->UpdateMRUMenu();
    }
}

TProgramWindows::~TProgramWindows() {
    // The dialogs are children of the main window: release them before it.
    if (MainForm) {
        MainForm->SetDesignDialog(nullptr);
        MainForm->SetAboutBox(nullptr);
    }
    ANOVAForm.reset();
    AboutForm.reset();
    MainForm.reset();
}

int RunDesktopProgram(int argc, char** argv) {
    // Display scaling to the screen's resolution is on in Qt 6; fractional factors pass through.
    QApplication app(argc, argv);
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
