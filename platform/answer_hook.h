#pragma once
// Message boxes and yes/no questions go through one injectable hook, so tests
// answer them and code that runs before the GUI exists still gets an answer.

#include <functional>
#include <string>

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
};

// Answers a request with IDOK, IDYES, IDNO or IDCANCEL.
using TAnswerHook = std::function<int(const TMessageRequest&)>;

// Replaces the hook; returns the previous one. An empty hook restores the default.
TAnswerHook SetAnswerHook(TAnswerHook hook);

// Asks the current hook; without one, StderrAnswer answers.
int AskAnswerHook(const TMessageRequest& request);

// Where no box can be shown: the text goes to stderr and every question is
// answered No, so nothing is ever repeated or destroyed on a guess.
int StderrAnswer(const TMessageRequest& request);
