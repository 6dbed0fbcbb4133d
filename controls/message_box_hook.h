#pragma once
// Message boxes for the answer hook: questions and messages of every layer
// reach the user as Qt message boxes once a program installs this hook, and
// every box, also one a lower layer or a worker asks for, runs the same
// sequence on the GUI thread.

#include "platform/answer_hook.h"

// Installs the box sequence and the message-box answer for the rest of the
// process. A hook set later (a test's) still runs inside the sequence.
void InstallMessageBoxHook();

// The sequence around every box, on the GUI thread (a worker waits there
// until the answer is given): the progress window's keep-on-top goes off, the
// screen pointer turns normal and is left so, the request gets its owner
// (MessageBoxOwner) and, when it has none, the box caption; then answer
// answers, and the keep-on-top comes back as it was, also when answer throws
// (the exception reaches the asker, also on a worker). Without a
// QApplication there are no windows: answer answers directly.
int RunMessageBoxSequence(const TMessageRequest& request, const TAnswerHook& answer);

// Shows the request as a modal box on the GUI thread and returns the button
// (IDOK, IDYES, IDNO, IDCANCEL). Called from another thread, it waits until
// the GUI thread has shown the box. Without a usable display (no application
// and no X server, or the offscreen platform) the request goes to stderr.
int AnswerWithMessageBox(const TMessageRequest& request);

// The box itself, owned by request.owner; needs a QApplication and runs on
// the GUI thread. A Yes/No box answers only IDYES or IDNO (Esc and the close
// button give IDNO); a Yes/No/Cancel box gives IDCANCEL for Esc and close.
int ShowMessageBox(const TMessageRequest& request);
