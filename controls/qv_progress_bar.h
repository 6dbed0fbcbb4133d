#pragma once
// A flat progress bar: a framed trough and, from its left edge, a filled
// part for Position percent of the inner width.

#include "controls/panel.h"

class TQVProgressBar : public TPanel {
    Q_OBJECT
public:
    // 120 × 20 at (0, 0), empty.
    explicit TQVProgressBar(QWidget* parent = nullptr);

    // 0..100; values outside are clamped.
    int Position() const { return position_; }
    void SetPosition(int position);

protected:
    void Paint(TCanvas& canvas) override;

private:
    int position_ = 0;
};
