// The task dialogs, driven as a user drives them: keys and clicks from a
// timer while the modal dialog is up. Results, Esc and close requests, the
// progress window's keep-on-top around every dialog, links, highlights, the
// regex error display, and the geometry and pictures at 96 pixels per inch.

#include "controls/task_dialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QStyleFactory>
#include <QTest>
#include <QTimer>

#include "controls/button.h"
#include "controls/main_form.h"
#include "controls/my_beep.h"
#include "controls/progress_window.h"
#include "controls/qv_check_box.h"
#include "controls/qv_htm_label.h"
#include "foundation/regex_functions.h"
#include "foundation/shell_open.h"
#include "support/offscreen_screens.h"
#include "support/screenshots.h"
#include "task_dialog_checks.h"

namespace {

using TAct = std::function<void(TMyTaskDialog&)>;

// A key pressed where the focus is.
TAct Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // Returns the press as a closure holding copies of its arguments. The focus is looked up when
    // the driver runs it, since no dialog exists yet while the case tables are built.
    return [=](TMyTaskDialog& d) {
        QWidget* target = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : &d;
        QTest::keyClick(target, key, modifiers);
    };
}

// A mouse click on the button of that caption.
TAct Click(const std::string& caption) {
    // The caption must match the button's text exactly. The search returns with the click, so the
    // list is not walked further once the click may have closed the dialog.
    return [=](TMyTaskDialog& d) {
        for (TButton* b : d.ButtonList)
            if (b->text().toStdString() == caption) return QTest::mouseClick(b, Qt::LeftButton);
        // Fails the test without stopping the run: the driver still counts this action and goes on
        // with the next.
        ADD_FAILURE() << "no button " << caption;
    };
}

TAct ClickCheckBox() {
    return [](TMyTaskDialog& d) {
        // A fatal assertion in a lambda leaves just the lambda, so the test body still runs to its
        // end.
        ASSERT_NE(d.CheckBox1, nullptr);
        // Aims near the left edge, half way down; without a point QTest would click the widget's
        // centre.
        QTest::mouseClick(d.CheckBox1, Qt::LeftButton, {}, QPoint(8, d.CheckBox1->height() / 2));
    };
}

// What the window system sends for Alt+F4 or the title bar's close.
TAct CloseRequest() {
    // Goes through the close event, which the dialog may refuse, unlike the done call the driver
    // falls back on.
    return [](TMyTaskDialog& d) { d.close(); };
}

// Holds the pointer, not a copy of the text, so pass string literals. The keys go straight to the
// input field, whatever has the focus.
TAct Type(const char* text) {
    return [=](TMyTaskDialog& d) { QTest::keyClicks(d.dfInput, text); };
}

// The 1-based number of the checked option; 0 when none is.
int CheckedOption(const TMyTaskDialog& d) {
    // Counts the radio buttons among the panel's children in child order and skips other children.
    // With the second of three checked, n reaches 2 and is returned.
    int n = 0;
    for (QObject* child : d.PanelRB->children())
        if (auto* option = qobject_cast<TQVRadioButton*>(child)) {
            ++n;
            if (option->Checked()) return n;
        }
    return 0;
}

// A check takes a tick of its own and counts as an action run, just as a key or click does.
TAct ExpectChecked(int option) {
    return [=](TMyTaskDialog& d) { EXPECT_EQ(CheckedOption(d), option); };
}

// What the driver saw of the dialog.
struct TSeen {
    // Filled in by the driver while the dialog is up and read by the test after the dialog
    // function has returned, when the dialog itself may be gone.
    bool shown = false;
    int actionsRun = 0;
    bool closedByDriver = false;  // still open after the last action
    bool stayOnTopFlag = false;
    QWidget* owner = nullptr;
    // Starts as true so that a test expecting false fails when the callback that copies the
    // setting has not run.
    bool progressStayOnTop = true;
};

