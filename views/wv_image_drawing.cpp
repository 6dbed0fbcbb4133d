/*
 * The painter of a picture's first row and the painter of its lower rows work from the same cache
 * item. The first takes the address from the tag text, the second from the laid-out line, and both
 * put the base folder in front in the same way, so their lookups agree. Each paint decodes the BMP
 * bytes afresh; no decoded image is kept between paints.
 */
#include "views/wv_image_drawing.h"

#include <QImage>
#include <QPainter>

#include "foundation/string_routines.h"
#include "foundation/tag_attributes.h"
#include "foundation/url_parts.h"
#include "platform/ascii_case.h"
#include "views/wv_image_cache.h"

namespace {

constexpr int kLargeImageRows = 6;

// Stand-in names of the companion program's pages, which carry the real
// address in "zovurl".
bool IsStandInName(std::string_view source) {
    return AsciiSameText(source, "img.gif") || AsciiSameText(source, "img2.gif");
}

// Plain joining adds no separator: "pics/" and "a.png" give "pics/a.png", so baseFolder has to
// bring its own.
std::string WithBaseFolder(std::string_view address, std::string_view baseFolder) {
    if (IsHttpUrl(address)) return std::string(address);
    return std::string(baseFolder) + std::string(address);
}

// The cached picture for the address, null when there is none yet.
QImage CachedPicture(const std::string& url, bool large) {
    const TWVImageItem* item = ImageCache->Item(ImageCache->FindItem(url, large));
    // An item without data stands for a download that is still running or has failed.
    if (item == nullptr || item->Data.empty()) return {};
    return QImage::fromData(reinterpret_cast<const uchar*>(item->Data.data()), static_cast<int>(item->Data.size()),
                            "BMP");
}

}  // namespace

std::string WVImageAddress(std::string_view tagText, std::string_view baseFolder) {
    std::string source = TrimText(GetTagAttribute(tagText, "src"));
    if (source.empty() || IsStandInName(source)) source = TrimText(GetTagAttribute(tagText, "zovurl"));
    if (source.empty() || IsStandInName(source)) return {};
    // Inline pictures are not decoded.
    if (AsciiStartsText(source, "data:image")) return {};
    return WithBaseFolder(source, baseFolder);
}

void DrawWVImage(TCanvas& canvas, const TWVBlock& block, std::string_view tagText, int x, int y, int lineHeight,
                 std::string_view baseFolder, bool showImages, const QPointer<QObject>& receiver) {
    if (!showImages || !block.IsImage || block.ElementIndex < 0 || !ImageCache) return;
    const std::string url = WVImageAddress(tagText, baseFolder);
    if (url.empty()) return;
    // An item that is still empty counts as found, so repaints while waiting start nothing. The
    // line height is not part of the lookup: a picture scaled for another height is used again as
    // it is.
    if (ImageCache->FindItem(url, block.LargeImage) < 0) {
        ImageCache->StartDownload(receiver, url, lineHeight, block.LargeImage);
        return;
    }
    try {
        const QImage picture = CachedPicture(url, block.LargeImage);
        if (picture.isNull()) return;
        if (block.LargeImage) {
            canvas.Draw(x, y, picture);
        } else if (QPainter* painter = canvas.Painter()) {
            painter->drawImage(QRect(x, y, block.Width, lineHeight), picture);
        }
    } catch (...) {
        // The picture is missing from this paint.
    }
}

void DrawWVImageContinuation(TCanvas& canvas, const TWVLine& line, int y, int lineHeight, int spaceWidth, int scrollX,
                             int boxLevel, std::string_view baseFolder, bool showImages) {
    // Row 1 belongs to DrawWVImage, which paints the whole picture from there. Rows 2 to 6 keep h
    // below between five lines and one.
    if (!showImages || line.ImageRow < 2 || line.ImageRow > kLargeImageRows || !ImageCache) return;
    try {
        const QImage picture = CachedPicture(WithBaseFolder(line.ImageUrl, baseFolder), true);
        if (picture.isNull()) return;
        // For row 3 and a line height of 20, h is (7 - 3) x 20 = 80 and the copy starts at 120 -
        // 80 = 40, which skips the two rows above the window.
        const int h = (kLargeImageRows + 1 - line.ImageRow) * lineHeight;
        canvas.Draw(boxLevel * spaceWidth - scrollX, y,
                    picture.copy(0, kLargeImageRows * lineHeight - h, picture.width(), h));
    } catch (...) {
        // The picture is missing from this paint.
    }
}
