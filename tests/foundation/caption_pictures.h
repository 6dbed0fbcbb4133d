#pragma once
// A sheet of captions in every markup the caption HTML knows, drawn as a
// control draws its caption: measured on a measuring canvas of the widget,
// then drawn on a layer of the widget's paint. Ticks mark the measured width,
// height and text height, so a change of any measurement shows in the
// picture as well.
//
// The sheet is compared pixel for pixel with a picture in data/ that the
// routine drew before it kept layouts between calls. Those pictures depend
// on the fonts and their rendering, so a probe drawn by Qt alone in the
// sheet's fonts is kept beside them: where the probe differs, this machine
// renders text differently (other fonts, other font settings) and the
// pictures cannot be compared; the sheet drawn through kept layouts is then
// still compared with the sheet drawn afresh.
//
// BV_WRITE_CAPTION_PICTURES=1 writes the sheet and the probe into data/:
// only from a build whose captions are known to be right.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include "foundation/default_font.h"
#include "foundation/dpi_scaling.h"
#include "foundation/simple_html.h"
#include "support/screenshots.h"

namespace bvtest {

struct TCaptionCase {
    std::string text;
    TFont font;
    int width;  // at 96 ppi
    bool wordWrap;
    int margin;
    QPoint mouse;  // relative to the caption's rectangle, at 96 ppi
};

inline TFont SheetFont(const char* name, int size, TFontStyles style = 0) { return TFont{name, size, style, clBlack}; }

inline std::vector<TCaptionCase> CaptionCases() {
    const TFont sans = SheetFont("DejaVu Sans", 9);
    const TFont serif = SheetFont("Liberation Serif", 11);
    // clang-format off
    return {
        {"Plain words start in the default font and wrap at the edge of a narrow box.", sans, 170, true, 4, {}},
        {"<b>Bold</b>, <i>italic</i>, <u>underlined</u> and <b><i>bold italic</i></b> words, "
         "<u><b>all</b> <i>mixed</i></u>.", sans, 260, true, 2, {}},
        {"<font color=\"#c00000\">red</font> <font color=\"#008000\">green</font> <font color=\"navy\">a name is "
         "black</font> <font color=#0000ff>unquoted blue</font>", sans, 300, true, 0, {}},
        {"<font size=\"14\">Large</font> then <font size=\"7\">small</font> and <font size=\"20\">huge</font> "
         "words sit on one bottom", sans, 300, true, 3, {}},
        {"See <a href=\"https://example.test/help\">the help page about broken links</a> for more, or "
         "<a href=\"#two\">another</a>.", sans, 150, true, 4, {30, 20}},
        {"&lt;b&gt; stays text &amp; &quot;quoted&quot; &bull; x&nbsp;y &copy; 2026 &#8226; &eacute;t&eacute;",
         serif, 300, true, 2, {}},
        {"First line<br>second line<br><br>after an empty line\r\njoined<BR>capital break", sans, 300, true, 4, {}},
        {"https://example.test/a/very/long/path/that/breaks/after/slashes and "
         "Averyveryverylongwordwithoutanybreaks end", sans, 120, true, 2, {}},
        {"<background color=\"#ffff00\">on yellow </background>not on it <background color=\"#c0ffc0\"><b>bold on "
         "green</b></background>", sans, 300, true, 2, {}},
        {"<font face=\"Liberation Serif\" size=\"12\">Serif <b>bold</b> <i>italic</i></font> and back<li>a bullet "
         "item<li>another", sans, 300, true, 4, {}},
        {"A caption on one line that is never wrapped, however narrow", sans, 100, false, 2, {}},
        {"<b>bold never closed <i>and italic", sans, 300, true, 2, {}},
        {"<p>paragraph</p> <a>no href</a> <br/> <A HREF=\"u\">capital link</A> <h1>x</h1>", sans, 300, true, 2,
         {70, 8}},
        {"<font color=\"#800080\"><i>purple <a href=x>link inside</a> italic</i></font> and "
         "<u>under <a href=\"y\">both</a></u>", serif, 220, true, 3, {}},
        {"", sans, 200, true, 4, {}},
    };
    // clang-format on
}

// The fonts of the sheet, in the probe's order.
inline std::vector<TFont> SheetFonts() {
    std::vector<TFont> fonts;
    fonts.push_back(SheetFont(GetDefaultFontName().c_str(), GetDefaultFontSize()));
    for (TFontStyles style : {0u, fsBold, fsItalic, fsBold | fsItalic, fsUnderline})
        fonts.push_back(SheetFont("DejaVu Sans", 9, style));
    for (int size : {7, 14, 20}) fonts.push_back(SheetFont("DejaVu Sans", size));
    for (TFontStyles style : {0u, fsItalic, fsUnderline}) fonts.push_back(SheetFont("Liberation Serif", 11, style));
    for (TFontStyles style : {0u, fsBold, fsItalic}) fonts.push_back(SheetFont("Liberation Serif", 12, style));
    return fonts;
}

// The sheet. Without kept layouts every call lays its caption out; with
// them each caption keeps one layout for its measuring and its drawing.
class TCaptionSheet : public QWidget {
public:
    explicit TCaptionSheet(bool keepLayouts) : cases_(CaptionCases()) {
        if (keepLayouts) kept_.resize(cases_.size());
        setAttribute(Qt::WA_DontShowOnScreen);
        resize(ScaleForDpi(440), 100);
        int height = 0;
        Lay(nullptr, &height);
        resize(ScaleForDpi(440), height);
    }
    // The measurements of the last paint, per case: measured, then drawn.
    std::vector<TMyDrawHtmlInfo> Measured;
    std::vector<TMyDrawHtmlInfo> Drawn;

protected:
    void paintEvent(QPaintEvent* /*event*/) override {
        QPainter painter(this);
        TCanvas canvas(&painter, rect(), clWhite);
        Lay(&canvas, nullptr);
    }

private:
    void Caption(TMyDrawHtmlInfo& info, TCanvas& canvas, const TRect& rect, std::size_t k, bool draw) {
        const TCaptionCase& c = cases_[k];
        const QPoint mouse(ScaleForDpi(c.mouse.x()), ScaleForDpi(c.mouse.y()));
        canvas.Font = c.font;
        canvas.Brush.Color = clWhite;
        if (kept_.empty())
            DrawSimpleHtml(info, canvas, rect, c.text, c.wordWrap, mouse, c.margin, draw);
        else
            DrawSimpleHtml(info, canvas, rect, c.text, c.wordWrap, mouse, c.margin, draw, kept_[k]);
    }

