#include "platform/answer_hook.h"

#include <cstdio>
#include <mutex>
#include <utility>

namespace {

std::mutex& HookMutex() {
    static std::mutex m;
    return m;
}

TAnswerHook& CurrentHook() {
    static TAnswerHook hook;
    return hook;
}

}  // namespace

int StderrAnswer(const TMessageRequest& request) {
    std::fprintf(stderr, "%s%s%s\n", request.caption.c_str(),
                 request.caption.empty() ? "" : ": ", request.text.c_str());
    return request.kind == TMessageKind::Info ? IDOK : IDNO;
}

TAnswerHook SetAnswerHook(TAnswerHook hook) {
    std::lock_guard<std::mutex> guard(HookMutex());
    return std::exchange(CurrentHook(), std::move(hook));
}

int AskAnswerHook(const TMessageRequest& request) {
    TAnswerHook hook;
    {
        std::lock_guard<std::mutex> guard(HookMutex());
        hook = CurrentHook();
    }
    // Called without the mutex: a hook may show a box or set another hook.
    return hook ? hook(request) : StderrAnswer(request);
}