// Runs the actions, one per tick, on the next task dialog once it is up and
// active; a dialog that stays open after them is closed with done so the
// test ends. A dialog that closes early leaves the rest of the actions.
class TDialogDriver {
public:
    // The dialog functions block in a modal loop, so build the driver before calling one: its
    // timer then ticks inside that loop. The optional callback runs once, before the first action.
    TDialogDriver(std::vector<TAct> actions, std::function<void()> onShown = {}) : actions_(std::move(actions)) {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this, onShown] {
            auto* dialog = qobject_cast<TMyTaskDialog*>(QApplication::activeModalWidget());
            // Ticks pass without effect until the dialog is visible and has finished its first
            // activation, so no key arrives before then.
            if (dialog == nullptr || !dialog->isVisible() || !dialog->FirstActivationDone) return;
            // The flag and the owner are read before the first action, because that action may
            // already close the dialog.
            if (!seen.shown) {
                seen.shown = true;
                seen.stayOnTopFlag = dialog->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
                seen.owner = dialog->parentWidget();
                if (onShown) onShown();
            }
            if (dialog != current_) {
                // The guarded pointer turns null when its dialog is deleted. This therefore holds
                // off a second dialog while the first still exists; after that, the next dialog is
                // taken up.
                if (current_ != nullptr) return;  // another dialog after ours
                current_ = dialog;
            }
            if (next_ < actions_.size()) {
                // The index moves on before the action runs, so an action that throws is not run
                // again on a later tick. The count below is then not raised, as it covers just the
                // actions that returned.
                actions_[next_++](*dialog);
                ++seen.actionsRun;
                // Leave without touching the dialog again: the action may have deleted it. Waiting
                // for the next tick also lets the event loop deal with what the action caused.
                return;
            }
            // Nine idle ticks are let pass and the tenth closes the dialog, about 50 ms after the
            // last action, which gives a dialog that is closing time to go.
            if (++idleTicks_ < 10) return;
            seen.closedByDriver = true;
            // Ends the modal loop without a close request, which the dialog could refuse and so
            // hang the test.
            dialog->done(0);
            timer_.stop();
        });
        // The timer is a member, so it stops with the driver and no tick can reach a later test
        // through the captured pointer.
        timer_.start();
    }

    TSeen seen;

private:
    QTimer timer_;
    std::vector<TAct> actions_;
    std::size_t next_ = 0;
    int idleTicks_ = 0;
    // Guarded because an action can delete the dialog, as freeing its main form does.
    QPointer<TMyTaskDialog> current_;
};

// The progress window stand-in: an active window with keep-on-top on.
class TaskDialogTest : public ::testing::Test {
protected:
    // Puts recorders in place of the progress window, the beeper and the link opener. They capture
    // this fixture, so TearDown has to take them out again before it is destroyed.
    void SetUp() override {
        TProgressWindowStandIn standIn;
        // Hands back the setting it replaces, so that a caller can restore it; the tests read the
        // current one from stayOnTop_.
        standIn.setStayOnTop = [this](bool on) {
            const bool previous = stayOnTop_;
            stayOnTop_ = on;
            return previous;
        };
        SetProgressWindowStandIn(standIn);
        SetBeeper([this] { ++beeps_; });
        // Notes the address and reports success without opening anything.
        SetDocumentOpener([this](const QUrl& url) {
            opened_.push_back(url.toString().toStdString());
            return true;
        });
        mainForm_.setWindowTitle("Main form");
        mainForm_.setGeometry(100, 100, 600, 400);
        mainForm_.show();
        SetMainForm(&mainForm_);
    }
    // Unregisters the main form while it still exists, then clears each hook set in SetUp. Dialogs
    // with a parent are windows too, so the search of the top-level widgets finds them as well.
    void TearDown() override {
        SetMainForm(nullptr);
        SetDocumentOpener({});
        SetBeeper({});
        SetProgressWindowStandIn({});
        for (QWidget* w : QApplication::topLevelWidgets())
            EXPECT_EQ(qobject_cast<TMyTaskDialog*>(w), nullptr) << "a dialog was left behind";
    }

