/*
 * Draws a grid of cells and lets a timer move the lit one around its border. Each tick runs Step,
 * which changes only the lit position and asks for a repaint; paintEvent then draws the cells from
 * that position and the stored cell size. Loaded and resizeEvent refresh the size, while Loaded
 * and changeEvent bring the timer in line with the enabled state.
 */
#include "controls/gauge.h"

#include <QEvent>
#include <QPainter>
#include <QTimer>

#include "foundation/canvas.h"
#include "foundation/dpi_scaling.h"

namespace {

constexpr TColor kLitCellColor = 0xC7A383;
constexpr TColor kCellColor = 0xDDC7B3;
constexpr int kDefaultInterval = 120;
constexpr int kDefaultSize = 26;

}  // namespace

TQVGauge::TQVGauge(QWidget* parent)
    : QWidget(parent), timer_(new QTimer(this)), column_(cellCount_ - 1), row_(cellCount_ - 1) {
    timer_->setInterval(kDefaultInterval);
    connect(timer_, &QTimer::timeout, this, &TQVGauge::Step);
    resize(kDefaultSize, kDefaultSize);
}

unsigned TQVGauge::Interval() const { return static_cast<unsigned>(timer_->interval()); }

void TQVGauge::SetInterval(unsigned milliseconds) {
    if (Interval() != milliseconds) timer_->setInterval(static_cast<int>(milliseconds));
}

void TQVGauge::Loaded() {
    ComputeCellSizes();
    column_ = cellCount_ - 1;
    row_ = cellCount_ - 1;
    SyncTimer();
    update();
}

void TQVGauge::SyncTimer() {
    // A timer already in the right state is not touched, as start() would begin its interval
    // again.
    if (isEnabled() == timer_->isActive()) return;
    if (isEnabled())
        timer_->start();
    else
        timer_->stop();
}

void TQVGauge::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) SyncTimer();
}

void TQVGauge::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    ComputeCellSizes();
}

void TQVGauge::ComputeCellSizes() {
    const int inset = ScaleForDpi(2);
    const int gap = ScaleForDpi(1);
    const int innerWidth = width() - 2 * inset;
    const int innerHeight = height() - 2 * inset;
    // Integer division: 26 pixels unscaled leave 22 inside the insets and 20 without the two gaps,
    // so a cell is 6 wide and 2 pixels stay over.
    cellWidth_ = (innerWidth - (cellCount_ - 1) * gap) / cellCount_;
    cellHeight_ = (innerHeight - (cellCount_ - 1) * gap) / cellCount_;
}

void TQVGauge::Step() {
    // As (column, row) the walk goes (2,2), (1,2), (0,2), (0,1), (0,0), (1,0), (2,0), (2,1) and
    // round again. The order of the tests settles the corners: (2,2) counts as top row, (0,0) as
    // right-hand column.
    const int last = cellCount_ - 1;
    if (row_ == last) {
        if (column_ > 0)
            --column_;
        else
            --row_;
    } else if (column_ == 0) {
        if (row_ > 0)
            --row_;
        else
            ++column_;
    } else if (row_ == 0) {
        if (column_ < last)
            ++column_;
        else
            ++row_;
    } else if (column_ == last) {
        if (row_ < last)
            ++row_;
        else
            --column_;
    }
    update();
}

void TQVGauge::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    TCanvas canvas(&painter, rect());
    const int inset = ScaleForDpi(2);
    const int gap = ScaleForDpi(1);
    const int innerRight = width() - inset;
    const int innerBottom = height() - inset;
    for (int c = 0; c < cellCount_; ++c) {
        for (int r = 0; r < cellCount_; ++r) {
            const TColor color = c == column_ && r == row_ ? kLitCellColor : kCellColor;
            canvas.Pen.Color = color;
            canvas.Brush.Color = color;
            // Cells are placed from the right and the bottom, so pixels left over by the division
            // widen the left and top margins.
            const int left = innerRight - c * gap - (c + 1) * cellWidth_;
            const int top = innerBottom - r * gap - (r + 1) * cellHeight_;
            canvas.Rectangle(left, top, left + cellWidth_, top + cellHeight_);
        }
    }
}
