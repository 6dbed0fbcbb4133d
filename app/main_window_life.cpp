// The main window's life: FormCreate brings the engine up and binds it to
// the window, FormShow places the window and reads the command line, the
// first idle moment after the first activation loads the source (and starts
// the command line's check), and a close saves and cleans up, after asking
// and waiting when a check runs.

#include <QAbstractEventDispatcher>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>

#include <chrono>
#include <thread>

#include <memory>

#include "app/field_dialogs.h"
#include "app/main_window.h"
#include "app/website_dialog.h"
#include "controls/form_placement.h"
#include "controls/form_preparation.h"
#include "controls/main_form.h"
#include "controls/open_file_dialog.h"
#include "controls/qv_tool_bar.h"
#include "controls/task_dialog.h"
#include "diagnostics/exception_reporter.h"
#include "engine/check/check_lock.h"
#include "engine/check/check_scheduler.h"
#include "engine/check/edge_cache_cleanup.h"
#include "engine/check/recheck_runner.h"
#include "engine/engine_state.h"
#include "engine/sources/bookmark_list.h"
#include "engine/sources/bookmark_rows.h"
#include "engine/sources/bookmark_sources.h"
#include "engine/sources/last_status.h"
#include "engine/sources/program_paths.h"
#include "engine/sources/program_settings.h"
#include "engine/sources/source_names.h"
#include "foundation/busy_cursor.h"
#include "foundation/command_line_values.h"
#include "foundation/dpi_scaling.h"
#include "foundation/file_delete.h"
#include "foundation/ini_file.h"
#include "foundation/message_boxes.h"
#include "foundation/module_startup.h"
#include "foundation/string_routines.h"
#include "foundation/system_version.h"
#include "platform/answer_hook.h"
#include "views/next_grid.h"

std::string TfrmMain::IniFileName() const { return Engine().DataDir + "/brokvine.ini"; }

std::chrono::steady_clock::time_point TfrmMain::Now() const {
    return CloseWaitClock ? CloseWaitClock() : std::chrono::steady_clock::now();
}

void TfrmMain::CheckWindowsVersion() {
    if (GetWindowsVersion() >= 10) return;
    ShowInfoMessageSystemModal("Windows version not supported." + std::string(CRLF) + std::string(CRLF) +
                               "QV-Brokvine requires Windows 10 or later.");
    TerminateSelf();
}

void TfrmMain::BindEngine() {
    TEngineUi& ui = Engine().Ui;
    ui.Grid = ngBookmarks;
    ui.Columns = Columns();
    ui.MainWindow = this;
    ui.TaskDlgButtonsHook = [](std::string_view title, std::string_view text, const std::vector<std::string>& buttons) {
        // A dialog closed without a button (Esc) answers 0.
        const int result = MyTaskDlgButtons(std::string(title), std::string(text), buttons);
        return result < 1 ? 0 : result;
    };
    ui.ShowInfoMessageHook = [](std::string_view text) { ShowInfoMessage(std::string(text)); };
    ui.SetBusyCursorHook = [](int mode) { SetBusyCursor(mode); };
    ui.OpenFileDialogHook = [this](std::string_view folder, std::string_view filter) {
        return OpenFileDialog(this, std::string(folder), std::string(filter), true);
    };
    // The field dialog reads the header of the file just loaded; only its
    // choice counts, not how it was closed.
    ui.FieldIndexHook = [this](std::string_view source) {
        std::unique_ptr<TFieldChoiceDialog> dialog;
        if (source == kSourceTabFile)
            dialog = std::make_unique<TdlgTabFields>(this);
        else
            dialog = std::make_unique<TdlgCsvFields>(this);
        dialog->exec();
        return static_cast<int>(dialog->FieldIndex());
    };
    ui.WebsiteDialogHook = [this] { return ExecuteWebsiteDialog(this); };
}

void TfrmMain::UnbindEngine() {
    TEngineUi& ui = Engine().Ui;
    if (ui.Grid == ngBookmarks) ui.Grid = nullptr;
    if (ui.MainWindow == this) ui.MainWindow = nullptr;
    ui.TaskDlgButtonsHook = nullptr;
    ui.ShowInfoMessageHook = nullptr;
    ui.SetBusyCursorHook = nullptr;
    ui.OpenFileDialogHook = nullptr;
    ui.FieldIndexHook = nullptr;
    ui.WebsiteDialogHook = nullptr;
    if (checkEngine_ != nullptr) checkEngine_->SetCheckRowReceiver(nullptr);
}

