#pragma once
// The flat look of every tool bar of a form: the skin manager paints the bar
// with its edge lines and every tool button in each state, and gives the
// bars square buttons sized for their images. One manager per form, a child
// of the form; hooks and metrics are applied again each time the form shows.

#include <QObject>

#include "foundation/canvas.h"
#include "foundation/colors.h"

class QWidget;
class TToolBar;
class TToolButton;

class TMyToolbarSkinMgr : public QObject {
    Q_OBJECT

public:
    // A manager owned by the form, its colours set.
    explicit TMyToolbarSkinMgr(QWidget* form);

    // Top and bottom edge lines of a bar.
    TColor EdgeColor = clNone;
    // The line of a separator button.
    TColor DividerColor = clNone;
    // The frame of a hot, pressed or checked button.
    TColor HotFrameColor = clNone;
    // The fill of a hot button; pressed and checked ones are 20 darker.
    TColor HotFillColor = clNone;

    void SetColors();
    // Every tool bar of the form gets this manager's paint handlers (others
    // are replaced), one row, square buttons at least 26 high (the image
    // height + 8), the height that fits them, and indent 4.
    void HookFormToolbars();

    void DoPaintToolbar(QObject* sender);
    void DoPaintButton(QObject* sender, int state);
    // The face and edge lines of the bar, into its canvas; its labels fitted.
    void PaintToolbar(TToolBar* bar);
    // Labels on the bar: no auto size, the button height, text centred
    // vertically, as wide as their text + 8.
    void FitToolbarLabels(TToolBar* bar);
    // The button in the state of the number, into its canvas.
    void PaintToolButton(TToolBar* bar, TToolButton* button, int state);
    // A triangle pointing down, right-aligned in the arrow rectangle.
    void DrawDropDownArrow(TCanvas& canvas, const TRect& arrow, bool enabled);

private:
    QWidget* form_;
};
