// The form styler on a test form of 598 × 425 on a 1280 × 1024 screen: the
// frame it builds around the form's controls, its caption buttons, the
// sizing pointers over the frame's edges, edge drags with their minimum,
// maximize and restore, caption drags that snap back into the work area,
// minimize on the main form only, and the painted title. The work area is
// injected so task bars at any edge can be simulated; the density is
// injected at 96 and 144 ppi.

#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyleFactory>
#include <QTest>

#include <memory>
#include <string>

#include "controls/align.h"
#include "controls/form_placement.h"
#include "controls/main_form.h"
#include "controls/qv_form_styler.h"
#include "controls/qv_tool_button.h"
#include "diagnostics/trace_desktop.h"
#include "foundation/canvas.h"
#include "foundation/dpi_scaling.h"
#include "foundation/text_drawing.h"
#include "support/offscreen_screens.h"
#include "support/screenshots.h"

namespace {

// The client size before the frame is added; at 96 ppi the styled form becomes 612 × 465.
constexpr QSize kDesignedClient(598, 425);
constexpr QPoint kStart(300, 200);

// The styler's properties for one test form. A test names only those it changes and gets the
// defaults for the rest: resizable, with close and maximize enabled, minimize disabled, content
// put aside during edge drags, and an inner border.
struct TStylerOptions {
    bool resizable = true;
    bool close = true;
    bool maximize = true;
    bool minimize = false;
    bool resizeRepaint = false;
    bool innerBorder = true;
};

// A form laid out as a designer would: an edit and a button at fixed places,
// a status panel docked to the bottom.
struct TStyledForm {
    // Owns all the widgets below, which are its children: the plain pointers are valid only as
    // long as this form lives.
    std::unique_ptr<QWidget> form;
    TQVFormStyler* styler = nullptr;
    QLineEdit* edit = nullptr;
    QPushButton* go = nullptr;
    QPushButton* hiddenButton = nullptr;
    TPanel* status = nullptr;

