#pragma once
// Every look of the HTML label, the icon image and the link label on one
// form, for the gallery tests of each screen density.

#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QImage>
#include <QPainter>

#include <memory>
#include <string>
#include <vector>

#include "controls/page_control.h"
#include "controls/qv_htm_label.h"
#include "controls/qv_icon_image.h"
#include "controls/qv_link_label.h"
#include "foundation/dpi_scaling.h"
#include "foundation/image_list.h"
#include "support/image_checks.h"
#include "support/screenshots.h"

namespace bvtest {

// A small picture: a blue disc on a light square with a dark frame.
inline QImage GalleryIcon(int size) {
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(QColor(0xE0, 0xF0, 0xFF));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x20, 0x60, 0xD0));
    p.drawEllipse(QRectF(size * 0.2, size * 0.2, size * 0.6, size * 0.6));
    p.setPen(QColor(0x30, 0x30, 0x30));
    p.setBrush(Qt::NoBrush);
    p.drawRect(0, 0, size - 1, size - 1);
    return image;
}

// Builds the gallery form, saves each control and the form, and checks
// that a second paint leaves every size as the first one set it.
inline void RunLabelsGallery() {
    auto S = [](int v) { return ScaleForDpi(v); };
    QWidget form;
    form.setWindowTitle("Labels");
    form.resize(S(640), S(560));
    form.setAutoFillBackground(true);

    TImageList images(IconSizeForDpi(16), IconSizeForDpi(16));
    images.Add(GalleryIcon(IconSizeForDpi(16)));

    struct Shot {
        QWidget* widget;
        std::string name;
    };
    std::vector<Shot> shots;
    std::vector<QWidget*> leftColumn;
    auto place = [&](QWidget* w, int height, const std::string& name) {
        w->setGeometry(S(8), 0, S(300), height);
        leftColumn.push_back(w);
        shots.push_back({w, name});
    };

    const QString rich =
        "<b>Bold</b>, <i>italic</i> and <u>underlined</u> words, a <a href=\"http://x.test/\">link</a>, "
        "<font color=\"#C00000\">red</font> and <font size=\"12\">big</font> text, "
        "<background color=\"#FFFF80\">marked</background> words<br><li>first point<br><li>second point";

    auto* plain = new TQVHtmLabel(&form);
    plain->Setaaa_AutoSizeVertical(true);
    plain->SetCaption("A caption without markup: 1 < 2 and <p> stays text.");
    place(plain, S(17), "htm_plain");

    auto* formatted = new TQVHtmLabel(&form);
    formatted->Setaaa_AutoSizeVertical(true);
    formatted->SetCaption(rich);
    place(formatted, S(17), "htm_formatted_autosize");

    auto* info = new TQVHtmLabel(&form);
    info->Setaaa_InfoStyle(true);
    info->Setaaa_Border(true);
    info->Setaaa_AutoSizeVertical(true);
    info->SetCaption("<b>Note:</b> the information look with a frame in its own colour.");
    place(info, S(17), "htm_info_border");

    auto* themed = new TQVHtmLabel(&form);
    themed->Setaaa_Themed(true);
    themed->Setaaa_Border(true);
    themed->Setaaa_AutoSizeVertical(true);
    themed->SetCaption("The themed look: button face and a shadow frame.");
    place(themed, S(17), "htm_themed_border");

    auto* coloured = new TQVHtmLabel(&form);
    coloured->SetColor(0xF0E0D0);
    coloured->Setaaa_Border(true);
    coloured->Setaaa_BorderColor(0x2080C0);
    coloured->Setaaa_AutoSizeVertical(true);
    coloured->SetCaption("Own colour, orange frame, automatic margin.");
    place(coloured, S(17), "htm_own_colour_border_colour");

    auto* tahoma = new TQVHtmLabel(&form);
    tahoma->Setaaa_ForceTahomaFont(true);
    tahoma->Setaaa_Indent(6);
    tahoma->Setaaa_AutoSizeVertical(true);
    tahoma->SetCaption("Tahoma 8 with an indent of 6 pixels.");
    place(tahoma, S(17), "htm_tahoma_indent");

    auto* nowrap = new TQVHtmLabel(&form);
    nowrap->Setaaa_WordWrap(false);
    nowrap->Setaaa_AutoSizeVertical(true);
    nowrap->SetCaption("Without word wrap this long caption runs beyond the right edge of the label.");
    place(nowrap, S(17), "htm_no_wrap");

    auto* sheet = new TQVTabSheet(&form);
    sheet->SetColor(0xF8F8F8);
    auto* onSheet = new TQVHtmLabel(sheet);
    onSheet->Setaaa_AutoSizeVertical(true);
    onSheet->SetCaption("On a tab sheet the label takes the <b>sheet's colour</b>.");
    onSheet->setGeometry(S(4), S(4), S(292), S(17));
    place(sheet, S(40), "htm_on_tab_sheet");

    // The right column: icon images and link labels.
    int ry = S(8);
    auto placeRight = [&](QWidget* w, const std::string& name) {
        w->move(S(330), ry);
        ry += std::max(w->height(), S(20)) + S(8);
        shots.push_back({w, name});
    };
    auto* icon = new TQVIconImage(&form);
    icon->SetImages(&images);
    icon->SetImageIndex(0);
    icon->SetAutoSize(true);
    icon->Loaded();
    placeRight(icon, "icon_image");

    auto link = [&](const QString& caption) {
        auto* l = new TQVLinkLabel(&form);
        l->SetCaption(caption);
        l->resize(S(200), S(17));
        return l;
    };
    placeRight(link("Idle link"), "link_idle");
    TQVLinkLabel* hot = link("Hot link");
    placeRight(hot, "link_hot");
    TQVLinkLabel* noUnderline = link("Link without underline");
    noUnderline->SetMyUnderline(false);
    placeRight(noUnderline, "link_no_underline");
    TQVLinkLabel* disabled = link("Disabled link");
    disabled->setEnabled(false);
    placeRight(disabled, "link_disabled");
    TQVLinkLabel* withImage = link("Link with image");
    withImage->SetImages(&images);
    withImage->SetImageIndex(0);
    withImage->SetMyAutoSize(true);
    placeRight(withImage, "link_image");
    TQVLinkLabel* dropDown = link("Weekly");
    dropDown->SetMyMenuItems("Daily|Weekly|Monthly");
    dropDown->SetMyShowDropDown(true);
    placeRight(dropDown, "link_menu_drop_down");
    TQVLinkLabel* imageDropDown = link("Image and arrow");
    imageDropDown->SetImages(&images);
    imageDropDown->SetImageIndex(0);
    imageDropDown->SetMyShowDropDown(true);
    placeRight(imageDropDown, "link_image_drop_down");
    TQVLinkLabel* disabledImage = link("Disabled with image");
    disabledImage->SetImages(&images);
    disabledImage->SetImageIndex(0);
    disabledImage->SetMyShowDropDown(true);
    disabledImage->setEnabled(false);
    placeRight(disabledImage, "link_disabled_image_drop_down");
    TQVLinkLabel* right = link("Right-aligned link");
    right->setAlignment(Qt::AlignRight | Qt::AlignTop);
    placeRight(right, "link_right_aligned");

    form.show();
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), hot->mapToGlobal(QPointF(2, 2)));
    QApplication::sendEvent(hot, &enter);

    // The automatic heights are known after a first paint: stack the left
    // column by them.
    form.grab();
    int y = S(8);
    for (QWidget* w : leftColumn) {
        w->move(S(8), y);
        y += w->height() + S(6);
    }
    // Two more paints: sizes set by the first are final.
    form.grab();
    std::vector<QRect> first;
    for (const Shot& shot : shots) first.push_back(shot.widget->geometry());
    form.grab();
    for (std::size_t i = 0; i < shots.size(); ++i) EXPECT_EQ(shots[i].widget->geometry(), first[i]) << shots[i].name;

    for (const Shot& shot : shots) EXPECT_NE(SaveScreenshot(shot.widget, shot.name), "") << shot.name;
    EXPECT_NE(SaveScreenshot(&form, "form"), "");

    // What the form shows: every text whole inside its label, away from the
    // frames, in the screen's size.
    const QImage picture = form.grab().toImage();
    auto on = [&](const QWidget* w) { return QRect(w->mapTo(&form, QPoint(0, 0)), w->size()); };
    for (TQVHtmLabel* label : {plain, formatted, info, themed, coloured, tahoma, nowrap, onSheet}) {
        SCOPED_TRACE(label->Caption().toStdString());
        // Inside a frame the text keeps off the frame's line.
        const bool framed = label->aaa_Border();
        const QRect box = on(label).adjusted(framed ? 1 : 0, framed ? 1 : 0, framed ? -1 : 0, framed ? -1 : 0);
        // The label without word wrap cuts its line at its right edge.
        EXPECT_TRUE(InkInside(InkOn(picture, box), label == nowrap ? box.adjusted(0, 0, 1, 0) : box));
    }
    {
        const QRect ink = InkOn(picture, on(coloured).adjusted(1, 1, -1, -1));
        EXPECT_TRUE(TextCentredDown(ink, on(coloured), coloured->font(), coloured->Caption()));
        EXPECT_TRUE(
            ScaledFrom96(ink.height(), TextInkAt(coloured->font(), coloured->Caption(), 96).height(), GetScreenPpi()));
    }
    // The icon image as large as its image, the picture in it.
    EXPECT_EQ(icon->size(), QSize(IconSizeForDpi(16), IconSizeForDpi(16)));
    const QColor disc(0x20, 0x60, 0xD0);
    EXPECT_TRUE(CentredAcross(ColourBounds(picture, on(icon), disc), on(icon)));
    EXPECT_TRUE(CentredDown(ColourBounds(picture, on(icon), disc), on(icon)));
    // Link captions whole, as the same text drawn alone in the link's colour
    // and underline, right of the image and left of the arrow; without an
    // image at the top, with one the image centred down the label.
    for (TQVLinkLabel* l : form.findChildren<TQVLinkLabel*>()) {
        SCOPED_TRACE(l->Caption().toStdString());
        const QRect box = on(l);
        const int imageWidth = l->Images() != nullptr ? IconSizeForDpi(16) : 0;
        const int arrowRoom = l->myShowDropDown() ? S(9) : 0;
        const QRect captionArea = box.adjusted(imageWidth, 0, -arrowRoom, 0);
        QFont font = l->font();
        font.setUnderline(l->isEnabled() && (l->Hot() || l->myUnderline()));
        const QColor background = form.palette().color(QPalette::Window);
        const QRect alone = TextInkAt(font, l->Caption(), GetScreenPpi(), ColorToQColor(l->LinkColor()), background);
        const QRect ink = InkOn(picture, captionArea);
        EXPECT_TRUE(TextWhole(ink, alone));
        if (imageWidth == 0) {
            EXPECT_LE(std::abs(ink.top() - box.top() - alone.top()), 1);
            continue;
        }
        const QRect image = ColourBounds(picture, QRect(box.topLeft(), QSize(imageWidth, box.height())), disc);
        if (l->isEnabled()) {
            EXPECT_TRUE(CentredDown(image, box));
        }
        EXPECT_LT(box.left() + imageWidth, ink.left());
    }
    {
        const QRect ink = InkOn(picture, on(noUnderline));
        EXPECT_TRUE(ScaledFrom96(ink.height(), TextInkAt(noUnderline->font(), noUnderline->Caption(), 96).height(),
                                 GetScreenPpi()));
    }
    // The right-aligned caption ends at the right edge.
    EXPECT_GE(InkOn(picture, on(right)).right(), on(right).right() - S(3));
}

}  // namespace bvtest
