#include "platform/answer_hook.h"

#include <gtest/gtest.h>

TEST(AnswerHook, DefaultAnswersNoToQuestionsAndOkToInformation) {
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
        SetAnswerHook({});
        return IDCANCEL;
    });
    EXPECT_EQ(AskAnswerHook(q), IDCANCEL);
    EXPECT_EQ(AskAnswerHook(q), IDNO);
    SetAnswerHook(previous);
}
