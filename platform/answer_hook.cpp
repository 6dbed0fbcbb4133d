/*
 * Keeps one process-wide hook and sequence behind a mutex: the setters swap a slot and hand back
 * its old value, while asking copies both and runs the copies.
 */
#include "platform/answer_hook.h"

#include <cstdio>
#include <mutex>
#include <utility>

namespace {

struct Slots {
    std::mutex mutex;
    TAnswerHook hook;
    TAnswerSequence sequence;
};

// Built on first use, so even a static initializer in another file can set a hook.
Slots& State() {
    static Slots slots;
    return slots;
}

}  // namespace

int StderrAnswer(const TMessageRequest& request) {
    std::fprintf(stderr, "%s%s%s\n", request.caption.c_str(),
                 request.caption.empty() ? "" : ": ", request.text.c_str());
    // YesNoCancel also gets IDNO, not IDCANCEL.
    return request.kind == TMessageKind::Info ? IDOK : IDNO;
}

TAnswerHook SetAnswerHook(TAnswerHook hook) {
    std::lock_guard<std::mutex> guard(State().mutex);
    return std::exchange(State().hook, std::move(hook));
}

TAnswerSequence SetAnswerSequence(TAnswerSequence sequence) {
    std::lock_guard<std::mutex> guard(State().mutex);
    return std::exchange(State().sequence, std::move(sequence));
}

int AskAnswerHook(const TMessageRequest& request) {
    TAnswerHook answer;
    TAnswerSequence sequence;
    {
        std::lock_guard<std::mutex> guard(State().mutex);
        // The copies stay alive if a slot is replaced while its callable is still running.
        answer = State().hook;
        sequence = State().sequence;
    }
    if (!answer) answer = StderrAnswer;
    // Called without the mutex: a hook may show a box or set another hook.
    return sequence ? sequence(request, answer) : answer(request);
}
