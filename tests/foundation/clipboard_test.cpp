// The clipboard's text is put there and read back in up to three attempts,
// telling the user before each repeat; off the GUI thread the clipboard is
// left alone.

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "foundation/clipboard.h"
#include "platform/answer_hook.h"

namespace {

// Compared with the recorded box texts as a whole, so it has to match the message of
// MyClipboard_SetText to the letter.
constexpr const char* kRetryText = "MyClipboard_SetText: Error copy string to clipboard";

// Records the boxes and the waits; a clipboard reader may be put in place.
class Clipboard : public ::testing::Test {
protected:
    void SetUp() override {
        // Answers IDOK at once, so no test waits for a user, and keeps the texts in the order in
        // which they were asked for.
        SetAnswerHook([this](const TMessageRequest& r) {
            boxes.push_back(r.text);
            return IDOK;
        });
        SetClipboardRetrySleep([this](int ms) { sleeps.push_back(ms); });
        // Text left by an earlier test could otherwise pass for a successful copy.
        QGuiApplication::clipboard()->clear();
    }
    void TearDown() override {
        // The two lambdas hold this fixture's address, so they have to go before the fixture does.
        SetAnswerHook({});
        SetClipboardRetrySleep({});
        SetClipboardReader({});
    }
    std::vector<std::string> boxes;
    std::vector<int> sleeps;
};

TEST_F(Clipboard, RoundTrip) {
    // Covers a plain line, a text with CR LF and letters outside ASCII, and the empty text, which
    // counts as copied too.
    for (const std::string text : {"https://example.invalid/a b", "Zeile 1\r\nZeile 2 – äöü", ""}) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(MyClipboard_SetText(text));
        EXPECT_EQ(MyClipboard_GetText(), text);
        EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), text);
    }
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(sleeps.empty());
}

TEST_F(Clipboard, ReadBackThatDiffersFailsAfterTwoBoxes) {
    // No attempt can succeed with this reader. The third failure ends the call without a box or a
    // wait, hence two of each for three attempts.
    SetClipboardReader([] { return std::string("something else"); });
    EXPECT_FALSE(MyClipboard_SetText("copied"));
    EXPECT_EQ(boxes, (std::vector<std::string>{kRetryText, kRetryText}));
    EXPECT_EQ(sleeps, (std::vector<int>{100, 100}));
}

TEST_F(Clipboard, RepeatedAttemptCanSucceed) {
    // Only the first read differs. The second returns the real clipboard text, so one box and one
    // wait are recorded.
    int reads = 0;
    SetClipboardReader([&reads]() -> std::string {
        if (++reads == 1) return "not yet";
        return QGuiApplication::clipboard()->text().toStdString();
    });
    EXPECT_TRUE(MyClipboard_SetText("copied"));
    EXPECT_EQ(boxes, std::vector<std::string>{kRetryText});
    EXPECT_EQ(sleeps, std::vector<int>{100});
}

TEST_F(Clipboard, WorkerThreadLeavesTheClipboardAlone) {
    QGuiApplication::clipboard()->setText("kept");
    // Both variables start with values that the calls must replace, so false and the empty text
    // below can't be leftovers.
    std::atomic<bool> set = true;
    std::string read = "unread";
    std::thread([&] {
        set = MyClipboard_SetText("from a worker");
        read = MyClipboard_GetText();
    }).join();
    EXPECT_FALSE(set);
    EXPECT_EQ(read, "");
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "kept");
}

}  // namespace

int main(int argc, char** argv) {
    // QGuiApplication::clipboard() needs an application object, so it is made before the tests
    // run.
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
