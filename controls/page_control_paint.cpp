// How the page control paints itself: the tab row and page border, the tab
// shapes for each position, slant, state and colour scheme, caption and
// image in a tab, the base line under the tabs, and the faces of the close
// button and the tab-list button. Shape offsets of one to four pixels are
// the tabs' borders and stay as they are at any density; sizes and margins
// are scaled.

#include <algorithm>

#include <QPainter>

#include "controls/page_control.h"
#include "foundation/dpi_scaling.h"
#include "foundation/image_list.h"

namespace {

// These values are written blue, green, red from the high byte down: kAccentBlue, 0xD77800, is red
// 0, green 120, blue 215.
constexpr TColor kThemedFace = 0xF8F8F8;
constexpr TColor kSkinSilver = 0xDDD4D0;
constexpr TColor kSkinBlue = 0xF2E1D5;
constexpr TColor kHotBlue = 0xF9EAD8;
constexpr TColor kAccentBlue = 0xD77800;
constexpr TColor kAccentOrange = 0x149BF0;

// Fills one pixel row from "from" up to but not including "to". It works through the brush and
// leaves it solid in this colour, so a caller that needs another brush must set it again
// afterwards.
void HorizontalLine(TCanvas& canvas, int from, int to, int y, TColor color) {
    canvas.Brush.Style = TBrushStyle::bsSolid;
    canvas.Brush.Color = color;
    canvas.FillRect(Rect(from, y, to, y + 1));
}

}  // namespace

// A theme switch outranks the tab style. For each setting the result equals the Active colour that
// TabColors() picks; keep the two in step, or the box behind an idle close button will stand out
// from its tab.
TColor TQVPageControl::PageBackgroundColor() const {
    if (themeUser_ || themeXP_ || themeWindows_) return kThemedFace;
    switch (tabStyle_) {
        case TTabStyle::tsSkinSilver:
            return kSkinSilver;
        case TTabStyle::tsSkinBlue:
            return kSkinBlue;
        case TTabStyle::tsWinXP:
            return 0xFCFCFC;
        case TTabStyle::tsContrast:
        case TTabStyle::tsWin:
        case TTabStyle::tsWinBlue:
            return kThemedFace;
        case TTabStyle::tsClassic:
        case TTabStyle::tsSystem:
            return clBtnFace;
    }
    // Reached only for a value outside the enumeration, since the switch returns for each named
    // style.
    return clBtnFace;
}

// The colour table: the first setting that applies decides.
TQVPageControl::TTabColors TQVPageControl::TabColors() const {
    const bool top = tabPosition_ == TTabPosition::tpTop;
    // The defaults are the light active tab, a button-face inactive tab, shadow borders, a light
    // blue hot tab and no accent. The branches below change only what differs, so a new default
    // reaches the settings that do not override it.
    TTabColors c{kThemedFace, clBtnFace, clBtnShadow, clBtnShadow, kHotBlue, clNone, false, false};
    int hotPercent = 50;
    bool blendHot = false;
    if (themeUser_ && top) {
        c.Inactive = DarkerColor(clBtnFace, 5);
        c.Accent = kAccentBlue;
        c.AccentOnActive = true;
    } else if (themeXP_ && top) {
        c.Inactive = DarkerColor(clBtnFace, 5);
        blendHot = true;
        c.Accent = kAccentOrange;
        c.AccentOnActive = c.AccentOnHot = true;
    } else if (themeUser_ || themeXP_) {
        // Only bottom tabs get here, because the two branches above take these themes for top
        // tabs. The border blend is 30 % button face and 70 % shadow.
        c.Inactive = kSkinSilver;
        c.ActiveBorder = c.InactiveBorder = BlendPercent(clBtnFace, clBtnShadow, 30);
    } else if (themeWindows_) {
        // The defaults.
    } else {
        switch (tabStyle_) {
            case TTabStyle::tsSkinSilver:
            case TTabStyle::tsSkinBlue:
                // Border and fill share one colour, so an active top tab in the skin styles shows
                // no outline. Active bottom tabs replace this border with the shadow colour in
                // DrawTabShape.
                c.Active = c.ActiveBorder = tabStyle_ == TTabStyle::tsSkinSilver ? kSkinSilver : kSkinBlue;
                c.Inactive = BlendPercent(0xFFFFFF, clBtnFace, 55);
                blendHot = true;
                break;
            case TTabStyle::tsContrast:
                c.Inactive = kSkinSilver;
                blendHot = true;
                hotPercent = top ? 65 : 60;
                break;
            case TTabStyle::tsWin:
                break;
            case TTabStyle::tsWinXP:
                c.Active = 0xFCFCFC;
                blendHot = true;
                c.Accent = kAccentOrange;
                c.AccentOnActive = c.AccentOnHot = true;
                break;
            case TTabStyle::tsWinBlue:
                blendHot = true;
                c.Accent = kAccentBlue;
                c.AccentOnActive = true;
                break;
            case TTabStyle::tsSystem:
                c.Active = clBtnFace;
                c.Inactive = BlendPercent(clWindow, clBtnFace, 30);
                break;
            case TTabStyle::tsClassic:
                c.Active = c.Inactive = c.Hot = clBtnFace;
                break;
        }
    }
    // Waits until the branches have settled Inactive and Active. The percentage is the share of
    // Inactive, so 65 gives a weaker highlight than 50.
    if (blendHot) c.Hot = BlendPercent(c.Inactive, c.Active, hotPercent);
    if (!top) {
        // For these bottom shapes the blend replaces whatever Hot held, including the fixed light
        // blue and the percentage chosen above.
        if (SlantedOrThemed()) c.Hot = BlendPercent(c.Inactive, c.Active, 60);
        // Bottom tabs carry no accent band.
        c.AccentOnActive = c.AccentOnHot = false;
    }
    return c;
}

