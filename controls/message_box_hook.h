#pragma once
// Message boxes for the answer hook: questions and messages of every layer
// reach the user as Qt message boxes once a program installs this hook.

#include "platform/answer_hook.h"

// Installs the message-box answer for the rest of the process.
void InstallMessageBoxHook();

// Shows the request as a modal box on the GUI thread and returns the button
// (IDOK, IDYES, IDNO, IDCANCEL). Called from another thread, it waits until
// the GUI thread has shown the box. Without a usable display (no application
// and no X server, or the offscreen platform) the request goes to stderr.
int AnswerWithMessageBox(const TMessageRequest& request);

// The box on the GUI thread, also when asked from a worker; needs a
// QApplication whose event loop runs (every GUI-thread wait processes events).
int ShowMessageBoxOnGuiThread(const TMessageRequest& request);

// The box itself; needs a QApplication and runs on the GUI thread.
int ShowMessageBox(const TMessageRequest& request);
