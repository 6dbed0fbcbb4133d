/*
 * Paints a button from its look, its caption-button role and its mouse state. The setters and
 * mouse handlers store state and ask for a repaint; paintEvent then takes a colour set from
 * ToolButtonColors, draws the face and puts a glyph, or an image and caption, on top. A
 * caption-button role replaces caption and image altogether, and the close role also overrides the
 * colours of the look. The image list is not owned: it is watched for changes and for its
 * destruction.
 */
#include "controls/qv_tool_button.h"

#include <QEnterEvent>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>

#include "foundation/default_font.h"
#include "foundation/disabled_image.h"
#include "foundation/dpi_scaling.h"
#include "foundation/image_list.h"
#include "foundation/text_drawing.h"

namespace {

constexpr TColor kDisabledText = 0x808080;
constexpr TColor kTaskDialogText = 0xAA3300;
constexpr TColor kTaskDialogPressedText = 0xFF0000;
constexpr TColor kGlyphDisabled = 0xC0C0C0;
constexpr TColor kGlyphOnRed = 0xF0F0F0;

TFaceColors Triple(TColor top, TColor bottom, TColor border) { return {top, bottom, border}; }
TFaceColors Flat(TColor color) { return {color, color, color}; }

// These looks leave the parent's colour visible when the button is idle or disabled. SetMyTheme
// stores the answer, so the flag changes together with the look.
bool DrawsOnParent(TQVToolButtonTheme theme) {
    return theme == TQVToolButtonTheme::tbtToolbar || theme == TQVToolButtonTheme::tbtCloseButton ||
           theme == TQVToolButtonTheme::tbtFormTitleBar;
}

// The colour the parent shows: a widget of ours publishes its TColor as the
// "Color" property, any other widget shows its palette's background.
TColor ParentColor(const QWidget* widget) {
    const QWidget* parent = widget->parentWidget();
    if (parent == nullptr) return clBtnFace;
    const QVariant color = parent->property("Color");
    if (color.isValid()) return color.value<TColor>();
    return QColorToColor(parent->palette().color(parent->backgroundRole()));
}

}  // namespace

TToolButtonColors ToolButtonColors(TQVToolButtonTheme theme, bool closeButton, TColor parentColor) {
    using enum TQVToolButtonTheme;
    // Tested before the general close-button case, because a close button in the title bar has its
    // own red hot and pressed faces.
    if (theme == tbtFormTitleBar) {
        if (closeButton) return {Flat(parentColor), Flat(0x1C2BC4), Flat(0x1C2BC4)};
        return {Flat(parentColor), Flat(0xEDE4DE), Flat(0xEDE4DE)};
    }
    // The close role wins over the look here: a silver or blue button with that role gets these
    // colours too.
    if (theme == tbtCloseButton || closeButton)
        return {Triple(clBtnFace, clBtnFace, clBtnShadow), Triple(0xF7E3CB, 0xF7E3CB, 0xD77800),
                Triple(0xF7E4CD, 0xF7E4CD, 0xD77800)};
    switch (theme) {
        case tbtSilver:
            return {Triple(0xF0E0DA, 0xFFFFFF, 0xC0C0C0), Triple(0x25A5F1, 0xFFFFFF, 0x7ABAF3),
                    Triple(0x149BF0, 0xC9E9FC, 0x4285B7)};
        case tbtBlue:
            return {Triple(0xF0E0DA, 0xFFFFFF, 0xC0C0C0), Triple(0xD2A58E, 0xFFFFFF, 0xC08463),
                    Triple(0xC58C6D, 0xFFFFFF, 0x9D6140)};
        case tbtTaskDialog:
            return {Triple(0xF0E0DA, 0xFFFFFF, 0xC0C0C0), Triple(0xFDE0C8, 0xFFFCFA, 0xE0C0A0),
                    Triple(0xEFD0B0, 0xFFFFFF, 0xC0A080)};
        default:
            break;
    }
    // The toolbar look is the one that reaches this set.
    return {Triple(0xF7E3CB, 0xF7E3CB, 0xD77800), Triple(0xF7E3CB, 0xF7E3CB, 0xD77800),
            Triple(0xFFEED0, 0xF7E4CD, 0xD77800)};
}

TQVToolButton::TQVToolButton(QWidget* parent) : QAbstractButton(parent) {
    resize(120, 25);
    SetMyTheme(TQVToolButtonTheme::tbtSilver);
}

void TQVToolButton::Loaded() {}

void TQVToolButton::SetMyTheme(TQVToolButtonTheme theme) {
    theme_ = theme;
    parentBackground_ = DrawsOnParent(theme);
    update();
}

void TQVToolButton::SetMyCloseButton(bool on) {
    if (closeButton_ == on) return;
    closeButton_ = on;
    update();
}