// Paints from back to front: page area and border, tab strip, inactive tabs, base line, active
// tab, then the tab-list button. Each step relies on covering parts of the earlier ones, so the
// order matters. Tab widths are refitted only after the drawing, from the dirty flag.
void TQVPageControl::paintEvent(QPaintEvent* /*event*/) {
    if (isTabControl_) {
        // A tab control is exactly one tab row high.
        const int wanted = ScaledTabHeight() + 1 + (tabPosition_ == TTabPosition::tpBottom ? 1 : 0);
        // The extra pixels hold the base line. With a 25 pixel row, top tabs need 26 with the line
        // in row 25, and bottom tabs need 27 with the line in row 0. At a wrong height only the
        // resize happens, and nothing is painted in this pass.
        if (height() != wanted) {
            resize(width(), wanted);
            return;
        }
    }
    AdjustSlant();
    const int h = ScaledTabHeight();
    const int w = width();
    const int ch = height();
    const TRect client = Rect(0, 0, w, ch);
    QPainter painter(this);
    // Every pixel is painted below; the face colour backs what the steps
    // leave out (the row above bottom tabs without an active page).
    TCanvas canvas(&painter, rect(), clBtnFace);

    if (pages_.empty()) {
        const bool light = !themeUser_ && !themeXP_ && (themeWindows_ || backgroundWinColor_);
        canvas.Brush.Color = light ? kThemedFace : (color_ == clDefault ? clBtnFace : color_);
        canvas.FillRect(client);
    }
    if (activePage_ == nullptr || !activePage_->PageVisible()) {
        canvas.Brush.Color = clBtnFace;
        canvas.FillRect(showTabs_ ? Rect(0, h + 1, w, ch) : client);
    }
    // pgHideBorder takes effect only once there are pages; an empty control keeps its border. A
    // tab control has no page area and so no border.
    if (!isTabControl_ && ((options_ & pgHideBorder) == 0 || pages_.empty())) DrawPageBorder(canvas);

    if (showTabs_) {
        PaintTabStrip(canvas);
        if (activePage_ != nullptr) {
            const int overlap = TabOverlap();
            const int areaRight = TabAreaRight();
            // Tabs that end beyond the row are absent, as for the mouse.
            std::vector<std::pair<TQVTabSheet*, TRect>> tabs;
            // Both indents are stored for 96 dpi, while the tab widths and the row height used
            // below are already in pixels.
            int x = ScaleForDpi(indent_) + ScaleForDpi(slantIndent_);
            const int top = RowTop();
            for (TQVTabSheet* page : pages_) {
                if (!IsTabShown(page)) continue;
                const int tw = TabWidthOf(page);
                const TRect r = Rect(x, top, x + tw, top + h);
                // Stops at the first tab that does not fit, so a narrower one behind it is not
                // drawn either. A tab ending exactly at areaRight still fits.
                if (r.Right > areaRight) break;
                tabs.emplace_back(page, r);
                // Neighbouring tabs share the overlap: a tab 80 wide at x 0 with an overlap of 10
                // puts the next one at 70.
                x += tw - overlap;
            }
            // Stays null when the active page has no shown tab or its tab was cut off at the end
            // of the row; the base line then runs unbroken. The pointer into the vector holds
            // because nothing is added after this point.
            const TRect* activeTab = nullptr;
            // Goes from right to left, so where inactive tabs overlap, the left one lies on top.
            // The active tab is only remembered here.
            for (auto it = tabs.rbegin(); it != tabs.rend(); ++it) {
                if (it->first == activePage_)
                    activeTab = &it->second;
                else
                    DrawTab(canvas, it->first, it->second, false);
            }
            // Must follow the inactive tabs, whose fill reaches into the line's row, and precede
            // the active tab, which covers the line where it opens into the page.
            DrawBaseLine(canvas, activeTab);
            if (activeTab != nullptr) DrawTab(canvas, activePage_, *activeTab, true);
            if ((options_ & pgTabsPopup) != 0) DrawTabsButton(canvas);
        }
    }
    canvas.EndPaint();

    if (tabsDirty_) {
        // Cleared before the call, so a mark set again while fitting is kept for the next paint.
        // With automatic fitting off the flag is simply cleared.
        tabsDirty_ = false;
        if (autoFitTabs_) AutoFitTabs();
    }
}

