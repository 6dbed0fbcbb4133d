#pragma once
// Runs the helper's form in-process on one job against the real headless
// Chromium: the job file as the runner writes it, the loader started as the
// program starts it, the hidden form of a job, and the result read back as
// the runner reads it.

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTimer>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "diagnostics/exception_reporter.h"
#include "foundation/crc32.h"
#include "foundation/file_delete.h"
#include "foundation/file_queries.h"
#include "foundation/file_paths.h"
#include "foundation/module_startup.h"
#include "foundation/simple_ini.h"
#include "helper/bvedge_main_form.h"
#include "platform/headless_browser.h"
#include "platform/private_temp.h"
#include "support/test_support.h"

namespace bvtest {

struct TEdgeOutcome {
    bool closed = false;
    bool marker = false;
    std::int32_t status = -1;
    std::string finalUrl;
    std::string headers;
    std::string html;
    // The checked values as the file holds them.
    std::string rawHeader;
    std::string rawMem;
    // The file still has the request's keys (nothing was written over it).
    bool jobUntouched = false;
};

// Job waits that keep a test short; the settling stays as the program has it.
inline TEdgeWaits ShortWaits() {
    TEdgeWaits waits;
    waits.navigationMs = 20000;
    waits.htmlMs = 5000;
    return waits;
}

// While it lives, TMPDIR is a short private folder, as the program's runner
// gives its helper one: the browser's socket below it fits whatever TMPDIR
// the tests run under.
class TBrowserTmpDir {
public:
    TBrowserTmpDir() : path_(MakePrivateTempFolder("bv", kBrowserTempFolderMax)) {
        if (path_.empty()) {
            ADD_FAILURE() << "no short private folder";
            return;
        }
        if (const char* old = std::getenv("TMPDIR")) old_ = old;
        ::setenv("TMPDIR", path_.c_str(), 1);
    }
    ~TBrowserTmpDir() {
        if (path_.empty()) return;
        if (old_)
            ::setenv("TMPDIR", old_->c_str(), 1);
        else
            ::unsetenv("TMPDIR");
        DeleteFolderContents(path_, true);
    }
    TBrowserTmpDir(const TBrowserTmpDir&) = delete;
    TBrowserTmpDir& operator=(const TBrowserTmpDir&) = delete;

private:
    std::string path_;
    std::optional<std::string> old_;
};

class EdgeFormTest : public ::testing::Test {
public:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "edge_form_test";
        static char* argv[] = {name, nullptr};
        if (QCoreApplication::instance() == nullptr) new TMyExceptApplication(argc, argv);
        // As in the program: a browser that has gone makes a write fail.
        std::signal(SIGPIPE, SIG_IGN);
        MyToolInit();
        // The reporter's own start-up notice comes now, not inside a test
        // that counts boxes.
        EnsureMyExcept();
    }

protected:
    void TearDown() override {
        // A job's close leaves the reporter in its terminate mode.
        if (MyExcept) MyExcept->TerminateMode = false;
    }

    std::string JobFile() const { return dir.File("temp/job.ini"); }
    std::string CacheDir() const { return dir.File("edgedata/job"); }

    // Builds the form on a job for `url` and runs the event loop until the
    // form closes (or `limitMs` passed). `prepare` sees the form and the
    // loader before the form starts waiting for the engine.
    TEdgeOutcome Run(const std::string& url, const TEdgeWaits& waits = ShortWaits(),
                     const std::function<void(TfrmBVEdgeMain&, TWVLoader&)>& prepare = {}, int limitMs = 45000) {
        ForceDirs(dir.File("temp"));
        TMySimpleIni job;
        job.WriteString("configdir", dir.Path());
        job.WriteString("tempdir", dir.File("temp"));
        job.WriteString("cachedir", CacheDir());
        job.WriteString("url", url);
        job.SaveToFile(JobFile());

        TEdgeRun run;
        run.jobFileName = JobFile();
        run.jobCacheDir = CacheDir();
        run.jobUrl = url;
        run.waits = waits;
        TWVLoader loader;
        loader.UserDataFolder = CacheDir();
        loader.BrowserProgram = browserProgram;
        loader.StartWebView2();
        TEdgeOutcome outcome;
        {
            TfrmBVEdgeMain form(run, loader);
            if (prepare) prepare(form, loader);
            QEventLoop loop;
            QObject::connect(&form, &TfrmBVEdgeMain::closed, &loop, [&] {
                outcome.closed = true;
                loop.quit();
            });
            QTimer::singleShot(limitMs, &loop, &QEventLoop::quit);
            form.FormShow();
            loop.exec();
        }
        // As the program ends a job's browser: at once, also one that has
        // stopped answering.
        loader.Pipe().Close(0);
        TMySimpleIni result;
        result.LoadFromFile(JobFile());
        outcome.marker = MyFileExists(ChangeFileExt(JobFile(), ".done"));
        outcome.jobUntouched = !result.ReadString("url", "").empty();
        outcome.status = result.ReadInteger("Statuscode", -1);
        outcome.finalUrl = result.ReadString("UrlAfterCheck", "");
        outcome.rawHeader = result.ReadString("Header", "");
        outcome.rawMem = result.ReadString("Mem", "");
        outcome.headers = DecodeCheckedValue(outcome.rawHeader);
        outcome.html = DecodeCheckedValue(outcome.rawMem);
        return outcome;
    }

    TempDir dir;
    const TBrowserTmpDir browserTmp;
    // The engine Run starts.
    std::string browserProgram = "chromium";
};

}  // namespace bvtest
