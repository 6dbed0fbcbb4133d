#include "diagnostics/worker_exception.h"

#include "diagnostics/exception_capture.h"
#include "diagnostics/exception_reporter_core.h"

void ReportWorkerException(QObject* sender) {
    // Without a reporter (a program part running on its own) nothing is shown.
    if (MyExcept == nullptr) return;
    const TExceptionInfo info = CurrentExceptionInfo();
    MyExcept->AppException(sender, &info);
}
