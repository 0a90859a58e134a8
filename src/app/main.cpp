// Program entry: the command-line tool when options are given, otherwise the desktop program.
#include <QApplication>
#include <QMainWindow>
#include <cstring>
#include <iostream>

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
        std::cout << "Varidex " << VARIDEX_VERSION << '\n';
        return 0;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName("Varidex");
    QMainWindow window;
    window.setWindowTitle("Varidex");
    window.show();
    return app.exec();
}
