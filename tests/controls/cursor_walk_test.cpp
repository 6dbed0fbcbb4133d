// The busy pointer of a form reaches the form and, by class, its controls:
// containers are entered, text views show the I-beam when not busy, and
// splitters and edits keep their own pointers.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPalette>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <iterator>

#include "controls/cursor_walk.h"
#include "controls/page_control.h"
#include "foundation/busy_cursor.h"
#include "support/screenshots.h"
#include "controls/qv_tool_bar.h"

// A stand-in that carries the class name of a control written elsewhere.
class TPlusMemo : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
};

namespace {

// The control has no pointer of its own. A window keeps Qt's "set" mark
// after unsetCursor() but answers the arrow again.
bool Unset(const QWidget* w) {
    if (w->isWindow()) return w->cursor().shape() == Qt::ArrowCursor;
    return !w->testAttribute(Qt::WA_SetCursor);
}
// The control's own pointer, Qt::BlankCursor when it has none set.
Qt::CursorShape Own(const QWidget* w) {
    return w->testAttribute(Qt::WA_SetCursor) ? w->cursor().shape() : Qt::BlankCursor;
}

Qt::CursorShape ScreenPointer() {
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor != nullptr ? cursor->shape() : Qt::ArrowCursor;
}

// form > panel > (memo, label, check box, splitter > label, line edit,
// plain widget > label)
struct Fixture {
    Fixture() {
        form.setWindowTitle("Walk");
        panel = new QFrame(&form);
        auto* outer = new QVBoxLayout(&form);
        outer->addWidget(panel);
        auto* layout = new QVBoxLayout(panel);
        memo = new TPlusMemo(panel);
        memo->setMinimumHeight(40);
        // White, as the memo it stands for, to be seen in the picture.
        QPalette white = memo->palette();
        white.setColor(QPalette::Window, Qt::white);
        memo->setPalette(white);
        memo->setAutoFillBackground(true);
        new QLabel("TPlusMemo", memo);
        label = new QLabel("Label", panel);
        check = new QCheckBox("Check box", panel);
        splitter = new QSplitter(panel);
        splitLabel = new QLabel("In the splitter", splitter);
        splitter->addWidget(splitLabel);
        splitter->addWidget(new QLabel("Right", splitter));
        edit = new QLineEdit("Line edit", panel);
        plain = new QWidget(panel);
        innerLabel = new QLabel("Inner label", plain);
        for (QWidget* w : {static_cast<QWidget*>(memo), static_cast<QWidget*>(label), static_cast<QWidget*>(check),
                           static_cast<QWidget*>(splitter), static_cast<QWidget*>(edit), plain})
            layout->addWidget(w);
        form.resize(300, 260);
        form.show();
    }
    QWidget form;
    QFrame* panel;
    TPlusMemo* memo;
    QLabel* label;
    QCheckBox* check;
    QSplitter* splitter;
    QLabel* splitLabel;
    QLineEdit* edit;
    QWidget* plain;
    QLabel* innerLabel;
};

class CursorWalk : public ::testing::Test {
protected:
    void TearDown() override { SetBusyCursor(kCursorNormal); }
};

TEST_F(CursorWalk, BusyReachesEveryVisitedControlAndTheScreen) {
    Fixture f;
    bvtest::SaveScreenshot(&f.form, "form");
    const Qt::CursorShape editOwn = Own(f.edit);
    const Qt::CursorShape handleOwn = Own(f.splitter->handle(1));

    SetFormBusyCursor(&f.form, true);
    for (QWidget* w :
         {&f.form, static_cast<QWidget*>(f.panel), static_cast<QWidget*>(f.memo), static_cast<QWidget*>(f.label),
          static_cast<QWidget*>(f.check), f.plain, static_cast<QWidget*>(f.innerLabel)})
        EXPECT_EQ(Own(w), Qt::WaitCursor) << w->metaObject()->className();
    EXPECT_EQ(ScreenPointer(), Qt::WaitCursor);
    // The splitter is not entered and keeps its sizing pointer; the edit
    // keeps its own I-beam.
    EXPECT_TRUE(Unset(f.splitter));
    EXPECT_TRUE(Unset(f.splitLabel));
    EXPECT_EQ(Own(f.splitter->handle(1)), handleOwn);
    EXPECT_EQ(Own(f.edit), editOwn);

    SetFormBusyCursor(&f.form, false);
    EXPECT_EQ(Own(f.memo), Qt::IBeamCursor);
    for (QWidget* w : {&f.form, static_cast<QWidget*>(f.panel), static_cast<QWidget*>(f.label),
                       static_cast<QWidget*>(f.check), f.plain, static_cast<QWidget*>(f.innerLabel)})
        EXPECT_TRUE(Unset(w)) << w->metaObject()->className();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(Own(f.splitter->handle(1)), handleOwn);
    EXPECT_EQ(Own(f.edit), editOwn);
}

TEST_F(CursorWalk, NoFormChangesNothing) {
    SetBusyCursor(kCursorHourglass);
    SetFormBusyCursor(nullptr, false);
    EXPECT_EQ(ScreenPointer(), Qt::WaitCursor);
    SetCursorRecursive(nullptr, Qt::WaitCursor);
}

TEST_F(CursorWalk, TextViewsAreNotEntered) {
    Fixture f;
    auto* inMemo = new QLabel("in memo", f.memo);
    SetCursorRecursive(&f.form, Qt::BusyCursor);
    EXPECT_EQ(Own(f.memo), Qt::BusyCursor);
    EXPECT_TRUE(Unset(inMemo));
    // Only the walk sets pointers; the screen is SetFormBusyCursor's.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(CursorWalk, MainWindowToolBarsPagesAndGroupBoxes) {
    QMainWindow window;
    window.setWindowTitle("Main window");
    QToolBar* bar = window.addToolBar("Tools");
    bar->addAction("Open");
    bar->addAction("Save");
    auto* inBar = new QLineEdit("in the bar");
    bar->addWidget(inBar);
    auto* central = new QWidget;
    window.setCentralWidget(central);
    auto* layout = new QVBoxLayout(central);
    auto* pages = new TQVPageControl(central);
    auto* sheet = new TQVTabSheet(pages);
    sheet->SetCaption("Sheet");
    auto* onSheet = new QLabel("On the sheet", sheet);
    // A page that is not shown is walked all the same.
    auto* hidden = new TQVTabSheet(pages);
    auto* onHidden = new QLabel("On the hidden sheet", hidden);
    pages->SetActivePage(sheet);
    pages->Loaded();
    auto* group = new QGroupBox("Group", central);
    auto* inGroup = new QLabel("In the group", group);
    (new QVBoxLayout(group))->addWidget(inGroup);
    layout->addWidget(pages);
    layout->addWidget(group);
    // A dialog the window owns is a form of its own.
    QDialog owned(&window);
    window.resize(360, 240);
    window.show();
    bvtest::SaveScreenshot(&window, "main-window");

    SetCursorRecursive(&window, Qt::WaitCursor);
    EXPECT_EQ(Own(&window), Qt::WaitCursor);
    EXPECT_EQ(Own(bar), Qt::WaitCursor);
    for (QAction* action : bar->actions()) {
        QWidget* button = bar->widgetForAction(action);
        if (qobject_cast<QToolButton*>(button) != nullptr) {
            EXPECT_EQ(Own(button), Qt::WaitCursor) << action->text().toStdString();
        }
    }
    EXPECT_EQ(Own(inBar), Qt::IBeamCursor);
    for (QWidget* w : {central, static_cast<QWidget*>(pages), static_cast<QWidget*>(sheet),
                       static_cast<QWidget*>(onSheet), static_cast<QWidget*>(hidden), static_cast<QWidget*>(onHidden)})
        EXPECT_EQ(Own(w), Qt::WaitCursor) << w->metaObject()->className();
    // A stock group box is no panel: neither it nor its children change.
    EXPECT_TRUE(Unset(group));
    EXPECT_TRUE(Unset(inGroup));
    EXPECT_TRUE(Unset(&owned));
}

// The own tool bar: it and its tool buttons, nothing else on it.
TEST_F(CursorWalk, OwnToolBarAndItsButtons) {
    QWidget form;
    form.setWindowTitle("Own tool bar");
    auto* bar = new TQVToolBar(&form);
    bar->SetShowCaptions(true);
    auto* open = new TToolButton(bar);
    open->SetCaption("Open");
    auto* separator = new TToolButton(bar);
    separator->SetStyle(TToolButtonStyle::tbsSeparator);
    auto* edit = new QLineEdit("on the bar", bar);
    auto* label = new QLabel("Label", bar);
    bar->Loaded();
    bar->resize(300, bar->sizeHint().height());
    form.resize(300, 60);
    form.show();
    bvtest::SaveScreenshot(&form, "own-tool-bar");
    const Qt::CursorShape editOwn = Own(edit);

    SetCursorRecursive(&form, Qt::WaitCursor);
    for (QWidget* w : {static_cast<QWidget*>(bar), static_cast<QWidget*>(open), static_cast<QWidget*>(separator)})
        EXPECT_EQ(Own(w), Qt::WaitCursor) << w->metaObject()->className();
    EXPECT_EQ(Own(edit), editOwn);
    EXPECT_TRUE(Unset(label));

    SetCursorRecursive(&form, Qt::ArrowCursor);
    for (QWidget* w : {static_cast<QWidget*>(bar), static_cast<QWidget*>(open), static_cast<QWidget*>(separator)})
        EXPECT_TRUE(Unset(w)) << w->metaObject()->className();
}

// Kinds 1 and 2 are one override level, changed in place; others are normal.
TEST_F(CursorWalk, ScreenPointerKinds) {
    const int kinds[] = {1, 2, 7, 1, 0, 2, -1};
    const Qt::CursorShape shapes[] = {Qt::WaitCursor,  Qt::BusyCursor, Qt::ArrowCursor, Qt::WaitCursor,
                                      Qt::ArrowCursor, Qt::BusyCursor, Qt::ArrowCursor};
    for (size_t i = 0; i < std::size(kinds); ++i) {
        SCOPED_TRACE(kinds[i]);
        SetBusyCursor(kinds[i]);
        EXPECT_EQ(ScreenPointer(), shapes[i]);
        // One override level at most: normal needs no more than one restore.
        if (QGuiApplication::overrideCursor() != nullptr) {
            QGuiApplication::restoreOverrideCursor();
            EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
            SetBusyCursor(kinds[i]);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

#include "cursor_walk_test.moc"
