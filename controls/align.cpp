/*
 * Docks children to the edges of their parent by means of one event filter per parent. SetAlign
 * stores the alignment as a property of the control and registers the control with the parent's
 * AlignWatcher, which is itself found through a property of the parent. The watcher answers size,
 * position, visibility and parent changes by running Align, which gives each group in turn its
 * strip of the remaining rectangle. The geometry changes made there come back as events, which a
 * flag makes the watcher ignore.
 */
#include "controls/align.h"

#include <algorithm>
#include <vector>

#include <QEvent>
#include <QPointer>
#include <QRect>
#include <QVariant>
#include <QWidget>

namespace {

constexpr const char* kAlignProperty = "Align";
constexpr const char* kWatcherProperty = "AlignWatcher";

// Shown, or not yet shown but not hidden either: such a child takes room.
bool TakesRoom(const QWidget* w) { return !(w->isHidden() && w->testAttribute(Qt::WA_WState_ExplicitShowHide)); }

void SetGeometryIfDifferent(QWidget* w, const QRect& r) {
    // When the docked children need more room than the parent has, the rest turns negative. Sizes
    // stop at 0 before the comparison, so a child already in its place is not set again.
    const QRect target(r.x(), r.y(), std::max(0, r.width()), std::max(0, r.height()));
    if (w->geometry() != target) w->setGeometry(target);
}

// One per parent with aligned children: watches the parent and each aligned
// child and places them again whenever a size, position or visibility that
// the placement depends on changes.
class AlignWatcher : public QObject {
public:
    // The parent widget owns the watcher as a QObject child, so both go together and the property
    // needs no clearing.
    explicit AlignWatcher(QWidget* parent) : QObject(parent), parent_(parent) {
        parent->setProperty(kWatcherProperty, QVariant::fromValue<QObject*>(this));
        parent->installEventFilter(this);
    }

    static AlignWatcher* Of(QWidget* parent, bool create) {
        QObject* existing = parent->property(kWatcherProperty).value<QObject*>();
        if (existing != nullptr && existing->parent() == parent) return static_cast<AlignWatcher*>(existing);
        return create ? new AlignWatcher(parent) : nullptr;
    }

    void Watch(QWidget* child) {
        child->removeEventFilter(this);
        child->installEventFilter(this);
    }

    void Align();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* parent_;
    bool aligning_ = false;
};

bool AlignWatcher::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parent_) {
        switch (event->type()) {
            case QEvent::Resize:
            case QEvent::Show:
            case QEvent::ContentsRectChange:
            case QEvent::ChildRemoved:
                Align();
                break;
            default:
                break;
        }
        return false;
    }
    // Apart from parent_, the filter is installed only by Watch, which takes widgets, so the cast
    // holds.
    auto* child = static_cast<QWidget*>(watched);
    switch (event->type()) {
        case QEvent::ParentChange:
            // The child went to another parent: that parent places it now.
            child->removeEventFilter(this);
            // The Align property travels with the child, so the new parent's watcher, made if
            // needed, takes over; the old parent closes the gap on its ChildRemoved event.
            if (QWidget* newParent = child->parentWidget(); newParent != nullptr && GetAlign(child) != TAlign::alNone) {
                AlignWatcher* other = Of(newParent, true);
                other->Watch(child);
                other->Align();
            }
            break;
        case QEvent::Resize:
        case QEvent::Move:
        case QEvent::ShowToParent:
        case QEvent::HideToParent:
            if (child->parentWidget() == parent_) Align();
            break;
        default:
            break;
    }
    return false;
}

