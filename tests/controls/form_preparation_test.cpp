// A new form gets its labels high enough for their text and the normal
// pointer; labels size and place their text; action lists give a form its
// shortcuts.

#include "controls/form_preparation.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyleFactory>
#include <QVBoxLayout>
#include <QWidget>

#include "controls/action_list.h"
#include "controls/label.h"
#include "foundation/busy_cursor.h"
#include "foundation/default_font.h"
#include "foundation/module_startup.h"
#include "support/image_checks.h"
#include "support/screenshots.h"

namespace {

// Builds real widgets under one QApplication, runs the code on them and checks geometry, rendered
// pixels or counts of triggered actions. The form test mixes labels that must grow with widgets
// that must stay as they are, and takes its expected height from GetMinLabelHeight. The sizing
// test reads label sizes straight after each setter, while the shortcut test has to process events
// until its window is active. MakeLabel switches auto-sizing before it sets the geometry, so a low
// height given here is what the label starts with.
TLabel* MakeLabel(QWidget* parent, const QString& text, bool autoSize, QRect geometry) {
    auto* label = new TLabel(text, parent);
    label->SetAutoSize(autoSize);
    label->setGeometry(geometry);
    return label;
}

TEST(FormPreparation, MinLabelHeightShowsWgWhole) {
    const int height = GetMinLabelHeight();
    TLabel probe;
    // Measured for a label's own paint device, so the resolution counts as well as the point size.
    const QFont font(QString::fromStdString(GetDefaultFontName()), GetDefaultFontSize());
    EXPECT_GE(height, 13);
    EXPECT_GE(height, QFontMetrics(font, &probe).height());
    EXPECT_EQ(GetMinLabelHeight(), height);
}

// Each widget is one case: low is a direct child and nested a grandchild, so the search for labels
// has to go below the first level. The others differ from low in one respect each and must keep
// their heights.
TEST(FormPreparation, LowLabelsThatDoNotSizeThemselvesRise) {
    QWidget form;
    form.setWindowTitle("Labels");
    form.resize(320, 200);
    auto* panel = new QWidget(&form);
    panel->setGeometry(0, 0, 320, 200);
    TLabel* low = MakeLabel(&form, "Low fixed: Wg", false, {10, 10, 120, 10});
    TLabel* nested = MakeLabel(panel, "Low fixed on a panel: Wg", false, {10, 40, 160, 10});
    // Its height of 10 is set after auto-sizing is on. Finding 10 again later shows that
    // preparation neither raises such a label nor fits it anew.
    TLabel* autoSized = MakeLabel(&form, "Auto-sized", true, {10, 70, 120, 10});
    TLabel* tall = MakeLabel(&form, "Tall fixed", false, {10, 100, 120, 40});
    // As low as the others but not a TLabel, so it must be left alone.
    auto* plain = new QLabel("Plain QLabel", &form);
    plain->setGeometry(10, 150, 120, 10);
    // A dialog of the form has labels of its own.
    QDialog dialog(&form);
    // The dialog is a child of the form in the object tree, yet a window of its own. A search
    // through all descendants would reach this label, and the height of 10 expected below rules
    // that out.
    TLabel* dialogLabel = MakeLabel(&dialog, "In a dialog", false, {10, 10, 120, 10});
    // Gives preparation a busy pointer to clear; without it the check for no override cursor could
    // pass even if nothing were done.
    SetBusyCursor(kCursorHourglass);

    PrepareFormOnCreate(&form);

    EXPECT_TRUE(MyToolStarted());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    const int minimum = GetMinLabelHeight();
    // Comparing the whole rectangle also proves that the label grows downwards only: left, top and
    // width stay as given.
    EXPECT_EQ(low->geometry(), QRect(10, 10, 120, minimum));
    EXPECT_EQ(nested->geometry(), QRect(10, 40, 160, minimum));
    EXPECT_EQ(autoSized->height(), 10);
    EXPECT_EQ(tall->height(), 40);
    EXPECT_EQ(plain->height(), 10);
    EXPECT_EQ(dialogLabel->height(), 10);
    form.show();
    bvtest::SaveScreenshot(&form, "labels");
    // The picture: the risen labels show their text whole.
    const QImage picture = form.grab().toImage();
    for (TLabel* label : {low, nested}) {
        SCOPED_TRACE(label->text().toStdString());
        // The nested label's geometry is relative to its panel, so its corner is mapped to the
        // form, whose picture is searched.
        const QRect box(label->mapTo(&form, QPoint(0, 0)), label->size());
        // The ink found in the box is compared with the same text drawn alone in the same font,
        // resolution and colours, so a clipped letter shows up as a difference.
        EXPECT_TRUE(bvtest::TextWhole(
            bvtest::InkOn(picture, box),
            bvtest::TextInkAt(label->font(), label->text(), label->logicalDpiY(),
                              label->palette().color(QPalette::WindowText), form.palette().color(QPalette::Window))));
    }

    // A second call changes nothing more.
    PrepareFormOnCreate(&form);
    EXPECT_EQ(low->height(), minimum);
}

TEST(Label, AutoSizeFollowsTextAndFont) {
    TLabel label("Short");
    EXPECT_TRUE(label.AutoSize());
    EXPECT_EQ(label.size(), label.sizeHint());
    const QSize shortSize = label.size();
    label.setText("A much longer caption");
    EXPECT_GT(label.width(), shortSize.width());
    EXPECT_EQ(label.size(), label.sizeHint());
    QFont big = label.font();
    // Relies on the default font having a point size; Qt returns -1 for a font set in pixels, and
    // doubling that would be no valid size.
    big.setPointSize(big.pointSize() * 2);
    label.setFont(big);
    EXPECT_EQ(label.size(), label.sizeHint());
    EXPECT_GT(label.height(), shortSize.height());

    label.SetAutoSize(false);
    label.resize(50, 10);
    label.setText("Text that would need far more room");
    EXPECT_EQ(label.size(), QSize(50, 10));
    // Switching auto-sizing back on must fit the label at once, with no further change of text or
    // font to set it off.
    label.SetAutoSize(true);
    EXPECT_EQ(label.size(), label.sizeHint());
}

TEST(Label, IsFoundByItsClassName) {
    TLabel label;
    // The class name comes from Qt's meta-object, so TLabel needs its own Q_OBJECT; without it the
    // name would read "QLabel".
    EXPECT_STREQ(label.metaObject()->className(), "TLabel");
    EXPECT_TRUE(label.inherits("QLabel"));
}

// Rows of the label's picture that hold text pixels: first and last.
std::pair<int, int> InkRows(TLabel& label) {
    // Counts a pixel as text when its grey value is below 128, so it needs dark text on a light
    // ground. A picture without such pixels gives {-1, -1}.
    const QImage image = label.grab().toImage();
    int first = -1;
    int last = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128) {
                // Set only once, while last moves on with every inked row: ink in rows 5 to 15
                // gives {5, 15}. One dark pixel settles a row, hence the break.
                if (first < 0) first = y;
                last = y;
                break;
            }
    return {first, last};
}

