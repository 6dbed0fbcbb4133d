#pragma once
// A navigation link that brings a tab sheet of a page control to the front.
// The links on one themed panel form a radio group: the active one is drawn
// on a gradient face, and activating it can put its caption into a panel's
// header. A caption that does not fit becomes the link's hint.

#include <QMetaObject>
#include <QPointer>

#include "controls/label.h"
#include "controls/page_control.h"
#include "controls/qv_panel.h"
#include "foundation/image_list.h"

class TqvTabsheetLink : public TLabel {
    Q_OBJECT
public:
    // Docked at the top, 18 (96-dpi units) high, not sized to its text.
    explicit TqvTabsheetLink(QWidget* parent = nullptr);

    QString Caption() const { return text(); }
    void SetCaption(const QString& caption);

    // The mouse is over the link.
    bool Hot() const { return hot_; }
    // The selected link of its group.
    bool Active() const { return active_; }
    // True activates the link (see Activate), False only clears the flag.
    void SetActive(bool on);
    // Deactivates the other active links of a TQVPanel parent, marks this
    // one active, brings aaa_TabSheet to the front of its page control and
    // shows the caption in aaa_UpdateQVPanel's header.
    void Activate();

    // The image in front of the caption; a destroyed list is forgotten.
    TImageList* Images() const { return images_; }
    void SetImages(TImageList* images);
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int index);
    // Removed panels and sheets are forgotten.
    TQVPanel* aaa_UpdateQVPanel() const { return updateQVPanel_; }
    void Setaaa_UpdateQVPanel(TQVPanel* panel) { updateQVPanel_ = panel; }
    TQVTabSheet* aaa_TabSheet() const { return tabSheet_; }
    void Setaaa_TabSheet(TQVTabSheet* sheet) { tabSheet_ = sheet; }

    // Called once by the building form.
    void Loaded();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool HasImage() const;
    void ApplyHeightRule();
    void Deactivate();

    bool hot_ = false;
    bool active_ = false;
    QPointer<TImageList> images_;
    QMetaObject::Connection imagesChanged_;
    int imageIndex_ = -1;
    QPointer<TQVPanel> updateQVPanel_;
    QPointer<TQVTabSheet> tabSheet_;
};
