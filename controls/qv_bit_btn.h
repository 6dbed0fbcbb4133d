#pragma once
// The push buttons of the forms: the bitmap button with an automatic width,
// a pop-up menu after the click and a chain of next controls, and the plain
// push button.

#include <QMenu>
#include <QPointer>
#include <QPushButton>

#include "controls/next_controls.h"
#include "controls/qv_speed_button.h"

class TQVBitBtn : public QPushButton, public TNextControlSlots {
    Q_OBJECT

public:
    explicit TQVBitBtn(QWidget* parent = nullptr);

    QString Caption() const { return text(); }
    void SetCaption(const QString& caption);

    TImageList* Images() const { return images_; }
    void SetImages(TImageList* images);
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int index);

    QMenu* PopupMenu() const { return popupMenu_; }
    void SetPopupMenu(QMenu* menu) { popupMenu_ = menu; }

    bool myAutoSize() const { return autoSize_; }
    void SetMyAutoSize(bool on);
    bool myPopupOnClick() const { return popupOnClick_; }
    void SetMyPopupOnClick(bool on);
    bool myPopupOnRight() const { return popupOnRight_; }
    void SetMyPopupOnRight(bool on);

    // The click as code runs it: OnClick (`clicked`), then the pop-up menu.
    void Click();

protected:
    void paintEvent(QPaintEvent* event) override;
    // Every click (mouse, key, shortcut) passes here: the menu follows it.
    bool event(QEvent* event) override;

private:
    bool HasImage() const;
    void UpdateIcon();
    template <typename Action>
    void RunThenPopup(Action action);

    bool autoSize_ = false;
    bool popupOnClick_ = false;
    bool popupOnRight_ = false;
    bool clickSeen_ = false;
    QPointer<TImageList> images_;
    QMetaObject::Connection imagesChanged_;
    int imageIndex_ = -1;
    QPointer<QMenu> popupMenu_;
};

// The class library's push button as it is.
class TQVButton : public QPushButton {
    Q_OBJECT

public:
    using QPushButton::QPushButton;
};