void AlignWatcher::Align() {
    // setGeometry can send Resize and Move straight back to eventFilter; without the flag each
    // placement would start a nested pass.
    if (aligning_) return;
    aligning_ = true;
    // Children can be destroyed by what a geometry change sets off.
    std::vector<QPointer<QWidget>> children;
    for (QObject* o : parent_->children()) {
        if (!o->isWidgetType()) continue;
        auto* w = static_cast<QWidget*>(o);
        if (w->isWindow() || GetAlign(w) == TAlign::alNone || !TakesRoom(w)) continue;
        children.emplace_back(w);
    }
    QRect rest = parent_->contentsRect();
    for (TAlign align : {TAlign::alTop, TAlign::alBottom, TAlign::alLeft, TAlign::alRight, TAlign::alClient}) {
        std::vector<QWidget*> group;
        for (const QPointer<QWidget>& w : children) {
            // Checked again for each group, because placing an earlier group can destroy a child
            // or change its alignment.
            if (w != nullptr && GetAlign(w) == align) group.push_back(w);
        }
        // Stable: equal positions keep the child-list order.
        std::stable_sort(group.begin(), group.end(), [align](const QWidget* a, const QWidget* b) {
            const QRect ga = a->geometry();
            const QRect gb = b->geometry();
            switch (align) {
                case TAlign::alTop:
                    return ga.top() < gb.top();
                case TAlign::alBottom:
                    return ga.y() + ga.height() > gb.y() + gb.height();
                case TAlign::alLeft:
                    return ga.left() < gb.left();
                case TAlign::alRight:
                    return ga.x() + ga.width() > gb.x() + gb.width();
                default:
                    return false;
            }
        });
        for (QWidget* w : group) {
            // A docked control keeps its own height or width. With a rest of 200 x 100 at (0, 0),
            // an alTop child 20 high gets (0, 0, 200, 20) and leaves (0, 20, 200, 80); an alBottom
            // child 30 high then gets y = 20 + 80 - 30 = 70 and leaves a height of 50.
            const int width = w->width();
            const int height = w->height();
            switch (align) {
                case TAlign::alTop:
                    SetGeometryIfDifferent(w, QRect(rest.x(), rest.y(), rest.width(), height));
                    rest.setTop(rest.top() + height);
                    break;
                case TAlign::alBottom:
                    SetGeometryIfDifferent(w, QRect(rest.x(), rest.y() + rest.height() - height, rest.width(), height));
                    rest.setHeight(rest.height() - height);
                    break;
                case TAlign::alLeft:
                    SetGeometryIfDifferent(w, QRect(rest.x(), rest.y(), width, rest.height()));
                    rest.setLeft(rest.left() + width);
                    break;
                case TAlign::alRight:
                    SetGeometryIfDifferent(w, QRect(rest.x() + rest.width() - width, rest.y(), width, rest.height()));
                    rest.setWidth(rest.width() - width);
                    break;
                case TAlign::alClient:
                    // The rest is not reduced, so several alClient children get the same rectangle
                    // and overlap.
                    SetGeometryIfDifferent(w, rest);
                    break;
                case TAlign::alNone:
                    break;
            }
        }
    }
    aligning_ = false;
}

}  // namespace

void SetAlign(QWidget* control, TAlign align) {
    if (control == nullptr) return;
    const TAlign old = GetAlign(control);
    control->setProperty(kAlignProperty, static_cast<int>(align));
    QWidget* parent = control->parentWidget();
    if (parent == nullptr || control->isWindow()) return;
    // For alNone no watcher is created; if the parent has none, there is nothing to undo.
    AlignWatcher* watcher = AlignWatcher::Of(parent, align != TAlign::alNone);
    if (watcher == nullptr) return;
    if (align != TAlign::alNone)
        watcher->Watch(control);
    else
        control->removeEventFilter(watcher);
    // Setting the same value again only renews the registration, without a new pass.
    if (align != old) watcher->Align();
}

TAlign GetAlign(const QWidget* control) {
    if (control == nullptr) return TAlign::alNone;
    const QVariant v = control->property(kAlignProperty);
    if (!v.isValid()) return TAlign::alNone;
    const int n = v.toInt();
    // A number outside the enum reads as alNone; the check relies on alClient being the last
    // value.
    return n >= 0 && n <= static_cast<int>(TAlign::alClient) ? static_cast<TAlign>(n) : TAlign::alNone;
}

void AlignControls(QWidget* parent) {
    if (parent == nullptr) return;
    if (AlignWatcher* watcher = AlignWatcher::Of(parent, false)) watcher->Align();
}
