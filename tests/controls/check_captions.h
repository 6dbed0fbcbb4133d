#pragma once
// Check boxes and radio buttons with plain and HTML captions side by side,
// for the tests at each screen density: an HTML caption sits where a plain
// one does, at the same gap behind the box and on the box's middle.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QCheckBox>
#include <QRadioButton>
#include <QWidget>

#include "controls/qv_check_box.h"
#include "foundation/dpi_scaling.h"
#include "support/caption_ink.h"
#include "support/screenshots.h"

namespace bvtest {

// One control of the picture; checked, so the mark's ink is part of the box.
template <typename TControl>
TControl* NewCheckControl(QWidget* form, const QRect& geometry, const QString& caption, bool html) {
    auto* control = new TControl(form);
    control->setGeometry(geometry);
    control->SetCaption(caption);
    control->SetMyIsHtml(html);
    control->SetMyAutoSize(true);
    control->SetChecked(true);
    // A focus frame would be ink around the plain caption only.
    control->setFocusPolicy(Qt::NoFocus);
    return control;
}

// A check box's or radio button's picture inside the picture of its form
// (`area` is the control's place there): a box and a caption, the caption
// wholly inside the control, clear of its last column and row, and its
// letters' middle within `middleSlack` pixels of the box's.
inline void ExpectCheckCaption(const QImage& image, const QRect& area, QRgb background, int middleSlack = 1) {
    const TCheckInk ink = CheckInk(image, area, background);
    ASSERT_FALSE(ink.box.isEmpty());
    ASSERT_FALSE(ink.caption.isEmpty());
    EXPECT_TRUE(MiddlesWithin(ink.box, ink.text, middleSlack))
        << "box " << ink.box.top() << ".." << ink.box.bottom() << ", letters " << ink.text.top() << ".."
        << ink.text.bottom();
    EXPECT_TRUE(area.adjusted(0, 0, -1, -1).contains(ink.caption))
        << "caption right " << ink.caption.right() << ", bottom " << ink.caption.bottom() << ", control right "
        << area.right() << ", bottom " << area.bottom();
}

// Plain and HTML captions of the same words on check boxes and radio
// buttons, each as high as forms make them and as high as Qt would: the
// HTML caption starts at the plain caption's gap behind the box and at its
// height, both captions are centred on the box (their letters' middle
// within `middleSlack` pixels of the box's), lie wholly inside their
// control, and nothing is drawn outside the controls.
inline void CheckCaptionsBesideTheBox(const std::string& picture, int middleSlack = 1) {
    QWidget form;
    form.resize(ScaleForDpi(420), ScaleForDpi(260));
    const int formHeight = ScaleForDpi(24);
    const int qtHeight = QCheckBox(QStringLiteral("Qt")).sizeHint().height();
    struct Pair {
        QAbstractButton* plain;
        QAbstractButton* html;
    };
    std::vector<Pair> pairs;
    int y = ScaleForDpi(6);
    for (bool radio : {false, true}) {
        for (int height : {formHeight, qtHeight}) {
            const QRect plainRect(ScaleForDpi(8), y, ScaleForDpi(300), height);
            const QRect htmlRect = plainRect.translated(0, height + ScaleForDpi(4));
            const QString plainCaption = QStringLiteral("All new links");
            const QString htmlCaption = QStringLiteral("All <b>new</b> <font color=\"#ff0000\">links</font>");
            if (radio)
                pairs.push_back({NewCheckControl<TQVRadioButton>(&form, plainRect, plainCaption, false),
                                 NewCheckControl<TQVRadioButton>(&form, htmlRect, htmlCaption, true)});
            else
                pairs.push_back({NewCheckControl<TQVCheckBox>(&form, plainRect, plainCaption, false),
                                 NewCheckControl<TQVCheckBox>(&form, htmlRect, htmlCaption, true)});
            y = htmlRect.bottom() + 1 + ScaleForDpi(8);
        }
    }
    form.show();
    // The first paint takes the HTML caption in and sizes the controls; the
    // picture shows the second.
    form.grab();
    const QImage image = form.grab().toImage();
    SaveScreenshot(image, picture);

    const QRgb background = image.pixel(image.width() - 1, image.height() - 1);
    std::vector<QRect> areas;
    for (const Pair& pair : pairs) {
        SCOPED_TRACE(pair.plain->metaObject()->className() + std::string(" ") + std::to_string(pair.plain->height()));
        const TCheckInk plain = CheckInk(image, pair.plain->geometry(), background);
        const TCheckInk html = CheckInk(image, pair.html->geometry(), background);
        ASSERT_FALSE(plain.box.isEmpty());
        ASSERT_FALSE(plain.caption.isEmpty());
        ASSERT_FALSE(html.box.isEmpty());
        ASSERT_FALSE(html.caption.isEmpty());
        // The same box, and the caption at the plain caption's gap and height.
        const int up = pair.plain->y() - pair.html->y();
        EXPECT_EQ(html.box.translated(0, up), plain.box);
        EXPECT_EQ(html.caption.left() - html.box.right(), plain.caption.left() - plain.box.right());
        EXPECT_TRUE(MiddlesWithinAPixel(html.text.translated(0, up), plain.text))
            << "plain " << plain.text.top() - pair.plain->y() << ".." << plain.text.bottom() - pair.plain->y()
            << ", html " << html.text.top() - pair.html->y() << ".." << html.text.bottom() - pair.html->y();
        for (const QAbstractButton* control : {pair.plain, pair.html}) {
            SCOPED_TRACE(control == pair.plain ? "plain" : "html");
            ExpectCheckCaption(image, control->geometry(), background, middleSlack);
            areas.push_back(control->geometry());
        }
    }
    EXPECT_TRUE(InkOutside(image, areas, background).isEmpty());
}

}  // namespace bvtest