void TQVToolButton::SetMyMaximizeButton(bool on) {
    if (maximizeButton_ == on) return;
    maximizeButton_ = on;
    update();
}

void TQVToolButton::SetMyMinimizeButton(bool on) {
    if (minimizeButton_ == on) return;
    minimizeButton_ = on;
    update();
}

void TQVToolButton::SetCaption(const std::string& caption) {
    const QString text = QString::fromStdString(caption);
    if (text == this->text()) return;
    setText(text);
    update();
}

void TQVToolButton::SetImages(TImageList* images) {
    if (images_ != images) {
        // This ends the change signal of the old list. Its destroyed connection stays and is made
        // harmless by the test inside the handler.
        disconnect(imagesChanged_);
        images_ = images;
        if (images != nullptr) {
            imagesChanged_ = connect(images, &TImageList::changed, this, qOverload<>(&QWidget::update));
            connect(images, &QObject::destroyed, this, [this, images] {
                // QPointer already reads null when destroyed is emitted, so null has to count as
                // this list too. If a different list has been set meanwhile, the test fails and
                // that list and its index stay.
                if (images_ == nullptr || images_ == images) SetImages(nullptr);
            });
        }
    }
    // Outside the comparison above on purpose: a destroyed list has already turned images_ into
    // null, and the index must still be reset.
    if (images == nullptr) imageIndex_ = -1;
    update();
}

void TQVToolButton::SetImageIndex(int index) {
    imageIndex_ = index;
    update();
}

bool TQVToolButton::HasImage() const { return images_ != nullptr && imageIndex_ != -1; }

void TQVToolButton::enterEvent(QEnterEvent* event) {
    QAbstractButton::enterEvent(event);
    hot_ = true;
    update();
}

void TQVToolButton::leaveEvent(QEvent* event) {
    QAbstractButton::leaveEvent(event);
    hot_ = false;
    update();
}

void TQVToolButton::mousePressEvent(QMouseEvent* event) {
    QAbstractButton::mousePressEvent(event);
    // This is set for any mouse button, while the base class clicks for the left one alone.
    pressed_ = true;
    update();
}

void TQVToolButton::mouseReleaseEvent(QMouseEvent* event) {
    // The base class emits clicked inside this call, so a slot still finds IsPressed true.
    QAbstractButton::mouseReleaseEvent(event);
    pressed_ = false;
    update();
}

void TQVToolButton::changeEvent(QEvent* event) {
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) update();
}

// Settles the font first, then the face, then the content. The state that counts is the first of
// disabled, pressed, hot and idle; a pressed button is normally hot as well, so pressed has to be
// tested earlier.
void TQVToolButton::paintEvent(QPaintEvent* /*event*/) {
    using enum TQVToolButtonTheme;
    // The user-interface font, at least at its default size.
    QFont font = this->font();
    const QString defaultName = QString::fromStdString(GetDefaultFontName());
    if (!defaultName.isEmpty() && font.family() != defaultName) font.setFamily(defaultName);
    // A font set in pixels reports a point size of -1 and therefore gets the default size too.
    if (font.pointSize() < GetDefaultFontSize()) font.setPointSize(GetDefaultFontSize());
    // Setting a font causes another repaint. The comparison stops that from going on: the next
    // paint finds the font in place.
    if (font != this->font()) setFont(font);

    const int w = width();
    const int h = height();
    const TRect client = Rect(0, 0, w, h);
    QPainter painter(this);
    // Where no face is drawn the parent shows through; the disabled image
    // is an imprint of what lies under it, so the parent's colour is there
    // from the start.
    const TColor parentColor = ParentColor(this);
    TCanvas canvas(&painter, rect(), parentBackground_ ? parentColor : clBtnFace);
    if (!closeButton_) {
        canvas.Font = FromQFont(font);
        canvas.Font.Color = !isEnabled() ? kDisabledText : theme_ == tbtTaskDialog ? kTaskDialogText : clWindowText;
    }

    // The face.
    const TToolButtonColors colors = ToolButtonColors(theme_, closeButton_, parentColor);
    // The close role makes any look flat, matching the colours chosen for it.
    const bool flatLook = theme_ == tbtToolbar || theme_ == tbtCloseButton || theme_ == tbtFormTitleBar || closeButton_;
    if (!isEnabled()) {
        // A disabled button in one of the other three looks gets no face.
        if (theme_ == tbtSilver || theme_ == tbtBlue || theme_ == tbtTaskDialog) {
            canvas.Brush.Style = TBrushStyle::bsSolid;
            canvas.Brush.Color = clBtnFace;
            canvas.FillRect(client);
            DrawRectOutline(canvas, Rect(0, 0, w - 1, h - 1), clBtnShadow);
        }
    } else if (pressed_) {
        if (flatLook)
            DrawFlatFace(canvas, client, colors.Pressed);
        else
            DrawGradientFace(canvas, client, colors.Pressed);
        // Replaces the text colour chosen above; the caption is drawn later with whatever the
        // canvas font holds.
        if (theme_ == tbtTaskDialog) canvas.Font.Color = kTaskDialogPressedText;
    } else if (hot_) {
        if (flatLook)
            DrawFlatFace(canvas, client, colors.Hot);
        else
            DrawGradientFace(canvas, client, colors.Hot);
    } else if (theme_ == tbtSilver || theme_ == tbtBlue) {
        // When idle, only the silver and blue looks have a face.
        if (closeButton_)
            DrawFlatFace(canvas, client, colors.Normal);
        else
            DrawGradientFace(canvas, client, colors.Normal);
    }

    // The content.
    if (closeButton_ || maximizeButton_ || minimizeButton_) {
        DrawGlyph(canvas);
        return;
    }
    canvas.Brush.Style = TBrushStyle::bsClear;
    const std::string caption = Caption();
    auto drawCaption = [&](int left) {
        // Centred by the measured text height: 25 high with text 13 high starts at (25 - 13) / 2 =
        // 6.
        TRect r = Rect(left, (h - canvas.TextHeight(caption)) / 2, w, h);
        DrawTextOnCanvas(canvas, caption, r, DT_SINGLELINE | DT_WORD_ELLIPSIS);
    };
    if (!HasImage()) {
        drawCaption(ScaleForDpi(10));
        return;
    }
    const int imageWidth = images_->Width();
    const int imageHeight = images_->Height();
    // At 96 dpi a 16-wide image stands at 5 and the caption at 5 + 4 + 16 = 25. Without a caption
    // the image is centred, at (120 - 16) / 2 = 52 in a button 120 wide.
    int x = ScaleForDpi(5);
    if (!caption.empty())
        drawCaption(ScaleForDpi(5) + ScaleForDpi(4) + imageWidth);
    else
        x = (w - imageWidth) / 2;
    const int y = (h - imageHeight) / 2;
    if (isEnabled())
        images_->Draw(canvas, x, y, imageIndex_, true);
    else
        DrawImageDisabled(canvas, Bounds(x, y, imageWidth, imageHeight), 0, 0, *images_, imageIndex_);
}

