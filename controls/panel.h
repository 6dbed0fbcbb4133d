#pragma once
// The plain panel of the forms: a container that fills itself with Color
// (unless ParentBackground), keeps its children BorderWidth (and its
// bevels) off its edges, draws a raised or lowered bevel and a one-line
// caption, centred or justified by Alignment.

#include <QString>
#include <QWidget>

#include "foundation/colors.h"
#include "foundation/text_drawing.h"

struct TRect;
class TCanvas;

enum class TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };
enum class TBorderStyle { bsNone, bsSingle };

class TPanel : public QWidget {
    Q_OBJECT
public:
    explicit TPanel(QWidget* parent = nullptr);

    // clDefault (the default) fills with clBtnFace.
    TColor Color() const { return color_; }
    void SetColor(TColor color);
    // On: no fill of its own, the parent shows through. Off by default.
    bool ParentBackground() const { return parentBackground_; }
    void SetParentBackground(bool parentBackground);
    // Pixels between the edge (or outer bevel) and the inner bevel, the
    // caption and the aligned children.
    int BorderWidth() const { return borderWidth_; }
    void SetBorderWidth(int borderWidth);
    // bsSingle: a one-pixel clWindowFrame line along the edge, outside the
    // bevels and the border width. bsNone by default.
    TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle style);
    // bvRaised outside and bvNone inside by default, each BevelWidth (1)
    // pixels wide.
    TBevelCut BevelOuter() const { return bevelOuter_; }
    void SetBevelOuter(TBevelCut bevel);
    TBevelCut BevelInner() const { return bevelInner_; }
    void SetBevelInner(TBevelCut bevel);
    int BevelWidth() const { return bevelWidth_; }
    void SetBevelWidth(int width);
    virtual QString Caption() const { return caption_; }
    virtual void SetCaption(const QString& caption);
    // taCenter by default.
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment alignment);
    // The caption's colour; clDefault (the default) draws in clBtnText.
    TColor FontColor() const { return fontColor_; }
    void SetFontColor(TColor color);

    // Called once by the form that builds the panel, after its properties.
    virtual void Loaded() {}

protected:
    void paintEvent(QPaintEvent* event) override;
    // Runs at the start of every paint, before the background is filled, so
    // a look that decides the colour shows in the same paint.
    virtual void PrepareLook() {}
    // Draws over the filled background: the bevels and the caption.
    virtual void Paint(TCanvas& canvas);
    // Sets the colour without a repaint, for a paint that is about to fill
    // with it.
    void StoreColor(TColor color) { color_ = color; }

private:
    void UpdateMargins();

    TColor color_ = clDefault;
    bool parentBackground_ = false;
    int borderWidth_ = 0;
    TBorderStyle borderStyle_ = TBorderStyle::bsNone;
    TBevelCut bevelOuter_ = TBevelCut::bvRaised;
    TBevelCut bevelInner_ = TBevelCut::bvNone;
    int bevelWidth_ = 1;
    QString caption_;
    TAlignment alignment_ = TAlignment::taCenter;
    TColor fontColor_ = clDefault;
};
