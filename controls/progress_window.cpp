#include "controls/progress_window.h"

#include <utility>

namespace {

// GUI thread only, like the window it stands for.
TProgressWindowStandIn& StandIn() {
    static TProgressWindowStandIn standIn;
    return standIn;
}

}  // namespace

void SetProgressWindowStandIn(TProgressWindowStandIn standIn) { StandIn() = std::move(standIn); }

// Without a progress window nothing is kept on top and no form is it.
bool SetProgressStayOnTop(bool stayOnTop) { return StandIn().setStayOnTop ? StandIn().setStayOnTop(stayOnTop) : true; }

bool IsProgressForm(const QWidget* form) { return StandIn().isProgressForm ? StandIn().isProgressForm(form) : false; }