// Draws one glyph even if several roles are set: close comes before maximize, and minimize is what
// remains. Sizes scale with the dpi, the pen stays one pixel wide.
void TQVToolButton::DrawGlyph(TCanvas& canvas) {
    const int w = width();
    const int h = height();
    const bool titleBar = theme_ == TQVToolButtonTheme::tbtFormTitleBar;
    canvas.Pen.Style = TPenStyle::psSolid;
    canvas.Pen.Width = 1;
    canvas.Brush.Style = TBrushStyle::bsSolid;
    if (closeButton_) {
        TColor color = clBlack;
        // The title bar's hot and pressed faces are red, so the cross turns light there.
        if (titleBar) color = !isEnabled() ? kGlyphDisabled : (hot_ || pressed_) ? kGlyphOnRed : clWindowText;
        const int s = ScaleForDpi(6);
        const int s7 = ScaleForDpi(7);
        const int s1 = ScaleForDpi(1);
        // Half the glyph and one more pixel left of the middle: 46 wide at 96 dpi gives 23 - 3 - 1
        // = 19, and the cross spans 19 to 26.
        const int x = w / 2 - s / 2 - 1;
        const int y = h / 2 - s / 2 - 1;
        QPainter* painter = canvas.Painter();
        if (painter == nullptr) return;
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->setPen(ColorToQColor(color));
        painter->setBrush(ColorToQColor(color));
        // Each stroke of the cross is a slanted four-sided figure, as wide as the scaled pixel
        // between s and s7, so the cross grows thicker with the dpi. The second one is its mirror
        // image.
        painter->drawPolygon(QPolygon({QPoint(x, y), QPoint(x + s, y + s), QPoint(x + s7, y + s), QPoint(x + s1, y)}));
        painter->drawPolygon(QPolygon({QPoint(x, y + s), QPoint(x + s, y), QPoint(x + s7, y), QPoint(x + s1, y + s)}));
        return;
    }
    const TColor color = titleBar && !isEnabled() ? kGlyphDisabled : titleBar ? clWindowText : clBlack;
    const int s = ScaleForDpi(7);
    const int x = w / 2 - s / 2 - 1;
    canvas.Pen.Color = color;
    if (maximizeButton_) {
        const int y = h / 2 - s / 2 - 1;
        canvas.Brush.Style = TBrushStyle::bsClear;
        canvas.Rectangle(x, y, x + s, y + s);
        return;
    }
    canvas.MoveTo(x, h / 2);
    // The line starts as far left as the maximize frame would: 30 wide at 96 dpi gives 15 - 3 - 1
    // = 11, and it runs to 18.
    canvas.LineTo(x + ScaleForDpi(7), h / 2);
}
