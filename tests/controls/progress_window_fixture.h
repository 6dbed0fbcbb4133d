#pragma once
// The progress window's tests at each screen density: a shown main form,
// the window found among the top-level widgets, and the checks shared by
// the densities.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <QApplication>

#include "controls/main_form.h"
#include "controls/progress_form.h"
#include "controls/progress_window.h"
#include "controls/qv_htm_label.h"
#include "controls/qv_label.h"
#include "controls/qv_panel.h"
#include "foundation/busy_cursor.h"
#include "foundation/dpi_scaling.h"
#include "foundation/message_boxes.h"
#include "support/caption_ink.h"
#include "support/image_checks.h"
#include "support/screenshots.h"

namespace bvtest {

// Every progress window there is.
inline std::vector<TQVProgress*> ProgressWindows() {
    std::vector<TQVProgress*> found;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<TQVProgress*>(w)) found.push_back(p);
    return found;
}

inline TQVProgress* TheProgressWindow() {
    const auto found = ProgressWindows();
    return found.size() == 1 ? found[0] : nullptr;
}

inline void Settle() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

// A shown main form at (100, 80), 600 x 400, active; the progress window of
// each test dies with it.
class ProgressWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetApplicationTitle("QV-Brokvine");
        mainForm_ = std::make_unique<QWidget>();
        mainForm_->setWindowTitle("main");
        mainForm_->setGeometry(100, 80, 600, 400);
        SetMainForm(mainForm_.get());
        mainForm_->show();
        mainForm_->activateWindow();
        for (int i = 0; i < 100 && QApplication::activeWindow() != mainForm_.get(); ++i) QApplication::processEvents();
        ASSERT_EQ(QApplication::activeWindow(), mainForm_.get());
    }
    void TearDown() override {
        HideProgressWindow();
        SetMainForm(nullptr);
        mainForm_.reset();
        for (TQVProgress* orphan : ProgressWindows()) delete orphan;
        SetApplicationTitle("");
        SetBusyCursor(kCursorNormal);
    }

    std::unique_ptr<QWidget> mainForm_;
};

// The frame's top-left corner that centres the window's frame on the form's.
inline QPoint CentredOnFrame(const QWidget* form, const QWidget* window) {
    const QRect f = form->frameGeometry();
    const QSize size = window->frameGeometry().size();
    return {f.left() + f.width() / 2 - size.width() / 2, f.top() + f.height() / 2 - size.height() / 2};
}

// The labels' text, measured on the picture of the window: the bold caption
// and the HTML text each lie wholly inside their label, clear of its last
// column and row, and nothing else is drawn on the white panel.
inline void ExpectTextInsideTheLabels(TQVProgress* w) {
    const QImage image = w->grab().toImage();
    const QRect panel(w->QVPanel1->mapTo(w, QPoint(0, 0)), w->QVPanel1->size());
    const QRect caption(w->labelCaption->mapTo(w, QPoint(0, 0)), w->labelCaption->size());
    const QRect text(w->QVHtmLabel1->mapTo(w, QPoint(0, 0)), w->QVHtmLabel1->size());
    const QRgb white = qRgb(255, 255, 255);
    const QImage panelImage = image.copy(panel);
    const QRect captionInk = InkBounds(image.copy(caption)).translated(caption.topLeft());
    const QRect textInk = InkBounds(image.copy(text)).translated(text.topLeft());
    ASSERT_FALSE(captionInk.isEmpty());
    ASSERT_FALSE(textInk.isEmpty());
    EXPECT_TRUE(caption.adjusted(0, 0, -1, -1).contains(captionInk))
        << "caption ink right " << captionInk.right() << " bottom " << captionInk.bottom() << " label right "
        << caption.right() << " bottom " << caption.bottom();
    EXPECT_TRUE(text.adjusted(0, 0, -1, -1).contains(textInk))
        << "text ink right " << textInk.right() << " bottom " << textInk.bottom() << " label right " << text.right()
        << " bottom " << text.bottom();
    EXPECT_TRUE(InkOutside(panelImage, {caption.translated(-panel.topLeft()), text.translated(-panel.topLeft())}, white)
                    .isEmpty());
}

// A reference form that is hidden or minimised gives way to the showing main
// form: the window shows, centred on the main form.
inline void CheckHiddenReferenceGivesWayToTheMainForm(QWidget* mainForm, const std::string& picture) {
    QWidget hidden;
    hidden.setGeometry(700, 500, 300, 200);
    QWidget minimised;
    minimised.setGeometry(50, 600, 300, 200);
    minimised.showMinimized();
    Settle();
    ASSERT_TRUE(minimised.isMinimized());
    for (QWidget* reference : {&hidden, &minimised}) {
        SCOPED_TRACE(reference == &hidden ? "hidden" : "minimised");
        ShowProgressWindow(reference, "Checking", "One URL at a time");
        TQVProgress* w = TheProgressWindow();
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(w->frameGeometry().topLeft(), CentredOnFrame(mainForm, w));
        EXPECT_EQ(w->frameGeometry().height(), ScaleForDpi(160));
        SaveScreenshot(w, picture + (reference == &hidden ? "_hidden" : "_minimised"));
        ExpectTextInsideTheLabels(w);
        HideProgressWindow();
    }
}

// Without any form the window sits at (S(20), S(20)), S(160) high, with
// the text label where the form puts it.
inline void CheckAtTheTopLeftWithoutAnyForm(const std::string& picture) {
    SetMainForm(nullptr);
    ShowProgressWindow(nullptr, "Checking links", "Please wait while <b>one URL</b> is checked\r\nin the browser.");
    TQVProgress* w = TheProgressWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->parentWidget(), nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->frameGeometry().topLeft(), QPoint(ScaleForDpi(20), ScaleForDpi(20)));
    EXPECT_EQ(w->frameGeometry().height(), ScaleForDpi(160));
    EXPECT_EQ(w->QVHtmLabel1->geometry(), QRect(ScaleForDpi(10), ScaleForDpi(49), ScaleForDpi(255), ScaleForDpi(69)));
    SaveScreenshot(w, picture);
    ExpectTextInsideTheLabels(w);
    HideProgressWindow();
    delete w;
}

}  // namespace bvtest