void TfrmMain::FormCreate() {
    CheckWindowsVersion();
    HandleTestBuildParam();
    PrepareFormOnCreate(this);
    idleBusy_ = false;
    imageListsSaved_ = false;
    Engine().CurrentSource.clear();
    activated_ = false;
    firstLoadDone_ = false;
    SetApplicationTitle("QV-Brokvine");
    SetMainForm(this);
    BindEngine();
    InitProgramPaths();
    // The program works on, but the user must know that nothing will last.
    if (!IsDataFolderWritable())
        ShowInfoMessage(TranslateText("The data folder cannot be written:") + std::string(CRLF) + Engine().DataDir +
                        std::string(CRLF) + TranslateText("Settings and check results will not be saved."));
    const std::string errorLog = Engine().DataDir + "/brokvine.err";
    if (MyExcept != nullptr) MyExcept->SetLogFileName(errorLog);
    DeleteFileIfOlderThan(errorLog, 7);
    LoadSettings();
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) {
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
            bool done = true;
            AppIdle(done);
        });
    }
    SetCaptions();
    CreateBookmarkList();
    checkEngine_ = new TMyCheck(this);
    checkEngine_->MyInit();
    checkEngine_->SetCheckRowReceiver(this);
    pbCloseDuplicates->hide();
    KillStaleHelpers();
    RemoveLeftoverJobFolders();
    CleanupEdgeCacheDirs(true);
}

void TfrmMain::FormShow() {
    PrepareFormOnShow(this);
    ScaleImageLists();
    TrackScreen();

    {
        // Each value is applied at once, so the defaults of left and top
        // centre the window as it is then sized.
        const TMyIniFile ini(IniFileName());
        resize(ini.ReadInteger("Window", "width", ScaleForDpi(800)), height());
        resize(width(), ini.ReadInteger("Window", "height", ScaleForDpi(600)));
        const QScreen* screen = QGuiApplication::primaryScreen();
        const QSize screenSize = screen != nullptr ? screen->geometry().size() : QSize(0, 0);
        // Left and top are the frame's, as they were saved.
        MoveFormFrame(this, ini.ReadInteger("Window", "left", (screenSize.width() - width()) / 2),
                      ini.ReadInteger("Window", "top", (screenSize.height() - height()) / 2));
        // Saved on another screen, or at another scale, the bounds may lie
        // partly off this one: a window the user cannot reach is moved.
        KeepRestoredFormOnScreen(this);
        maximizeOnActivate_ = ini.ReadInteger("Window", "state", -1) == 2;
    }

    ngBookmarks->LoadColumnWidthFromIni(IniFileName(), "MainWindow");
    ngBookmarks->SetColumnWidth(colImage, ScaleForDpi(20));

    UpdateSourceCaption();
    UpdateMenus();
    SetStatusText("");
    DeleteFilesOlderThan(Engine().ReportDir, "*", 3);
    ParseCommandLine();
    // The source button keeps one width whatever source it names.
    pbOpen->setFixedWidth(200);
    QVToolbar1->UpdateButtons();
}

void TfrmMain::FormActivate() {
    if (!activated_ && maximizeOnActivate_) {
        maximizeOnActivate_ = false;
        showMaximized();
    }
    activated_ = true;
}

void TfrmMain::AppIdle(bool& Done) {
    Done = true;
    if (idleBusy_) return;
    idleBusy_ = true;
    struct TClear {
        bool& flag;
        ~TClear() { flag = false; }
    } clear{idleBusy_};
    if (activated_ && !firstLoadDone_) {
        firstLoadDone_ = true;
        // Queued: the load may show dialogs, which must not run inside the
        // dispatcher's signal.
        QMetaObject::invokeMethod(
            this, [this] { FirstLoad(); }, Qt::QueuedConnection);
    }
}

void TfrmMain::LoadCurrentSource() {
    LoadBookmarks();
    UpdateSourceCaption();
    UpdateMenus();
    SetStatusText("");
    ngBookmarks->SelectFirstItem();
    ngBookmarks->SetFocus();
}

void TfrmMain::FirstLoad() {
    LoadCurrentSource();
    alwaysOnTop_ = IniReadBool(IniFileName(), "General", "AlwaysOnTop", false);
    mnuAlwaysOnTop->setChecked(alwaysOnTop_);
    if (alwaysOnTop_) ApplyAlwaysOnTop();
    TEngineState& s = Engine();
    if (s.CmdLineCheck) {
        s.CmdLineCheck = false;
        ActionCheckAll->trigger();
    }
}

void TfrmMain::ApplyAlwaysOnTop() {
    // Changing the flag hides the window; it comes back where it was.
    const QPoint at = pos();
    setWindowFlag(Qt::WindowStaysOnTopHint, alwaysOnTop_);
    move(at);
    show();
}

bool TfrmMain::WaitForCheckStop() {
    const auto start = Now();
    const auto limit = start + std::chrono::milliseconds(kCloseWaitMs);
    while (!(limit < Now()) && Engine().IsCheckRunning) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return !Engine().IsCheckRunning;
}

void TfrmMain::SaveAndCleanUp(bool folders) {
    const TEngineState& s = Engine();
    SaveLastStatus(s.CurrentSource);
    SaveSettings();
    if (!folders) return;
    // Helpers first: a helper still running would write its result into the
    // emptied temp folder, and its browser into its data folder.
    KillStaleHelpers();
    DeleteFolderContents(s.TempDir, false);
    DeleteFilesOlderThan(s.ReportDir, "*", 3);
    CleanupEdgeCacheDirs(true);
    DeleteFolderContents(s.EdgeDataDir, false);
}