TEST(Label, LayoutPlacesTextVertically) {
    struct Case {
        TTextLayout layout;
        const char* name;
    };
    // The order matters: each layout must put its first inked row lower than the one before.
    const Case cases[] = {
        {TTextLayout::tlTop, "top"}, {TTextLayout::tlCenter, "center"}, {TTextLayout::tlBottom, "bottom"}};
    int previousFirst = -1;
    for (const Case& c : cases) {
        TLabel label("Wg");
        label.SetAutoSize(false);
        label.SetTransparent(false);
        // Set before the layout, so that the check below shows SetLayout keeps the horizontal
        // alignment.
        label.setAlignment(Qt::AlignRight);
        label.resize(80, 90);
        label.SetLayout(c.layout);
        EXPECT_EQ(label.Layout(), c.layout);
        EXPECT_TRUE(label.alignment() & Qt::AlignRight) << c.name;
        bvtest::SaveScreenshot(&label, std::string("layout_") + c.name);
        const auto [first, last] = InkRows(label);
        // Stops here if nothing was drawn, as the row comparisons would mean nothing with -1.
        ASSERT_GE(first, 0) << c.name;
        EXPECT_GT(first, previousFirst) << c.name;
        previousFirst = first;
        if (c.layout == TTextLayout::tlTop) {
            EXPECT_LT(first, 10);
        }
        if (c.layout == TTextLayout::tlBottom) {
            EXPECT_GT(last, 80);
        }
    }
    EXPECT_EQ(TLabel().Layout(), TTextLayout::tlTop);
}