// Fills the background behind the tabs and leaves the base line's row free. In a control 300 high
// with a 25 pixel row, the strip covers rows 0 to 24 with the line in 25, or rows 274 to 299 with
// the line in 273.
void TQVPageControl::PaintTabStrip(TCanvas& canvas) const {
    const int h = ScaledTabHeight();
    TRect row;
    if (isTabControl_)
        row = Rect(0, 0, width(), height());
    else if (tabPosition_ == TTabPosition::tpTop)
        row = Rect(0, 0, width(), h);
    else
        row = Rect(0, height() - h - 1, width(), height());
    canvas.Brush.Style = TBrushStyle::bsSolid;
    canvas.Brush.Color = tabListThemed_ ? kThemedFace : tabListColor_;
    canvas.FillRect(row);
}

// With tabs shown, only three sides are drawn; DrawBaseLine supplies the side facing the tabs. For
// top tabs the side lines start one row inside the strip, which is painted later and covers that
// overlap.
void TQVPageControl::DrawPageBorder(TCanvas& canvas) const {
    const int h = ScaledTabHeight();
    const int w = width();
    const int ch = height();
    canvas.Pen = TPen{clBtnShadow};
    if (!showTabs_) {
        // A clear brush keeps the rectangle from filling over the page area.
        canvas.Brush.Style = TBrushStyle::bsClear;
        canvas.Rectangle(0, 0, w, ch);
    } else if (tabPosition_ == TTabPosition::tpTop) {
        canvas.MoveTo(0, h - 1);
        canvas.LineTo(0, ch - 1);
        canvas.LineTo(w - 1, ch - 1);
        canvas.LineTo(w - 1, h - 1);
    } else {
        canvas.MoveTo(0, ch - h - 2);
        canvas.LineTo(0, 0);
        canvas.LineTo(w - 1, 0);
        canvas.LineTo(w - 1, ch - h - 2);
    }
}

// Outlines a top tab with one side at 45 degrees and the other upright with a two pixel cut
// corner. With a 25 pixel row, h2 is 12, so a left slant runs from Left + 12 at the top to Left -
// 13 at the bottom, outside r. Anything but slLeft is treated as a right slant, so slNone must be
// handled before the call.
QPolygon TQVPageControl::SlantPolygon(const TRect& r) const {
    const int h2 = ScaledTabHeight() / 2;
    const int ht = r.Bottom - r.Top;
    if (tabSlant_ == TTabSlant::slLeft)
        return QPolygon({QPoint(r.Left + h2 - ht, r.Bottom), QPoint(r.Left + h2, r.Top), QPoint(r.Right - 2, r.Top),
                         QPoint(r.Right, r.Top + 2), QPoint(r.Right, r.Bottom)});
    return QPolygon({QPoint(r.Left, r.Bottom), QPoint(r.Left, r.Top + 2), QPoint(r.Left + 2, r.Top),
                     QPoint(r.Right - h2, r.Top), QPoint(r.Right - h2 + ht, r.Bottom)});
}