    bool stayOnTop_ = true;
    int beeps_ = 0;
    std::vector<std::string> opened_;
    QWidget mainForm_;
};

// The rows fill these fields by position, and trailing ones keep their defaults. A row ending in
// "0, 1" expects result 0 and one beep; a following "false, true" means not on top but owned by
// the main form.
struct TCase {
    const char* name;
    // Runs the dialog function and gives its result.
    std::function<int()> ask;
    std::vector<TAct> actions;
    // The 1-based number of the button or option, or -1 when the dialog was cancelled or closed
    // without a choice.
    int expected;
    int beeps = 0;
    bool stayOnTop = false;        // the dialog's own flag
    bool ownedByMainForm = false;  // only the button dialogs
    bool keepsProgressOnTop = false;
};

// Without a "Cancel" caption Esc is refused; with it, as in the next list, Esc ends the dialog
// with -1.
const std::vector<std::string> kYesNo = {"Yes", "No"};
const std::vector<std::string> kYesNoCancel = {"Yes", "No", "Cancel"};
const std::vector<std::string> kThree = {"One", "Two", "Three"};

TEST_F(TaskDialogTest, KeysAndClicksGiveTheDocumentedResults) {
    // Gives back a call to be made later, with its own copy of the captions, so the table can be
    // built before a dialog is up.
    auto buttons = [](std::vector<std::string> captions) {
        return [=] { return MyTaskDlgButtons("Title", "Text", captions); };
    };
    // The default is a 0-based index but the result is 1-based: choice(2) starts on the third
    // option, and OK at once would give 3.
    auto choice = [](int defaultIndex) {
        return [=] { return MyTaskDlgChoice("Title", "Pick", kThree, defaultIndex); };
    };
    // The message function has no result, so 0 stands in to let it share the table.
    auto message = [] {
        MyShowMessage("Title", "Message");
        return 0;
    };
    // Rows that refuse a request go on to a click that does end the dialog. "Down at the last"
    // starts on option 3, stays there on Down, moves to 2 on Up, and OK returns 2. With a default
    // of 5 nothing is checked, and Down then picks option 1.
    const TCase cases[] = {
        {"yes", buttons(kYesNo), {Click("Yes")}, 1, 0, false, true},
        {"no", buttons(kYesNo), {Click("No")}, 2, 0, false, true},
        {"enter on the focused first button", buttons(kYesNo), {Key(Qt::Key_Return)}, 1, 0, false, true},
        {"Esc and close refused without Cancel",
         buttons(kYesNo),
         {Key(Qt::Key_Escape), CloseRequest(), Click("No")},
         2,
         1,
         false,
         true},
        {"Esc with Cancel", buttons(kYesNoCancel), {Key(Qt::Key_Escape)}, -1, 0, false, true},
        {"close request after Cancel is allowed but Esc unused",
         buttons(kYesNoCancel),
         {CloseRequest(), Click("Cancel")},
         3,
         1,
         false,
         true},
        {"no buttons: Esc", buttons({}), {Key(Qt::Key_Escape)}, -1, 0, false, true},
        {"no buttons: close request", buttons({}), {CloseRequest()}, -1, 0, false, true},
        {"ask stays on top", [] { return MyTaskDlgAsk("Title", "Ask", kYesNo); }, {Click("Yes")}, 1, 0, true, true},
        {"buttons ex", [] { return MyTaskDlgButtonsEx("T", "Ex", kYesNo, true); }, {Click("No")}, 2, 0, true, true},
        {"message: Esc", message, {Key(Qt::Key_Escape)}, 0},
        {"message: OK", message, {Click("OK")}, 0},
        {"message: close refused, then OK", message, {CloseRequest(), Click("OK")}, 0, 1},
        {"message ex on top",
         [] {
             MyShowMessageEx("Title", "On top", true);
             return 0;
         },
         {Key(Qt::Key_Escape)},
         0,
         0,
         true},
        {"choice: OK at once", choice(0), {ExpectChecked(1), Click("OK")}, 1},
        {"choice: Down, Down, OK", choice(0), {Key(Qt::Key_Down), Key(Qt::Key_Down), ExpectChecked(3), Click("OK")}, 3},
        {"choice: Down at the last keeps it",
         choice(2),
         {Key(Qt::Key_Down), ExpectChecked(3), Key(Qt::Key_Up), Click("OK")},
         2},
        {"choice: Up at the first keeps it", choice(0), {Key(Qt::Key_Up), ExpectChecked(1), Click("OK")}, 1},
        {"choice: Cancel", choice(1), {Click("Cancel")}, -1},
        {"choice: Esc", choice(1), {Key(Qt::Key_Down), Key(Qt::Key_Escape)}, -1},
        {"choice: default out of range checks none", choice(5), {ExpectChecked(0), Key(Qt::Key_Down), Click("OK")}, 1},
        {"choice: a clicked option",
         choice(0),
         {[](TMyTaskDialog& d) {
              // Takes the panel's last child as the third option, which relies on the options
              // being created after the panel's other children.
              auto* third = qobject_cast<TQVRadioButton*>(d.PanelRB->children().last());
              ASSERT_NE(third, nullptr);
              QTest::mouseClick(third, Qt::LeftButton, {}, QPoint(6, third->height() / 2));
          },
          ExpectChecked(3), Click("OK")},
         3},
        {"choice ex on top", [] { return MyTaskDlgChoiceEx("T", "Pick", kThree, true, 1); }, {Click("OK")}, 2, 0, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        // One fixture serves all the rows, so the state is reset for each.
        beeps_ = 0;
        stayOnTop_ = true;
        // The callback refers to the driver it is being passed to. That works because it runs from
        // a later timer tick, when the driver is complete.
        TDialogDriver driver(c.actions, [this, &driver] { driver.seen.progressStayOnTop = stayOnTop_; });
        EXPECT_EQ(c.ask(), c.expected);
        EXPECT_TRUE(driver.seen.shown);
        // Equal counts show that the dialog did not end before its last action; the next check
        // shows that the last action did end it.
        EXPECT_EQ(driver.seen.actionsRun, static_cast<int>(c.actions.size()));
        EXPECT_FALSE(driver.seen.closedByDriver);
        EXPECT_EQ(beeps_, c.beeps);
        EXPECT_EQ(driver.seen.stayOnTopFlag, c.stayOnTop);
        EXPECT_EQ(driver.seen.owner, c.ownedByMainForm ? &mainForm_ : nullptr);
        // Off while the dialog is up, back afterwards.
        EXPECT_FALSE(driver.seen.progressStayOnTop);
        EXPECT_TRUE(stayOnTop_);
    }
}

// The value is passed by reference: OK and Enter write the field's text into it, while Esc and
// Cancel must leave "preset" as it was.
TEST_F(TaskDialogTest, InputReturnsTheTextOnlyOnOk) {
    struct Case {
        const char* name;
        std::vector<TAct> actions;
        bool expected;
        std::string value;
        bool ex = false;
    };
    // Ctrl+A selects the preset so that typing replaces it. End moves the cursor behind it
    // instead, so typing " 2" gives "preset 2".
    const Case cases[] = {
        {"OK", {Key(Qt::Key_A, Qt::ControlModifier), Type("typed"), Click("OK")}, true, "typed"},
        {"Enter in the edit", {Key(Qt::Key_End), Type(" 2"), Key(Qt::Key_Return)}, true, "preset 2"},
        {"Esc", {Type("lost"), Key(Qt::Key_Escape)}, false, "preset"},
        {"Cancel", {Type("lost"), Click("Cancel")}, false, "preset"},
        {"close refused, then OK", {CloseRequest(), Click("OK")}, true, "preset"},
        {"ex", {Click("OK")}, true, "preset", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stayOnTop_ = true;
        std::string value = "preset";
        bool focusInEdit = false;
        TDialogDriver driver(c.actions, [this, &driver, &focusInEdit] {
            driver.seen.progressStayOnTop = stayOnTop_;
            // Read before any action, so it shows where the dialog put the focus by itself.
            focusInEdit = qobject_cast<QLineEdit*>(QApplication::focusWidget()) != nullptr;
        });
        const bool result =
            c.ex ? MyInputQueryEx("Input", "Name:", value, true) : MyInputQuery("Input", "Name:", value);
        EXPECT_EQ(result, c.expected);
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(driver.seen.actionsRun, static_cast<int>(c.actions.size()));
        EXPECT_FALSE(driver.seen.closedByDriver);
        EXPECT_TRUE(focusInEdit);
        EXPECT_EQ(driver.seen.stayOnTopFlag, c.ex);
        EXPECT_FALSE(driver.seen.progressStayOnTop);
        EXPECT_TRUE(stayOnTop_);
    }
}

// The check state comes back however the dialog ends, and this dialog
// leaves the progress window's keep-on-top as it is.
TEST_F(TaskDialogTest, CheckBoxStateComesBackAfterEveryEnding) {
    struct Case {
        const char* name;
        bool start;
        std::vector<TAct> actions;
        int expected;
        bool checked;
        bool ex = false;
    };
    // Clicking Cancel gives its number, 2, whereas Esc gives -1. Two clicks on the box bring it
    // back to unchecked, and the state after a click is kept even when Esc ends the dialog.
    const Case cases[] = {
        {"click, then Esc", false, {ClickCheckBox(), Key(Qt::Key_Escape)}, -1, true},
        {"Esc only", true, {Key(Qt::Key_Escape)}, -1, true},
        {"click, then Yes", true, {ClickCheckBox(), Click("Yes")}, 1, false},
        {"click twice, then Cancel", false, {ClickCheckBox(), ClickCheckBox(), Click("Cancel")}, 2, false},
        {"ex on top", false, {ClickCheckBox(), Click("Yes")}, 1, true, true},
    };
    const std::vector<std::string> yesCancel = {"Yes", "Cancel"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stayOnTop_ = true;
        bool checked = c.start;
        TDialogDriver driver(c.actions, [this, &driver] { driver.seen.progressStayOnTop = stayOnTop_; });
        const int result = c.ex ? MyTaskDlgCheckBoxEx("Title", "Text", "Do not ask again", yesCancel, true, checked)
                                : MyTaskDlgCheckBox("Title", "Text", "Do not ask again", yesCancel, checked);
        EXPECT_EQ(result, c.expected);
        EXPECT_EQ(checked, c.checked);
        EXPECT_EQ(driver.seen.actionsRun, static_cast<int>(c.actions.size()));
        EXPECT_EQ(driver.seen.stayOnTopFlag, c.ex);
        EXPECT_EQ(driver.seen.owner, nullptr);
        // True is also the starting value; the matching action count above shows that the
        // callback, which runs before the actions, has set it.
        EXPECT_TRUE(driver.seen.progressStayOnTop);
        EXPECT_TRUE(stayOnTop_);
    }
}

// An exception out of the dialog's event loop reaches the caller, the
// dialog is freed and the keep-on-top is back.
TEST_F(TaskDialogTest, KeepOnTopComesBackAfterAnException) {
    const std::vector<std::function<void()>> asks = {
        [] { MyShowMessage("T", "x"); },
        [] { MyTaskDlgButtons("T", "x", kYesNo); },
        [] { MyTaskDlgChoice("T", "x", kThree, 0); },
        [] {
            std::string value;
            MyInputQuery("T", "x", value);
        },
    };
    for (std::size_t i = 0; i < asks.size(); ++i) {
        SCOPED_TRACE(i);
        stayOnTop_ = true;
        // The throw leaves the timer's slot and passes through the dialog's event loop to the
        // caller. No result is checked, since the call does not return normally.
        TDialogDriver driver({[](TMyTaskDialog&) { throw std::runtime_error("failed while the dialog was up"); }});
        EXPECT_THROW(asks[i](), std::runtime_error);
        EXPECT_TRUE(stayOnTop_);
        // Runs the events still queued before the next dialog opens.
        QApplication::processEvents();
    }
}

// A button dialog belongs to the main form: freed with it, the dialog ends
// as if closed with Esc.
TEST_F(TaskDialogTest, ButtonDialogEndsWithItsMainForm) {
    // Created on the heap so that the action can delete it while the dialog is up; it takes the
    // place of the fixture's own main form.
    auto* mainForm = new QWidget;
    mainForm->show();
    SetMainForm(mainForm);
    // Deleting the form deletes the dialog as its child, so d must not be used after that line.
    TDialogDriver driver({[mainForm](TMyTaskDialog& d) {
        EXPECT_EQ(d.parentWidget(), mainForm);
        delete mainForm;
    }});
    EXPECT_EQ(MyTaskDlgButtons("Title", "Text", kYesNo), -1);
    EXPECT_EQ(driver.seen.actionsRun, 1);
    EXPECT_TRUE(stayOnTop_);
}

TEST_F(TaskDialogTest, ClickedLinkGoesToTheOpener) {
    TDialogDriver driver({[](TMyTaskDialog& d) {
                              bvtest::SaveAndCheckDialog(&d, "link");
                              TQVHtmLabel* label = d.QVHtmLabel1;
                              // Probes the label every two pixels and clicks the first point that
                              // lies on a link, so the test needs no fixed position for the text.
                              for (int x = 0; x < label->width(); x += 2)
                                  for (int y = 0; y < label->height(); y += 2)
                                      if (!label->LinkAt(QPoint(x, y)).empty())
                                          return QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(x, y));
                              ADD_FAILURE() << "no link in the text";
                          },
                          Click("OK")});
    MyShowMessage("Link", "Details at https://example.invalid/help?x=1 for you.");
    // Both actions ran, so clicking the link left the dialog open for OK.
    EXPECT_EQ(driver.seen.actionsRun, 2);
    // One entry: the address with its query, without the words that follow it in the sentence.
    EXPECT_EQ(opened_, std::vector<std::string>{"https://example.invalid/help?x=1"});
}

// The regex functions show their errors in a message dialog once the
// program binds it.
TEST_F(TaskDialogTest, RegexErrorShowsInAMessageDialog) {
    // The binding outlives the test unless undone, so it is set back to null right after the
    // search.
    SetRegexErrorDisplay(&MyShowMessage);
    QString title;
    QString body;
    // Copies the captions while the dialog exists, because it is gone once the search returns.
    TDialogDriver driver({[&](TMyTaskDialog& d) {
                              title = d.RzPanelHeader->Caption();
                              body = d.QVHtmLabel1->Caption();
                              bvtest::SaveAndCheckDialog(&d, "regex_error");
                          },
                          Click("OK")});
    std::int32_t position = 0;
    std::int32_t length = 0;
    // An opening bracket alone is not a valid pattern, so the search fails and reports the error.
    EXPECT_FALSE(RegexFind("some text", "(", position, length, true));
    SetRegexErrorDisplay(nullptr);
    EXPECT_TRUE(driver.seen.shown);
    EXPECT_EQ(driver.seen.actionsRun, 2);
    EXPECT_FALSE(title.isEmpty());
    EXPECT_TRUE(body.contains("(")) << body.toStdString();
}

TEST(PrepareDialogText, ReplacesInOrderIgnoringCase) {
    struct Case {
        const char* text;
        const char* expected;
    };
    // Only the pair CR LF becomes a line break; a lone CR or LF stays. An address ends before an
    // escaped "&gt;", so the entity remains outside the link.
    const Case cases[] = {
        {"<HighLight>x</HIGHLIGHT>", "<font color=\"#ff0000\"><background color=\"#ffffaa\">x</background></font>"},
        {"<H1>Title</h1>", "<b>Title</b>"},
        {"a<P>b", "a<br><br>b"},
        {"a\r\nb\nc\rd", "a<br>b\nc\rd"},
        {"go to www.example.invalid now", "go to <a href=\"www.example.invalid\">www.example.invalid</a> now"},
        {"&lt;https://a.invalid&gt;", "&lt;<a href=\"https://a.invalid\">https://a.invalid</a>&gt;"},
        {"plain", "plain"},
    };
    for (const Case& c : cases) EXPECT_EQ(PrepareDialogText(c.text), c.expected) << c.text;
}

// Red text on #ffffaa where the highlight is, and a second line after CR LF.
TEST(TaskDialogLook, HighlightAndLineBreak) {
    bvtest::TShownDialog d(kTaskDialogMessage, "Look", "Plain <highlight>marked words</highlight> plain",
                           {kTaskDialogOk});
    d.Show();
    const QImage text = d->QVHtmLabel1->grab().toImage();
    bvtest::SaveAndCheckDialog(d.form.get(), "highlight");
    int yellow = 0;
    int redOnYellow = 0;
    // The columns start at 1 because each pixel is also compared with its left neighbour.
    for (int y = 0; y < text.height(); ++y)
        for (int x = 1; x < text.width(); ++x) {
            const QColor c = text.pixelColor(x, y);
            if (c == QColor(0xff, 0xff, 0xaa)) ++yellow;
            // Smoothed letter edges are not pure red, so a range is accepted, but the pixel to the
            // left must be exactly the highlight colour. This counts the left edges of letters on
            // the highlight.
            if (c.red() > 200 && c.green() < 80 && c.blue() < 80 &&
                text.pixelColor(x - 1, y) == QColor(0xff, 0xff, 0xaa))
                ++redOnYellow;
        }
    EXPECT_GT(yellow, 100);
    EXPECT_GT(redOnYellow, 5);

    // Both dialogs go without a title and differ just in the second line, so the labels' height
    // difference is that line. Two pixels of slack are allowed.
    bvtest::TShownDialog one(kTaskDialogMessage, "", "First line", {kTaskDialogOk});
    one.Show();
    bvtest::TShownDialog two(kTaskDialogMessage, "", "First line\r\nSecond line", {kTaskDialogOk});
    two.Show();
    const int lineHeight = QFontMetrics(one->font()).height();
    EXPECT_GE(two->QVHtmLabel1->height() - one->QVHtmLabel1->height(), lineHeight - 2);
}

// These run the shared checks at 96 pixels per inch. The expected sizes go through S(), so the
// same bodies serve the other density too.
TEST(TaskDialogGeometry, HeaderAndShortText) { bvtest::CheckHeaderAndShortText(); }
TEST(TaskDialogGeometry, HeaderFont) { bvtest::CheckHeaderFont(); }
TEST(TaskDialogGeometry, LongButtonCaptions) { bvtest::CheckLongButtonCaptions("long_captions"); }
TEST(TaskDialogGeometry, OptionsCheckBoxAndInput) { bvtest::CheckOptionsCheckBoxAndInput(); }
TEST(TaskDialogGeometry, OptionAndCheckBoxCaptions) { bvtest::CheckOptionAndCheckBoxCaptions("captions"); }
TEST(TaskDialogGallery, EveryMode) { bvtest::SaveEveryMode(); }

}  // namespace

// The program has its own main because widgets need a QApplication before the first test creates
// one.
int main(int argc, char** argv) {
    // Wide enough for the widest row of buttons.
    bvtest::TOffscreenScreens screens({{0, 0, 1920, 1080, 96}});
    // Comes after the screens are described, because Qt sets up its platform and screens in this
    // constructor.
    QApplication app(argc, argv);
    // A fixed style keeps the measured pixels independent of the desktop's own style.
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
