/*
 * A tool button that shows one colour and, when clicked, opens a panel of swatches laid over its
 * own form. The panel is made at the first click, reused afterwards and kept in step with the
 * button's colour through palette indexes. Picking a swatch runs from the panel back into the
 * button's SetMyColor and then Click, which closes the panel again. The link in the panel takes
 * the longer path through a modal colour dialog, during which the form and everything on it may be
 * destroyed, so that path holds only guarded pointers.
 */
#include "controls/qv_color_button.h"

#include <algorithm>

#include <QColorDialog>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>

#include "controls/button_faces.h"
#include "controls/progress_window.h"
#include "controls/qv_link_label.h"
#include "foundation/canvas.h"
#include "foundation/dpi_scaling.h"

// Reordering entries moves the swatches, because CellRect derives row and column from the index.
// The values are all different, so the index looked up for a picked colour is the cell that was
// clicked.
const std::array<TColor, 40> kColorPalette = {
    0x000000, 0x003399, 0x003333, 0x003300, 0x663300, 0x800000, 0x993333, 0x333333,  //
    0x000080, 0x0066FF, 0x008080, 0x008000, 0x808000, 0xFF0000, 0x996666, 0x808080,  //
    0x0000FF, 0x0099FF, 0x00CC99, 0x669933, 0x999933, 0xFF6633, 0x800080, 0x999999,  //
    0xFF00FF, 0x00CCFF, 0x00FFFF, 0x00FF00, 0xFFFF00, 0xFFCC00, 0x663399, 0xC0C0C0,  //
    0xCC99FF, 0x99CCFF, 0x99FFFF, 0xCCFFCC, 0xFFFFCC, 0xFFCC99, 0xFF99CC, 0xFFFFFF,  //
};

int ColorPaletteIndex(TColor color) {
    const auto found = std::find(kColorPalette.begin(), kColorPalette.end(), color);
    return found == kColorPalette.end() ? -1 : static_cast<int>(found - kColorPalette.begin());
}

// ---------------------------------------------------------------------------
// The button

TQVColorButton::TQVColorButton(QWidget* parent) : QToolButton(parent) { setGeometry(0, 0, 60, 25); }

// The guarded pointer is null if the form has already freed the palette, and deleting null does
// nothing.
TQVColorButton::~TQVColorButton() {
    // The palette lives on the form but belongs to the button.
    delete panel_.data();
}

// Setting the same colour again returns early, without a repaint. A colour outside the palette
// gives index -1, which leaves no swatch highlighted.
void TQVColorButton::SetMyColor(TColor color) {
    if (color_ == color) return;
    color_ = color;
    update();
    if (panel_ != nullptr) panel_->SetSelectedIndex(ColorPaletteIndex(color));
}

void TQVColorButton::Click() {
    QWidget* form = window();
    // A button without a parent is its own window and has no form to lay the palette on.
    if (form == this) return;
    if (panel_ == nullptr) {
        panel_ = new TQVColorPanel(this, form);
        panel_->hide();
    }
    // Click is a toggle; the panel's own code relies on this second call to close the palette.
    if (panel_->isVisible()) {
        panel_->hide();
        return;
    }
    panel_->SetMyTheme(TQVPanelTheme::ptXPTabsheet);
    panel_->SetMyThemeLineUpper(true);
    panel_->SetMyThemeLineLeft(true);
    panel_->SetMyThemeLineRight(true);
    panel_->SetMyThemeLineBottom(true);
    const int panelWidth = ScaleForDpi(160);
    const int panelHeight = ScaleForDpi(100) + ScaleForDpi(25);
    // The panel is a child of the form, so the button's lower left corner is needed in form
    // coordinates.
    const QPoint corner = mapTo(form, QPoint(0, height()));
    // Opens upwards when there is no room below. At 96 dpi, with a form 300 high and a 25 high
    // button at y 200, the corner is at 225 and 225 + 125 exceeds 300, so the top becomes 225 - 25
    // - 125 = 75 and the panel ends at the button's top edge. The next line does the same
    // sideways, lining up the right edges.
    const int top = form->height() < corner.y() + panelHeight ? corner.y() - height() - panelHeight : corner.y();
    const int left = form->width() < corner.x() + panelWidth ? corner.x() + width() - panelWidth : corner.x();
    panel_->setGeometry(left, top, panelWidth, panelHeight);
    panel_->SetSelectedIndex(ColorPaletteIndex(color_));
    panel_->show();
    panel_->raise();
}

void TQVColorButton::enterEvent(QEnterEvent* event) {
    QToolButton::enterEvent(event);
    hot_ = true;
    update();
}

void TQVColorButton::leaveEvent(QEvent* event) {
    QToolButton::leaveEvent(event);
    hot_ = false;
    update();
}

void TQVColorButton::mousePressEvent(QMouseEvent* event) {
    QToolButton::mousePressEvent(event);
    pressed_ = true;
    update();
}

// Whether this is a click must be read before the base handler runs, since that handler resets
// isDown(). Releasing outside the button does not count.
void TQVColorButton::mouseReleaseEvent(QMouseEvent* event) {
    // The base would fire OnClick (`clicked`): it only releases the button.
    const bool clicks = event->button() == Qt::LeftButton && isDown() && hitButton(event->position().toPoint());
    {
        const QSignalBlocker quiet(this);
        QToolButton::mouseReleaseEvent(event);
    }
    pressed_ = false;
    update();
    if (clicks) Click();
}