// Picks one of four shapes: upright top, slanted top, sloped bottom and plain bottom.
// TabRightSideAt repeats the right edge of each, so a change to a shape here must be made there
// too.
void TQVPageControl::DrawTabShape(TCanvas& canvas, const TRect& r, bool active, bool hot,
                                  const TTabColors& colors) const {
    const int h2 = ScaledTabHeight() / 2;
    const int ht = r.Bottom - r.Top;
    const TColor fill = active ? colors.Active : (hot ? colors.Hot : colors.Inactive);
    const TColor border = active ? colors.ActiveBorder : colors.InactiveBorder;
    const bool accent = active ? colors.AccentOnActive : (hot && colors.AccentOnHot);
    canvas.Pen = TPen{border};
    canvas.Brush = TBrush{fill};

    if (tabPosition_ == TTabPosition::tpTop && tabSlant_ == TTabSlant::slNone) {
        // An inactive tab starts 3 pixels lower; the inner fill reaches one
        // pixel below the row, so the active tab covers the base line.
        const int top = active ? r.Top : r.Top + 3;
        // The outline is what remains of a border-coloured box after a smaller box is filled over
        // it. The inner box is inset at the left, top and right but reaches one row lower, so no
        // line closes the bottom.
        canvas.Brush.Color = border;
        canvas.FillRect(Rect(r.Left, top, r.Right, r.Bottom + 1));
        canvas.Brush.Color = fill;
        canvas.FillRect(Rect(r.Left + 1, top + 1, r.Right - 1, r.Bottom + 2));
        if (accent) {
            canvas.Brush.Color = colors.Accent;
            canvas.FillRect(Rect(r.Left + 1, top + 1, r.Right - 1, top + 4));
        }
        return;
    }

    if (tabPosition_ == TTabPosition::tpTop) {
        const QPolygon shape = SlantPolygon(r);
        // Fill first, then accent, then outline: the outline comes last so that the accent rows
        // cannot cover it.
        canvas.Pen.Style = TPenStyle::psClear;
        canvas.Polygon(shape);
        if (accent) {
            // Two rows just under the top edge, between the sides.
            for (int y = r.Top + 1; y <= r.Top + 2; ++y) {
                // The accent rows follow the sides. For a right slant with Right 100 and h2 12,
                // the first row ends before x 89 and the second before 90, just as the slope moves
                // outwards.
                const int d = y - r.Top;
                if (tabSlant_ == TTabSlant::slRight)
                    HorizontalLine(canvas, d == 1 ? r.Left + 2 : r.Left + 1, r.Right - h2 + d, y, colors.Accent);
                else
                    HorizontalLine(canvas, r.Left + h2 - d + 1, d == 1 ? r.Right - 1 : r.Right, y, colors.Accent);
            }
        }
        canvas.Pen = TPen{border};
        // The accent lines leave a solid brush behind; without this the outline polygon would fill
        // the tab again.
        canvas.Brush.Style = TBrushStyle::bsClear;
        canvas.Polygon(shape);
        if (active) {
            // Opens the tab into the page.
            canvas.Pen = TPen{fill};
            // The line goes half a row height beyond r on the slanted side, 12 pixels for a 25
            // pixel row, because the foot of the slope lies out there.
            if (tabSlant_ == TTabSlant::slRight) {
                canvas.MoveTo(r.Left + 1, r.Bottom);
                canvas.LineTo(r.Right + ht / 2, r.Bottom);
            } else {
                canvas.MoveTo(r.Left - ht / 2 + 1, r.Bottom);
                canvas.LineTo(r.Right, r.Bottom);
            }
        }
        return;
    }

    if (SlantedOrThemed()) {
        if (active) canvas.Pen.Color = clBtnShadow;
        // Both sides slope, whichever slant is set. The tab is widest at the page and narrows
        // downwards: with a 25 pixel row it spans Left - 13 to Right + 13 at the top and Left + 12
        // to Right - 12 at the bottom.
        canvas.Polygon(QPolygon({QPoint(r.Left + h2 - ht, r.Top), QPoint(r.Left + h2, r.Bottom),
                                 QPoint(r.Right - h2, r.Bottom), QPoint(r.Right + ht - h2, r.Top)}));
        if (active) {
            canvas.Pen = TPen{kThemedFace};
            canvas.MoveTo(r.Left - ht / 2 + 1, r.Top);
            canvas.LineTo(r.Right + ht / 2, r.Top);
        }
        return;
    }

    const int right = r.Right - 2;
    const int c = 2;
    // Lifts the lower edge of an inactive tab by one pixel, so the active tab hangs slightly
    // lower.
    const int v = active ? 0 : 1;
    if (active) canvas.Pen.Color = clBtnShadow;
    canvas.Polygon(QPolygon({QPoint(r.Left, r.Top), QPoint(r.Left, r.Bottom - c - v), QPoint(r.Left + c, r.Bottom - v),
                             QPoint(right - c, r.Bottom - v), QPoint(right, r.Bottom - c - v), QPoint(right, r.Top)}));
    if (active) {
        // Draws over the top outline between the two sides in the fill colour, which joins the tab
        // to the page above it.
        canvas.Pen = TPen{fill};
        canvas.MoveTo(r.Left + 1, r.Top);
        canvas.LineTo(right, r.Top);
    }
}

