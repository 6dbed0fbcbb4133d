// bvedge: the browser helper program's start. Modules start in dependency
// order at the top of main() and end in reverse order at normal exit.

#include <QApplication>
#include <QMainWindow>
#include <QStyleFactory>

#include <csignal>

#include "foundation/module_startup.h"
#include "foundation/string_case.h"

int main(int argc, char* argv[]) {
    std::signal(SIGPIPE, SIG_IGN);

    BuildLowerCaseTable();
    MyToolInit();

    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QApplication app(argc, argv);
    QApplication::setApplicationName("QV-Brokvine");
    QApplication::setStyle(QStyleFactory::create("Fusion"));

    QMainWindow window;
    window.setWindowTitle("QV-Brokvine Help Tool");
    window.resize(800, 600);
    window.show();

    const int rc = QApplication::exec();

    MyToolDone();
    return rc;
}