void TfrmMain::FormCloseQuery(bool& CanClose) {
    CanClose = true;
    if (Engine().IsCheckRunning) {
        const int answer = AskYesNoCancel(TranslateText("A check is currently running.") + std::string(CRLF) +
                                          std::string(CRLF) + TranslateText("Close QV-Brokvine now?"));
        if (answer != IDYES) {
            CanClose = false;
            return;
        }
        SetCheckAbort(true);
        pbCancel->setEnabled(false);
        if (!WaitForCheckStop()) {
            // The run's results and the window's settings are kept; the
            // folders stay as they are, a helper may still use them.
            SaveAndCleanUp(false);
            if (!TerminateProcess) TerminateSelf();
            TerminateProcess();
            CanClose = false;
            return;
        }
    }
    SaveAndCleanUp(true);
}

void TfrmMain::FormClose() {
    if (MyExcept != nullptr) MyExcept->SetTerminateMode();
}

void TfrmMain::closeEvent(QCloseEvent* e) {
    // A close asked for while we wait for the check is not a second close.
    if (closing_) {
        e->ignore();
        return;
    }
    closing_ = true;
    bool canClose = true;
    FormCloseQuery(canClose);
    closing_ = false;
    if (!canClose) {
        e->ignore();
        return;
    }
    FormClose();
    e->accept();
}

void TfrmMain::FormDestroy() {
    // Nothing of the engine may reach the window once it goes.
    UnbindEngine();
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
        disconnect(dispatcher, nullptr, this, nullptr);
    if (checkEngine_ != nullptr) {
        checkEngine_->MyFree();
        delete checkEngine_;
        checkEngine_ = nullptr;
    }
    if (endsWithProcess_) {
        // The rows first: they point at the bookmarks.
        ngBookmarks->LeaveRowsToProcessEnd();
        LeaveBookmarkListToProcessEnd();
    } else {
        FreeBookmarkList();
    }
    FreeProgramGlobals();
}

void TfrmMain::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    // The program never hides its window; a later show comes from a change
    // of the window's flags and must not place the window again.
    if (formShown_ || e->spontaneous()) return;
    formShown_ = true;
    FormShow();
}

bool TfrmMain::event(QEvent* e) {
    if (e->type() == kCheckRowEventType) {
        WMCheckRow(static_cast<TCheckRowEvent*>(e)->Row);
        return true;
    }
    if (e->type() == QEvent::WindowActivate) {
        const bool result = QMainWindow::event(e);
        FormActivate();
        return result;
    }
    return QMainWindow::event(e);
}

void TfrmMain::WMCheckRow(int row) {
    if (checkEngine_ != nullptr) checkEngine_->CheckSingleBookmark(row);
}

void TfrmMain::ActionCheckAllExecute() {
    TEngineState& s = Engine();
    if (s.IsCheckRunning || mnuDoubleBookmarks->isChecked()) return;
    ngBookmarks->SetAllowSort(false);
    s.CheckTotal = MarkRowsForCheck(true);
    if (checkEngine_ != nullptr) checkEngine_->CheckAllBookmarks();
}

void TfrmMain::pbCancelClick() {
    if (!Engine().IsCheckRunning || IsCheckAborted()) return;
    pbCancel->setEnabled(false);
    if (checkEngine_ != nullptr) checkEngine_->CheckAbort();
}

void TfrmMain::mnuExitClick() { close(); }

void TfrmMain::ExecuteCheckAll() { ActionCheckAllExecute(); }

void TfrmMain::ClickSortButton() { pbSortClick(); }

void TfrmMain::RequestClose() { QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection); }

TWindowState TfrmMain::WindowState() const {
    if (isMaximized()) return TWindowState::Maximized;
    if (isMinimized()) return TWindowState::Minimized;
    return TWindowState::Normal;
}

TWindowBounds TfrmMain::WindowBounds() const {
    // The frame's place and the client area's size: what FormShow restores.
    const QPoint frame = frameGeometry().topLeft();
    return {frame.x(), frame.y(), width(), height()};
}

void TfrmMain::ScaleImageLists() {
    PrepareFormOnCreate(this);
    if (!imageListsSaved_) {
        ImageList12_SAV->Assign(*ImageList12);
        ImageList16_SAV->Assign(*ImageList16);
        ImageList24_SAV->Assign(*ImageList24);
        imageListsSaved_ = true;
    }
    ScaleImageList(*ImageList12, *ImageList12_SAV, 12);
    ScaleImageList(*ImageList16, *ImageList16_SAV, 16);
    ScaleImageList(*ImageList24, *ImageList24_SAV, 24);
    ngBookmarks->SetFixedColumnWidth(colImage, ImageList12);
    SkinFormMenusToolbars(this);
}