// Draws the shape, then narrows one text rectangle step by step for alignment, image, slant and
// close button before the caption goes into what is left.
void TQVPageControl::DrawTab(TCanvas& canvas, TQVTabSheet* page, const TRect& r, bool active) {
    const int h = ScaledTabHeight();
    const bool top = tabPosition_ == TTabPosition::tpTop;
    const bool slanted = tabSlant_ != TTabSlant::slNone;
    DrawTabShape(canvas, r, active, !active && page == hotPage_, TabColors());

    TRect text = r;
    text.Left += 2;
    // An index outside the list, or a list that no longer exists, counts as no image, and the
    // caption gets the room.
    const bool hasImage = images_ != nullptr && page->ImageIndex() >= 0 && page->ImageIndex() < images_->Count();
    const int imageWidth = hasImage ? images_->Width() : 0;
    const int imageHeight = hasImage ? images_->Height() : 0;
    // Centred in the row and then moved down 2: a 16 pixel image in a 25 pixel row starts at Top +
    // 6, or at Top + 3 on an active upright tab.
    int imageY = r.Top + h / 2 - imageHeight / 2 + 2;
    if (active && !slanted) imageY -= 3;
    if (tabAlignment_ == TAlignment::taLeftJustify) text.Left += 2;
    if (tabAlignment_ == TAlignment::taRightJustify) text.Right -= 2;
    if (hasImage) {
        int imageX = 0;
        switch (tabAlignment_) {
            case TAlignment::taLeftJustify:
                // At 96 dpi a 16 pixel image covers 8 to 24 from the text's left edge and the
                // caption starts at 26, leaving a gap of 2.
                imageX = text.Left + ScaleForDpi(8);
                text.Left += ScaleForDpi(4) + imageWidth + ScaleForDpi(6);
                break;
            case TAlignment::taRightJustify:
                imageX = text.Right - imageWidth - 2 + ScaleForDpi(4);
                text.Right -= imageWidth + ScaleForDpi(4);
                break;
            case TAlignment::taCenter:
                imageX = text.Left + ScaleForDpi(8);
                text.Left += imageWidth;
                break;
        }
        images_->Draw(canvas, imageX, imageY, page->ImageIndex(), true);
    }

    // Taken afresh from the widget for each tab, so the bold style of one tab does not carry over
    // to the next.
    canvas.Font = FromQFont(font());
    if (active && (options_ & pgBoldActiveTab) != 0) canvas.Font.Style |= fsBold;
    if (top && !slanted && !active) {
        // The caption follows its tab down.
        text.Top += 4;
        // Both edges move together because the caption is centred vertically; moving only the top
        // by 4 would lower the text by just 2.
        text.Bottom += 4;
    }
    const bool closeButton = active && HasCloseButton();
    if (top && slanted) {
        if (!hasImage) text.Left += ScaleForDpi(8);
        text.Right = r.Right - ScaleForDpi(6);
    }
    // The close button keeps its 16 units and the margin before them free
    // of the caption on every tab shape; the caption ends in an ellipsis.
    if (closeButton) text.Right = std::min(text.Right, r.Right - ScaleForDpi(6) - ScaleForDpi(16));
    // Centring vertically needs the single-line flag. Left alignment is what remains when neither
    // flag below is added, and DT_NOPREFIX is left out so that "&" still underlines a character.
    unsigned flags = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_EXTERNALLEADING;
    if (tabAlignment_ == TAlignment::taCenter) flags |= DT_CENTER;
    if (tabAlignment_ == TAlignment::taRightJustify) flags |= DT_RIGHT;
    canvas.Brush.Style = TBrushStyle::bsClear;
    DrawTextOnCanvas(canvas, page->Caption(), text, flags);

    if (closeButton) {
        // Stored before the button is drawn, because DrawCloseButton reads it to find the tab's
        // right side.
        activeTabRect_ = r;
        DrawCloseButton(canvas);
    }
}

