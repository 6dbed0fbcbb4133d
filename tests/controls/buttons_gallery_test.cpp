// Every button look and state at 96 and 144 pixels per inch, saved as
// pictures for a person to compare with the design.

#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QPainter>
#include <QTest>

#include <memory>

#include "controls/qv_bit_btn.h"
#include "controls/qv_color_button.h"
#include "controls/qv_speed_button.h"
#include "controls/qv_tool_button.h"
#include "diagnostics/trace_desktop.h"
#include "foundation/dpi_scaling.h"
#include "foundation/image_list.h"
#include "support/screenshots.h"

namespace {

enum class TState { Idle, Hot, Pressed, Disabled };

class ButtonsGalleryTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override { SetScreenPixelsPerInchOverride(GetParam()); }
    void TearDown() override { SetScreenPixelsPerInchOverride(0); }
};

QImage MakeImage(Qt::GlobalColor color) {
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setBrush(color);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(2, 2, 28, 28);
    return image;
}

// One tool button in a look and state, as it shows on a light panel.
QImage ToolButtonPicture(TQVToolButtonTheme theme, TState state, const std::function<void(TQVToolButton&)>& setup) {
    QWidget holder;
    holder.resize(ScaleForDpi(130), ScaleForDpi(35));
    QPalette palette = holder.palette();
    palette.setColor(QPalette::Window, QColor(0xEE, 0xE4, 0xDE));
    holder.setPalette(palette);
    holder.setAutoFillBackground(true);
    auto* button = new TQVToolButton(&holder);
    button->setGeometry(ScaleForDpi(5), ScaleForDpi(5), ScaleForDpi(120), ScaleForDpi(25));
    button->SetMyTheme(theme);
    setup(*button);
    holder.show();
    if (state == TState::Hot || state == TState::Pressed) {
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(button, &enter);
    }
    if (state == TState::Pressed) QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
    if (state == TState::Disabled) button->setEnabled(false);
    QImage picture = holder.grab().toImage();
    if (state == TState::Pressed) QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(5, 5));
    return picture;
}

TEST_P(ButtonsGalleryTest, ToolButtonLooks) {
    using enum TQVToolButtonTheme;
    TImageList images(IconSizeForDpi(16), IconSizeForDpi(16));
    images.Add(MakeImage(Qt::darkGreen));
    const std::pair<TQVToolButtonTheme, const char*> looks[] = {
        {tbtSilver, "Silver"},   {tbtBlue, "Blue"},         {tbtTaskDialog, "Task dialog"},
        {tbtToolbar, "Toolbar"}, {tbtCloseButton, "Close"}, {tbtFormTitleBar, "Title bar"},
    };
    const TState states[] = {TState::Idle, TState::Hot, TState::Pressed, TState::Disabled};
    const int cellWidth = ScaleForDpi(130);
    const int cellHeight = ScaleForDpi(35);
    // Rows: the looks with a caption, with image and caption, with an image
    // alone, then the caption glyphs on the title bar and a long caption.
    QImage sheet(cellWidth * 4, cellHeight * 12, QImage::Format_ARGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    int row = 0;
    for (const auto& [theme, name] : looks) {
        for (int column = 0; column < 4; ++column)
            painter.drawImage(column * cellWidth, row * cellHeight,
                              ToolButtonPicture(theme, states[column], [&](TQVToolButton& b) {
                                  b.SetCaption(name);
                                  if (row % 2 == 1) {
                                      b.SetImages(&images);
                                      b.SetImageIndex(0);
                                  }
                              }));
        ++row;
    }
    for (int column = 0; column < 4; ++column)
        painter.drawImage(column * cellWidth, row * cellHeight,
                          ToolButtonPicture(tbtToolbar, states[column], [&](TQVToolButton& b) {
                              b.SetImages(&images);
                              b.SetImageIndex(0);
                          }));
    ++row;
    for (auto glyph : {0, 1, 2, 3}) {
        for (int column = 0; column < 4; ++column)
            painter.drawImage(
                column * cellWidth, row * cellHeight,
                ToolButtonPicture(glyph == 3 ? tbtSilver : tbtFormTitleBar, states[column], [&](TQVToolButton& b) {
                    b.SetMyCloseButton(glyph == 0 || glyph == 3);
                    b.SetMyMaximizeButton(glyph == 1);
                    b.SetMyMinimizeButton(glyph == 2);
                }));
        ++row;
    }
    for (int column = 0; column < 4; ++column)
        painter.drawImage(column * cellWidth, row * cellHeight,
                          ToolButtonPicture(tbtBlue, states[column], [&](TQVToolButton& b) {
                              b.SetCaption("A caption far too long for the button");
                          }));
    painter.end();
    EXPECT_FALSE(bvtest::SaveScreenshot(sheet, "tool_buttons_" + std::to_string(GetParam())).empty());
}

TEST_P(ButtonsGalleryTest, SpeedBitAndColourButtons) {
    TImageList images(IconSizeForDpi(16), IconSizeForDpi(16));
    images.Add(MakeImage(Qt::darkBlue));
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
    color->Click();
    EXPECT_TRUE(color->Panel()->isVisible());
    EXPECT_FALSE(bvtest::SaveScreenshot(&form, "buttons_" + std::to_string(GetParam())).empty());
}

INSTANTIATE_TEST_SUITE_P(Ppi, ButtonsGalleryTest, ::testing::Values(96, 144));

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ApplyLightPalette();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
