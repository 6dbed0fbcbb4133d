/*
 * Keeps a list of the bar's child controls sorted by position and uses it to lay them out in one
 * row. Loaded fills the list once; UpdateButtons then hides superfluous separators and packs what
 * is left. The list holds guarded pointers, so a control deleted later reads null and is skipped.
 */
#include "controls/qv_tool_bar.h"

#include <algorithm>
#include <cstdint>

#include "foundation/dpi_scaling.h"

namespace {

// Controls on the bar go by row, then from the left.
bool ComesBefore(const QWidget* a, const QWidget* b) {
    // The key is y * width + x, in 64 bits against overflow: on a bar 400 wide, (30, 2) gives 830
    // and (10, 28) gives 11210. A control whose parent is no TToolBar compares equal to the
    // others.
    const auto* barA = qobject_cast<const TToolBar*>(a->parentWidget());
    const auto* barB = qobject_cast<const TToolBar*>(b->parentWidget());
    if (barA == nullptr || barB == nullptr) return false;
    const auto key = [](const QWidget* c, const TToolBar* bar) { return std::int64_t{c->y()} * bar->width() + c->x(); };
    return key(a, barA) < key(b, barB);
}

// A control counts as visible unless it was hidden: the form may not show
// yet.
bool Shown(const QWidget* control) { return !control->isHidden(); }

}  // namespace

TQVToolBar::TQVToolBar(QWidget* parent) : TToolBar(parent) {}

void TQVToolBar::Loaded() {
    TToolBar::Loaded();
    SortButtons();
}

void TQVToolBar::UpdateButtons() { RealignButtons(); }

void TQVToolBar::SortButtons() {
    SetWrapable(false);
    buttonOrder_.clear();
    for (QObject* child : children())
        if (auto* control = qobject_cast<QWidget*>(child); control != nullptr && !control->isWindow())
            buttonOrder_.emplace_back(control);
    // The stable sort leaves controls at the same place in child order.
    std::stable_sort(buttonOrder_.begin(), buttonOrder_.end(),
                     [](const QPointer<QWidget>& a, const QPointer<QWidget>& b) { return ComesBefore(a, b); });
}

bool TQVToolBar::HideRedundantSeparators() {
    std::vector<QWidget*> order;
    for (const QPointer<QWidget>& control : buttonOrder_)
        if (control != nullptr) order.push_back(control);
    // An earlier call may have hidden separators that are needed again now, so the decision starts
    // afresh. With A and B as buttons, "| A | | B |" ends as "A | B".
    for (QWidget* control : order)
        if (IsSeparatorButton(control)) control->setVisible(true);

    bool hidAny = false;
    const auto hide = [&hidAny](QWidget* control) {
        control->setVisible(false);
        hidAny = true;
    };
    // Leading and trailing separators, up to the first shown other control.
    const auto hideOuter = [&](auto first, auto last) {
        for (auto it = first; it != last; ++it) {
            if (!Shown(*it)) continue;
            if (!IsSeparatorButton(*it)) break;
            hide(*it);
        }
    };
    hideOuter(order.begin(), order.end());
    hideOuter(order.rbegin(), order.rend());
    // Of a run of separators only the first stays.
    bool afterSeparator = false;
    for (QWidget* control : order) {
        if (!Shown(control)) continue;
        if (IsSeparatorButton(control)) {
            if (afterSeparator) hide(control);
            afterSeparator = true;
        } else {
            afterSeparator = false;
        }
    }
    return hidAny;
}

void TQVToolBar::RealignButtons() {
    HideRedundantSeparators();
    const TToolBarUpdate update(*this);
    const int indent = ScaleForDpi(4);
    bool changed = true;
    // Positions are checked again after a pass that moved something; the limit of four ends the
    // loop even if they never settle.
    for (int pass = 0; pass < 4 && changed; ++pass) {
        changed = false;
        int x = 0;
        for (const QPointer<QWidget>& control : buttonOrder_) {
            if (control == nullptr || !Shown(control)) continue;
            if (control->x() != x + indent) {
                // Each move goes by way of the pixel before the place.
                control->move(x + indent - 1, control->y());
                control->move(x + indent, control->y());
                changed = true;
            }
            // The indent is not added to x, so it shifts the row without making gaps: two controls
            // 23 wide stand at 4 and 27 at 96 dpi.
            x += control->width();
        }
    }
}
