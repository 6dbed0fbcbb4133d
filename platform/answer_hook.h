#pragma once
// Message boxes and yes/no questions go through one injectable hook, so tests
// answer them and code that runs before the GUI exists still gets an answer.
// A second slot, the box sequence, wraps every answer: the widget layer puts
// there what each box needs around it (the GUI thread, the owner window).

#include <functional>
#include <string>

class QWidget;

// Button results as the message-box API numbers them.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

enum class TMessageKind { Info, YesNo, YesNoCancel };

struct TMessageRequest {
    std::string caption;
    std::string text;
    TMessageKind kind = TMessageKind::Info;
    bool systemModal = false;
    // The window that owns the box, none for a box without owner. The box
    // sequence fills it in; askers leave it empty.
    QWidget* owner = nullptr;
};

// Answers a request with IDOK, IDYES, IDNO or IDCANCEL.
using TAnswerHook = std::function<int(const TMessageRequest&)>;

// Replaces the hook; returns the previous one. An empty hook restores the default.
TAnswerHook SetAnswerHook(TAnswerHook hook);

// Runs around every answer: gets the request and the answer to give (the
// current hook, else StderrAnswer) and returns what that answer returns.
using TAnswerSequence = std::function<int(const TMessageRequest&, const TAnswerHook& answer)>;

// Replaces the sequence; returns the previous one. Without one the answer is
// given directly.
TAnswerSequence SetAnswerSequence(TAnswerSequence sequence);

// Asks the current hook, inside the sequence when one is set; without a hook,
// StderrAnswer answers.
int AskAnswerHook(const TMessageRequest& request);

// Where no box can be shown: the text goes to stderr and every question is
// answered No, so nothing is ever repeated or destroyed on a guess.
int StderrAnswer(const TMessageRequest& request);