    // The three parts are asked from the styler at each call and not stored, because Loaded builds
    // the frame later; before it, InnerPanel() is null.
    TQVFormCaption* Caption() const { return styler->CaptionBar(); }
    TQVFormOuterPanel* Outer() const { return styler->OuterPanel(); }
    TQVFormInnerPanel* Inner() const { return styler->InnerPanel(); }
};

// Builds the controls first and the styler last, so that Loaded finds a finished form to wrap.
// With load false the caller sees the form before the frame exists and calls Loaded itself.
TStyledForm MakeStyledForm(const TStylerOptions& o, bool load = true) {
    TStyledForm f;
    f.form = std::make_unique<QWidget>();
    f.form->setWindowTitle("Styled test form");
    f.form->resize(kDesignedClient);
    f.edit = new QLineEdit(f.form.get());
    f.edit->setGeometry(12, 10, 480, 24);
    f.edit->setText("https://127.0.0.1/page.htm");
    f.go = new QPushButton("GO", f.form.get());
    f.go->setGeometry(500, 10, 80, 24);
    f.hiddenButton = new QPushButton("Hidden", f.form.get());
    f.hiddenButton->setGeometry(20, 60, 80, 24);
    // Hidden explicitly, so that moving it to the inner panel must not bring it into view with the
    // others.
    f.hiddenButton->hide();
    f.status = new TPanel(f.form.get());
    f.status->SetCaption("status");
    f.status->resize(598, 22);
    SetAlign(f.status, TAlign::alBottom);
    f.styler = new TQVFormStyler(f.form.get());
    // The properties are set before Loaded, which then builds the frame from them.
    f.styler->Setopt_Resizable(o.resizable);
    f.styler->Setbtn_Close(o.close);
    f.styler->Setbtn_Maximize(o.maximize);
    f.styler->Setbtn_Minimize(o.minimize);
    f.styler->Setopt_ResizeRepaint(o.resizeRepaint);
    f.styler->Setopt_InnerBorder(o.innerBorder);
    if (load) f.styler->Loaded();
    return f;
}

// Mouse events that carry the global position the pointer is at; the
// widget's own position is worked out from where it stands now.
void SendMouse(QWidget* w, QEvent::Type type, QPoint global, Qt::MouseButton button, Qt::MouseButtons buttons) {
    // The position is mapped at each call because a drag moves the form under the pointer: the
    // same global point is another local point after every step.
    QMouseEvent event(type, QPointF(w->mapFromGlobal(global)), QPointF(global), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}
void Press(QWidget* w, QPoint global, Qt::MouseButton button = Qt::LeftButton) {
    SendMouse(w, QEvent::MouseButtonPress, global, button, button);
}
// A move is caused by no button, so the event names none and passes the held one in the button
// state.
void DragTo(QWidget* w, QPoint global, Qt::MouseButton button = Qt::LeftButton) {
    SendMouse(w, QEvent::MouseMove, global, Qt::NoButton, button);
}
// The released button is named as the cause but is no longer among the held ones.
void Release(QWidget* w, QPoint global, Qt::MouseButton button = Qt::LeftButton) {
    SendMouse(w, QEvent::MouseButtonRelease, global, button, Qt::NoButton);
}
// A move with no button held, which must change the pointer only and never start a drag.
void HoverAt(QWidget* w, QPoint local) { SendMouse(w, QEvent::MouseMove, w->mapToGlobal(local), Qt::NoButton, {}); }

// The pointer's shape as set for the whole application. No override means the plain arrow, so a
// test can compare both cases the same way.
Qt::CursorShape ScreenCursor() {
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor == nullptr ? Qt::ArrowCursor : cursor->shape();
}

// Moved before it is shown, so that it appears in place; the events are then processed so that
// layout and first paint are done before a test measures anything.
void ShowAt(TStyledForm& f, QPoint pos) {
    f.form->move(pos);
    f.form->show();
    QCoreApplication::processEvents();
}

class FormStylerTest : public ::testing::Test {
protected:
    // These settings are global and would carry over into the next test. An empty rectangle and a
    // density of 0 end the overrides, and the main form is cleared because the test's own forms
    // are already destroyed here. Override cursors form a stack, so they are taken off until none
    // is left.
    void TearDown() override {
        SetWorkAreaOverride(QRect());
        SetScreenPixelsPerInchOverride(0);
        SetMainForm(nullptr);
        while (QGuiApplication::overrideCursor() != nullptr) QGuiApplication::restoreOverrideCursor();
    }
};

// ---------------------------------------------------------------------------
// The frame

TEST_F(FormStylerTest, LoadedWrapsTheControlsAndGrowsTheFormByTheFrame) {
    TStyledForm f = MakeStyledForm({}, false);
    // The window frame is removed by the constructor already; the panels come only with Loaded.
    EXPECT_TRUE(f.form->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(f.styler->InnerPanel(), nullptr);

    f.styler->Loaded();
    // The width is 598 + 14 and the height 425 + 26 + 14: the caption bar takes 26, and the 14 are
    // 4 of outer frame on both sides plus 6 more for the inner panel.
    EXPECT_EQ(f.form->size(), QSize(612, 465));
    ShowAt(f, kStart);

    // Every control now lives in the inner panel at its designed place.
    EXPECT_EQ(f.edit->parentWidget(), f.Inner());
    EXPECT_EQ(f.go->parentWidget(), f.Inner());
    EXPECT_EQ(f.edit->geometry(), QRect(12, 10, 480, 24));
    EXPECT_EQ(f.go->geometry(), QRect(500, 10, 80, 24));
    // Qt hides a widget when it gets a new parent, so the styler has to show again those that were
    // visible.
    EXPECT_TRUE(f.edit->isVisible());
    EXPECT_TRUE(f.go->isVisible());
    EXPECT_EQ(f.hiddenButton->parentWidget(), f.Inner());
    EXPECT_FALSE(f.hiddenButton->isVisible());
    // The docked panel docks in the inner panel, inside its border.
    EXPECT_EQ(f.status->parentWidget(), f.Inner());
    const QRect content = f.Inner()->contentsRect();
    // QRect::bottom() is the last row inside the rectangle, so a panel 22 high starts 21 above it.
    EXPECT_EQ(f.status->geometry(), QRect(content.left(), content.bottom() - 21, content.width(), 22));

    // Outer frame over the whole form, caption at its top, inner panel below.
    EXPECT_EQ(f.Outer()->parentWidget(), f.form.get());
    EXPECT_EQ(f.Outer()->geometry(), QRect(0, 0, 612, 465));
    EXPECT_EQ(f.Caption()->geometry(), QRect(4, 4, 604, 26));
    // The inner panel starts at 4 + 26 = 30 and ends at 30 + 431 = 461, which leaves the 4 pixels
    // of lower frame up to 465.
    EXPECT_EQ(f.Inner()->geometry(), QRect(4, 30, 604, 431));
    // The designed client area fits inside the inner panel's border.
    EXPECT_GE(content.width(), kDesignedClient.width());
    EXPECT_GE(content.height(), kDesignedClient.height());

    const QImage shot = f.form->grab().toImage();
    bvtest::SaveScreenshot(f.form.get(), "styled_form");
    // The outermost pixel is the border line; the next three checks read the frame band and the
    // caption bar, which share one colour.
    EXPECT_EQ(QColorToColor(shot.pixelColor(0, 0)), QColorToColor(QColor(0x64, 0x64, 0x64)));
    EXPECT_EQ(shot.pixelColor(1, 1), QColor(194, 208, 222));
    EXPECT_EQ(shot.pixelColor(3, 200), QColor(194, 208, 222));
    EXPECT_EQ(shot.pixelColor(200, 15), QColor(194, 208, 222));

    // A second load builds nothing more.
    const QObjectList outerChildren = f.Outer()->children();
    const QObjectList formChildren = f.form->children();
    // If the frame were added twice, the form would grow by another 14 × 40 and the child lists
    // would differ.
    f.styler->Loaded();
    EXPECT_EQ(f.form->size(), QSize(612, 465));
    EXPECT_EQ(f.Outer()->children(), outerChildren);
    EXPECT_EQ(f.form->children(), formChildren);
}

// The caption bar and its buttons follow the density.
TEST_F(FormStylerTest, CaptionBarGrowsWithTheDensity) {
    // Set before the form is built, since the styler sizes its frame for the density when it
    // loads.
    SetScreenPixelsPerInchOverride(144);
    TStyledForm f = MakeStyledForm({});
    // Only the caption bar scales, 26 × 1.5 = 39; the 14 pixels of frame stay as they are, so the
    // height is 478.
    EXPECT_EQ(f.form->size(), QSize(612, 425 + 39 + 14));
    ShowAt(f, kStart);
    EXPECT_EQ(f.Caption()->geometry(), QRect(4, 4, 604, 39));
    // The button is 36 × 1.5 = 54 wide and as high as the bar, with its left edge at 550.
    EXPECT_EQ(f.Caption()->CloseButton()->geometry(), QRect(604 - 54, 0, 54, 39));
    EXPECT_EQ(f.Inner()->geometry(), QRect(4, 43, 604, 431));
    bvtest::SaveScreenshot(f.form.get(), "styled_form_144");
}

TEST_F(FormStylerTest, InnerBorderIsASingleLineOnlyWhenAsked) {
    for (bool border : {true, false}) {
        TStyledForm f = MakeStyledForm({.innerBorder = border});
        ShowAt(f, kStart);
        // Only the inner panel is grabbed, so x 0 is its own first column. Row 300 lies below the
        // edit and the buttons.
        const QImage inner = f.Inner()->grab().toImage();
        bvtest::SaveScreenshot(f.form.get(), border ? "inner_border" : "no_inner_border");
        const TColor formColor = QColorToColor(f.form->palette().color(QPalette::Window));
        EXPECT_EQ(QColorToColor(inner.pixelColor(0, 300)), border ? 0x646464u : formColor) << border;
        EXPECT_EQ(QColorToColor(inner.pixelColor(1, 300)), formColor) << border;
        // The content starts one pixel further in when the line is drawn, so that docked controls
        // do not cover it.
        EXPECT_EQ(f.Inner()->contentsRect().left(), border ? 2 : 1);
    }
}

// ---------------------------------------------------------------------------
// Caption buttons

TEST_F(FormStylerTest, ButtonsFollowTheProperties) {
    // A row gives the four properties and what they lead to. Each button is enabled by its own
    // property alone. Close is shown as soon as one of the three button properties is on; maximize
    // and minimize are shown together, when either is on and the form is resizable. So close can
    // be shown but disabled, and maximize hidden but enabled.
    struct Case {
        bool resizable, close, maximize, minimize;
        // visible and enabled of close, maximize, minimize
        bool closeVisible, closeEnabled, maxVisible, maxEnabled, minVisible, minEnabled;
    };
    const Case cases[] = {
        {false, true, false, false, true, true, false, false, false, false},
        {false, true, true, true, true, true, false, true, false, true},
        {false, false, true, false, true, false, false, true, false, false},
        {true, true, true, false, true, true, true, true, true, false},
        {true, true, false, true, true, true, true, false, true, true},
        {true, false, false, true, true, false, true, false, true, true},
        {true, true, false, false, true, true, false, false, false, false},
        {true, false, false, false, false, false, false, false, false, false},
        {false, false, false, false, false, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        TStyledForm f = MakeStyledForm(
            {.resizable = c.resizable, .close = c.close, .maximize = c.maximize, .minimize = c.minimize});
        SetMainForm(f.form.get());  // the minimize button keeps its state
        ShowAt(f, kStart);
        // Names the row in screenshots and failures: resizable, close and minimize without
        // maximize give "r1c1x0n1".
        const std::string name = std::string("r") + (c.resizable ? "1" : "0") + "c" + (c.close ? "1" : "0") + "x" +
                                 (c.maximize ? "1" : "0") + "n" + (c.minimize ? "1" : "0");
        bvtest::SaveScreenshot(f.Caption(), name);
        const TQVFormCaption* bar = f.Caption();
        EXPECT_EQ(bar->CloseButton()->isVisible(), c.closeVisible) << name;
        EXPECT_EQ(bar->CloseButton()->isEnabled(), c.closeEnabled) << name;
        EXPECT_EQ(bar->MaximizeButton()->isVisible(), c.maxVisible) << name;
        EXPECT_EQ(bar->MaximizeButton()->isEnabled(), c.maxEnabled) << name;
        EXPECT_EQ(bar->MinimizeButton()->isVisible(), c.minVisible) << name;
        EXPECT_EQ(bar->MinimizeButton()->isEnabled(), c.minEnabled) << name;
        // The shown buttons sit at the right end: close, maximize, minimize.
        int right = bar->width();
        // Walks leftwards from the bar's right end and skips hidden buttons, which leave no gap.
        // With a bar 604 wide, three shown buttons start at 568, 532 and 496.
        for (const TQVToolButton* b : {bar->CloseButton(), bar->MaximizeButton(), bar->MinimizeButton()}) {
            if (!b->isVisible()) continue;
            EXPECT_EQ(b->geometry(), QRect(right - 36, 0, 36, 26)) << name;
            right -= 36;
        }
    }
}

TEST_F(FormStylerTest, CloseButtonClosesTheForm) {
    TStyledForm f = MakeStyledForm({});
    ShowAt(f, kStart);
    QTest::mouseClick(f.Caption()->CloseButton(), Qt::LeftButton);
    EXPECT_FALSE(f.form->isVisible());
}

TEST_F(FormStylerTest, MinimizeActsOnlyOnTheMainForm) {
    TStyledForm other = MakeStyledForm({.minimize = true});
    TQVToolButton* otherMin = other.Caption()->MinimizeButton();
    // Still enabled by its property: the styler looks for the main form only at the first paint,
    // so this must be checked before ShowAt.
    EXPECT_TRUE(otherMin->isEnabled());
    ShowAt(other, kStart);  // the first paint
    bvtest::SaveScreenshot(other.form.get(), "not_main_form");
    EXPECT_FALSE(otherMin->isEnabled());
    // A click on the disabled button must have no effect, even after the posted events have run.
    QTest::mouseClick(otherMin, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_FALSE(other.form->windowState().testFlag(Qt::WindowMinimized));

    TStyledForm main = MakeStyledForm({.minimize = true});
    // Set before the form is shown, so that the first paint already finds it to be the main form
    // and leaves the button enabled.
    SetMainForm(main.form.get());
    ShowAt(main, kStart);
    bvtest::SaveScreenshot(main.form.get(), "main_form");
    TQVToolButton* mainMin = main.Caption()->MinimizeButton();
    EXPECT_TRUE(mainMin->isEnabled());
    QTest::mouseClick(mainMin, Qt::LeftButton);
    // The click only queues the request, so the state changes in the processEvents call that
    // follows, not inside the click.
    EXPECT_FALSE(main.form->windowState().testFlag(Qt::WindowMinimized));  // posted
    QCoreApplication::processEvents();
    EXPECT_TRUE(main.form->windowState().testFlag(Qt::WindowMinimized));
}

// ---------------------------------------------------------------------------
// Sizing pointers and edge drags

class FormStylerDpiTest : public FormStylerTest, public ::testing::WithParamInterface<int> {
protected:
    // Sets the density before a test builds its form; the base class's TearDown takes it back.
    void SetUp() override { SetScreenPixelsPerInchOverride(GetParam()); }
};

TEST_P(FormStylerDpiTest, PointerShowsTheEdgeUnderIt) {
    TStyledForm f = MakeStyledForm({});
    ShowAt(f, kStart);
    const int w = f.Outer()->width();
    const int h = f.Outer()->height();
    // The width of the sizing band, 5 at 96 ppi. The cases test its limits: on the left, x 5 still
    // sizes and 6 does not; on the right of a form 612 wide, 607 sizes and 606 does not. In the
    // corners both bands meet and the pointer turns diagonal.
    const int band = ScaleForDpi(5);
    struct Case {
        QPoint at;
        Qt::CursorShape shape;
    };
    const Case cases[] = {
        {{1, 1}, Qt::SizeFDiagCursor},
        {{w - 1, band}, Qt::SizeBDiagCursor},
        {{band, h - 1}, Qt::SizeBDiagCursor},
        {{w - band, h - band}, Qt::SizeFDiagCursor},
        {{band, h / 2}, Qt::SizeHorCursor},
        {{band + 1, h / 2}, Qt::ArrowCursor},
        {{w / 2, 0}, Qt::SizeVerCursor},
        {{w / 2, band + 1}, Qt::ArrowCursor},
        {{w / 2, h - band}, Qt::SizeVerCursor},
        {{w - band, h / 2}, Qt::SizeHorCursor},
        {{w - band - 1, h / 2}, Qt::ArrowCursor},
        {{w / 2, h / 2}, Qt::ArrowCursor},
    };
    for (const Case& c : cases) {
        // Without this step an arrow left from before would pass the arrow cases, even if the
        // frame never set the pointer back.
        HoverAt(f.Outer(), QPoint(w / 2, 1));  // some sizing pointer first
        HoverAt(f.Outer(), c.at);
        EXPECT_EQ(ScreenCursor(), c.shape) << c.at.x() << "," << c.at.y();
    }

    // Moving on to the caption bar or the content leaves the frame.
    HoverAt(f.Outer(), QPoint(1, 1));
    // Over a child the outer panel gets no more moves, so the enter event has to put the arrow
    // back.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), f.Inner()->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(f.Inner(), &enter);
    EXPECT_EQ(ScreenCursor(), Qt::ArrowCursor);
}

TEST_P(FormStylerDpiTest, NoSizingWithoutResizable) {
    TStyledForm f = MakeStyledForm({.resizable = false});
    ShowAt(f, kStart);
    HoverAt(f.Outer(), QPoint(1, 1));
    EXPECT_EQ(ScreenCursor(), Qt::ArrowCursor);
    // The same gesture on a resizable form would size it by its top left corner; here press, move
    // and release must all leave the bounds alone.
    const QRect before = f.form->geometry();
    const QPoint corner = f.Outer()->mapToGlobal(QPoint(1, 1));
    Press(f.Outer(), corner);
    DragTo(f.Outer(), corner + QPoint(-50, -50));
    Release(f.Outer(), corner + QPoint(-50, -50));
    EXPECT_EQ(f.form->geometry(), before);
}

// Dragging far inwards stops at the smallest client; the left and top edges
// then leave the opposite edge where it stood.
TEST_P(FormStylerDpiTest, EdgeDragsStopAtTheSmallestClient) {
    // The smallest size scales with the density: 240 × 120 at 96 ppi and 360 × 180 at 144.
    const int minW = ScaleForDpi(240);
    const int minH = ScaleForDpi(120);
    struct Case {
        const char* edge;
        QPoint press;  // in the form
        QPoint far;    // how far the pointer moves inwards
    };
    // Built only for its size, because the height depends on the density: 465 at 96 ppi and 478 at
    // 144.
    TStyledForm probe = MakeStyledForm({});
    const int w = probe.form->width();
    const int h = probe.form->height();
    const Case cases[] = {
        {"left", {2, 200}, {1000, 0}},       {"top", {300, 2}, {0, 1000}},
        {"right", {w - 2, 200}, {-1000, 0}}, {"bottom", {300, h - 2}, {0, -1000}},
        {"top-left", {2, 2}, {1000, 1000}},  {"bottom-right", {w - 2, h - 2}, {-1000, -1000}},
    };
    for (const Case& c : cases) {
        TStyledForm f = MakeStyledForm({});
        ShowAt(f, kStart);
        const QPoint press = kStart + c.press;
        Press(f.Outer(), press);
        for (int step = 1; step <= 3; ++step) {  // past the minimum, then further
            // Worked out from left to right, so the steps are 500, 1000 and 1500 pixels for a far
            // of 1000. The first already passes the minimum, as 612 - 500 = 112 is less than 240;
            // the later ones show that the form then stands still.
            DragTo(f.Outer(), press + c.far * step / 2);
            const QRect g = f.form->geometry();
            EXPECT_GE(g.width(), minW) << c.edge;
            EXPECT_GE(g.height(), minH) << c.edge;
        }
        const QRect g = f.form->geometry();
        // A direction that is not dragged keeps its full size.
        EXPECT_EQ(g.width(), c.far.x() != 0 ? minW : w) << c.edge;
        EXPECT_EQ(g.height(), c.far.y() != 0 ? minH : h) << c.edge;
        // The opposite edge stays where the press took it.
        if (c.far.x() > 0) {
            // The left edge goes to the pointer itself, so pressing 2 pixels inside the form
            // shifts both edges by 2: the right edge stays at 302 + 612 = 914 for the whole drag,
            // also after the minimum is reached.
            EXPECT_EQ(g.left() + g.width(), press.x() + w) << c.edge;
        } else if (c.far.x() < 0) {
            // A drag of the right edge must never move the left one, however far the pointer goes.
            EXPECT_EQ(g.left(), kStart.x()) << c.edge;
        }
        if (c.far.y() > 0) {
            EXPECT_EQ(g.top() + g.height(), press.y() + h) << c.edge;
        } else if (c.far.y() < 0) {
            EXPECT_EQ(g.top(), kStart.y()) << c.edge;
        }
        // The pointer is let go where the last step left it, so the release must not change the
        // bounds again.
        Release(f.Outer(), press + c.far * 3 / 2);
        bvtest::SaveScreenshot(f.form.get(), std::string("smallest_") + c.edge);
        EXPECT_EQ(f.form->geometry(), g) << c.edge;
    }
}

INSTANTIATE_TEST_SUITE_P(Ppi, FormStylerDpiTest, ::testing::Values(96, 144));

TEST_F(FormStylerTest, EdgeDragsFollowThePointer) {
    struct Case {
        QPoint press;  // in the form
        QPoint move;
        QRect after;
    };
    // The right and bottom edges keep their distance to the pointer: a move of 100 gives 612 + 100
    // = 712, with the position unchanged. For a left edge pressed at 302 and moved by -100, the
    // form starts at 202 and is 712 wide. The last row takes the left edge to 302 - 40 = 262 and
    // adds 30 at the bottom.
    const Case cases[] = {
        {{610, 200}, {100, 0}, {300, 200, 712, 465}},
        {{300, 463}, {0, 50}, {300, 200, 612, 515}},
        {{610, 463}, {30, 20}, {300, 200, 642, 485}},
        // The left and top edges go to the pointer.
        {{2, 200}, {-100, 0}, {202, 200, 712, 465}},
        {{300, 2}, {0, -50}, {300, 152, 612, 515}},
        {{2, 463}, {-40, 30}, {262, 200, 652, 495}},
    };
    for (const Case& c : cases) {
        TStyledForm f = MakeStyledForm({});
        ShowAt(f, kStart);
        const QPoint press = kStart + c.press;
        Press(f.Outer(), press);
        DragTo(f.Outer(), press + c.move);
        Release(f.Outer(), press + c.move);
        EXPECT_EQ(f.form->geometry(), c.after) << c.press.x() << "," << c.press.y();
        // The release drops the sizing pointer, although the mouse is still over the edge.
        EXPECT_EQ(ScreenCursor(), Qt::ArrowCursor);
    }
}

TEST_F(FormStylerTest, ContentWaitsOutsideWhileAnEdgeIsDragged) {
    TStyledForm f = MakeStyledForm({.minimize = true});
    SetMainForm(f.form.get());
    ShowAt(f, kStart);
    TQVFormCaption* bar = f.Caption();
    // Two pixels inside the lower right corner, so both edges follow the drag and the form grows
    // to 672 × 505.
    const QPoint press = kStart + QPoint(610, 463);
    Press(f.Outer(), press);
    DragTo(f.Outer(), press + QPoint(60, 40));
    EXPECT_TRUE(f.Outer()->IsResizing());
    EXPECT_EQ(ScreenCursor(), Qt::SizeFDiagCursor);
    // The inner panel is moved far out of sight instead of being hidden, so its controls are not
    // laid out at each step; the placeholder fills its place.
    EXPECT_EQ(f.Inner()->pos(), QPoint(-10000, -10000));
    EXPECT_TRUE(f.Outer()->Placeholder()->isVisible());
    // The space the inner panel would have: 672 - 8 = 664 wide and 505 - 34 = 471 high.
    EXPECT_EQ(f.Outer()->Placeholder()->geometry(), QRect(4, 30, 664, 471));
    // The caption buttons disappear as well while the size changes, and come back at their new
    // places with the release.
    EXPECT_FALSE(bar->CloseButton()->isVisible());
    EXPECT_FALSE(bar->MaximizeButton()->isVisible());
    EXPECT_FALSE(bar->MinimizeButton()->isVisible());
    const QImage during = f.form->grab().toImage();
    bvtest::SaveScreenshot(f.form.get(), "during_drag");
    EXPECT_EQ(QColorToColor(during.pixelColor(300, 200)), kFormPlaceholderColor);

    Release(f.Outer(), press + QPoint(60, 40));
    EXPECT_FALSE(f.Outer()->IsResizing());
    EXPECT_EQ(ScreenCursor(), Qt::ArrowCursor);
    // The release brings the inner panel back into the space that the placeholder held.
    EXPECT_EQ(f.Inner()->geometry(), QRect(4, 30, 664, 471));
    EXPECT_FALSE(f.Outer()->Placeholder()->isVisible());
    EXPECT_EQ(f.edit->geometry(), QRect(12, 10, 480, 24));
    // The bar is 664 wide now, so the buttons start at 628, 592 and 556.
    const int right = bar->width();
    EXPECT_EQ(bar->CloseButton()->geometry(), QRect(right - 36, 0, 36, 26));
    EXPECT_EQ(bar->MaximizeButton()->geometry(), QRect(right - 72, 0, 36, 26));
    EXPECT_EQ(bar->MinimizeButton()->geometry(), QRect(right - 108, 0, 36, 26));
    EXPECT_TRUE(bar->CloseButton()->isVisible());
    EXPECT_TRUE(bar->MaximizeButton()->isVisible());
    EXPECT_TRUE(bar->MinimizeButton()->isVisible());
    bvtest::SaveScreenshot(f.form.get(), "after_drag");
}

TEST_F(FormStylerTest, LiveLayoutKeepsTheContentDuringTheDrag) {
    TStyledForm f = MakeStyledForm({.resizeRepaint = true});
    ShowAt(f, kStart);
    const QPoint press = kStart + QPoint(610, 200);
    Press(f.Outer(), press);
    DragTo(f.Outer(), press + QPoint(50, 0));
    // With live layout the inner panel follows at once: the form is 662 wide, less 4 on each side
    // gives 654. Neither the placeholder nor the hiding of buttons is used, and the release has
    // nothing left to change.
    EXPECT_EQ(f.Inner()->geometry(), QRect(4, 30, 654, 431));
    EXPECT_FALSE(f.Outer()->Placeholder()->isVisible());
    EXPECT_TRUE(f.Caption()->CloseButton()->isVisible());
    EXPECT_TRUE(f.Caption()->MaximizeButton()->isVisible());
    Release(f.Outer(), press + QPoint(50, 0));
    EXPECT_EQ(f.Inner()->geometry(), QRect(4, 30, 654, 431));
}

// ---------------------------------------------------------------------------
// Maximize and restore

TEST_F(FormStylerTest, MaximizeFillsTheWorkAreaAndRestoreGivesTheBoundsBack) {
    struct Case {
        QRect area;
        QPoint start;
        QRect restored;
    };
    // Task bars at the bottom, the left and the top. In the last row the form starts too far out,
    // and restoring brings it back with the bounds corrected: x is 1280 - 13 - 612 = 655 and y is
    // 1024 - 80 - 465 = 479.
    const Case cases[] = {
        {{0, 0, 1280, 984}, {200, 150}, {200, 150, 612, 465}},
        {{60, 0, 1220, 1024}, {200, 150}, {200, 150, 612, 465}},
        {{0, 40, 1280, 984}, {200, 150}, {200, 150, 612, 465}},
        // Moved back on screen: no further right than 1280 - 13, no lower
        // than 1024 - 80.
        {{0, 0, 1280, 984}, {900, 700}, {655, 479, 612, 465}},
    };
    for (const Case& c : cases) {
        SetWorkAreaOverride(c.area);
        // The button and a double click on the caption must lead to the same bounds, both ways.
        for (bool byDoubleClick : {false, true}) {
            TStyledForm f = MakeStyledForm({});
            ShowAt(f, c.start);
            auto toggle = [&] {
                if (byDoubleClick) {
                    // The point lies at the left of the bar, clear of the buttons, which start at
                    // 532 or further right.
                    QTest::mouseDClick(f.Caption(), Qt::LeftButton, {}, QPoint(50, 10));
                    // Lets the button go after the double click, so that no caption drag is left
                    // under way for the next toggle.
                    QTest::mouseRelease(f.Caption(), Qt::LeftButton, {}, QPoint(50, 10));
                } else {
                    QTest::mouseClick(f.Caption()->MaximizeButton(), Qt::LeftButton);
                }
            };
            toggle();
            EXPECT_TRUE(f.Caption()->IsMaximized());
            // The form takes exactly the work area, its offset included, so a task bar at the left
            // or top stays free.
            EXPECT_EQ(f.form->geometry(), c.area) << byDoubleClick;
            // One picture is enough: the other cases would be saved under the same name.
            if (c.start == QPoint(200, 150) && c.area.left() == 0 && c.area.top() == 0 && !byDoubleClick)
                bvtest::SaveScreenshot(f.form.get(), "maximized");
            toggle();
            EXPECT_FALSE(f.Caption()->IsMaximized());
            EXPECT_EQ(f.form->geometry(), c.restored) << byDoubleClick;
        }
    }
}

TEST_F(FormStylerTest, DoubleClickChangesNothingWithoutAnEnabledVisibleMaximizeButton) {
    const TStylerOptions options[] = {
        {.resizable = true, .maximize = false, .minimize = true},  // shown, disabled
        {.resizable = false, .maximize = true},                    // enabled, hidden
    };
    for (const TStylerOptions& o : options) {
        TStyledForm f = MakeStyledForm(o);
        SetMainForm(f.form.get());
        ShowAt(f, kStart);
        QTest::mouseDClick(f.Caption(), Qt::LeftButton, {}, QPoint(50, 10));
        QTest::mouseRelease(f.Caption(), Qt::LeftButton, {}, QPoint(50, 10));
        // Called directly as well: the check of the button's state must also hold when no mouse
        // event comes first.
        f.Caption()->ToggleMaximize();
        EXPECT_FALSE(f.Caption()->IsMaximized());
        // The form keeps its bounds as well as its state, so a refused toggle does not even move
        // it.
        EXPECT_EQ(f.form->geometry(), QRect(kStart, QSize(612, 465)));
    }
}

// The five rules use the primary screen's full size, also when a task bar
// takes 40 pixels of the work area.
TEST_F(FormStylerTest, FitFormToWorkAreaKeepsTheFormOnTheScreen) {
    struct Case {
        int ppi;
        QRect before;
        QRect after;
    };
    // At 96 ppi the right limit is 1280 - 13 and the lower one 1024 - 80 = 944; at 144 ppi the
    // margins are 19 and 120. A left or top below 0 moves to 10 or 15, while 0 itself stays. The
    // right limit is applied after that, which is why a form of full width ends at -13.
    const Case cases[] = {
        {96, {100, 100, 400, 300}, {100, 100, 400, 300}},
        {96, {0, 0, 1400, 300}, {-13, 0, 1280, 300}},     // too wide: then the left edge rule
        {96, {100, 100, 400, 1000}, {100, 0, 400, 944}},  // too high
        {96, {-50, -20, 400, 300}, {10, 10, 400, 300}},
        {96, {1000, 100, 400, 300}, {867, 100, 400, 300}},
        {96, {100, 680, 400, 300}, {100, 644, 400, 300}},  // 1024 - 80 - 300; a work area of 984 would give 684
        {144, {100, 100, 400, 1000}, {100, 0, 400, 904}},
        {144, {-50, -20, 400, 300}, {15, 15, 400, 300}},
        {144, {1000, 100, 400, 300}, {861, 100, 400, 300}},
        {144, {100, 680, 400, 300}, {100, 604, 400, 300}},
    };
    SetWorkAreaOverride(QRect(0, 0, 1280, 984));
    for (const Case& c : cases) {
        SetScreenPixelsPerInchOverride(c.ppi);
        // A plain widget without a styler, never shown: the function needs only its bounds and the
        // screen.
        QWidget form;
        form.setGeometry(c.before);
        FitFormToWorkArea(&form);
        EXPECT_EQ(form.geometry(), c.after) << c.ppi << " " << c.before.x() << "," << c.before.y();
    }
}

// ---------------------------------------------------------------------------
// Caption drags

TEST_F(FormStylerTest, CaptionDragSnapsBackIntoTheWorkArea) {
    // Each row gives the work area, the form's size, the drag's target and the bounds after the
    // release. The button is the left one unless a row names another.
    struct Case {
        QRect area;
        QSize size;
        QPoint target;  // where the drag leaves the form
        QRect after;
        Qt::MouseButton button = Qt::LeftButton;
    };
    const QSize normal(612, 465);
    // A form past the right or lower edge is moved in by its size: 1280 - 612 = 668 and 984 - 465
    // = 519. One larger than the area is cut to it as well: 1400 becomes 1220 at x 60, and a
    // height of 1100 becomes 984 at y 40.
    const Case cases[] = {
        {{0, 0, 1280, 984}, normal, {400, 300}, {400, 300, 612, 465}},
        {{0, 0, 1280, 984}, normal, {-100, 100}, {0, 100, 612, 465}},
        {{0, 0, 1280, 984}, normal, {800, 600}, {668, 519, 612, 465}},
        {{0, 0, 1280, 984}, normal, {300, -50}, {300, 0, 612, 465}, Qt::RightButton},
        {{60, 0, 1220, 1024}, normal, {20, 100}, {60, 100, 612, 465}},
        {{60, 0, 1220, 1024}, normal, {900, 100}, {668, 100, 612, 465}},
        {{60, 0, 1220, 1024}, {1400, 500}, {0, 100}, {60, 100, 1220, 500}},
        {{0, 40, 1280, 984}, normal, {100, 10}, {100, 40, 612, 465}},
        {{0, 40, 1280, 984}, normal, {100, 700}, {100, 559, 612, 465}},
        {{0, 40, 1280, 984}, {700, 1100}, {100, 0}, {100, 40, 700, 984}},
    };
    for (const Case& c : cases) {
        SetWorkAreaOverride(c.area);
        TStyledForm f = MakeStyledForm({});
        // Resized after loading, so that forms larger than the work area can be dragged too.
        f.form->resize(c.size);
        ShowAt(f, QPoint(200, 150));
        const QPoint grip(50, 10);  // in the caption bar
        const QPoint press = f.Caption()->mapToGlobal(grip);
        // The distance from the form's corner to the pointer, (54, 14) at 96 ppi. Added to the
        // target it gives the pointer position that puts the form exactly there.
        const QPoint offset = press - f.form->pos();
        Press(f.Caption(), press, c.button);
        // A stop halfway: the form has moved by the time the second step comes, so an error that
        // adds up from step to step would show in the position below.
        DragTo(f.Caption(), (press + c.target + offset) / 2, c.button);
        DragTo(f.Caption(), c.target + offset, c.button);
        // During the drag the form may leave the work area freely; only the release puts it back.
        EXPECT_EQ(f.form->pos(), c.target);  // follows the pointer
        Release(f.Caption(), c.target + offset, c.button);
        EXPECT_EQ(f.form->geometry(), c.after)
            << c.area.x() << "," << c.area.y() << " to " << c.target.x() << "," << c.target.y();
    }
}

// ---------------------------------------------------------------------------
// The title

TEST_F(FormStylerTest, TitleIsReadAtEveryPaintAndCutWithAnEllipsis) {
    for (int ppi : {96, 144}) {
        SetScreenPixelsPerInchOverride(ppi);
        TStyledForm f = MakeStyledForm({});
        ShowAt(f, kStart);
        TQVFormCaption* bar = f.Caption();
        const QImage first = bar->grab().toImage();
        f.form->setWindowTitle("Another title");
        // Nothing tells the bar to repaint: the grab alone has to pick up the new title.
        const QImage second = bar->grab().toImage();
        EXPECT_NE(first, second);

        TCanvas measure = TCanvas::Measuring(bar);
        // Measured with the bar's own font, so that the cut worked out here falls at the same word
        // as the painted one.
        measure.Font = FromQFont(bar->font());
        // Three buttons are taken off, as the disabled minimize button is shown too. At 96 ppi
        // this leaves 604 - 108 - 5 - 6 = 485 pixels.
        const int room = bar->width() - 3 * ScaleForDpi(36) - ScaleForDpi(5) - ScaleForDpi(6);
        std::string longTitle = "[BVEDGE-1234] a title that is far too long";
        while (measure.TextWidth(longTitle) < 2 * room) longTitle += " for the caption bar";
        // The expected text is worked out apart from the bar. The two checks that follow make sure
        // that something was really cut, or the comparison of pictures below would prove nothing.
        const std::string cut = ElideAtWord(measure, longTitle, room);
        ASSERT_TRUE(cut.ends_with("...")) << cut;
        ASSERT_LT(cut.size(), longTitle.size());

        f.form->setWindowTitle(QString::fromStdString(longTitle));
        const QImage elided = bar->grab().toImage();
        bvtest::SaveScreenshot(f.form.get(), "long_title_" + std::to_string(ppi));
        f.form->setWindowTitle(QString::fromStdString(cut));
        // The cut title fits and is painted as it is, so both pictures match only if the bar cut
        // the long title at the same place.
        EXPECT_EQ(bar->grab().toImage(), elided) << ppi;
        // The text stays clear of the buttons.
        const QImage titleArea =
            elided.copy(bar->width() - 3 * ScaleForDpi(36) - ScaleForDpi(5), 0, ScaleForDpi(5), bar->height());
        // At 96 ppi the strip covers x 491 to 495 of the bar. The assertion stops at the first
        // wrong pixel, so a failure reports one place and not hundreds.
        for (int y = 0; y < titleArea.height(); ++y)
            for (int x = 0; x < titleArea.width(); ++x)
                ASSERT_EQ(titleArea.pixelColor(x, y), QColor(194, 208, 222)) << x << "," << y;
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Made before the application, which reads its screens when it starts. The expected numbers
    // for snapping and fitting rest on this one screen at 96 ppi.
    bvtest::TOffscreenScreens screens({{0, 0, 1280, 1024, 96}});
    QApplication app(argc, argv);
    // A fixed style keeps the look and measures of the controls independent of the desktop the
    // tests run on.
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