    // Measures and, with a canvas, draws every caption below the last;
    // without one, gives the sheet's height.
    void Lay(TCanvas* canvas, int* height) {
        Measured.assign(cases_.size(), {});
        Drawn.assign(cases_.size(), {});
        const int left = ScaleForDpi(8);
        int top = ScaleForDpi(4);
        for (std::size_t k = 0; k < cases_.size(); ++k) {
            const TRect rect = Bounds(left, top, ScaleForDpi(cases_[k].width), ScaleForDpi(200));
            TCanvas measuring = TCanvas::Measuring(this);
            Caption(Measured[k], measuring, rect, k, false);
            const TMyDrawHtmlInfo& m = Measured[k];
            if (canvas != nullptr) {
                Caption(Drawn[k], *canvas, rect, k, true);
                // The rectangle's right edge, the measured width, the text
                // height and the height.
                canvas->Pen.Color = clSilver;
                canvas->MoveTo(rect.Right, top);
                canvas->LineTo(rect.Right, top + m.Height);
                canvas->Pen.Color = clRed;
                canvas->MoveTo(Drawn[k].Width, top);
                canvas->LineTo(Drawn[k].Width, top + ScaleForDpi(3));
                canvas->MoveTo(left - ScaleForDpi(4), top + cases_[k].margin + m.TextHeight);
                canvas->LineTo(left - 1, top + cases_[k].margin + m.TextHeight);
                canvas->Pen.Color = clGray;
                canvas->MoveTo(left, top + m.Height);
                canvas->LineTo(rect.Right, top + m.Height);
            }
            top += m.Height + ScaleForDpi(4);
        }
        if (height != nullptr) *height = top;
    }

