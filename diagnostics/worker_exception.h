#pragma once
// Hands the exception being handled to the process-wide exception reporter,
// which reports it on the main thread. Called inside a catch block of a
// worker thread, with the thread as sender. Kept apart so that the callers
// (check workers, image downloads) stay free of the reporter's headers.

class QObject;

void ReportWorkerException(QObject* sender);
