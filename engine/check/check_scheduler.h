#pragma once
// TMyCheck: runs a check of the marked grid rows. It resets their results,
// hands the rows out one at a time through a posted check-row event so that
// at most 6 checks run at once, checks local files and folders and settles
// excluded, malformed and unchecked URLs at once, gives every http or https
// URL its own TCheckThread, takes the workers' results back, counts, shows
// the progress, ends the check and can abort it. Main thread only; the state
// of the running check lies in the engine state (Engine()).

#include <cstdint>
#include <vector>

#include <QEvent>
#include <QObject>
#include <QPointer>

class TCheckThread;

// At most this many rows are running at a time.
inline constexpr int kMaxRunningChecks = 6;

// The posted check-row message: its row is checked by CheckSingleBookmark.
inline constexpr int kCheckRowEventType = QEvent::User + 124;

class TCheckRowEvent : public QEvent {
public:
    explicit TCheckRowEvent(int row) : QEvent(static_cast<QEvent::Type>(kCheckRowEventType)), Row(row) {}
    const int Row;
};

class TMyCheck : public QObject {
public:
    explicit TMyCheck(QObject* owner = nullptr);
    ~TMyCheck() override;

    // Makes this the program's CheckEngine; the abort flag is cleared.
    void MyInit();
    // Forgets the running workers; CheckEngine no longer points here.
    void MyFree();

    // Starts a check of the marked rows (the caller has marked them and set
    // CheckTotal). Nothing while a check runs or the grid is empty.
    void CheckAllBookmarks();
    // Checks one dispatched row (the handler of the check-row event).
    void CheckSingleBookmark(int row);
    // Aborts the running check and waits, processing events, for its end.
    void CheckAbort();
    // A worker's hand-back, on the main thread while the worker waits.
    void ThreadDone(TCheckThread* thread);

    // Where check-row events are posted: the main window, which calls
    // CheckSingleBookmark from its handler. Without one (or once it is gone)
    // this object receives them and handles them itself.
    void SetCheckRowReceiver(QObject* receiver) { checkRowReceiver_ = receiver; }
    QObject* CheckRowReceiver() const;

    // The workers whose results have not been handed back yet.
    std::vector<TCheckThread*> RunningThreads;

protected:
    bool event(QEvent* e) override;

private:
    void CheckLocal(int row);
    void StartWorker(int row);

    QPointer<QObject> checkRowReceiver_;
};

// The program's one scheduler (nullptr while there is none).
extern TMyCheck* CheckEngine;

// Posts check-row events for marked rows while fewer than 6 run, rows remain
// to be done and no abort is asked. When nothing was dispatched and nothing
// runs, the check ends.
void DispatchChecks();
// The first grid row from the lowest possibly marked row on whose bookmark is
// marked; -1 when none.
int NextMarkedRow();
// "Check: n/total" in the status bar.
void ShowCheckProgress();
// The end of every handled result while a check runs: counts, shows the
// progress, dispatches further rows or ends the check.
void CompleteRowCheck();