    std::vector<TCaptionCase> cases_;
    std::vector<TSimpleHtmlKeptLayout> kept_;
};

// Every font of the sheet drawn by Qt alone, one line each.
class TFontProbe : public QWidget {
public:
    TFontProbe() {
        setAttribute(Qt::WA_DontShowOnScreen);
        int height = 0;
        for (const TFont& font : SheetFonts()) height += QFontMetrics(ToQFont(font), this).height();
        resize(ScaleForDpi(240), height);
    }

protected:
    void paintEvent(QPaintEvent* /*event*/) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        painter.setPen(Qt::black);
        int top = 0;
        for (const TFont& font : SheetFonts()) {
            painter.setFont(ToQFont(font));
            const QFontMetrics fm = painter.fontMetrics();
            painter.drawText(QPoint(2, top + fm.ascent()),
                             QString::fromUtf8("Hamburg AVTyo 0123 ,.;/&<>\" \xE2\x80\xA2\xC2\xA9\xC3\xA9"));
            top += fm.height();
        }
    }
};

inline std::string PicturePath(const std::string& name) {
    const char* root = std::getenv("BV_TEST_SOURCE_DIR");
    return std::string(root != nullptr ? root : ".") + "/foundation/data/" + name + ".png";
}

// Where two pictures differ, for the failure message; "" when they agree.
inline std::string Difference(const QImage& got, const QImage& want) {
    if (want.isNull()) return "no picture to compare with";
    if (got.size() != want.size())
        return "size " + std::to_string(got.width()) + "x" + std::to_string(got.height()) + " instead of " +
               std::to_string(want.width()) + "x" + std::to_string(want.height());
    const QImage a = got.convertToFormat(QImage::Format_ARGB32);
    const QImage b = want.convertToFormat(QImage::Format_ARGB32);
    int count = 0;
    QRect where;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) {
                ++count;
                where |= QRect(x, y, 1, 1);
            }
    if (count == 0) return {};
    return std::to_string(count) + " pixels differ, within x " + std::to_string(where.left()) + ".." +
           std::to_string(where.right()) + ", y " + std::to_string(where.top()) + ".." + std::to_string(where.bottom());
}

inline QImage Grab(QWidget& widget) { return widget.grab().toImage().convertToFormat(QImage::Format_ARGB32); }

// The sheet, drawn afresh and through kept layouts, against the pictures
// the routine drew before, at the screen's density `ppi`.
inline void ExpectCaptionPicturesAsBefore(int ppi) {
    const std::string suffix = "_" + std::to_string(ppi);
    TFontProbe probe;
    TCaptionSheet fresh(false);
    const QImage probeImage = Grab(probe);
    const QImage freshImage = Grab(fresh);
    SaveScreenshot(probeImage, "probe" + suffix);
    SaveScreenshot(freshImage, "captions" + suffix);
    if (std::getenv("BV_WRITE_CAPTION_PICTURES") != nullptr) {
        probeImage.convertToFormat(QImage::Format_RGB32)
            .save(QString::fromStdString(PicturePath("caption_probe" + suffix)), "PNG");
        freshImage.convertToFormat(QImage::Format_RGB32)
            .save(QString::fromStdString(PicturePath("caption_sheet" + suffix)), "PNG");
    }

    TCaptionSheet kept(true);
    Grab(kept);  // the first paint makes the layouts, the second takes them
    const QImage keptImage = Grab(kept);
    SaveScreenshot(keptImage, "captions_kept" + suffix);
    EXPECT_EQ(Difference(keptImage, freshImage), "");
    ASSERT_EQ(kept.Measured.size(), fresh.Measured.size());
    for (std::size_t k = 0; k < fresh.Measured.size(); ++k) {
        for (const auto& [a, b] :
             {std::pair(kept.Measured[k], fresh.Measured[k]), std::pair(kept.Drawn[k], fresh.Drawn[k])}) {
            EXPECT_EQ(a.Link, b.Link) << "case " << k;
            EXPECT_EQ(a.Width, b.Width) << "case " << k;
            EXPECT_EQ(a.Height, b.Height) << "case " << k;
            EXPECT_EQ(a.TextHeight, b.TextHeight) << "case " << k;
        }
    }

    const QImage wantedProbe(QString::fromStdString(PicturePath("caption_probe" + suffix)));
    if (!Difference(probeImage, wantedProbe).empty())
        GTEST_SKIP() << "Qt draws the sheet's fonts here unlike where the kept pictures were drawn ("
                     << Difference(probeImage, wantedProbe) << "); only the kept layouts were compared";
    const QImage wanted(QString::fromStdString(PicturePath("caption_sheet" + suffix)));
    EXPECT_EQ(Difference(freshImage, wanted), "") << "drawn afresh";
    EXPECT_EQ(Difference(keptImage, wanted), "") << "through kept layouts";
}

}  // namespace bvtest
