#pragma once
// The speed button of the forms: painted by the style, with a drop-down
// arrow, a pop-up menu after the click, an automatic width, a checked frame
// and a chain of next controls.

#include <QMenu>
#include <QPointer>
#include <QToolButton>

#include "controls/next_controls.h"
#include "foundation/image_list.h"

class TQVSpeedButton : public QToolButton, public TNextControlSlots {
    Q_OBJECT

public:
    explicit TQVSpeedButton(QWidget* parent = nullptr);

    QString Caption() const { return text(); }
    void SetCaption(const QString& caption);

    TImageList* Images() const { return images_; }
    void SetImages(TImageList* images);
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int index);

    // The menu the click pops up with myPopupOnClick.
    QMenu* PopupMenu() const { return popupMenu_; }
    void SetPopupMenu(QMenu* menu) { popupMenu_ = menu; }

    bool myShowDropDown() const { return showDropDown_; }
    void SetMyShowDropDown(bool on);
    bool myPopupOnClick() const { return popupOnClick_; }
    void SetMyPopupOnClick(bool on);
    bool myAutoSize() const { return autoSize_; }
    void SetMyAutoSize(bool on);
    bool myChecked() const { return checked_; }
    void SetMyChecked(bool on);
    bool myPopupOnRight() const { return popupOnRight_; }
    void SetMyPopupOnRight(bool on);

    bool IsHot() const { return hot_; }
    bool IsPressed() const { return pressed_; }

    // The click as code runs it: OnClick (`clicked`), then the pop-up menu.
    void Click();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // Every click (mouse, key, shortcut) passes here: the menu follows it.
    bool event(QEvent* event) override;

private:
    bool HasImage() const;
    void UpdateIcon();
    // The style's face, then image and caption centred together, S(4) apart.
    void PaintFaceImageAndCaption();
    template <typename Action>
    void RunThenPopup(Action action);

    bool hot_ = false;
    bool pressed_ = false;
    bool showDropDown_ = false;
    bool popupOnClick_ = false;
    bool autoSize_ = false;
    bool checked_ = false;
    bool popupOnRight_ = false;
    bool clickSeen_ = false;
    QPointer<TImageList> images_;
    QMetaObject::Connection imagesChanged_;
    int imageIndex_ = -1;
    QPointer<QMenu> popupMenu_;
};

// Pops the menu up under the owner's left edge (at (0, Height)), or with
// onRight at (client width - S(15), client height / 2), in screen
// coordinates.
void PopupButtonMenu(QWidget* owner, QMenu* menu, bool onRight);
