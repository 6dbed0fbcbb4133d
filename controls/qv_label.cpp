/*
 * A transparent label that fixes its font size at the first paint and, at each paint, cuts its
 * caption at the markers and lays out its next controls beside its geometry.
 */
#include "controls/qv_label.h"

#include <QApplication>

#include "foundation/default_font.h"

TQVLabel::TQVLabel(QWidget* parent) : TQVLabel(QString(), parent) {}

TQVLabel::TQVLabel(const QString& caption, QWidget* parent) : TLabel(caption, parent) { SetTransparent(true); }

void TQVLabel::Setaaa_FontIncSize(int points) {
    if (aaa_FontIncSize_ == points) return;
    aaa_FontIncSize_ = points;
    ApplyFontSize();
    update();
}

// An increase of 2 on a default of 9 gives 11 points. A size of 0 or less, such as Qt's -1 for a
// font sized in pixels, leaves the font alone.
void TQVLabel::ApplyFontSize() {
    const int size = aaa_FontIncSize_ > 0 ? GetDefaultFontSize() + aaa_FontIncSize_ : QApplication::font().pointSize();
    if (size <= 0 || font().pointSize() == size) return;
    QFont f = font();
    f.setPointSize(size);
    setFont(f);
}

void TQVLabel::paintEvent(QPaintEvent* event) {
    if (!fontSizeApplied_) {
        fontSizeApplied_ = true;
        ApplyFontSize();
    }
    const std::string caption = text().toStdString();
    const std::string cut = SplitCaptionAtMarkers(caption, NextControls());
    // Written back only if something was cut, so an unmarked caption causes no setText during a
    // paint.
    if (cut != caption) setText(QString::fromStdString(cut));
    TLabel::paintEvent(event);
    LayoutNextControls(IsOwnEnabled(this), false, geometry(), false, NextControls());
}
