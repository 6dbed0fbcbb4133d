#pragma once
// Every button look and state, for the gallery tests of each screen
// density: saved as pictures and measured on them. Captions, images, glyphs
// and arrows must stay inside their buttons and where the buttons place
// them, and the text must have the size of the screen's density.

#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QPainter>
#include <QTest>

#include <functional>
#include <string>

#include "controls/qv_bit_btn.h"
#include "controls/qv_color_button.h"
#include "controls/qv_speed_button.h"
#include "controls/qv_tool_button.h"
#include "foundation/colors.h"
#include "foundation/dpi_scaling.h"
#include "foundation/image_list.h"
#include "support/image_checks.h"
#include "support/screenshots.h"

namespace bvtest {

enum class TButtonState { Idle, Hot, Pressed, Disabled };

// A disc of the colour on a transparent square.
inline QImage GalleryDisc(QColor colour) {
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setBrush(colour);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(2, 2, 28, 28);
    return image;
}

// One tool button in a look and state as it shows on a light panel, with
// where the button is on the picture and the font it drew with.
struct TToolButtonShot {
    QImage picture;
    QRect button;
    QFont font;
};

inline const QColor kGalleryPanel(0xEE, 0xE4, 0xDE);
inline const QColor kGalleryDisc(0x00, 0x80, 0x00);

inline TToolButtonShot ToolButtonShot(TQVToolButtonTheme theme, TButtonState state,
                                      const std::function<void(TQVToolButton&)>& setup) {
    QWidget holder;
    holder.resize(ScaleForDpi(130), ScaleForDpi(35));
    QPalette palette = holder.palette();
    palette.setColor(QPalette::Window, kGalleryPanel);
    holder.setPalette(palette);
    holder.setAutoFillBackground(true);
    auto* button = new TQVToolButton(&holder);
    button->setGeometry(ScaleForDpi(5), ScaleForDpi(5), ScaleForDpi(120), ScaleForDpi(25));
    button->SetMyTheme(theme);
    setup(*button);
    holder.show();
    if (state == TButtonState::Hot || state == TButtonState::Pressed) {
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(button, &enter);
    }
    if (state == TButtonState::Pressed) QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
    if (state == TButtonState::Disabled) button->setEnabled(false);
    TToolButtonShot shot{holder.grab().toImage(), button->geometry(), {}};
    shot.font = button->font();  // as the paint settled it
    if (state == TButtonState::Pressed) QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(5, 5));
    return shot;
}

// What one cell of the tool-button sheet must show.
inline void CheckToolButtonShot(const TToolButtonShot& shot, const QString& caption, bool image, bool glyph,
                                bool enabled) {
    const QRect button = shot.button;
    // Nothing outside the button: the panel stays bare.
    EXPECT_TRUE(button.contains(InkBounds(shot.picture, kGalleryPanel)));
    const QRect disc = ColourBounds(shot.picture, button, kGalleryDisc);
    const int imageWidth = IconSizeForDpi(16);
    if (!caption.isEmpty()) {
        // Right of the image (or of the caption's indent) up to the frame.
        const int from = image ? ScaleForDpi(5) + imageWidth + 1 : ScaleForDpi(5);
        const QRect textArea(button.left() + from, button.top() + 1, button.width() - from - 1, button.height() - 2);
        const QRect ink = InkOnRows(shot.picture, textArea);
        EXPECT_TRUE(InkInside(ink, textArea));
        EXPECT_TRUE(TextCentredDown(ink, button, shot.font, caption));
        EXPECT_TRUE(ScaledFrom96(ink.height(), TextInkAt(shot.font, caption, 96).height(), GetScreenPpi()));
        if (image && enabled) {
            EXPECT_GE(disc.left(), button.left() + ScaleForDpi(5));
            EXPECT_LT(disc.right(), ink.left());
        }
    }
    if (image && enabled) {
        EXPECT_TRUE(InkInside(disc, button));
        EXPECT_TRUE(CentredDown(disc, button));
        if (caption.isEmpty()) {
            EXPECT_TRUE(CentredAcross(disc, button));
        }
    }
    if (glyph && enabled) {
        // The glyph's box starts a pixel up and left of the middle.
        const QRect ink = InkOn(shot.picture, button.adjusted(1, 1, -1, -1));
        EXPECT_TRUE(InkInside(ink, button));
        EXPECT_TRUE(CentredAcross(ink, button, 2));
        EXPECT_TRUE(CentredDown(ink, button, 2));
    }
}

