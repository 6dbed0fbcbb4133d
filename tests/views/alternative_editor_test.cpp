// The plain alternative editor, opened from the colouring memo on its whole
// text or on the caret line, driven by keys and clicks while it runs modally.

#include "views/alternative_editor.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTest>
#include <QTextBlock>
#include <QTimer>

#include <functional>
#include <initializer_list>
#include <string>

#include "controls/qv_bit_btn.h"
#include "controls/qv_plain_controls.h"
#include "controls/tool_bar.h"
#include "foundation/dpi_scaling.h"
#include "support/image_checks.h"
#include "support/offscreen_screens.h"
#include "support/screenshots.h"
#include "views/plus_memo.h"

namespace {

using TAct = std::function<void(Tdlg_AlternativePM&)>;

// Runs act on the dialog while it is shown modally by open; act ends it.
// False when no dialog came up.
bool WhileShown(const std::function<void()>& open, const TAct& act) {
    bool ran = false;
    // The timer must be set before open(), because open() blocks in the dialog's own event loop.
    // That loop runs this callback, so act works on the dialog while open() is still waiting.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<Tdlg_AlternativePM*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            // Some other modal window came up instead. It is closed so that open() can return; ran
            // stays false and the caller's ASSERT_TRUE reports it.
            if (QWidget* other = QApplication::activeModalWidget()) other->close();
            return;
        }
        dialog->activateWindow();
        // A dialog counts as active while its owner is; wait for its own turn.
        EXPECT_TRUE(QTest::qWaitFor([dialog] { return QApplication::activeWindow() == dialog; }));
        act(*dialog);
        ran = true;
        // act should have ended the dialog. If it did not, the failure is recorded and the dialog
        // rejected, since open() would otherwise wait without end and the test would hang.
        if (dialog->isVisible()) {
            ADD_FAILURE() << "the dialog is still open";
            dialog->reject();
        }
    });
    open();
    return ran;
}

// Opens the dialog through the memo's own method: selectedLine true edits the caret line, false
// the whole text.
bool WhileShown(TPlusMemo& memo, bool selectedLine, const TAct& act) {
    return WhileShown([&] { memo.ShowAlternativeEditor(selectedLine); }, act);
}

// A key as the X11 keyboard delivers it: Ctrl+letter and the edit keys
// carry their control character as text.
void Key(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, QString text = {}) {
    // Maps the letter to its control character: Ctrl+A gives 1, Ctrl+C 3, Ctrl+V 22 and Ctrl+Z 26.
    // With a further modifier, or with a text given by the caller, the text stays as it is.
    if (text.isEmpty() && modifiers == Qt::ControlModifier && key >= Qt::Key_A && key <= Qt::Key_Z)
        text = QChar(key - Qt::Key_A + 1);
    // The events go straight to target, whether or not it has the focus, and carry the text given
    // here rather than one that QTest derives from the key.
    QTest::sendKeyEvent(QTest::Press, target, key, text, modifiers);
    QTest::sendKeyEvent(QTest::Release, target, key, text, modifiers);
}

std::string TextOf(const QPlainTextEdit* edit) { return edit->toPlainText().toStdString(); }

// The dialog's picture: the captions of the tool buttons and of OK and
// Cancel whole and centred in their buttons.
void ExpectButtonCaptions(Tdlg_AlternativePM& d) {
    const QImage picture = d.grab().toImage();
    for (QAbstractButton* b :
         std::initializer_list<QAbstractButton*>{d.pbIncTextSize, d.pbDecTextSize, d.pbOK, d.pbCancel}) {
        SCOPED_TRACE(b->objectName().toStdString());
        // The picture is of the whole dialog, so the button's rectangle is brought into dialog
        // coordinates before its pixels are looked at.
        const QRect box(b->mapTo(&d, QPoint(0, 0)), b->size());
        // Ink is searched two pixels inside the button on each side, so what is drawn along its
        // outermost pixels does not count as caption. Centring is still measured against the full
        // button.
        const QRect inner = box.adjusted(2, 2, -2, -2);
        const QRect ink = bvtest::InkOnRows(picture, inner);
        EXPECT_TRUE(bvtest::InkInside(ink, inner));
        EXPECT_TRUE(bvtest::CentredAcross(ink, box));
    }
}

