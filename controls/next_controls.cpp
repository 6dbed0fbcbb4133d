/*
 * Lines up controls in a chain after their owner and spreads the owner's caption over the labels
 * among them. Null slots are passed over. Positions follow the current sizes, so a label resized
 * later needs a new layout.
 */
#include "controls/next_controls.h"

#include "controls/label.h"
#include "foundation/dpi_scaling.h"
#include "foundation/string_routines.h"

void LayoutNextControls(bool ownerEnabled, bool ownerChecked, const QRect& ownerBounds, bool autoEnable,
                        const TNextControls& next, int gapUnits) {
    const int gap = ScaleForDpi(gapUnits);
    QRect running = ownerBounds;
    for (const QPointer<QWidget>& slot : next) {
        QWidget* control = slot;
        if (control == nullptr) continue;
        const int left = running.x() + running.width() + gap;
        // Centres on the previous control: top 10, height 20 and an own height of 16 give 12.
        const int top = running.y() + running.height() / 2 - control->height() / 2;
        if (control->x() != left || control->y() != top) control->move(left, top);
        running = control->geometry();
        if (autoEnable) {
            const bool enabled = ownerEnabled && ownerChecked;
            // Compares the control's own flag, since isEnabled() is also false under a disabled
            // parent.
            if (IsOwnEnabled(control) != enabled) control->setEnabled(enabled);
        }
    }
}

// With two labels, "Wait %1 sec, then %2 times" returns "Wait" and sets "sec, then" and "times".
std::string SplitCaptionAtMarkers(const std::string& caption, const TNextControls& next) {
    const std::size_t first = caption.find("%1");
    if (first == std::string::npos) return caption;
    std::string rest = TrimText(std::string_view(caption).substr(first + 2));
    int n = 2;
    for (const QPointer<QWidget>& slot : next) {
        auto* label = qobject_cast<TLabel*>(slot.data());
        if (label == nullptr) continue;
        const std::string marker = "%" + std::to_string(n);
        ++n;
        // Labels left over once the text runs out keep their old text.
        if (rest.empty()) continue;
        const std::size_t at = rest.find(marker);
        std::string text;
        if (at != std::string::npos) {
            text = TrimText(std::string_view(rest).substr(0, at));
            rest = TrimText(std::string_view(rest).substr(at + marker.size()));
        } else {
            // Without its marker, this label takes all the remaining text.
            text = rest;
            rest.clear();
        }
        label->setText(QString::fromStdString(text));
    }
    return TrimText(std::string_view(caption).substr(0, first));
}

bool IsOwnEnabled(const QWidget* control) { return !control->testAttribute(Qt::WA_ForceDisabled); }
