/*
 * Draws a caption as a link with an optional image and arrow, and can offer a menu of choices.
 * Setters store their value and ask for a repaint; paintEvent turns the state into pointer,
 * underline and colour, draws, and adjusts the size last. Entering and leaving keep hot_ current.
 * A left release inside the label runs Click(), and an entry chosen from the built menu goes
 * through MenuItemClick(), which makes it the caption.
 */
#include "controls/qv_link_label.h"

#include <QActionGroup>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include "foundation/canvas.h"
#include "foundation/dpi_scaling.h"
#include "foundation/string_routines.h"
#include "foundation/text_drawing.h"

namespace {

// TColor holds blue in the high byte and red in the low one: this is red 0, green 85, blue 170.
constexpr TColor kLinkBlue = 0xAA5500;
constexpr TColor kLinkGreen = 0x008000;

}  // namespace

TQVLinkLabel::TQVLinkLabel(QWidget* parent) : TLabel(parent) {
    setTextFormat(Qt::PlainText);
    SetTransparent(true);
}

template <typename T>
void TQVLinkLabel::Store(T& field, T value) {
    field = value;
    update();
}

void TQVLinkLabel::SetCaption(const QString& caption) {
    setText(caption);
    update();
}

void TQVLinkLabel::SetMyLeftOffset(int pixels) { Store(myLeftOffset_, pixels); }
void TQVLinkLabel::SetImageIndex(int index) { Store(imageIndex_, index); }
void TQVLinkLabel::SetMyUnderline(bool on) { Store(myUnderline_, on); }
void TQVLinkLabel::SetMyPopupOnClick(bool on) { Store(myPopupOnClick_, on); }
void TQVLinkLabel::SetMyAutoSize(bool on) { Store(myAutoSize_, on); }
void TQVLinkLabel::SetMyShowDropDown(bool on) { Store(myShowDropDown_, on); }

void TQVLinkLabel::SetPopupMenu(QMenu* menu) {
    popupMenu_ = menu;
    update();
}

// Passing null also resets the index, so it has to be set again after a new list is given.
void TQVLinkLabel::SetImages(TImageList* images) {
    disconnect(imagesChanged_);
    images_ = images;
    if (images_ != nullptr)
        imagesChanged_ = connect(images_, &TImageList::changed, this, qOverload<>(&QWidget::update));
    else
        imageIndex_ = -1;
    update();
}

void TQVLinkLabel::SetMyMenuItems(const std::string& items) {
    myMenuItems_ = items;
    BuildMenu();
    update();
}

// Both tests are needed: when the list is destroyed, the QPointer becomes null but imageIndex_
// keeps its value.
bool TQVLinkLabel::HasImage() const { return images_ != nullptr && imageIndex_ != -1; }

TColor TQVLinkLabel::LinkColor() const {
    if (!isEnabled()) return clBtnShadow;
    // A label whose click opens a menu is green even when the mouse is elsewhere; other labels
    // turn green only while hot.
    const bool workingMenu =
        (!myMenuItems_.empty() && dropDownMenu_ != nullptr) || (myPopupOnClick_ && popupMenu_ != nullptr);
    if (workingMenu || hot_) return kLinkGreen;
    return kLinkBlue;
}

TColor TQVLinkLabel::ArrowColor() const { return isEnabled() ? 0xA0A0A0 : 0xC0C0C0; }

void TQVLinkLabel::BuildMenu() {
    // Deleting the menu takes its entries and the action group with it, as they are its children.
    // The pointer is cleared before the early return because Click() and LinkColor() test it.
    delete dropDownMenu_;
    dropDownMenu_ = nullptr;
    if (myMenuItems_.empty()) return;
    dropDownMenu_ = new QMenu(this);
    connect(dropDownMenu_, &QMenu::aboutToShow, this, &TQVLinkLabel::MenuPopup);
    auto* group = new QActionGroup(dropDownMenu_);
    group->setExclusive(true);
    // Both separators become tabs before the split, so "Red|Green;;Blue" gives three entries, the
    // empty field being skipped.
    std::string rest = ReplaceChar(ReplaceChar(myMenuItems_, '|', '\t'), ';', '\t');
    std::string field;
    while (NextField(rest, field)) {
        if (field.empty()) continue;
        QAction* item = dropDownMenu_->addAction(QString::fromStdString(field));
        item->setCheckable(true);
        group->addAction(item);
        // The lambda may hold the bare item pointer because the connection ends with the item.
        connect(item, &QAction::triggered, this, [this, item] { MenuItemClick(item); });
    }
}

// Runs at each opening, since SetCaption() may have changed the caption meanwhile. The exclusive
// group unticks the previous entry; if no entry matches, the tick stays where it was.
void TQVLinkLabel::MenuPopup() {
    for (QAction* item : dropDownMenu_->actions()) {
        if (item->text() == text()) {
            item->setChecked(true);
            break;
        }
    }
}

void TQVLinkLabel::MenuItemClick(QAction* item) {
    // Choosing the current caption again is no change and calls no handler. Otherwise the caption
    // is set first, so the handler reads the new one.
    if (text() == item->text()) return;
    SetCaption(item->text());
    if (OnMyMenuChange) OnMyMenuChange(this);
}

void TQVLinkLabel::Click() {
    // The signal goes out before the menus are tested, so a slot can still change the menu items
    // or the popup menu for this click.
    emit clicked();
    const QPoint bottomLeft = mapToGlobal(QPoint(0, height()));
    if (!myMenuItems_.empty() && dropDownMenu_ != nullptr)
        dropDownMenu_->popup(bottomLeft);
    else if (myPopupOnClick_ && popupMenu_ != nullptr)
        popupMenu_->popup(bottomLeft);
}

