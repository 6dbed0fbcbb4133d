/*
 * Checks how a message request finds its answer when no box is shown. AskAnswerHook passes it to
 * the installed hook, or falls back to a default by message kind; a sequence, if set, wraps either
 * one. Both settings outlive a test, so each setter returns the previous value for the test to put
 * back.
 */
#include "platform/answer_hook.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(AnswerHook, DefaultAnswersNoToQuestionsAndOkToInformation) {
    // An empty hook selects the built-in answers, whatever was installed before.
    SetAnswerHook({});
    TMessageRequest q;
    q.text = "Try again?";
    q.kind = TMessageKind::YesNo;
    EXPECT_EQ(AskAnswerHook(q), IDNO);
    q.kind = TMessageKind::YesNoCancel;
    EXPECT_EQ(AskAnswerHook(q), IDNO);
    q.kind = TMessageKind::Info;
    EXPECT_EQ(AskAnswerHook(q), IDOK);
}

TEST(AnswerHook, HookAnswersAndCanBeRestored) {
    std::vector<std::string> asked;
    // The lambda refers to a local vector, so it must be replaced before this test returns.
    TAnswerHook previous = SetAnswerHook([&](const TMessageRequest& r) {
        asked.push_back(r.text);
        return IDYES;
    });
    TMessageRequest q;
    q.text = "Delete?";
    q.kind = TMessageKind::YesNo;
    EXPECT_EQ(AskAnswerHook(q), IDYES);
    EXPECT_EQ(asked, std::vector<std::string>{"Delete?"});

    // A hook may replace itself while it runs (no dead lock).
    SetAnswerHook([&](const TMessageRequest&) {
        // The running call still returns its own IDCANCEL; the default takes over from the next
        // request on.
        SetAnswerHook({});
        return IDCANCEL;
    });
    EXPECT_EQ(AskAnswerHook(q), IDCANCEL);
    EXPECT_EQ(AskAnswerHook(q), IDNO);
    SetAnswerHook(previous);
}

TEST(AnswerHook, SequenceRunsAroundTheHookAndHandsItTheRequest) {
    std::vector<std::string> steps;
    TAnswerHook previousHook = SetAnswerHook([&](const TMessageRequest& r) {
        steps.push_back("hook " + r.caption);
        return IDYES;
    });
    // The sequence decides what the hook sees and what the caller gets: it passes on a changed
    // copy and adds 100 to the answer, so both effects can be told apart below.
    TAnswerSequence previousSequence = SetAnswerSequence([&](const TMessageRequest& r, const TAnswerHook& answer) {
        steps.push_back("before " + r.text);
        TMessageRequest changed = r;
        changed.caption = "changed";
        const int result = answer(changed);
        steps.push_back("after");
        return result + 100;
    });
    TMessageRequest q;
    q.text = "Delete?";
    q.kind = TMessageKind::YesNo;
    EXPECT_EQ(AskAnswerHook(q), IDYES + 100);
    EXPECT_EQ(steps, (std::vector<std::string>{"before Delete?", "hook changed", "after"}));

    // Without a hook the sequence still runs, around the default answer.
    SetAnswerHook({});
    EXPECT_EQ(AskAnswerHook(q), IDNO + 100);

    // Without a sequence the hook answers directly again.
    SetAnswerSequence({});
    EXPECT_EQ(AskAnswerHook(q), IDNO);
    // Both lambdas refer to the local steps vector, so sequence and hook are each put back before
    // it goes.
    SetAnswerSequence(previousSequence);
    SetAnswerHook(previousHook);
}
