#include "controls/form_preparation.h"

#include <algorithm>

#include <QFont>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "controls/form_placement.h"
#include "controls/form_skins.h"
#include "controls/label.h"
#include "foundation/busy_cursor.h"
#include "foundation/default_font.h"
#include "foundation/dpi_scaling.h"
#include "foundation/module_startup.h"

namespace {

// No label is made lower than this, whatever its font measures.
constexpr int kLowestLabelHeight = 13;

// The kept minimum label height; 0 until measured.
int g_minLabelHeight = 0;

// With one monitor a form stays where it is when it lies inside the primary
// screen with S(100) to spare on the right and at the bottom.
bool FitsOnPrimaryScreen(const QWidget* form) {
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (primary == nullptr) return true;
    const QRect frame = form->frameGeometry();
    const QSize screen = primary->size();
    return frame.left() > 0 && frame.top() > 0 &&
           frame.left() + frame.width() + ScaleForDpi(100) <= ClampWidth(screen.width()) &&
           frame.top() + frame.height() + ScaleForDpi(100) <= ClampHeight(screen.height());
}

}  // namespace

int GetMinLabelHeight() {
    if (g_minLabelHeight >= kLowestLabelHeight) return g_minLabelHeight;
    TLabel label;
    label.setFont(QFont(QString::fromStdString(GetDefaultFontName()), GetDefaultFontSize()));
    label.setText(QStringLiteral("Wg"));
    g_minLabelHeight = std::max(label.height(), kLowestLabelHeight);
    return g_minLabelHeight;
}

void ResetMinLabelHeight() { g_minLabelHeight = 0; }

void PrepareFormOnCreate(QWidget* form) {
    MyToolInit();
    SetBusyCursor(kCursorNormal);
    if (form == nullptr) return;
    for (TLabel* label : form->findChildren<TLabel*>()) {
        // Labels of a form's own dialogs belong to those dialogs.
        if (FindParentForm(label) != form) continue;
        if (!label->AutoSize() && label->height() < GetMinLabelHeight())
            label->resize(label->width(), GetMinLabelHeight());
    }
}

void SkinFormMenusToolbars(QWidget* form, bool) {
    SkinFormMenus(form);
    SkinFormToolbars(form);
}

void PrepareFormOnShow(QWidget* form, bool) {
    SkinFormMenusToolbars(form);
    if (form == nullptr) return;
    if (IsMultiMonitor()) {
        KeepFormOnScreen(form);
        return;
    }
    if (!FitsOnPrimaryScreen(form)) CenterFormOnScreen(form);
}