// The sheet: rows of looks with a caption, with image and caption, with an
// image alone, then the caption glyphs on the title bar and a long caption;
// columns idle, hot, pressed and disabled.
inline void RunToolButtonLooks() {
    using enum TQVToolButtonTheme;
    TImageList images(IconSizeForDpi(16), IconSizeForDpi(16));
    images.Add(GalleryDisc(kGalleryDisc));
    const std::pair<TQVToolButtonTheme, const char*> looks[] = {
        {tbtSilver, "Silver"},   {tbtBlue, "Blue"},         {tbtTaskDialog, "Task dialog"},
        {tbtToolbar, "Toolbar"}, {tbtCloseButton, "Close"}, {tbtFormTitleBar, "Title bar"},
    };
    const TButtonState states[] = {TButtonState::Idle, TButtonState::Hot, TButtonState::Pressed,
                                   TButtonState::Disabled};
    const int cellWidth = ScaleForDpi(130);
    const int cellHeight = ScaleForDpi(35);
    QImage sheet(cellWidth * 4, cellHeight * 12, QImage::Format_ARGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    int row = 0;
    auto addRow = [&](TQVToolButtonTheme theme, const QString& caption, bool image, bool glyph,
                      const std::function<void(TQVToolButton&)>& setup) {
        for (int column = 0; column < 4; ++column) {
            SCOPED_TRACE(testing::Message() << "row " << row << ", column " << column);
            const TToolButtonShot shot = ToolButtonShot(theme, states[column], [&](TQVToolButton& b) {
                if (!caption.isEmpty()) b.SetCaption(caption.toStdString());
                if (image) {
                    b.SetImages(&images);
                    b.SetImageIndex(0);
                }
                setup(b);
            });
            CheckToolButtonShot(shot, caption, image, glyph, states[column] != TButtonState::Disabled);
            painter.drawImage(column * cellWidth, row * cellHeight, shot.picture);
        }
        ++row;
    };
    for (const auto& [theme, name] : looks) addRow(theme, name, row % 2 == 1, false, [](TQVToolButton&) {});
    addRow(tbtToolbar, "", true, false, [](TQVToolButton&) {});
    for (const int glyph : {0, 1, 2, 3})
        addRow(glyph == 3 ? tbtSilver : tbtFormTitleBar, "", false, true, [glyph](TQVToolButton& b) {
            b.SetMyCloseButton(glyph == 0 || glyph == 3);
            b.SetMyMaximizeButton(glyph == 1);
            b.SetMyMinimizeButton(glyph == 2);
        });
    addRow(tbtBlue, "A caption far too long for the button", false, false, [](TQVToolButton&) {});
    painter.end();
    EXPECT_FALSE(SaveScreenshot(sheet, "tool_buttons_" + std::to_string(GetScreenPpi())).empty());
}

// The caption (and image) of a Qt-drawn button: inside its frame, and left
// of the drop-down arrow when it has one.
inline QRect ContentOf(const QImage& form, const QWidget* button, bool arrow) {
    QRect inner = button->geometry().adjusted(2, 2, -2, -2);
    // The arrow's left edge is S(13) from the right.
    if (arrow) inner.setRight(button->geometry().right() - ScaleForDpi(13) - 1);
    const QRect ink = InkOn(form, inner);
    EXPECT_TRUE(InkInside(ink, inner));
    return ink;
}

inline void RunSpeedBitAndColourButtons() {
    TImageList images(IconSizeForDpi(16), IconSizeForDpi(16));
    const QColor discColour(0x00, 0x00, 0x80);
    images.Add(GalleryDisc(discColour));
    QWidget form;
    form.resize(ScaleForDpi(420), ScaleForDpi(300));
    auto place = [&](QWidget* w, int x, int y, int width) {
        w->setGeometry(ScaleForDpi(x), ScaleForDpi(y), ScaleForDpi(width), ScaleForDpi(25));
    };
    auto* speed = new TQVSpeedButton(&form);
    speed->SetCaption("Speed");
    place(speed, 10, 10, 90);
    auto* drop = new TQVSpeedButton(&form);
    drop->SetCaption("Drop-down");
    drop->SetMyShowDropDown(true);
    drop->SetImages(&images);
    drop->SetImageIndex(0);
    drop->SetMyAutoSize(true);
    place(drop, 110, 10, 90);
    auto* checked = new TQVSpeedButton(&form);
    checked->SetCaption("Checked");
    checked->SetMyChecked(true);
    place(checked, 10, 45, 90);
    auto* arrowOnly = new TQVSpeedButton(&form);
    arrowOnly->SetMyShowDropDown(true);
    place(arrowOnly, 110, 45, 30);
    auto* disabled = new TQVSpeedButton(&form);
    disabled->SetCaption("Disabled");
    disabled->SetMyShowDropDown(true);
    disabled->setEnabled(false);
    place(disabled, 150, 45, 90);
    auto* bit = new TQVBitBtn(&form);
    bit->SetCaption("Bitmap button");
    bit->SetImages(&images);
    bit->SetImageIndex(0);
    bit->SetMyAutoSize(true);
    place(bit, 10, 80, 90);
    auto* plain = new TQVButton(QStringLiteral("Push button"), &form);
    place(plain, 200, 80, 100);
    auto* color = new TQVColorButton(&form);
    color->move(ScaleForDpi(10), ScaleForDpi(115));
    color->resize(ScaleForDpi(60), ScaleForDpi(25));
    color->SetMyColor(0x00CC99);
    auto* colorOff = new TQVColorButton(&form);
    colorOff->move(ScaleForDpi(80), ScaleForDpi(115));
    colorOff->resize(ScaleForDpi(60), ScaleForDpi(25));
    colorOff->setEnabled(false);
    form.show();
    form.grab();  // automatic sizes settle on the first paint
    const QImage buttons = form.grab().toImage();

    // Captions alone are centred in their buttons, at the screen's text size.
    for (QAbstractButton* b : {static_cast<QAbstractButton*>(speed), static_cast<QAbstractButton*>(plain)}) {
        SCOPED_TRACE(b->text().toStdString());
        const QRect ink = ContentOf(buttons, b, false);
        EXPECT_TRUE(CentredAcross(ink, b->geometry()));
        EXPECT_TRUE(TextCentredDown(ink, b->geometry(), b->font(), b->text()));
        EXPECT_TRUE(ScaledFrom96(ink.height(), TextInkAt(b->font(), b->text(), 96).height(), GetScreenPpi()));
    }
    // The checked frame keeps clear of the caption.
    {
        const QRect inFrame = checked->geometry().adjusted(4, 4, -4, -4);
        const QRect ink = InkOn(buttons, inFrame);
        EXPECT_TRUE(InkInside(ink, inFrame));
        EXPECT_TRUE(CentredAcross(ink, checked->geometry()));
    }
    // Image and caption stay left of the arrow, centred together across the
    // button (the image's clear rim may shift the ink by a pixel more); the
    // image comes first.
    for (TQVSpeedButton* b : {drop, disabled}) {
        SCOPED_TRACE(b->text().toStdString());
        EXPECT_TRUE(CentredAcross(ContentOf(buttons, b, true), b->geometry(), 2));
    }
    const QRect dropDisc = ColourBounds(buttons, drop->geometry(), discColour);
    EXPECT_TRUE(InkInside(dropDisc, drop->geometry()));
    EXPECT_TRUE(CentredDown(dropDisc, drop->geometry()));
    EXPECT_LE(std::abs(dropDisc.left() - ContentOf(buttons, drop, true).left()), 1);
    // An arrow alone is centred.
    {
        const QRect arrow = InkOn(buttons, arrowOnly->geometry().adjusted(2, 2, -2, -2));
        EXPECT_TRUE(CentredAcross(arrow, arrowOnly->geometry()));
        EXPECT_TRUE(CentredDown(arrow, arrowOnly->geometry()));
    }
    // Image and caption of the bitmap button centred together: Qt centres
    // the image and the caption's advance, so the image's clear rim and the
    // letters' side bearings may shift the ink by up to 2 pixels.
    {
        const QRect ink = ContentOf(buttons, bit, false);
        EXPECT_TRUE(CentredAcross(ink, bit->geometry(), 2));
        const QRect disc = ColourBounds(buttons, bit->geometry(), discColour);
        EXPECT_LE(std::abs(disc.left() - ink.left()), 1);
        EXPECT_TRUE(CentredDown(disc, bit->geometry()));
    }
    // The colour swatch left of the arrow, both inside the button.
    for (TQVColorButton* b : {color, colorOff}) {
        SCOPED_TRACE(b->isEnabled() ? "enabled colour" : "disabled colour");
        const QRect inner = b->geometry().adjusted(2, 2, -2, -2);
        const int arrowLeft = b->geometry().right() + 1 - ScaleForDpi(13);
        // The face is a gradient: any of its rows is the background here.
        const QColor face = buttons.pixelColor(inner.topLeft());
        const QRect swatch =
            ContrastBounds(buttons, QRect(inner.left(), inner.top(), arrowLeft - 1 - inner.left(), inner.height()), face);
        const QRect arrow = InkOn(buttons, QRect(arrowLeft - 1, inner.top(), inner.right() + 1 - (arrowLeft - 1), inner.height()));
        EXPECT_TRUE(InkInside(swatch, inner));
        EXPECT_TRUE(InkInside(arrow, inner));
        EXPECT_LT(swatch.right() + 1, arrow.left());
        EXPECT_TRUE(CentredDown(swatch, b->geometry()));
        if (b->isEnabled()) {
            EXPECT_TRUE(swatch.contains(ColourBounds(buttons, inner, QColor(0x99, 0xCC, 0x00))));
        }
    }

    color->Click();
    EXPECT_TRUE(color->Panel()->isVisible());
    EXPECT_FALSE(SaveScreenshot(&form, "buttons_" + std::to_string(GetScreenPpi())).empty());
}

}  // namespace bvtest
