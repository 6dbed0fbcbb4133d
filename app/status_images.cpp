/*
 * Draws two families of small pictures with QPainter and loads them into image lists. StatusImage
 * and CommandImage turn an index into one square image of the requested pixel size: both start
 * from a transparent canvas and draw in fixed design units that the painter scales, so one set of
 * coordinates serves each size. FillStatusImages and FillCommandImages empty the list they are
 * given, set its nominal size and then add the pictures in index order, each in three resolutions.
 * The position in the list is therefore the index that callers use, and reordering the cases
 * changes what they show.
 */
#include "app/status_images.h"

#include <vector>

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include "foundation/image_list.h"

namespace {

// The fill is needed because a new QImage holds uninitialised pixels; without it, stray colours
// would show wherever nothing is drawn.
QImage Blank(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// Draws on a unit square of 12 x 12 design units scaled to the image.
class TUnitPainter : public QPainter {
public:
    // The scale factor is pixels divided by units, so an 18 pixel image with 12 units draws
    // everything 1.5 times as large. Pen widths grow too: a pen of 0.8 becomes 1.2 pixels wide.
    explicit TUnitPainter(QImage& image, double units = 12.0) : QPainter(&image) {
        setRenderHint(QPainter::Antialiasing);
        scale(image.width() / units, image.height() / units);
    }
};

QImage StatusImage(int index, int size) {
    QImage image = Blank(size);
    // Index 0 is the empty picture. It still yields a full-size transparent image, so it takes up
    // its place in the list and the later indexes stay in step.
    if (index == 0) return image;
    TUnitPainter p(image);
    switch (index) {
        case 1:  // being checked: an amber disc with a white sweep
            // Half of the pen lies outside the shape. The disc spans 1.5 to 10.5, and its 0.8
            // outline reaches 1.1 and 10.9, still inside the 12 units.
            p.setPen(QPen(QColor(0xB0, 0x70, 0x00), 0.8));
            p.setBrush(QColor(0xFF, 0xB0, 0x20));
            p.drawEllipse(QRectF(1.5, 1.5, 9, 9));
            p.setPen(QPen(Qt::white, 1.2, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(6, 6), QPointF(6, 3.2));
            p.drawLine(QPointF(6, 6), QPointF(8.2, 7.2));
            break;
        case 2:  // queued: a grey ring
            p.setPen(QPen(QColor(0x80, 0x80, 0x80), 1.4));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QRectF(2.5, 2.5, 7, 7));
            break;
        case 3:  // first duplicate: a filled blue square
            p.setPen(QPen(QColor(0x10, 0x40, 0xA0), 0.8));
            p.setBrush(QColor(0x30, 0x70, 0xE0));
            p.drawRect(QRectF(2, 2, 8, 8));
            break;
        // Besides index 4, this branch takes every index without a case of its own, so a new
        // status needs its own case above.
        default:  // further duplicate: a hollow blue square
            p.setPen(QPen(QColor(0x30, 0x70, 0xE0), 1.2));
            p.setBrush(QColor(0xD8, 0xE6, 0xFA));
            p.drawRect(QRectF(2.5, 2.5, 7, 7));
            break;
    }
    return image;
}

// Works like StatusImage but on a grid of 16 units, and no index is left blank. At 24 pixels one
// unit is 1.5 pixels.
QImage CommandImage(int index, int size) {
    QImage image = Blank(size);
    TUnitPainter p(image, 16.0);
    const QColor dark(0x40, 0x40, 0x40);
    switch (index) {
        case kCmdImageOpen: {  // a folder
            p.setPen(QPen(QColor(0xA0, 0x70, 0x10), 0.8));
            p.setBrush(QColor(0xF5, 0xC8, 0x50));
            QPainterPath path;
            path.moveTo(1.5, 3.5);
            path.lineTo(6, 3.5);
            path.lineTo(7.5, 5);
            path.lineTo(14.5, 5);
            path.lineTo(14.5, 13.5);
            path.lineTo(1.5, 13.5);
            // Draws the left edge from (1.5, 13.5) back up to the start; without it the outline
            // would stay open there, although the fill would look the same.
            path.closeSubpath();
            p.drawPath(path);
            break;
        }
        case kCmdImageCheck:  // a green tick
            p.setPen(QPen(QColor(0x20, 0x90, 0x30), 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawPolyline(QPolygonF({QPointF(3, 8.5), QPointF(6.5, 12), QPointF(13, 4)}));
            break;
        case kCmdImageAbort:  // a red stop square
            p.setPen(QPen(QColor(0xA0, 0x10, 0x10), 0.8));
            p.setBrush(QColor(0xE0, 0x30, 0x30));
            p.drawRoundedRect(QRectF(3, 3, 10, 10), 1.5, 1.5);
            break;
        case kCmdImageSort:  // lines over a downward arrow
            p.setPen(QPen(QColor(0xD0, 0x20, 0x20), 1.6));
            p.drawLine(QPointF(2, 3.5), QPointF(9, 3.5));
            p.setPen(QPen(dark, 1.6));
            p.drawLine(QPointF(2, 7.5), QPointF(9, 7.5));
            p.drawLine(QPointF(2, 11.5), QPointF(9, 11.5));
            p.setPen(QPen(QColor(0x20, 0x60, 0xC0), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawLine(QPointF(12.5, 2.5), QPointF(12.5, 13));
            // The middle point is the lower end of the shaft drawn just before, so shaft and head
            // must be moved together.
            p.drawPolyline(QPolygonF({QPointF(10.5, 11), QPointF(12.5, 13), QPointF(14.5, 11)}));
            break;
        case kCmdImageOpenUrl:  // a globe
            p.setPen(QPen(QColor(0x20, 0x60, 0xC0), 1.1));
            p.setBrush(QColor(0xD8, 0xE8, 0xFF));
            p.drawEllipse(QRectF(2, 2, 12, 12));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QRectF(5.5, 2, 5, 12));
            p.drawLine(QPointF(2, 8), QPointF(14, 8));
            break;
        case kCmdImageEdit:  // a pencil
            p.setPen(QPen(dark, 0.8));
            p.setBrush(QColor(0xF0, 0xB0, 0x30));
            p.drawPolygon(QPolygonF({QPointF(3, 13), QPointF(4, 10), QPointF(11, 3), QPointF(13, 5), QPointF(6, 12)}));
            break;
        case kCmdImageReport:  // a page with lines
            p.setPen(QPen(dark, 0.8));
            p.setBrush(Qt::white);
            p.drawRect(QRectF(3, 1.5, 10, 13));
            p.setPen(QPen(QColor(0x60, 0x80, 0xB0), 1.0));
            for (double y : {5.0, 8.0, 11.0}) p.drawLine(QPointF(5, y), QPointF(11, y));
            break;
        case kCmdImageClose:  // a grey cross
            p.setPen(QPen(QColor(0x60, 0x60, 0x60), 2.0, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(4, 4), QPointF(12, 12));
            p.drawLine(QPointF(12, 4), QPointF(4, 12));
            break;
        case kCmdImageFind:  // a magnifier
            p.setPen(QPen(dark, 1.5));
            p.setBrush(QColor(0xE8, 0xF2, 0xFF));
            p.drawEllipse(QRectF(2, 2, 8, 8));
            p.setPen(QPen(dark, 2.2, Qt::SolidLine, Qt::RoundCap));
            // The lens has its centre at (6, 6) and a radius of 4, so its rim crosses the diagonal
            // near 8.8; the handle starts just beyond it.
            p.drawLine(QPointF(9.5, 9.5), QPointF(13.5, 13.5));
            break;
        // Also takes any index without a case, so a command added to the enum shows the question
        // mark until it is given a drawing.
        default: {  // help: a blue disc with a question mark
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0x20, 0x70, 0xD0));
            p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
            QFont font = p.font();
            font.setBold(true);
            // The size is in design units, because the painter scales text as well: 10 becomes 20
            // pixels in a 32 pixel image.
            font.setPixelSize(10);
            p.setFont(font);
            p.setPen(Qt::white);
            p.drawText(QRectF(1.5, 1.5, 13, 13), Qt::AlignCenter, "?");
            break;
        }
    }
    return image;
}

}  // namespace

void FillStatusImages(TImageList& list) {
    list.BeginUpdate();
    list.Clear();
    list.SetWidth(12);
    list.SetHeight(12);
    // The bound 5 matches the indexes 0 to 4 that StatusImage tells apart. The three sizes are 1,
    // 1.5 and 2 times the nominal 12.
    for (int i = 0; i < 5; ++i) list.AddResolutions({StatusImage(i, 12), StatusImage(i, 18), StatusImage(i, 24)});
    list.EndUpdate();
}

void FillCommandImages(TImageList& list, int baseSize) {
    list.BeginUpdate();
    list.Clear();
    list.SetWidth(baseSize);
    list.SetHeight(baseSize);
    // kCmdImageCount is the last enumerator, so the loop covers each command once and the list
    // position equals the enum value.
    for (int i = 0; i < kCmdImageCount; ++i) {
        // Multiplying before dividing keeps the half step in integer arithmetic: 16 gives 16, 24
        // and 32, and 24 gives 24, 36 and 48. An odd base size is rounded down, so 15 gives 22.
        list.AddResolutions(
            {CommandImage(i, baseSize), CommandImage(i, baseSize * 3 / 2), CommandImage(i, baseSize * 2)});
    }
    list.EndUpdate();
}