// A memo on a window of its own with three lines, the caret in the second.
struct TMemoWindow {
    explicit TMemoWindow(QSize size = QSize(400, 200)) {
        window.resize(size);
        memo = new TPlusMemo(&window);
        memo->setGeometry(0, 0, size.width(), size.height());
        memo->Loaded();
        memo->SetText("first\nsecond line\nthird");
        // Blocks count from 0, so block 1 is "second line". One step to the right puts the caret
        // behind its "s", so a test can tell the caret's place from the start of the line.
        QTextCursor caret(memo->GetEditor()->document()->findBlockByNumber(1));
        caret.movePosition(QTextCursor::Right);
        // The cursor above is a copy; the editor's caret moves when the copy is set back.
        memo->GetEditor()->setTextCursor(caret);
        window.show();
    }
    QWidget window;
    // Owned by window as its parent, which deletes it; it must not be deleted here.
    TPlusMemo* memo;
};

TEST(AlternativeEditor, SingleLineBlocksOnlyLineBreaksAndTab) {
    TMemoWindow w;
    ASSERT_TRUE(WhileShown(*w.memo, true, [](Tdlg_AlternativePM& d) {
        EXPECT_TRUE(d.SingleLine);
        EXPECT_EQ(TextOf(d.Memo1), "second line");
        bvtest::SaveScreenshot(&d, "single_line");
        ExpectButtonCaptions(d);
        QPlainTextEdit* m = d.Memo1;
        // With the caret at the end, a Return, Shift+Return or keypad Enter that got through would
        // add a line break and show in the text.
        Key(m, Qt::Key_End);
        Key(m, Qt::Key_Return, Qt::NoModifier, "\r");
        Key(m, Qt::Key_Return, Qt::ShiftModifier, "\r");
        Key(m, Qt::Key_Enter, Qt::KeypadModifier, "\r");
        EXPECT_EQ(TextOf(m), "second line");
        Key(m, Qt::Key_Tab, Qt::NoModifier, "\t");
        EXPECT_EQ(TextOf(m), "second line");
        EXPECT_TRUE(d.pbOK->hasFocus()) << "Tab walks on to OK";

        // OK has the focus now, but Key sends to the memo directly, so the editing goes on there
        // without a click back.
        Key(m, Qt::Key_Backspace, Qt::NoModifier, "\b");
        EXPECT_EQ(TextOf(m), "second lin");
        Key(m, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(m, "new");
        EXPECT_EQ(TextOf(m), "new");
        Key(m, Qt::Key_A, Qt::ControlModifier);
        Key(m, Qt::Key_C, Qt::ControlModifier);
        // End drops the selection. Without it the paste would replace "new" by "new" and the check
        // below could not tell that anything was pasted.
        Key(m, Qt::Key_End);
        Key(m, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(TextOf(m), "newnew");
        Key(m, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(TextOf(m), "new");
        Key(m, Qt::Key_Home);
        Key(m, Qt::Key_Delete, Qt::NoModifier, "\x7f");
        EXPECT_EQ(TextOf(m), "ew");
        Key(m, Qt::Key_A, Qt::ControlModifier);
        // The cut leaves the memo empty and "ew" on the clipboard; the paste and the space below
        // then make "ew ", with a blank at the end on purpose.
        Key(m, Qt::Key_X, Qt::ControlModifier);
        EXPECT_EQ(TextOf(m), "");
        Key(m, Qt::Key_V, Qt::ControlModifier);
        Key(m, Qt::Key_Space, Qt::NoModifier, " ");
        EXPECT_EQ(TextOf(m), "ew ");
        QTest::mouseClick(d.pbOK, Qt::LeftButton);
    }));
    // The line goes back without its trailing blank: "ew " in the dialog becomes "ew" in the memo.
    // The lines around it stay as they were.
    EXPECT_EQ(w.memo->GetText(),
              "first\n"
              "ew\nthird");
}

TEST(AlternativeEditor, PastedLineBreaksLeaveTheWrittenBackLine) {
    TMemoWindow w;
    // Blanks and tabs stand at both ends and a line break in the middle, so one paste covers both
    // things that are taken out on the way back.
    QApplication::clipboard()->setText(" \ta\r\nb \t");
    ASSERT_TRUE(WhileShown(*w.memo, true, [](Tdlg_AlternativePM& d) {
        Key(d.Memo1, Qt::Key_A, Qt::ControlModifier);
        Key(d.Memo1, Qt::Key_V, Qt::ControlModifier);
        // The paste itself is not filtered: the dialog holds two lines here, even in single-line
        // mode. The break goes when OK writes the text back, which gives "ab".
        EXPECT_EQ(d.Memo1->document()->blockCount(), 2);
        QTest::mouseClick(d.pbOK, Qt::LeftButton);
    }));
    EXPECT_EQ(w.memo->GetText(), "first\nab\nthird");
}

TEST(AlternativeEditor, OkReplacesTheWholeText) {
    TMemoWindow w;
    ASSERT_TRUE(WhileShown(*w.memo, false, [](Tdlg_AlternativePM& d) {
        EXPECT_FALSE(d.SingleLine);
        EXPECT_EQ(TextOf(d.Memo1), "first\nsecond line\nthird");
        bvtest::SaveScreenshot(&d, "whole_text");
        // Ctrl+End goes to the end of the document, not just of the line, so that the Return below
        // opens a fourth line. In whole-text mode Return is let through.
        Key(d.Memo1, Qt::Key_End, Qt::ControlModifier);
        Key(d.Memo1, Qt::Key_Return, Qt::NoModifier, "\r");
        QTest::keyClicks(d.Memo1, "fourth");
        QTest::mouseClick(d.pbOK, Qt::LeftButton);
    }));
    EXPECT_EQ(w.memo->GetText(), "first\nsecond line\nthird\nfourth");
    // One step to undo in the memo.
    w.memo->GetEditor()->undo();
    // A single undo must bring back the whole old text. Writing back with the editor's
    // setPlainText would fail here, as that clears the undo history.
    EXPECT_EQ(w.memo->GetText(), "first\nsecond line\nthird");
}

TEST(AlternativeEditor, CancelEscAndCloseBoxChangeNothing) {
    const struct {
        const char* name;
        TAct end;
    } cases[] = {
        {"Cancel", [](Tdlg_AlternativePM& d) { QTest::mouseClick(d.pbCancel, Qt::LeftButton); }},
        {"Esc", [](Tdlg_AlternativePM& d) { QTest::keyClick(d.Memo1, Qt::Key_Escape); }},
        {"close box", [](Tdlg_AlternativePM& d) { d.close(); }},
    };
    for (const auto& c : cases) {
        for (bool selectedLine : {false, true}) {
            // A new window for each of the six rounds (three ways to end, each in both modes), so
            // that no text or undo step of one round reaches the next.
            TMemoWindow w;
            ASSERT_TRUE(WhileShown(*w.memo, selectedLine, [&](Tdlg_AlternativePM& d) {
                // The dialog's text is made different first; otherwise a write-back on cancel
                // would put the same text into the memo and go unnoticed.
                d.Memo1->setPlainText("changed");
                c.end(d);
            })) << c.name;
            EXPECT_EQ(w.memo->GetText(), "first\nsecond line\nthird") << c.name << " " << selectedLine;
            // The text alone could look right after an edit that was taken back. An empty undo
            // history shows that the memo's document was not edited.
            EXPECT_FALSE(w.memo->GetEditor()->document()->isUndoAvailable()) << c.name;
        }
    }
}

TEST(AlternativeEditor, TextSizeButtons) {
    TMemoWindow w;
    ASSERT_TRUE(WhileShown(*w.memo, false, [](Tdlg_AlternativePM& d) {
        EXPECT_EQ(d.Memo1->font().pointSize(), 10);
        for (int i = 0; i < 5; ++i) QTest::mouseClick(d.pbDecTextSize, Qt::LeftButton);
        // Even at one point a click, five clicks down from 10 would end at 5, so 8 is a lower
        // limit at which the button stops.
        EXPECT_EQ(d.Memo1->font().pointSize(), 8);
        for (int i = 0; i < 40; ++i) QTest::mouseClick(d.pbIncTextSize, Qt::LeftButton);
        EXPECT_EQ(d.Memo1->font().pointSize(), 48);
        bvtest::SaveScreenshot(&d, "large_text");
        // The captions must still be whole and centred while the memo's text is at its largest
        // here.
        ExpectButtonCaptions(d);
        // The memo shows its lines whole at 48 points: the third line's ink
        // (the caret is elsewhere) as large as "third" drawn alone.
        const QImage memo = d.Memo1->viewport()->grab().toImage();
        const QRect line = d.Memo1->cursorRect(QTextCursor(d.Memo1->document()->findBlockByNumber(2)));
        // The strip to the right of the caret's place on the third line, up to the viewport's
        // edge. If line.right() is 4 in a viewport 780 wide, it starts at 5 and is 775 wide, so
        // its last column is 779.
        const QRect band(line.right() + 1, line.top(), memo.width() - line.right() - 1, line.height());
        EXPECT_TRUE(
            bvtest::TextWhole(bvtest::InkOn(memo, band), bvtest::TextInkAt(d.Memo1->font(), "third", GetScreenPpi())));
        QTest::mouseClick(d.pbCancel, Qt::LeftButton);
    }));
}

TEST(AlternativeEditor, TakesSizeFontAndReadOnlyFromTheEditor) {
    const struct {
        QSize memo;
        bool readOnly;
    } cases[] = {{QSize(400, 200), false}, {QSize(1200, 800), true}};
    // The first memo is smaller than the dialog's least size, so that size counts; the second is
    // larger, so the dialog takes the editor's size. The read-only flag differs too, so both of
    // its values are seen.
    for (const auto& c : cases) {
        TMemoWindow w(c.memo);
        w.memo->SetReadOnly(c.readOnly);
        QPlainTextEdit* editor = w.memo->GetEditor();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
        ASSERT_TRUE(WhileShown(*w.memo, false, [&](Tdlg_AlternativePM& d) {
            EXPECT_EQ(d.windowTitle(), "Alternative Editor (optimized for Unicode characters)");
            EXPECT_EQ(d.width(), std::max(editor->width(), ScaleForDpi(800)));
            EXPECT_EQ(d.height(), std::max(editor->height(), ScaleForDpi(600)));
            const QRect area = d.screen()->availableGeometry();
            // Within the frame that the window system adds.
            EXPECT_LE(std::abs(d.frameGeometry().center().x() - area.center().x()), ScaleForDpi(16));
            EXPECT_LE(std::abs(d.frameGeometry().center().y() - area.center().y()), ScaleForDpi(16));
            EXPECT_EQ(d.Memo1->isReadOnly(), c.readOnly);
            // The family alone is compared with the editor's; TextSizeButtons checks the point
            // size that the dialog starts with.
            EXPECT_EQ(d.Memo1->font().family(), editor->font().family());
            EXPECT_TRUE(d.Memo1->hasFocus());
            EXPECT_EQ(d.Memo1->lineWrapMode(), QPlainTextEdit::NoWrap);
            EXPECT_EQ(d.pbIncTextSize->Caption(), "Text Size +");
            EXPECT_EQ(d.pbDecTextSize->Caption(), "Text Size -");
            // Tab leaves the memo in whole-text mode as well. The order is memo, OK, Cancel, and
            // Esc on Cancel then ends the dialog.
            QTest::keyClick(d.Memo1, Qt::Key_Tab);
            EXPECT_TRUE(d.pbOK->hasFocus());
            QTest::keyClick(d.pbOK, Qt::Key_Tab);
            EXPECT_TRUE(d.pbCancel->hasFocus());
            QTest::keyClick(d.pbCancel, Qt::Key_Escape);
        }));
    }
}

TEST(AlternativeEditor, PopupMenuOpensTheCaretLine) {
    TMemoWindow w;
    QAction* selected = nullptr;
    for (QAction* item : w.memo->PopupMenu()->actions())
        if (item->text() == "Alternative Editor (selected line)...") selected = item;
    ASSERT_NE(selected, nullptr);
    // Goes through the menu item rather than the memo's method, so the item's connection is tested
    // too. trigger() returns once the dialog has closed.
    ASSERT_TRUE(WhileShown([&] { selected->trigger(); },
                           [](Tdlg_AlternativePM& d) {
                               EXPECT_TRUE(d.SingleLine);
                               EXPECT_EQ(TextOf(d.Memo1), "second line");
                               QTest::keyClicks(d.Memo1, "X");
                               QTest::mouseClick(d.pbOK, Qt::LeftButton);
                           }));
    // The memo's caret stood behind the "s", yet the X lands in front of the line: the dialog
    // starts with its own caret at the beginning. A caret carried over would give "sXecond line".
    EXPECT_EQ(w.memo->GetText(), "first\nXsecond line\nthird");
}

}  // namespace

int main(int argc, char** argv) {
    // Room for the dialog's smallest size and a work area to centre it in.
    bvtest::TOffscreenScreens screens({{0, 0, 1600, 1000, 96}});
    // Made after the screens, so they are in place when the application starts and, as locals are
    // destroyed in reverse order, outlive it.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