// Under the row (over it for bottom tabs), with a gap under the active tab
// that the themed slants widen; across the whole width when the active tab
// is not drawn.
void TQVPageControl::DrawBaseLine(TCanvas& canvas, const TRect* activeTab) const {
    const int h = ScaledTabHeight();
    const int w = width();
    const int y = tabPosition_ == TTabPosition::tpTop ? h : height() - h - 2;
    if (activeTab == nullptr) {
        TColor color = clBtnShadow;
        if (themeUser_ || themeXP_) {
            color = BlendPercent(clBtnFace, clBtnShadow, 50);
        } else if (themeWindows_) {
            color = kThemedFace;
        } else {
            switch (tabStyle_) {
                case TTabStyle::tsSkinSilver:
                case TTabStyle::tsSkinBlue:
                    color = BlendPercent(clBtnFace, clBtnShadow, 50);
                    break;
                case TTabStyle::tsContrast:
                case TTabStyle::tsWin:
                case TTabStyle::tsWinXP:
                case TTabStyle::tsWinBlue:
                    color = kThemedFace;
                    break;
                case TTabStyle::tsSystem:
                case TTabStyle::tsClassic:
                    break;
            }
        }
        canvas.Pen = TPen{color};
        canvas.MoveTo(0, y);
        canvas.LineTo(w, y);
        return;
    }
    int left = 0;
    int right = 0;
    if (themeUser_ || themeXP_) {
        if (tabPosition_ == TTabPosition::tpBottom) {
            // A sloped bottom tab reaches about half a row beyond r on both sides where it meets
            // the page, so the gap grows by that much on each side.
            left = right = h / 2;
        } else if (tabSlant_ == TTabSlant::slLeft) {
            left = ScaleForDpi(slantIndent_);
        } else if (tabSlant_ == TTabSlant::slRight) {
            right = h / 2;
        }
    }
    // The page's background, except that the XP style's lighter face
    // meets a gap in the common light face.
    const TColor gap = tabStyle_ == TTabStyle::tsWinXP ? kThemedFace : PageBackgroundColor();
    // One line in three pieces: the pen changes colour while the position carries on. For a tab
    // from 10 to 90 without widening, the shadow runs to 11, the gap to 89 and the shadow again to
    // the edge, so the tab's own side borders stay joined to the line.
    canvas.Pen = TPen{clBtnShadow};
    canvas.MoveTo(0, y);
    canvas.LineTo(activeTab->Left + 1 - left, y);
    canvas.Pen = TPen{gap};
    canvas.LineTo(activeTab->Right - 1 + right, y);
    canvas.Pen = TPen{clBtnShadow};
    canvas.LineTo(w, y);
}

