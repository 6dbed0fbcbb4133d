#pragma once
// The label of every form: a QLabel that can size itself to its text, place
// its text at the top, middle or bottom, and paint or leave its background.

#include <QLabel>

// Where a label's text sits vertically.
enum class TTextLayout { tlTop, tlCenter, tlBottom };

class TLabel : public QLabel {
    Q_OBJECT
public:
    explicit TLabel(QWidget* parent = nullptr);
    explicit TLabel(const QString& text, QWidget* parent = nullptr);

    // On (the default): the label takes the size of its text whenever the
    // text or the font changes.
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool autoSize);
    // Top (the default), centre or bottom.
    TTextLayout Layout() const { return layout_; }
    void SetLayout(TTextLayout layout);
    // On (the default): the parent shows through; off: the background is
    // filled with the palette's window colour.
    bool Transparent() const { return !autoFillBackground(); }
    void SetTransparent(bool transparent);

    // Sets the text and, with AutoSize, the size. Hides QLabel::setText so
    // that the size follows every change made through a TLabel.
    void setText(const QString& text);

protected:
    void changeEvent(QEvent* event) override;

private:
    void FitToText();

    bool autoSize_ = true;
    TTextLayout layout_ = TTextLayout::tlTop;
};
