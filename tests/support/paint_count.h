#pragma once
// Counts the paint events a widget receives, to tell how often a change
// makes it draw.

#include <QEvent>
#include <QObject>
#include <QWidget>

namespace bvtest {

class PaintCount : public QObject {
public:
    explicit PaintCount(QWidget* widget) { widget->installEventFilter(this); }
    int Count = 0;

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++Count;
        return false;
    }
};

}  // namespace bvtest