void TQVLinkLabel::mouseReleaseEvent(QMouseEvent* event) {
    TLabel::mouseReleaseEvent(event);
    // Qt sends the release to the widget that was pressed even if the mouse was dragged off it;
    // the rectangle test drops such a release.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) Click();
}

void TQVLinkLabel::enterEvent(QEnterEvent* event) {
    TLabel::enterEvent(event);
    hot_ = true;
    update();
}

void TQVLinkLabel::leaveEvent(QEvent* event) {
    TLabel::leaveEvent(event);
    hot_ = false;
    update();
}

void TQVLinkLabel::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    TCanvas canvas(&painter, rect());
    canvas.Brush.Style = TBrushStyle::bsClear;
    canvas.Font = FromQFont(font());

    bool underline = false;
    if (!isEnabled()) {
        setCursor(Qt::ArrowCursor);
    } else if (hot_) {
        setCursor(Qt::PointingHandCursor);
        underline = true;
    } else {
        setCursor(Qt::ArrowCursor);
        underline = myUnderline_;
    }
    // The bit is set or cleared outright, so an underline in the label's own font does not show
    // when the state asks for none.
    canvas.Font.Style = underline ? (canvas.Font.Style | fsUnderline) : (canvas.Font.Style & ~fsUnderline);
    canvas.Font.Color = LinkColor();

    const std::string caption = text().toStdString();
    const unsigned flags =
        DT_SINGLELINE | DT_WORD_ELLIPSIS | ((alignment() & Qt::AlignRight) != 0 ? DT_RIGHT : DT_LEFT);
    const bool image = HasImage();
    if (!image) {
        TRect textRect = Rect(myLeftOffset_, 0, width(), height());
        DrawTextOnCanvas(canvas, caption, textRect, flags);
    } else {
        const int imageWidth = images_->Width();
        const int imageHeight = images_->Height();
        // With offset 0, a 16-pixel image and a gap of 4, the text starts at x 20. In a label 20
        // high, text 13 high gets the top (20 - 13) / 2 - 1 = 2.
        TRect textRect = Rect(myLeftOffset_ + ScaleForDpi(4) + imageWidth,
                              (height() - canvas.TextHeight(caption)) / 2 - 1, width(), height());
        DrawTextOnCanvas(canvas, caption, textRect, flags);
        const int imageTop = (height() - imageHeight) / 2;
        if (!isEnabled()) {
            // The disabled look is an imprint on the pixels under the image;
            // the label's own layer starts empty, so it gets the parent's
            // colour there first.
            const QWidget* under = parentWidget() != nullptr ? parentWidget() : this;
            canvas.Brush.Color = QColorToColor(under->palette().color(under->backgroundRole()));
            canvas.Brush.Style = TBrushStyle::bsSolid;
            canvas.FillRect(Bounds(myLeftOffset_, imageTop, imageWidth, imageHeight));
            canvas.Brush.Style = TBrushStyle::bsClear;
        }
        images_->Draw(canvas, myLeftOffset_, imageTop, imageIndex_, isEnabled());
    }

    // Sizing comes after drawing and measures with the canvas font set above. With both options
    // off the label keeps its size.
    if (!myAutoSize_ && !myShowDropDown_) return;
    const int arrowRoom = myShowDropDown_ ? ScaleForDpi(10) : 0;
    if (image) {
        SetAutoSize(false);
        // Offset 0, gap 4, image 16, caption 50 and arrow room 10 give a width of 80.
        const int wanted =
            myLeftOffset_ + ScaleForDpi(4) + images_->Width() + GetCaptionTextWidth(canvas, caption) + arrowRoom;
        // The new size shows at the next paint.
        if (width() != wanted) resize(wanted, height());
        // Beside an image the height only grows, up to the image's; in the branch without one it
        // only shrinks, down to the text's.
        if (height() < images_->Height()) resize(width(), images_->Height());
        if (myShowDropDown_) DrawDropDownArrow(canvas);
    } else if (myShowDropDown_) {
        SetAutoSize(false);
        const int wanted = myLeftOffset_ + GetCaptionTextWidth(canvas, caption) + arrowRoom;
        if (width() != wanted) resize(wanted, height());
        const int textHeight = canvas.TextHeight(caption);
        if (height() > textHeight) resize(width(), textHeight);
        DrawDropDownArrow(canvas);
    } else {
        // Plain text without an arrow needs no extra room, so the sizing is left to TLabel.
        SetAutoSize(true);
    }
}

void TQVLinkLabel::DrawDropDownArrow(TCanvas& canvas) {
    // A small triangle pointing down: rows of 1, 3 and 5 pixels at 96 ppi.
    canvas.Pen.Color = ArrowColor();
    canvas.Pen.Style = TPenStyle::psSolid;
    canvas.Pen.Width = 1;
    const int n = ScaleForDpi(2);
    const int shift = HasImage() ? -1 : 1;
    // Counted from the width after the resize in paintEvent, so the arrow falls into the room just
    // reserved.
    const int middle = width() - ScaleForDpi(6);
    // Rows are drawn from the tip upwards, each two pixels wider. With height 16, n = 2 and shift
    // 1 they lie at y 10, 9 and 8. The end point gets + 1 because the line leaves out its last
    // pixel.
    for (int i = 0; i <= n; ++i) {
        const int y = height() / 2 + n + shift - n / 2 - i;
        canvas.MoveTo(middle - i, y);
        canvas.LineTo(middle + i + 1, y);
    }
}
