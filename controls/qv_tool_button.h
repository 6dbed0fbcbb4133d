#pragma once
// A fully self-drawn button in six looks. It also serves as a form's close,
// maximize or minimize caption button.

#include <string>

#include <QAbstractButton>
#include <QPointer>

#include "controls/button_faces.h"
#include "foundation/image_list.h"

enum class TQVToolButtonTheme { tbtSilver, tbtBlue, tbtTaskDialog, tbtToolbar, tbtCloseButton, tbtFormTitleBar };

// The face colours of a look in its normal, hot and pressed states.
struct TToolButtonColors {
    TFaceColors Normal;
    TFaceColors Hot;
    TFaceColors Pressed;
};
// The colour set a look uses; parentColor stands for the parent's colour
// (the title-bar look's normal state).
TToolButtonColors ToolButtonColors(TQVToolButtonTheme theme, bool closeButton, TColor parentColor);

class TQVToolButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit TQVToolButton(QWidget* parent = nullptr);

    // Called once by the building form (every widget is double-buffered).
    void Loaded();

    TQVToolButtonTheme myTheme() const { return theme_; }
    void SetMyTheme(TQVToolButtonTheme theme);
    // On for the looks that show the parent through where no face is drawn.
    bool ParentBackground() const { return parentBackground_; }

    bool myCloseButton() const { return closeButton_; }
    void SetMyCloseButton(bool on);
    bool myMaximizeButton() const { return maximizeButton_; }
    void SetMyMaximizeButton(bool on);
    bool myMinimizeButton() const { return minimizeButton_; }
    void SetMyMinimizeButton(bool on);

    std::string Caption() const { return text().toStdString(); }
    void SetCaption(const std::string& caption);

    TImageList* Images() const { return images_; }
    // A new list is followed for changes; none sets ImageIndex to -1.
    void SetImages(TImageList* images);
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int index);

    // The mouse is over the button / a mouse button is held down on it.
    bool IsHot() const { return hot_; }
    bool IsPressed() const { return pressed_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool HasImage() const;
    void DrawGlyph(class TCanvas& canvas);

    bool closeButton_ = false;
    bool maximizeButton_ = false;
    bool minimizeButton_ = false;
    bool hot_ = false;
    bool pressed_ = false;
    QPointer<TImageList> images_;
    QMetaObject::Connection imagesChanged_;
    int imageIndex_ = -1;
    TQVToolButtonTheme theme_ = TQVToolButtonTheme::tbtSilver;
    bool parentBackground_ = false;
};
