// brokvine: the main program's start. Modules start in dependency order at the
// top of main() and end in reverse order at normal exit.

#include <QApplication>
#include <QMainWindow>
#include <QStyleFactory>

#include <csignal>
#include <cstdlib>

#include "foundation/module_startup.h"
#include "foundation/string_case.h"

int main(int argc, char* argv[]) {
    // A peer that closes a socket must not end the program.
    std::signal(SIGPIPE, SIG_IGN);

    // Foundation: case table first, then the module start-up.
    BuildLowerCaseTable();
    MyToolInit();

    // Pixel values are 96-dpi design values that we scale ourselves.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QApplication app(argc, argv);
    QApplication::setApplicationName("QV-Brokvine");
    QApplication::setStyle(QStyleFactory::create("Fusion"));

    QMainWindow window;
    window.setWindowTitle("QV-Brokvine 7.1");
    window.resize(900, 600);
    window.show();

    const int rc = QApplication::exec();

    MyToolDone();
    return rc;
}
