#pragma once
// The next-control chain: up to nine other controls of a form placed in a
// row to the right of their owner, each vertically centred on the one
// before, every time the owner paints. A check box or radio button can
// enable the row only while it is checked, and an owner's caption can be
// cut at "%1" with its rest handed to the labels of the row, so a form
// writes a sentence made of a check box, a spin edit and a label.

#include <array>
#include <string>

#include <QPointer>
#include <QRect>
#include <QWidget>

// The nine slots; a destroyed control empties its slot.
using TNextControls = std::array<QPointer<QWidget>, 9>;

// Places each filled slot in order: its left gapUnits (96-dpi units) right
// of the previous control (the owner first), its vertical middle on the
// previous control's; positions are assigned only when they differ. With
// autoEnable each control is enabled exactly while the owner is enabled and
// checked.
void LayoutNextControls(bool ownerEnabled, bool ownerChecked, const QRect& ownerBounds, bool autoEnable,
                        const TNextControls& next, int gapUnits = 5);

// Cuts the caption at "%1" and returns the trimmed text before it; the
// trimmed rest goes to the labels among the next controls, cut at "%2",
// "%3" ... in turn. A caption without "%1" comes back unchanged and no
// label changes.
std::string SplitCaptionAtMarkers(const std::string& caption, const TNextControls& next);

// The slots as properties MyNextControl1 .. MyNextControl9 of an owner.
class TNextControlSlots {
public:
    virtual ~TNextControlSlots() = default;

    const TNextControls& NextControls() const { return next_; }

    QWidget* MyNextControl1() const { return next_[0]; }
    QWidget* MyNextControl2() const { return next_[1]; }
    QWidget* MyNextControl3() const { return next_[2]; }
    QWidget* MyNextControl4() const { return next_[3]; }
    QWidget* MyNextControl5() const { return next_[4]; }
    QWidget* MyNextControl6() const { return next_[5]; }
    QWidget* MyNextControl7() const { return next_[6]; }
    QWidget* MyNextControl8() const { return next_[7]; }
    QWidget* MyNextControl9() const { return next_[8]; }
    // The new controls take their places at the owner's next paint.
    void SetMyNextControl1(QWidget* control) { SetSlot(0, control); }
    void SetMyNextControl2(QWidget* control) { SetSlot(1, control); }
    void SetMyNextControl3(QWidget* control) { SetSlot(2, control); }
    void SetMyNextControl4(QWidget* control) { SetSlot(3, control); }
    void SetMyNextControl5(QWidget* control) { SetSlot(4, control); }
    void SetMyNextControl6(QWidget* control) { SetSlot(5, control); }
    void SetMyNextControl7(QWidget* control) { SetSlot(6, control); }
    void SetMyNextControl8(QWidget* control) { SetSlot(7, control); }
    void SetMyNextControl9(QWidget* control) { SetSlot(8, control); }

protected:
    // After a slot was set (index 0..8).
    virtual void NextControlSet(int /*index*/) {}

private:
    void SetSlot(int index, QWidget* control) {
        next_[static_cast<std::size_t>(index)] = control;
        NextControlSet(index);
    }

    TNextControls next_;
};

// The control's own Enabled, whatever its parents are.
bool IsOwnEnabled(const QWidget* control);
