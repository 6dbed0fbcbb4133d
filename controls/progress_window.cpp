#include "controls/progress_window.h"

#include <QApplication>
#include <QPointer>
#include <QProgressBar>

#include <utility>

#include "controls/cursor_walk.h"
#include "controls/form_placement.h"
#include "controls/gauge.h"
#include "controls/main_form.h"
#include "controls/panel.h"
#include "controls/progress_form.h"
#include "controls/qv_htm_label.h"
#include "controls/qv_label.h"
#include "controls/qv_panel.h"
#include "foundation/dpi_scaling.h"
#include "foundation/string_routines.h"

namespace {

// GUI thread only, like the window itself.
struct TProgressState {
    // Owned by the main form: it goes null when that form destroys it.
    QPointer<TQVProgress> window;
    bool active = false;
};

TProgressState& State() {
    static TProgressState state;
    return state;
}

TProgressWindowStandIn& StandIn() {
    static TProgressWindowStandIn standIn;
    return standIn;
}

// The window when one is in use; nullptr also when it died with its owner.
TQVProgress* ActiveWindow() {
    TProgressState& state = State();
    return state.active ? state.window.data() : nullptr;
}

// The frame's left/top that centres size on form's frame.
QPoint CentredOn(const QWidget* form, QSize size) {
    const QRect frame = form->frameGeometry();
    return {frame.left() + frame.width() / 2 - size.width() / 2, frame.top() + frame.height() / 2 - size.height() / 2};
}

// How much the frame adds to the client area's width and height.
QSize FrameMargins(const QWidget* window) { return window->frameGeometry().size() - window->size(); }

// The frame S(160) high, centred on form (nullptr: at S(20), S(20)).
void Place(QWidget* window, const QWidget* form) {
    window->resize(window->width(), ScaleForDpi(160) - FrameMargins(window).height());
    if (form != nullptr)
        window->move(CentredOn(form, window->frameGeometry().size()));
    else
        window->move(ScaleForDpi(20), ScaleForDpi(20));
}

}  // namespace

void SetProgressWindowStandIn(TProgressWindowStandIn standIn) { StandIn() = std::move(standIn); }

void ShowProgressWindow(QWidget* referenceForm, const std::string& caption, const std::string& text) {
    TProgressState& state = State();
    if (state.window == nullptr) state.window = new TQVProgress(MainForm());
    state.active = true;
    TQVProgress* window = state.window;

    window->Panel4->SetBorderWidth(ScaleForDpi(10));
    window->ProgressBar1->hide();
    window->QVGauge1->hide();
    window->QVGauge1->setEnabled(false);
    window->PanelCancel->hide();

    window->labelCaption->setText(QString::fromStdString(caption));
    window->QVHtmLabel1->SetCaption(QString::fromStdString(StrReplaceAll(text, CRLF, "<br>", true)));

    // A reference form that is not showing gives way to the main form: the
    // window centres on that and shows with it.
    QWidget* const centre = referenceForm != nullptr && IsFormShowing(referenceForm) ? referenceForm : MainForm();
    Place(window, centre);
    window->SetKeepOnTop(true);
    if (IsFormShowing(centre)) {
        const QSize frameMargins = FrameMargins(window);
        window->show();
        // A first show gives the window its frame: the frame is what is
        // placed, so place it again.
        if (FrameMargins(window) != frameMargins) Place(window, centre);
    }

    SetFormBusyCursor(window, true);
    QApplication::processEvents();
}

void HideProgressWindow() {
    TQVProgress* window = ActiveWindow();
    if (window == nullptr) return;
    State().active = false;
    SetFormBusyCursor(window, false);
    window->hide();
}

void RestoreProgressWindow() {
    TQVProgress* window = ActiveWindow();
    if (window != nullptr && !window->isVisible()) window->show();
}

bool SetProgressStayOnTop(bool stayOnTop) {
    if (StandIn().setStayOnTop) return StandIn().setStayOnTop(stayOnTop);
    TQVProgress* window = ActiveWindow();
    if (window == nullptr) return true;
    const bool previous = window->KeepOnTop();
    window->SetKeepOnTop(stayOnTop);
    return previous;
}

bool IsProgressForm(const QWidget* form) {
    if (StandIn().isProgressForm) return StandIn().isProgressForm(form);
    const TQVProgress* window = ActiveWindow();
    return window != nullptr && form == window;
}
