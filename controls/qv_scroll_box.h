#pragma once
// A scroll area that scrolls only vertically, a good step per wheel notch
// or arrow click.

#include <QScrollArea>

class TQVScrollBox : public QScrollArea {
    Q_OBJECT
public:
    using QScrollArea::QScrollArea;

    // Called once by the building form: hides the horizontal bar and sets
    // the vertical step to 100 (96-dpi units), tracking on.
    void Loaded();
};