void TQVColorButton::keyReleaseEvent(QKeyEvent* event) {
    // Same scheme as for the mouse: Space clicks on release, and auto-repeat releases are ignored
    // while the key is held.
    const bool clicks = event->key() == Qt::Key_Space && !event->isAutoRepeat() && isDown();
    {
        const QSignalBlocker quiet(this);
        QToolButton::keyReleaseEvent(event);
    }
    if (clicks) Click();
}

void TQVColorButton::paintEvent(QPaintEvent* event) {
    QToolButton::paintEvent(event);
    QPainter painter(this);
    TCanvas canvas(&painter, rect());
    const int w = width();
    const int h = height();
    canvas.Pen.Style = TPenStyle::psSolid;
    canvas.Pen.Width = 1;
    canvas.Pen.Color = clBlack;
    canvas.Brush.Style = TBrushStyle::bsSolid;
    canvas.Brush.Color = isEnabled() ? color_ : clBtnShadow;
    // The extra 11 units on the right leave room for the drop-down arrow.
    canvas.Rectangle(ScaleForDpi(8), ScaleForDpi(6), w - ScaleForDpi(8) - ScaleForDpi(11), h - ScaleForDpi(6));
    DrawDropDownArrow(canvas, Rect(0, 0, w, h), isEnabled(), true);
}

// ---------------------------------------------------------------------------
// The palette

TQVColorPanel::TQVColorPanel(TQVColorButton* button, QWidget* parent) : TQVPanel(parent), button_(button) {
    moreColors_ = new TQVLinkLabel(this);
    moreColors_->SetCaption(QStringLiteral("More Colors..."));
    connect(moreColors_, &TQVLinkLabel::clicked, this, [this] { MoreColors(); });
}

void TQVColorPanel::SetSelectedIndex(int index) {
    if (selected_ == index) return;
    selected_ = index;
    update();
}

// Whole-pixel cells, with the division remainder left over at the right and bottom. At 96 dpi the
// 160 by 125 panel gives (160 - 10) / 8 = 18 and (125 - 10 - 25) / 5 = 18; index 10 is column 2,
// row 1, so it starts at x 8 + 36 = 44, y 8 + 18 = 26.
QRect TQVColorPanel::CellRect(int index) const {
    const QRect client = rect();
    const int cellWidth = (client.width() - ScaleForDpi(10)) / 8;
    const int cellHeight = (client.height() - ScaleForDpi(10) - ScaleForDpi(25)) / 5;
    const int left = client.left() + ScaleForDpi(8) + (index % 8) * cellWidth;
    const int top = client.top() + ScaleForDpi(8) + (index / 8) * cellHeight;
    return QRect(left, top, cellWidth, cellHeight);
}

int TQVColorPanel::CellAt(const QPoint& point) const {
    for (int i = 0; i < static_cast<int>(kColorPalette.size()); ++i)
        if (CellRect(i).contains(point)) return i;
    return -1;
}

void TQVColorPanel::Paint(TCanvas& canvas) {
    TQVPanel::Paint(canvas);
    canvas.Pen.Style = TPenStyle::psSolid;
    canvas.Pen.Width = 1;
    canvas.Brush.Style = TBrushStyle::bsSolid;
    const int inset = ScaleForDpi(3);
    for (int i = 0; i < static_cast<int>(kColorPalette.size()); ++i) {
        const TRect cell = FromQRect(CellRect(i));
        // The highlight fills the whole cell, and the inset swatch drawn over it leaves it visible
        // as a frame.
        if (i == selected_) {
            canvas.Brush.Color = clHighlight;
            canvas.FillRect(cell);
        }
        canvas.Pen.Color = clBtnShadow;
        canvas.Brush.Color = kColorPalette[static_cast<std::size_t>(i)];
        canvas.Rectangle(cell.Left + inset, cell.Top + inset, cell.Right - inset, cell.Bottom - inset);
    }
    const QPoint linkAt(ScaleForDpi(10), height() - std::max(ScaleForDpi(25), moreColors_->height()));
    // Moved only when the place differs, because moving a child from inside a paint causes more
    // painting.
    if (moreColors_->pos() != linkAt) moreColors_->move(linkAt);
}

void TQVColorPanel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        const int hit = CellAt(event->position().toPoint());
        // A click beside the swatches gives -1: the highlight goes, but the palette stays open and
        // the button keeps its colour.
        selected_ = hit;
        update();
        if (hit >= 0 && button_ != nullptr) {
            button_->SetMyColor(kColorPalette[static_cast<std::size_t>(hit)]);
            button_->Click();
        }
    }
    TQVPanel::mouseReleaseEvent(event);
}

void TQVColorPanel::MoreColors() {
    if (button_ == nullptr) return;
    // A local copy, because the panel itself can be freed while the dialog runs; after exec() no
    // member may be touched.
    QPointer<TQVColorButton> button = button_;
    button->Click();
    // On the heap: closing the form while the dialog is up frees it with
    // the form.
    QPointer<QColorDialog> dialog = new QColorDialog(ColorToQColor(button->MyColor()), button->window());
    dialog->setOption(QColorDialog::DontUseNativeDialog);
    dialog->setWindowTitle(QStringLiteral("More Colors"));
    const bool wasOnTop = SetProgressStayOnTop(false);
    const bool confirmed = dialog->exec() == QDialog::Accepted;
    // Restored before the early return, so it also happens when the dialog has been freed along
    // with the form.
    SetProgressStayOnTop(wasOnTop);
    if (dialog == nullptr) return;
    if (confirmed && button != nullptr) button->SetMyColor(QColorToColor(dialog->selectedColor()));
    delete dialog.data();
}
