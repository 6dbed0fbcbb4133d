#pragma once
// A headless world for check tests: the engine state in a private folder,
// counted check clients, a grid that records every result pair
// written into a row, a main window stand-in, the scheduler, and a fake
// browser-recheck runner that answers per URL. Every wait processes events (the workers hand back through the
// main thread) and has generous bounds.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <QApplication>

#include "engine/check/check_lock.h"
#include "engine/check/check_scheduler.h"
#include "engine/check/check_thread.h"
#include "engine/check/recheck_runner.h"
#include "engine/engine_state.h"
#include "engine/http/my_win_inet.h"
#include "engine/sources/bookmark_list.h"
#include "engine/sources/bookmark_rows.h"
#include "engine/engine_test_env.h"
#include "foundation/string_case.h"
#include "support/http_test_server.h"
#include "support/main_window_grid.h"
#include "support/main_window_recorder.h"

namespace bvtest {

using TPair = std::pair<std::string, std::string>;

// A grid row that notes each pair written: the status text cell is written
// after the status code cell, so a non-empty status text completes a pair
// (the "checking..." mark of a running row aside).
class RecordingRow : public IResultGridRow {
public:
    RecordingRow(IResultGridRow* inner, int statusColumn, int textColumn)
        : inner_(inner), statusColumn_(statusColumn), textColumn_(textColumn) {}

    void SetCellText(int column, std::string_view text) override {
        inner_->SetCellText(column, text);
        if (column == textColumn_ && !text.empty() && text != "checking...")
            pairs.emplace_back(inner_->GetCellText(statusColumn_), std::string(text));
    }
    std::string GetCellText(int column) const override { return inner_->GetCellText(column); }
    void SetCellImageIndex(int column, int index) override { inner_->SetCellImageIndex(column, index); }
    int GetCellImageIndex(int column) const override { return inner_->GetCellImageIndex(column); }
    void* Data() const override { return inner_->Data(); }
    void SetData(void* data) override { inner_->SetData(data); }

    std::vector<TPair> pairs;

private:
    IResultGridRow* inner_;
    int statusColumn_;
    int textColumn_;
};

class RecordingGrid : public IResultGrid {
public:
    IResultGridRow* AddItem() override {
        const TGridColumns c;
        rows_.push_back(std::make_unique<RecordingRow>(inner_.AddItem(), c.colStatus, c.colStatusText));
        return rows_.back().get();
    }
    void Clear() override {
        inner_.Clear();
        rows_.clear();
    }
    IResultGridRow* GetItem(int index) const override { return Row(index); }
    int GetCount() const override { return static_cast<int>(rows_.size()); }
    bool IsSelected(const IResultGridRow* row) const override { return selected_.count(row) > 0; }
    void BeginUpdate() override { inner_.BeginUpdate(); }
    void EndUpdate() override { inner_.EndUpdate(); }
    void SetAllowSort(bool allow) override { inner_.SetAllowSort(allow); }
    void ClearSortColumn() override { inner_.ClearSortColumn(); }
    void SetColumnVisible(int column, bool visible) override { inner_.SetColumnVisible(column, visible); }
    void SaveColumnWidthToIni(const std::string& file, std::string_view section) override {
        inner_.SaveColumnWidthToIni(file, section);
    }

    RecordingRow* Row(int index) const {
        if (index < 0 || index >= GetCount()) return nullptr;
        return rows_[static_cast<std::size_t>(index)].get();
    }
    void Select(int index) { selected_[Row(index)] = true; }
    bool AllowSort() const { return inner_.aaa_AllowSort(); }
    int UpdateDepth() const { return inner_.UpdateCount(); }

private:
    MainWindowGrid inner_;
    std::vector<std::unique_ptr<RecordingRow>> rows_;
    std::map<const IResultGridRow*, bool> selected_;
};

// The browser recheck: answers per URL, counts the calls.
class FakeRecheckRunner {
public:
    struct TAnswer {
        std::int32_t status = 0;
        std::string finalUrl;
        std::string page;
    };

    FakeRecheckRunner() {
        previous_ =
            SetEdgeHelperRunner([this](const std::string& url, std::int32_t& status, std::string& finalUrl,
                                       std::string& headers, std::string& page, const TEdgeAbortPredicate& aborted) {
                std::lock_guard guard(lock_);
                ++calls_[url];
                abortAnswers_[url] = aborted ? (aborted() ? 1 : 0) : -1;
                const auto it = answers_.find(url);
                if (it == answers_.end()) return;
                status = it->second.status;
                finalUrl = it->second.finalUrl;
                headers = "HTTP/1.1 " + std::to_string(status) + " X";
                page = it->second.page;
            });
    }
    ~FakeRecheckRunner() { SetEdgeHelperRunner(std::move(previous_)); }
    FakeRecheckRunner(const FakeRecheckRunner&) = delete;
    FakeRecheckRunner& operator=(const FakeRecheckRunner&) = delete;

