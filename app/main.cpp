// brokvine: the main program's start. Modules start in dependency order at the
// top of main() and end in reverse order at normal exit.

#include <QApplication>
#include <QStyleFactory>

#include <curl/curl.h>

#include <csignal>
#include <cstdlib>

#include "app/main_window.h"
#include "app/single_instance.h"
#include "controls/form_preparation.h"
#include "controls/message_box_hook.h"
#include "controls/task_dialog.h"
#include "diagnostics/exception_reporter.h"
#include "diagnostics/reporter_startup.h"
#include "diagnostics/system_info.h"
#include "diagnostics/thread_tracer.h"
#include "diagnostics/trace_developer.h"
#include "engine/check/trace_point_stubs.h"
#include "engine/http/ztool_dll.h"
#include "foundation/colors.h"
#include "foundation/module_startup.h"
#include "foundation/regex_functions.h"
#include "foundation/string_case.h"
#include "platform/command_line.h"

int main(int argc, char* argv[]) {
    SetProcessCommandLine(argc, argv);
    // Messages of every layer, also of the start-up checks, reach the user
    // as message boxes where a screen can show them.
    InstallMessageBoxHook();
    // libcurl once per process, before any thread can make a request.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    // A peer that closes a socket must not end the program.
    std::signal(SIGPIPE, SIG_IGN);

    // Diagnostics first: developer mode, the tracer, the engine's trace points.
    InitTraceDeveloperMode();
    InitSystemInfo();
    MyTraceInit();
    // The call-stack and crash-report modes end the process here.
    StartExceptionReporter(argc, argv);
    RegisterEngineTracePoints();

    // Foundation: case table first, then the module start-up.
    BuildLowerCaseTable();
    // The start-up forgets the measured label height.
    SetMyToolInitHooks(ResetMinLabelHeight, {});
    MyToolInit();
    CheckHelperDllVersion();

    // One copy per user: a second start ends here, silently.
    CheckSingleInstance("QV-Brokvine");

    // Pixel values are 96-dpi design values that we scale ourselves.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    TMyExceptApplication app(argc, argv);
    QApplication::setApplicationName("QV-Brokvine");
    // One light look whatever the desktop's theme: the own controls draw
    // only the light table's colours.
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    ApplyLightPalette();
    // From here on regular-expression errors show in the own message dialog
    // (before, they reach the answer hook).
    SetRegexErrorDisplay(&MyShowMessage);

    // The one window the program makes by itself; every other is a dialog.
    auto* form = new TfrmMain();
    form->show();
    QApplication::exec();
    // Nothing runs after the window but the modules' ends: a large list is
    // not freed bookmark by bookmark first.
    form->SetEndsWithProcess();
    delete form;

    MyToolDone();
    MyTraceDone();
    ReleaseSingleInstance();
    return 0;
}
