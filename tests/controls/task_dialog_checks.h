#pragma once
// The task dialog's geometry and pictures, for the tests at each screen
// density: dialogs are filled as the dialog functions fill them and shown
// without a modal loop, so their parts can be measured while they are up.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QLineEdit>
#include <QTest>

#include "controls/button.h"
#include "controls/panel.h"
#include "controls/qv_check_box.h"
#include "controls/qv_htm_label.h"
#include "controls/qv_icon_image.h"
#include "controls/qv_panel.h"
#include "controls/task_dialog.h"
#include "foundation/default_font.h"
#include "foundation/dpi_scaling.h"
#include "foundation/image_list.h"
#include "support/caption_ink.h"
#include "support/screenshots.h"

namespace bvtest {

inline int S(int v) { return ScaleForDpi(v); }

// A dialog as the function of its mode fills it, shown and painted.
struct TShownDialog {
    std::unique_ptr<TMyTaskDialog> form = std::make_unique<TMyTaskDialog>();

    TShownDialog(TTaskDialogMode mode, const std::string& title, const std::string& text,
                 std::vector<std::string> buttons) {
        form->Mode = mode;
        form->ButtonCaptions = std::move(buttons);
        form->RzPanelHeader->SetCaption(QString::fromStdString(title));
        form->QVHtmLabel1->SetCaption(QString::fromStdString(PrepareDialogText(text)));
    }
    void Show() {
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        // The text label takes its height at its first paint.
        form->grab();
    }
    TMyTaskDialog* operator->() const { return form.get(); }
};

// The rectangle of one of the dialog's parts in the dialog's picture.
inline QRect AreaIn(const QWidget* dialog, const QWidget* part) {
    return QRect(part->mapTo(dialog, QPoint(0, 0)), part->size());
}

// The letters of a push button's caption. The face is shaded from top to
// bottom: each row's face colour, just inside the frame, is that row's
// background.
inline QRect ButtonCaptionInk(const QImage& image, const QRect& button) {
    const QRect face = button.adjusted(S(3), S(3), -S(3), -S(3)) & image.rect();
    QRect ink;
    for (int y = face.top(); y <= face.bottom(); ++y) {
        const QRgb background = image.pixel(face.left(), y);
        for (int x = face.left(); x <= face.right(); ++x)
            if (Contrast(image.pixel(x, y), background) > 200) ink |= QRect(x, y, 1, 1);
    }
    return ink;
}

// What every picture of the dialog shows, measured on it: the text wholly
// inside its label; the header inside its panel's border with its letters
// on its middle; each option's and the check box's caption inside its control
// and centred on its box; each button's caption inside its face and centred
// across it; and nothing else on the white panels.
inline void ExpectDialogPicture(const TMyTaskDialog* d, const QImage& image) {
    const QRgb white = qRgb(255, 255, 255);
    std::vector<QRect> parts = {AreaIn(d, d->QVIconImage1)};

    const QRect label = AreaIn(d, d->QVHtmLabel1);
    const QRect text = InkIn(image, label, white);
    EXPECT_FALSE(text.isEmpty());
    EXPECT_TRUE(label.adjusted(0, 0, -1, -1).contains(text))
        << "text ink right " << text.right() << ", bottom " << text.bottom() << ", label right " << label.right()
        << ", bottom " << label.bottom();
    parts.push_back(label);

    if (!d->RzPanelHeader->isHidden()) {
        const QRect header = AreaIn(d, d->RzPanelHeader);
        // Inside the panel's border; Qt centres the line, whose ascent is
        // taller than the letters, so these sit up to 1.5 pixels high.
        const QRect ink = InkIn(image, header, white);
        const int border = d->RzPanelHeader->BorderWidth();
        EXPECT_TRUE(header.adjusted(border, border, -border, -border).contains(ink))
            << "header ink " << ink.top() << ".." << ink.bottom() << " in " << header.top() << ".." << header.bottom();
        const QRect letters = TextBand(image, header, white);
        EXPECT_TRUE(MiddlesWithin(letters, header, 2)) << "header letters " << letters.top() << ".." << letters.bottom()
                                                       << " in " << header.top() << ".." << header.bottom();
        parts.push_back(header);
    }

    if (!d->PanelRB->isHidden()) {
        for (QObject* child : d->PanelRB->children()) {
            auto* control = qobject_cast<QAbstractButton*>(child);
            if (control == nullptr || control->isHidden()) continue;
            const QRect area = AreaIn(d, control);
            const TCheckInk ink = CheckInk(image, area, white);
            EXPECT_FALSE(ink.box.isEmpty());
            EXPECT_FALSE(ink.caption.isEmpty());
            EXPECT_TRUE(MiddlesWithinAPixel(ink.box, ink.text))
                << control->text().toStdString() << ": box " << ink.box.top() << ".." << ink.box.bottom()
                << ", letters " << ink.text.top() << ".." << ink.text.bottom();
            EXPECT_TRUE(area.adjusted(0, 0, -1, -1).contains(ink.caption))
                << "caption right " << ink.caption.right() << ", bottom " << ink.caption.bottom() << ", control right "
                << area.right() << ", bottom " << area.bottom();
            parts.push_back(area);
        }
        if (!d->dfInput->isHidden()) parts.push_back(AreaIn(d, d->dfInput));
    }

    for (const QWidget* panel : {static_cast<const QWidget*>(d->Panel1), static_cast<const QWidget*>(d->PanelRB)}) {
        if (panel->isHidden()) continue;
        const QRect area = AreaIn(d, panel);
        std::vector<QRect> inside;
        for (const QRect& part : parts) inside.push_back(part.translated(-area.topLeft()));
        const QRect stray = InkOutside(image.copy(area), inside, white);
        EXPECT_TRUE(stray.isEmpty()) << panel->objectName().toStdString() << ": ink at " << stray.x() << ","
                                     << stray.y() << " " << stray.width() << "x" << stray.height();
    }

    for (const TButton* button : d->ButtonList) {
        const QRect face = AreaIn(d, button);
        const QRect ink = ButtonCaptionInk(image, face);
        ASSERT_FALSE(ink.isEmpty()) << button->text().toStdString();
        EXPECT_TRUE(face.adjusted(S(3), S(3), -S(3), -S(3)).contains(ink)) << button->text().toStdString();
        EXPECT_LE(std::abs(DoubleCentre(ink) - DoubleCentre(face)), 2)
            << button->text().toStdString() << ": letters " << ink.left() << ".." << ink.right() << " on "
            << face.left() << ".." << face.right();
    }
}

// The picture of a shown dialog, saved and measured.
inline void SaveAndCheckDialog(const TMyTaskDialog* d, const std::string& picture) {
    const QImage image = const_cast<TMyTaskDialog*>(d)->grab().toImage();
    SaveScreenshot(image, picture);
    ExpectDialogPicture(d, image);
}

// The height every dialog gives its text, the text frame and the buttons.
inline int BaseClientHeight() { return 2 * S(10) + S(4) + S(30) + S(46); }

// A short text still reserves S(30); the header adds its height, an empty
// title hides it.
inline void CheckHeaderAndShortText() {
    TShownDialog titled(kTaskDialogMessage, "Title", "Word", {kTaskDialogOk});
    titled.Show();
    EXPECT_FALSE(titled->RzPanelHeader->isHidden());
    EXPECT_EQ(titled->RzPanelHeader->height(), S(35));
    EXPECT_EQ(titled->height(), BaseClientHeight() + S(35));

    TShownDialog untitled(kTaskDialogMessage, "", "Word", {kTaskDialogOk});
    untitled.Show();
    EXPECT_TRUE(untitled->RzPanelHeader->isHidden());
    EXPECT_EQ(untitled->height(), BaseClientHeight());
    EXPECT_EQ(titled->height() - untitled->height(), titled->RzPanelHeader->height());
    // The text starts at the top of the text frame without the header.
    EXPECT_EQ(untitled->QVHtmLabel1->y(), S(12));
    EXPECT_EQ(titled->QVHtmLabel1->y(), S(12) + S(35));
}

// The header line: the default font 3 points larger, in $AA3300.
inline void CheckHeaderFont() {
    TShownDialog d(kTaskDialogMessage, "Header", "Text", {kTaskDialogOk});
    d.Show();
    const QFont font = d->RzPanelHeader->font();
    EXPECT_EQ(font.family().toStdString(), GetDefaultFontName());
    EXPECT_EQ(font.pointSize(), GetDefaultFontSize() + 3);
    EXPECT_EQ(d->RzPanelHeader->FontColor(), TColor(0xAA3300));
    const QImage header = d->RzPanelHeader->grab().toImage();
    int inked = 0;
    for (int y = 0; y < header.height(); ++y)
        for (int x = 0; x < header.width(); ++x)
            if (header.pixelColor(x, y) == QColor(0x00, 0x33, 0xAA)) ++inked;
    EXPECT_GT(inked, 10);
}

// Long captions widen the dialog: every button at least S(75) and as wide as
// its caption plus S(15) on each side, S(13) apart, the row ending S(13)
// from the right edge, and S(10) more on the left.
inline void CheckLongButtonCaptions(const std::string& picture) {
    const std::string caption = "Check the selected links again";  // 30 characters
    TShownDialog d(kTaskDialogButtons, "Buttons", "Four long captions.", {caption, caption, caption, "&OK"});
    d.Show();
    SaveAndCheckDialog(d.form.get(), picture);
    ASSERT_EQ(d->ButtonList.size(), 4u);
    int total = 0;
    for (const TButton* b : d->ButtonList) {
        EXPECT_GE(b->width(), S(75));
        EXPECT_EQ(b->height(), S(25));
        EXPECT_EQ(b->y(), S(46) / 2 - S(25) / 2);
        total += b->width() + S(13);
    }
    EXPECT_EQ(d->ButtonList[3]->width(), S(75));  // "&OK" is short
    const int captionWidth = QFontMetrics(d->ButtonList[0]->font()).horizontalAdvance(QString::fromStdString(caption));
    EXPECT_GE(d->ButtonList[0]->width(), captionWidth + 2 * S(15) - 1);
    for (std::size_t i = 1; i < d->ButtonList.size(); ++i)
        EXPECT_EQ(d->ButtonList[i]->x(), d->ButtonList[i - 1]->geometry().right() + 1 + S(13));
    EXPECT_EQ(d->width(), total + S(13) + S(10));
    EXPECT_EQ(d->ButtonList.back()->geometry().right() + 1, d->width() - S(13));
    EXPECT_EQ(d->Panel2->width(), d->width());
}

// Options, check box and edit field sit under the text, left of its edge by
// their design offsets; the panel holding them is as high as they need.
inline void CheckOptionsCheckBoxAndInput() {
    TShownDialog choice(kTaskDialogChoice, "Choice", "Pick one.", {kTaskDialogOk, kTaskDialogCancel});
    choice->Options = {"One", "Two", "<b>Three</b>"};
    choice.Show();
    const int textLeft = choice->Panel4->x() + choice->QVHtmLabel1->x();
    EXPECT_EQ(textLeft, S(20) + choice->ImageList32->Width() + S(12));
    const int h = choice->rbDebug->height();
    int index = 0;
    for (QObject* child : choice->PanelRB->children()) {
        auto* option = qobject_cast<TQVRadioButton*>(child);
        if (option == nullptr) continue;
        EXPECT_EQ(option->x(), textLeft + S(4));
        EXPECT_EQ(option->y(), (h + S(4)) * index);
        EXPECT_EQ(option->MyIsHtml(), index == 2);
        ++index;
    }
    EXPECT_EQ(index, 3);
    EXPECT_EQ(choice->PanelRB->height(), S(10) + 3 * (h + S(4)));
    EXPECT_EQ(choice->Panel2->y(), choice->PanelRB->y() + choice->PanelRB->height());
    EXPECT_EQ(choice->height(), BaseClientHeight() + S(35) + choice->PanelRB->height());

    TShownDialog input(kTaskDialogInput, "Input", "Name:", {kTaskDialogOk, kTaskDialogCancel});
    input.Show();
    EXPECT_EQ(input->dfInput->x(), textLeft + S(8));
    EXPECT_EQ(input->dfInput->y(), 0);
    EXPECT_EQ(input->dfInput->width(), input->PanelRB->width() - input->dfInput->x() - S(24));
    EXPECT_EQ(input->PanelRB->height(), S(41));

    TShownDialog check(kTaskDialogCheckBox, "Check", "Again?", {"Yes", "No"});
    check->AddCheckBox("Do not ask again", true);
    check.Show();
    ASSERT_NE(check->CheckBox1, nullptr);
    EXPECT_EQ(check->CheckBox1->x(), textLeft + S(16));
    EXPECT_EQ(check->CheckBox1->height(), check->cbDebug->height());
    EXPECT_EQ(check->PanelRB->height(), S(10) + check->CheckBox1->height() + S(4));
    EXPECT_TRUE(check->CheckState);
}

// The options and the check box under the text: an HTML option's caption
// starts at the plain option's gap behind its circle and at its height, and
// every caption is centred on its box (ExpectDialogPicture).
inline void CheckOptionAndCheckBoxCaptions(const std::string& picture) {
    TShownDialog choice(kTaskDialogChoice, "Choice", "Which links?", {kTaskDialogOk, kTaskDialogCancel});
    choice->Options = {"All new links", "All <b>new</b> <font color=\"#ff0000\">links</font>"};
    choice->DefaultOption = 1;
    choice.Show();
    const QImage image = choice->grab().toImage();
    SaveScreenshot(image, picture + "_options");
    ExpectDialogPicture(choice.form.get(), image);
    std::vector<TCheckInk> inks;
    std::vector<int> tops;
    for (QObject* child : choice->PanelRB->children())
        if (auto* option = qobject_cast<TQVRadioButton*>(child)) {
            inks.push_back(CheckInk(image, AreaIn(choice.form.get(), option), qRgb(255, 255, 255)));
            tops.push_back(option->y());
        }
    ASSERT_EQ(inks.size(), 2u);
    EXPECT_EQ(inks[1].caption.left() - inks[1].box.right(), inks[0].caption.left() - inks[0].box.right());
    EXPECT_TRUE(MiddlesWithinAPixel(inks[1].text.translated(0, tops[0] - tops[1]), inks[0].text))
        << "plain " << inks[0].text.top() << ".." << inks[0].text.bottom() << ", html " << inks[1].text.top() << ".."
        << inks[1].text.bottom();

    TShownDialog check(kTaskDialogCheckBox, "Check", "Again?", {"Yes", "No"});
    check->AddCheckBox("Do not ask again", true);
    check.Show();
    SaveAndCheckDialog(check.form.get(), picture + "_check_box");
}

// One picture of each mode, measured.
inline void SaveEveryMode() {
    struct Mode {
        const char* name;
        TTaskDialogMode mode;
        const char* title;
        const char* text;
        std::vector<std::string> buttons;
    };
    const Mode modes[] = {
        {"message",
         kTaskDialogMessage,
         "Information",
         "The check has ended.\r\nSee https://example.invalid/help for <highlight>details</highlight>.",
         {kTaskDialogOk}},
        {"message_untitled", kTaskDialogMessage, "", "A message without a title.", {kTaskDialogOk}},
        {"buttons",
         kTaskDialogButtons,
         "Question",
         "<h1>Save</h1> the project before closing?<p>Unsaved work is lost.",
         {"&Yes", "&No", kTaskDialogCancel}},
        {"choice", kTaskDialogChoice, "Choice", "Which links should be checked?", {kTaskDialogOk, kTaskDialogCancel}},
        {"input", kTaskDialogInput, "Input", "Enter the new name:", {kTaskDialogOk, kTaskDialogCancel}},
        {"check_box", kTaskDialogCheckBox, "Confirm", "Delete the selected rows?", {"&Delete", kTaskDialogCancel}},
        {"no_buttons", kTaskDialogButtons, "Waiting", "No buttons: Esc closes this.", {}},
    };
    for (const Mode& m : modes) {
        TShownDialog d(m.mode, m.title, m.text, m.buttons);
        if (m.mode == kTaskDialogChoice) {
            d->Options = {"All links", "Only the broken links", "<b>Only</b> <font color=\"#0000ff\">new</font> links"};
            d->DefaultOption = 1;
        }
        if (m.mode == kTaskDialogInput) d->dfInput->setText("Bookmarks 2024");
        if (m.mode == kTaskDialogCheckBox) d->AddCheckBox("Do not ask again", true);
        d.Show();
        SCOPED_TRACE(m.name);
        SaveAndCheckDialog(d.form.get(), m.name);
    }
}

}  // namespace bvtest
