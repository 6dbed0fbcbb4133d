#pragma once
// The tool bar of the main windows and the alternative editor: it keeps its
// controls in visual order and, on request, hides separators that would
// stand first, last or doubled and packs the shown controls from the left.

#include <vector>

#include <QPointer>

#include "controls/tool_bar.h"

class TQVToolBar : public TToolBar {
    Q_OBJECT

public:
    explicit TQVToolBar(QWidget* parent = nullptr);

    // Places the controls, then takes their visual order once: controls
    // added later are never moved by UpdateButtons.
    void Loaded() override;
    // After buttons were shown or hidden: hides the separators that became
    // redundant and packs the shown controls from the left.
    void UpdateButtons();

    // The bar's controls in visual order, as taken by Loaded.
    const std::vector<QPointer<QWidget>>& ButtonOrder() const { return buttonOrder_; }

    // Shows every separator button, then hides those that stand first or
    // last among the shown controls or follow another shown separator. True
    // when it hid any.
    bool HideRedundantSeparators();

private:
    void SortButtons();
    void RealignButtons();

    std::vector<QPointer<QWidget>> buttonOrder_;
};
