// bvedge: the browser helper program. Started by the main program with
// /cmd="<job file>", it loads the job's URL in a headless browser engine and
// writes what it saw over the job file, then the marker. Started without a
// job it runs in developer mode on "bvedge_dev.ini" beside it. Modules start
// in dependency order at the top of main() and end in reverse order.

#include <QApplication>
#include <QStyleFactory>

#include <curl/curl.h>

#include <csignal>
#include <cstdlib>
#include <memory>

#include "controls/form_preparation.h"
#include "controls/message_box_hook.h"
#include "controls/task_dialog.h"
#include "diagnostics/exception_reporter.h"
#include "diagnostics/reporter_startup.h"
#include "diagnostics/system_info.h"
#include "diagnostics/thread_tracer.h"
#include "diagnostics/trace_developer.h"
#include "engine/check/trace_point_stubs.h"
#include "foundation/colors.h"
#include "foundation/command_line_values.h"
#include "foundation/file_paths.h"
#include "foundation/file_queries.h"
#include "foundation/message_boxes.h"
#include "foundation/module_startup.h"
#include "foundation/regex_functions.h"
#include "foundation/string_case.h"
#include "helper/bvedge_main_form.h"
#include "helper/job_exchange.h"
#include "platform/command_line.h"
#include "platform/headless_browser.h"

namespace {

// The program-wide values, set once at start.
std::string JobFileName;
bool DevMode = false;
std::string JobCacheDir;
std::string JobUrl;

// Takes the job from the command line, or the developer's file beside the
// program; without either the program ends here.
void ReadCommandFile() {
    std::string line = ProcessCommandLine();
    JobFileName = GetCmdLineValue(line, "cmd");
    if (JobFileName.empty()) {
        JobFileName = ProgramDir() + "bvedge_dev.ini";
        DevMode = true;
    }
    TEdgeJob job;
    if (!MyFileExists(JobFileName) || !ReadEdgeJob(JobFileName, job)) {
        ShowInfoMessageSystemModal("QV-Brokvine Help Tool");
        TerminateSelf();
    }
    JobCacheDir = job.cacheDir;
    JobUrl = job.url;
}

}  // namespace

int main(int argc, char* argv[]) {
    SetProcessCommandLine(argc, argv);
    // Messages of every layer, also of the start-up checks, reach the user
    // as message boxes where a screen can show them.
    InstallMessageBoxHook();
    // libcurl once per process, before any thread can make a request.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    std::signal(SIGPIPE, SIG_IGN);

    // Diagnostics first: developer mode, the tracer, the engine's trace points.
    InitTraceDeveloperMode();
    InitSystemInfo();
    MyTraceInit();
    // The call-stack and crash-report modes end the process here.
    StartExceptionReporter(argc, argv);
    RegisterEngineTracePoints();

    BuildLowerCaseTable();
    // The start-up forgets the measured label height.
    SetMyToolInitHooks(ResetMinLabelHeight, {});
    MyToolInit();

    ReadCommandFile();

    // A job needs no screen: without one the form lives on the offscreen
    // platform and boxes go to stderr.
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((display == nullptr || *display == '\0') && (wayland == nullptr || *wayland == '\0') &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    TMyExceptApplication app(argc, argv);
    QApplication::setApplicationName("QV-Brokvine");
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    ApplyLightPalette();
    SetRegexErrorDisplay(&MyShowMessage);

    // The engine starts while the form is built; the form waits for it. Its
    // pipe is read by the application's event loop, so it comes after the
    // application object.
    auto loader = std::make_unique<TWVLoader>();
    loader->UserDataFolder = JobCacheDir;
    loader->StartWebView2();

    TEdgeRun run;
    run.jobFileName = JobFileName;
    run.devMode = DevMode;
    run.jobCacheDir = JobCacheDir;
    run.jobUrl = JobUrl;
    auto form = std::make_unique<TfrmBVEdgeMain>(run, *loader);
    QObject::connect(form.get(), &TfrmBVEdgeMain::closed, &app, [] { QCoreApplication::quit(); });
    if (DevMode)
        form->show();
    else
        // A job's form is never shown; its timers and heartbeat still run.
        form->FormShow();

    const int rc = QApplication::exec();

    form.reset();
    // A job's browser has nothing left to do and its data folder is thrown
    // away: it is ended at once instead of shutting down in order, which
    // would keep the runner waiting. The developer's browser is asked to
    // close, then reaped, as the loader does.
    if (!DevMode) loader->Pipe().Close(0);
    loader.reset();
    MyToolDone();
    MyTraceDone();
    return rc;
}
