#include "controls/form_placement.h"

#include <QApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <QWindow>

#include "foundation/dpi_scaling.h"

namespace {

// The deepest form search: a control this far below its form has none.
constexpr int kMaxParentLevels = 50;

QScreen* ScreenOfForm(const QWidget* form) {
    if (QScreen* screen = QGuiApplication::screenAt(form->frameGeometry().center())) return screen;
    return form->screen();
}

// GUI thread only.
QRect& WorkAreaOverride() {
    static QRect area;
    return area;
}

// The frame's size becomes width × height; the client area keeps the frame's
// margins around it.
void SetFrameSize(QWidget* form, int width, int height) {
    const QRect frame = form->frameGeometry();
    form->resize(width - (frame.width() - form->width()), height - (frame.height() - form->height()));
}

// Before the window system has given the form its frame, the caption is
// not part of its height yet: the room to leave for it, else 0.
int CaptionAllowance(const QWidget* form) {
    return form->frameGeometry() == form->geometry()
               ? form->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, form)
               : 0;
}

}  // namespace

QRect FormWorkArea(const QWidget* form) {
    if (!WorkAreaOverride().isEmpty()) return WorkAreaOverride();
    const QScreen* screen = IsMultiMonitor() && form != nullptr ? ScreenOfForm(form) : QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->availableGeometry() : QRect();
}

void SetWorkAreaOverride(const QRect& area) { WorkAreaOverride() = area; }

void CenterFormOnScreen(QWidget* form) {
    if (form == nullptr) return;
    const QRect area = FormWorkArea(form);
    if (area.isEmpty()) return;
    const int caption = CaptionAllowance(form);
    const QRect frame = form->frameGeometry();
    int width = frame.width();
    int height = frame.height();
    if (ClampWidth(area.width() - ScaleForDpi(20)) < width) width = ClampWidth(area.width() - ScaleForDpi(80));
    if (ClampHeight(area.height() - caption - ScaleForDpi(20)) < height)
        height = ClampHeight(area.height() - caption - ScaleForDpi(80));
    if (width != frame.width() || height != frame.height()) SetFrameSize(form, width, height);
    const int left = LimitToScreenWidth(area.left() + (area.width() - width) / 2);
    const int top = LimitToScreenHeight(area.top() + (area.height() - height - caption) / 2);
    MoveFormFrame(form, left, top);
    KeepFormOnScreen(form);
}

void MoveFormFrame(QWidget* form, int left, int top) {
    if (form == nullptr) return;
    form->move(left, top);
    // A window that exists but is not on the screen yet has no frame: move()
    // put its client area at the point, and the window manager would add
    // the title bar above it, the frame ending that much higher than asked
    // (and saved there, to creep up at each start). The native window is
    // told that the point is the frame's.
    QWindow* window = form->windowHandle();
    if (window != nullptr && !window->isVisible()) window->setFramePosition(QPoint(left, top));
}

void KeepFormOnScreen(QWidget* form) {
    if (form == nullptr) return;
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (primary == nullptr) return;
    const QRect desktop = primary->virtualGeometry();
    const QRect frame = form->frameGeometry();
    int left = frame.left();
    int top = frame.top();
    if (LimitToScreenWidth(desktop.width() - ScaleForDpi(150)) < left)
        left = LimitToScreenWidth(desktop.width() - frame.width() - ScaleForDpi(150));
    if (LimitToScreenHeight(desktop.height() - ScaleForDpi(150)) < top)
        top = LimitToScreenHeight(desktop.height() - frame.height() - ScaleForDpi(150));
    if (LimitToScreenHeight(desktop.top()) > top) top = ScaleForDpi(10);
    if (LimitToScreenWidth(desktop.left()) > left) left = ScaleForDpi(10);
    if (left != frame.left() || top != frame.top()) MoveFormFrame(form, left, top);
}

void KeepRestoredFormOnScreen(QWidget* form) {
    if (form == nullptr) return;
    const QRect area = FormWorkArea(form);
    if (area.isEmpty()) return;
    QRect frame = form->frameGeometry();
    frame.setHeight(frame.height() + CaptionAllowance(form));
    if (area.contains(frame)) return;
    if (IsMultiMonitor())
        KeepFormOnScreen(form);
    else
        CenterFormOnScreen(form);
}

QWidget* FindParentForm(QWidget* control) {
    for (int level = 0; control != nullptr && level <= kMaxParentLevels; ++level) {
        if (control->isWindow()) return control;
        control = control->parentWidget();
    }
    return nullptr;
}

bool IsFormHidden(const QWidget* form) {
    if (form == nullptr) return false;
    if (form->isMinimized() || !form->isVisible()) return true;
    const QWindow* window = form->windowHandle();
    return window != nullptr && (!window->isVisible() || window->windowState() == Qt::WindowMinimized);
}

bool IsFormShowing(const QWidget* form) { return !IsFormHidden(form); }

int GetHScrollBarHeight() { return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent); }