// The x of the tab's right outline in row y.
int TQVPageControl::TabRightSideAt(const TRect& r, int y) const {
    // These formulas mirror the outlines in DrawTabShape and SlantPolygon. For a right slant with
    // h2 12 the side is at Right - 12 in the top row and at Right + 8 twenty rows further down.
    const int h2 = ScaledTabHeight() / 2;
    const int ht = r.Bottom - r.Top;
    if (tabPosition_ == TTabPosition::tpTop) {
        if (tabSlant_ == TTabSlant::slRight) return r.Right - h2 + (y - r.Top);
        if (tabSlant_ == TTabSlant::slLeft) return y < r.Top + 2 ? r.Right - 2 + (y - r.Top) : r.Right;
        // The right edge of r is exclusive, so the border of an upright tab is the column before
        // it.
        return r.Right - 1;
    }
    if (SlantedOrThemed()) return r.Right + ht - h2 - (y - r.Top);
    return r.Right - 2;
}

// The box changes only under the mouse; a button that is pressed but no longer hot keeps the idle
// background and shows just the darker pressed cross.
void TQVPageControl::DrawCloseButton(TCanvas& canvas) const {
    const TRect r = CloseButtonRect();
    const bool hot = (closeButtonState_ & kCloseButtonHot) != 0;
    const bool pressed = (closeButtonState_ & kCloseButtonPressed) != 0;
    if (hot) {
        canvas.Pen = TPen{pressed ? TColor{0x333333} : clBlack};
        canvas.Brush = TBrush{pressed ? DarkerColor(clBtnFace, 20) : clBtnFace};
        canvas.Rectangle(r);
    } else {
        // Row by row, stopping short of the tab's right side: where the side
        // is slanted the box would reach beyond it.
        canvas.Brush = TBrush{PageBackgroundColor()};
        // The patch reaches two pixels beyond the button on each side, and its exclusive right end
        // leaves the tab's outline pixel untouched.
        for (int y = r.Top - 2; y < r.Bottom + 2; ++y)
            canvas.FillRect(Rect(r.Left - 2, y, std::min(r.Right + 2, TabRightSideAt(activeTabRect_, y)), y + 1));
    }
    const TColor glyph = pressed ? TColor{0x444444} : (hot ? clBlack : TColor{0x808080});
    canvas.Pen = TPen{glyph};
    canvas.Brush = TBrush{glyph};
    const int s1 = ScaleForDpi(1);
    const int s8 = ScaleForDpi(8);
    const int s9 = ScaleForDpi(9);
    // Centres a cross of 10 units: in a box 16 pixels wide at 96 dpi it starts 3 pixels in.
    const int x = r.Left + (r.Width() - ScaleForDpi(10)) / 2;
    const int y = r.Top + (r.Height() - ScaleForDpi(10)) / 2;
    // Each stroke of the cross is a thin slanted band one unit wide, and the pen in the same
    // colour thickens it. The second polygon is the first one mirrored.
    canvas.Polygon(QPolygon({QPoint(x, y), QPoint(x + s8, y + s8), QPoint(x + s9, y + s8), QPoint(x + s1, y)}));
    canvas.Polygon(QPolygon({QPoint(x, y + s8), QPoint(x + s8, y), QPoint(x + s9, y), QPoint(x + s1, y + s8)}));
}

void TQVPageControl::DrawTabsButton(TCanvas& canvas) const {
    const TRect r = TabsButtonRect();
    // Only the hot button gets a box; otherwise the arrow stands directly on the tab strip. The
    // box is 20 % highlight and 80 % window colour.
    if (hotPart_ == 1) {
        canvas.Pen = TPen{clHighlight};
        canvas.Brush = TBrush{BlendPercent(clHighlight, clWindow, 20)};
        canvas.Rectangle(r);
    }
    canvas.Pen = TPen{clBlack};
    canvas.Brush = TBrush{clBlack};
    // Scales each offset from the button's corner, so the arrow grows with the density.
    auto at = [&r](int dx, int dy) { return QPoint(r.Left + ScaleForDpi(dx), r.Top + ScaleForDpi(dy)); };
    // An arrow pointing down: from x 4 to 11 in row 7 it narrows to x 7 to 8 in row 10, in
    // unscaled units.
    canvas.Polygon(QPolygon({at(4, 7), at(11, 7), at(8, 10), at(7, 10)}));
}
