#pragma once
// The label of the own control family: a chain of next controls placed to
// its right, a caption cut at "%1" for the labels of that chain, and a font
// size relative to the default size.

#include "controls/label.h"
#include "controls/next_controls.h"

class TQVLabel : public TLabel, public TNextControlSlots {
    Q_OBJECT
public:
    explicit TQVLabel(QWidget* parent = nullptr);
    explicit TQVLabel(const QString& caption, QWidget* parent = nullptr);

    // Points added to the default font size; 0 keeps the default size.
    int aaa_FontIncSize() const { return aaa_FontIncSize_; }
    void Setaaa_FontIncSize(int points);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void ApplyFontSize();

    bool fontSizeApplied_ = false;
    int aaa_FontIncSize_ = 0;
};
