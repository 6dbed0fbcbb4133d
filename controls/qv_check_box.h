#pragma once
// The check box and radio button of the forms: a chain of next controls
// that they place (and, with MyNextAutoEnable, enable only while checked),
// a caption cut at "%1" for the labels of that chain, an optional caption
// in the small caption HTML, and a width that follows the caption. OnClick
// is the `clicked` signal: setting Checked in code fires nothing.

#include <string>

#include <QCheckBox>
#include <QRadioButton>

class QPainter;

#include "controls/next_controls.h"
#include "foundation/simple_html.h"

// What a check box and a radio button share; `owner` is the button itself.
class TQVCheckControl : public TNextControlSlots {
public:
    bool MyAutoSize() const { return myAutoSize_; }
    void SetMyAutoSize(bool on);
    bool MyNextAutoEnable() const { return myNextAutoEnable_; }
    void SetMyNextAutoEnable(bool on);
    // The caption is caption HTML; it is taken into the control at the first
    // paint, after which Caption is empty.
    bool MyIsHtml() const { return myIsHtml_; }
    void SetMyIsHtml(bool on);

protected:
    explicit TQVCheckControl(QAbstractButton* owner) : owner_(owner) {}
    // The whole paint: caption, the base look or the HTML look, the width,
    // the chain. extraWidthUnits widens MyAutoSize (96-dpi units).
    void PaintCheckControl(QPaintEvent* event, bool checked, int extraWidthUnits);
    // Qt's own paint of the button.
    virtual void PaintBase(QPaintEvent* event) = 0;
    // Only the check mark or radio circle, where Qt's paint puts it.
    virtual void DrawIndicator(QPainter& painter) = 0;
    // Where Qt's paint puts a plain caption: behind the box and the style's
    // label spacing, as high as the control.
    virtual QRect CaptionRect() const = 0;

private:
    QAbstractButton* owner_;
    bool myAutoSize_ = false;
    bool myNextAutoEnable_ = false;
    bool myIsHtml_ = false;
    std::string htmlText_;  // the caption in its font tag, taken at the first paint
    TSimpleHtmlKeptLayout htmlLayout_;  // its layout, kept from paint to paint
};

class TQVCheckBox : public QCheckBox, public TQVCheckControl {
    Q_OBJECT
public:
    explicit TQVCheckBox(QWidget* parent = nullptr);

    QString Caption() const { return text(); }
    void SetCaption(const QString& caption);
    // True exactly when checked (not grayed).
    bool Checked() const { return checkState() == Qt::Checked; }
    void SetChecked(bool checked) { setChecked(checked); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void PaintBase(QPaintEvent* event) override;
    void DrawIndicator(QPainter& painter) override;
    QRect CaptionRect() const override;
};

class TQVRadioButton : public QRadioButton, public TQVCheckControl {
    Q_OBJECT
public:
    explicit TQVRadioButton(QWidget* parent = nullptr);

    QString Caption() const { return text(); }
    void SetCaption(const QString& caption);
    bool Checked() const { return isChecked(); }
    void SetChecked(bool checked) { setChecked(checked); }
    // Extra width of MyAutoSize, in 96-dpi units.
    int MyAutoSizeBorderRight() const { return myAutoSizeBorderRight_; }
    void SetMyAutoSizeBorderRight(int units);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void PaintBase(QPaintEvent* event) override;
    void DrawIndicator(QPainter& painter) override;
    QRect CaptionRect() const override;

private:
    int myAutoSizeBorderRight_ = 0;
};
