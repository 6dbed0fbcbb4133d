#pragma once
// The colour picker: a speed button showing its colour that opens a palette
// of 40 colours with a "More Colors..." link to Qt's colour dialog.

#include <array>

#include <QPointer>
#include <QToolButton>

#include "controls/qv_panel.h"
#include "foundation/colors.h"

class TQVColorPanel;
class TQVLinkLabel;

// The palette, 5 rows of 8, index = row × 8 + column.
extern const std::array<TColor, 40> kColorPalette;
// The palette index of the colour, -1 when it is not in the palette.
int ColorPaletteIndex(TColor color);

class TQVColorButton : public QToolButton {
    Q_OBJECT

public:
    explicit TQVColorButton(QWidget* parent = nullptr);
    ~TQVColorButton() override;

    TColor MyColor() const { return color_; }
    void SetMyColor(TColor color);

    // The click: opens the palette, or closes it when it is open. It never
    // fires OnClick; the owner reads MyColor.
    void Click();

    // The palette, once a click has made it.
    TQVColorPanel* Panel() const { return panel_; }

    bool IsHot() const { return hot_; }
    bool IsPressed() const { return pressed_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    TColor color_ = 0xFF0000;
    bool hot_ = false;
    bool pressed_ = false;
    QPointer<TQVColorPanel> panel_;
};

// The palette: a tab-sheet look panel with the 40 swatches and the link.
class TQVColorPanel : public TQVPanel {
    Q_OBJECT

public:
    explicit TQVColorPanel(TQVColorButton* button, QWidget* parent = nullptr);

    int SelectedIndex() const { return selected_; }
    void SetSelectedIndex(int index);
    // The palette cell under the point (client coordinates), -1 for none.
    int CellAt(const QPoint& point) const;
    // The rectangle of palette cell `index`.
    QRect CellRect(int index) const;
    TQVLinkLabel* MoreColorsLink() const { return moreColors_; }

    // Closes the palette, then lets the user pick any colour in Qt's colour
    // dialog; confirming it sets the button's colour.
    void MoreColors();

protected:
    // The panel's look, then the palette.
    void Paint(TCanvas& canvas) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPointer<TQVColorButton> button_;
    int selected_ = -1;
    TQVLinkLabel* moreColors_ = nullptr;  // a child of the panel
};
