#pragma once
// A form with a page control built the way forms build one, and the pixel
// and mouse helpers of the page control's tests.

#include <functional>
#include <string>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QWidget>

#include "controls/page_control.h"
#include "foundation/colors.h"

namespace pagetest {

// One page per caption, inserted while loading, `active` selected, then
// Loaded(); the form is shown.
struct PageForm {
    explicit PageForm(const std::vector<std::string>& captions, QSize size = QSize(360, 160),
                      const std::function<void(TQVPageControl&)>& setup = {}, int active = 0) {
        form.setWindowTitle("Pages");
        pc = new TQVPageControl(&form);
        pc->setGeometry(0, 0, size.width(), size.height());
        form.resize(size);
        if (setup) setup(*pc);
        for (const std::string& caption : captions) {
            auto* sheet = new TQVTabSheet(pc);
            sheet->SetCaption(caption);
            pages.push_back(sheet);
        }
        pc->SetActivePageIndex(active);
        pc->Loaded();
        form.show();
    }
    QWidget form;
    TQVPageControl* pc = nullptr;
    std::vector<TQVTabSheet*> pages;
};

// The control as drawn once the tab widths have settled (the first paint
// after a change fits them, the next one draws them).
inline QImage Settle(QWidget* control) {
    control->grab();
    return control->grab().toImage();
}

inline TColor At(const QImage& image, int x, int y) { return QColorToColor(image.pixelColor(x, y)); }
inline TColor At(const QImage& image, QPoint p) { return At(image, p.x(), p.y()); }

// The bounds of the text ink (dark pixels) inside the area.
inline QRect InkBounds(const QImage& image, const QRect& area) {
    QRect bounds;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() < 0x70 && c.green() < 0x70 && c.blue() < 0x70) bounds |= QRect(x, y, 1, 1);
        }
    return bounds;
}

inline void SendMouse(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
    const bool down = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick;
    QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)),
                      type == QEvent::MouseMove ? Qt::NoButton : button,
                      down ? Qt::MouseButtons(button) : Qt::MouseButtons(Qt::NoButton), Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

inline void Click(QWidget* widget, QPoint at) {
    SendMouse(widget, QEvent::MouseButtonPress, at);
    SendMouse(widget, QEvent::MouseButtonRelease, at);
}

inline QPoint Centre(const TRect& r) { return QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2); }

}  // namespace pagetest
