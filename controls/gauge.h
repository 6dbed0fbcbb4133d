#pragma once
// A small busy indicator: a square of 3 x 3 cells in which one lit cell walks
// clockwise around the border, one step per Interval, while the gauge is
// enabled.

#include <QWidget>

class QTimer;

class TQVGauge : public QWidget {
    Q_OBJECT
public:
    explicit TQVGauge(QWidget* parent = nullptr);

    // The timer's interval in milliseconds (120 by default).
    unsigned Interval() const;
    void SetInterval(unsigned milliseconds);

    // Called once by the form that builds the gauge: the lit cell returns to
    // the top-left one and the walk runs exactly when the gauge is enabled.
    // A gauge never loaded starts walking only when Enabled changes.
    void Loaded();

    // One clockwise step of the lit cell, as each timer tick makes it.
    void Step();

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void ComputeCellSizes();
    void SyncTimer();

    int cellCount_ = 3;
    QTimer* timer_;
    int cellHeight_ = 0;
    int cellWidth_ = 0;
    // Column 0 is the right-hand column, row 0 the bottom row.
    int column_;
    int row_;
};
