#pragma once
// Boxes with a short text and a long title are wide enough for the window
// frame to show the whole title: its text in the bold window font and the
// frame's margin of S(170) (icon, buttons, borders). A picture without a
// window manager shows no title, so the widths are what is measured.

#include <gtest/gtest.h>

#include <string>

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QMessageBox>
#include <QTimer>

#include "controls/button.h"
#include "controls/message_box_hook.h"
#include "foundation/message_boxes.h"
#include "support/screenshots.h"
#include "task_dialog_checks.h"

namespace bvtest {

inline const char* const kLongTitle = "QV-Brokvine - checking the bookmarks of every browser";

inline int TitleWidthNeeded(const QWidget* window) {
    QFont bold = window->font();
    bold.setBold(true);
    return QFontMetrics(bold).horizontalAdvance(window->windowTitle()) + S(170);
}

// The task dialog, which the message functions show, with the program's
// title and a long one.
inline void CheckTaskDialogFitsItsTitle(const std::string& picture) {
    for (const char* title : {"QV-Brokvine", kLongTitle}) {
        SCOPED_TRACE(title);
        SetApplicationTitle(title);
        TShownDialog d(kTaskDialogMessage, "", "Done.", {kTaskDialogOk});
        d.Show();
        SaveAndCheckDialog(d.form.get(), picture + (title == kLongTitle ? "_long" : ""));
        EXPECT_EQ(d->windowTitle().toStdString(), title);
        EXPECT_GE(d->width(), TitleWidthNeeded(d.form.get()));
        EXPECT_GE(d->width(), S(375));
        // The parts follow the width: the button row still ends S(13) from
        // the right edge.
        ASSERT_EQ(d->ButtonList.size(), 1u);
        EXPECT_EQ(d->ButtonList[0]->geometry().right() + 1, d->width() - S(13));
        EXPECT_EQ(d->Panel2->width(), d->width());
    }
    SetApplicationTitle("");
}

// The message box of the answer hook, with the program's title and a long
// one: measured and closed as soon as it is up.
inline void CheckMessageBoxFitsItsTitle(const std::string& picture) {
    for (const char* title : {"QV-Brokvine", kLongTitle}) {
        SCOPED_TRACE(title);
        int width = 0;
        int needed = 0;
        auto* timer = new QTimer(qApp);
        QObject::connect(timer, &QTimer::timeout, [&, timer] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr || !box->isVisible()) return;
            timer->stop();
            timer->deleteLater();
            SaveScreenshot(box, picture + (title == kLongTitle ? "_long" : ""));
            width = box->width();
            needed = TitleWidthNeeded(box);
            box->button(QMessageBox::Ok)->click();
        });
        timer->start(5);
        TMessageRequest request;
        request.caption = title;
        request.text = "Done.";
        request.kind = TMessageKind::Info;
        EXPECT_EQ(ShowMessageBox(request), IDOK);
        EXPECT_GT(needed, S(170));
        EXPECT_GE(width, needed);
    }
}

}  // namespace bvtest
