#include "controls/progress_window.h"

// No progress window exists yet: nothing is kept on top, no form is it.
bool SetProgressStayOnTop(bool) { return true; }

bool IsProgressForm(const QWidget*) { return false; }