TEST(Label, TransparentLetsTheParentShowThrough) {
    QWidget parent;
    QPalette red = parent.palette();
    red.setColor(QPalette::Window, Qt::red);
    parent.setPalette(red);
    parent.setAutoFillBackground(true);
    parent.resize(200, 60);
    // With empty text the pixel in the middle shows background only, never a letter.
    auto* label = new TLabel("", &parent);
    label->SetAutoSize(false);
    label->setGeometry(0, 0, 200, 60);
    QPalette white = label->palette();
    white.setColor(QPalette::Window, Qt::white);
    // The label has its own white while still transparent, so the red read first proves that this
    // colour is not painted until transparency is off.
    label->setPalette(white);

    EXPECT_TRUE(label->Transparent());
    EXPECT_EQ(parent.grab().toImage().pixelColor(100, 30), QColor(Qt::red));
    label->SetTransparent(false);
    EXPECT_FALSE(label->Transparent());
    EXPECT_EQ(parent.grab().toImage().pixelColor(100, 30), QColor(Qt::white));
    bvtest::SaveScreenshot(&parent, "opaque_label");
}

// Sends a key press as a program would: not from the window system, so Qt
// first offers it as a shortcut.
void PressKey(QWidget* target, int key, Qt::KeyboardModifiers modifiers) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    // sendEvent delivers at once and does not take ownership, so the event can live on the stack
    // and its effects are complete on return.
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(target, &release);
}

TEST(ActionList, ActionsCarryTheFormsShortcuts) {
    QWidget form;
    form.setWindowTitle("Shortcuts");
    auto* layout = new QVBoxLayout(&form);
    auto* edit = new QLineEdit(&form);
    layout->addWidget(edit);
    auto* list = new TActionList(&form);
    auto* find = new QAction("Find", &form);
    find->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
    auto* close = new QAction("Close", &form);
    close->setShortcut(QKeySequence(Qt::Key_Escape));
    // The action was created as a child of the form; adding it hands it to the list, as the parent
    // check at the end confirms.
    list->AddAction(find);
    list->AddAction(close);
    // Not in the list and not on the form: its shortcut is dead.
    auto* loose = new QAction("Loose", &form);
    loose->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_J));
    int finds = 0;
    int closes = 0;
    int looses = 0;
    QObject::connect(find, &QAction::triggered, [&] { ++finds; });
    QObject::connect(close, &QAction::triggered, [&] { ++closes; });
    QObject::connect(loose, &QAction::triggered, [&] { ++looses; });

    form.show();
    form.activateWindow();
    edit->setFocus();
    // Activation arrives through the event loop, and shortcuts of this kind work only in the
    // active window. The loop gives up after 100 rounds, and the assertion then ends the test
    // before the counters could mislead.
    for (int i = 0; i < 100 && QApplication::activeWindow() != &form; ++i) QApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), &form);
    bvtest::SaveScreenshot(&form, "shortcuts");

    // Keys go to the focused edit, not to the form, so the form's shortcuts must work from inside
    // a child.
    PressKey(edit, Qt::Key_K, Qt::ControlModifier);
    PressKey(edit, Qt::Key_Escape, Qt::NoModifier);
    PressKey(edit, Qt::Key_J, Qt::ControlModifier);
    EXPECT_EQ(finds, 1);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(looses, 0);
    EXPECT_EQ(list->Actions(), (QList<QAction*>{find, close}));
    EXPECT_EQ(find->parent(), list);
    EXPECT_EQ(form.findChild<TActionList*>(), list);
}

}  // namespace

int main(int argc, char** argv) {
    // Must come before QApplication, which reads the setting as it starts. With scaling off,
    // widget coordinates can be used directly as pixels of the grabbed pictures.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