    void Answer(const std::string& url, TAnswer answer) {
        std::lock_guard guard(lock_);
        answers_[url] = std::move(answer);
    }
    std::map<std::string, int> Calls() const {
        std::lock_guard guard(lock_);
        return calls_;
    }
    // Per URL what the last call's abort predicate answered: 1 True, 0
    // False, -1 no predicate.
    std::map<std::string, int> AbortAnswers() const {
        std::lock_guard guard(lock_);
        return abortAnswers_;
    }
    int TotalCalls() const {
        std::lock_guard guard(lock_);
        int n = 0;
        for (const auto& [url, count] : calls_) n += count;
        return n;
    }

private:
    mutable std::mutex lock_;
    std::map<std::string, TAnswer> answers_;
    std::map<std::string, int> calls_;
    std::map<std::string, int> abortAnswers_;
    TEdgeHelperRunner previous_;
};

// Check clients from the engine's factory, counted. (A refused or unknown
// host ends its request at once with any client: a failed send waits for
// nothing.)
class QuickClients {
public:
    QuickClients() {
        Engine().CheckClientFactory = [this] {
            ++made;
            return std::make_unique<TMyWinInet>();
        };
    }
    ~QuickClients() { Engine().CheckClientFactory = nullptr; }
    QuickClients(const QuickClients&) = delete;
    QuickClients& operator=(const QuickClients&) = delete;

    std::atomic<int> made{0};
};

// A page that passes every content test with "OK".
inline std::string NormalPage(std::string_view title = "Welcome") {
    return "<html><head><title>" + std::string(title) +
           "</title></head><body><p>Some ordinary text of a page.</p></body></html>";
}

// Processes events until the condition holds; False after timeoutMs.
template <typename Condition>
bool WaitWithEvents(Condition condition, int timeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

class CheckWorld {
public:
    CheckWorld() : check(nullptr) {
        TEngineState& s = Engine();
        s.Ui.Grid = &grid;
        s.Ui.MainWindow = &window;
        s.Ui.SetBusyCursorHook = [this](int mode) { cursorModes.push_back(mode); };
        s.Ui.TaskDlgButtonsHook = [this](std::string_view title, std::string_view text,
                                         const std::vector<std::string>& buttons) {
            dialogs.push_back({std::string(title), std::string(text), buttons});
            return dialogAnswer;
        };
        CreateBookmarkList();
        check.MyInit();
    }
    ~CheckWorld() {
        // Nothing of a check may outlive the world.
        if (Engine().IsCheckRunning) check.CheckAbort();
        WaitForWorkersGone();
        check.MyFree();
        Engine().Ui = TEngineUi();
    }
    CheckWorld(const CheckWorld&) = delete;
    CheckWorld& operator=(const CheckWorld&) = delete;

    // One row per URL, in this order; returns the first new row's index.
    int AddRows(const std::vector<std::string>& urls) {
        const int first = grid.GetCount();
        for (const std::string& url : urls) AddBookmark("", url, url, "", "", "");
        return first;
    }

    // What the main window does before it starts a check of all rows.
    void StartCheck(bool all = true) {
        grid.SetAllowSort(false);
        Engine().CheckTotal = MarkRowsForCheck(all);
        check.CheckAllBookmarks();
    }
    bool WaitForCheckEnd(int timeoutMs = 120000) {
        return WaitWithEvents([] { return !Engine().IsCheckRunning; }, timeoutMs);
    }
    bool WaitForWorkersGone(int timeoutMs = 60000) {
        return WaitWithEvents(
            [this] { return check.findChildren<TCheckThread*>().isEmpty(); }, timeoutMs);
    }
    // Starts a check of all rows and waits for its end and its workers.
    void RunCheck() {
        StartCheck();
        ASSERT_TRUE(WaitForCheckEnd());
        ASSERT_TRUE(WaitForWorkersGone());
    }

    TBookmark* BookmarkAt(int row) const { return BookmarkOfRow(grid.GetItem(row)); }
    TPair FirstPair(int row) const {
        const RecordingRow* r = grid.Row(row);
        return r->pairs.empty() ? TPair{"<none>", "<none>"} : r->pairs.front();
    }
    TPair FinalPair(int row) const {
        const TBookmark* b = BookmarkAt(row);
        return {b->StatusCode, b->StatusText};
    }
    TPair CellPair(int row) const {
        const TGridColumns c;
        return {grid.Row(row)->GetCellText(c.colStatus), grid.Row(row)->GetCellText(c.colStatusText)};
    }
    int Image(int row) const { return grid.Row(row)->GetCellImageIndex(TGridColumns().colImage); }

    struct TDialog {
        std::string title;
        std::string text;
        std::vector<std::string> buttons;
    };

    EngineTestEnv env;
    QuickClients clients;
    RecordingGrid grid;
    InMemoryMainWindow window;
    TMyCheck check;
    std::vector<int> cursorModes;
    std::vector<TDialog> dialogs;
    int dialogAnswer = 1;
};

// The test program's start: an application object for the event loop and
// the HTTP client's process set-up.
inline int RunCheckTests(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    InitHttpTestProcess();
    BuildLowerCaseTable();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

}  // namespace bvtest
