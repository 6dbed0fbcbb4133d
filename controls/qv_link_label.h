#pragma once
// A label that looks and behaves like a hyperlink: link colours, underline,
// the hand pointer while hot, an optional image in front and drop-down arrow
// behind, and an optional menu of choices whose chosen entry becomes the
// caption.

#include <functional>
#include <string>

#include <QMenu>
#include <QPointer>

#include "controls/label.h"
#include "foundation/colors.h"
#include "foundation/image_list.h"

class QAction;
class TCanvas;

class TQVLinkLabel : public TLabel {
    Q_OBJECT
public:
    explicit TQVLinkLabel(QWidget* parent = nullptr);

    QString Caption() const { return text(); }
    void SetCaption(const QString& caption);

    // The mouse is over the label.
    bool Hot() const { return hot_; }
    // Left indent of image and text, in pixels as they are.
    int myLeftOffset() const { return myLeftOffset_; }
    void SetMyLeftOffset(int pixels);
    // The image in front of the text; a destroyed list is forgotten.
    TImageList* Images() const { return images_; }
    void SetImages(TImageList* images);
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int index);
    // Underline while not hot (on by default).
    bool myUnderline() const { return myUnderline_; }
    void SetMyUnderline(bool on);
    // A click drops down PopupMenu.
    bool myPopupOnClick() const { return myPopupOnClick_; }
    void SetMyPopupOnClick(bool on);
    QMenu* PopupMenu() const { return popupMenu_; }
    void SetPopupMenu(QMenu* menu);
    // The choices of the drop-down menu, separated by "|" or ";"; empty
    // fields are skipped. Setting them builds the menu anew.
    std::string myMenuItems() const { return myMenuItems_; }
    void SetMyMenuItems(const std::string& items);
    // The width follows image, caption and arrow.
    bool myAutoSize() const { return myAutoSize_; }
    void SetMyAutoSize(bool on);
    // The drop-down arrow behind the text, with room for it.
    bool myShowDropDown() const { return myShowDropDown_; }
    void SetMyShowDropDown(bool on);

    // The menu built from myMenuItems; null while they are empty.
    QMenu* GetDropDownMenu() const { return dropDownMenu_; }
    // The text colour as the state gives it, and the arrow's.
    TColor LinkColor() const;
    TColor ArrowColor() const;

    // OnClick (`clicked`), then the drop-down menu or PopupMenu at the
    // bottom-left corner.
    void Click();

    // After a menu choice changed the caption.
    std::function<void(QObject* sender)> OnMyMenuChange;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    template <typename T>
    void Store(T& field, T value);
    bool HasImage() const;
    void BuildMenu();
    void MenuPopup();
    void MenuItemClick(QAction* item);
    void DrawDropDownArrow(TCanvas& canvas);

    bool hot_ = false;
    int myLeftOffset_ = 0;
    QPointer<TImageList> images_;
    QMetaObject::Connection imagesChanged_;
    int imageIndex_ = -1;
    bool myUnderline_ = true;
    bool myPopupOnClick_ = false;
    QPointer<QMenu> popupMenu_;
    QMenu* dropDownMenu_ = nullptr;  // a child of the label
    std::string myMenuItems_;
    bool myAutoSize_ = false;
    bool myShowDropDown_ = false;
};
