/*
 * Recognises a resource by signatures near its start, and copies whole strings to and from Qt
 * devices. SniffFileType tests in a fixed order and the first hit decides. Neither stream function
 * reports an error, so a failed write can leave only part of the text.
 */
#include "foundation/file_type_sniffing.h"
#include "foundation/string_routines.h"
#include "platform/ascii_case.h"

#include <QBuffer>
#include <QFileDevice>
#include <QIODevice>

namespace {

bool Contains(std::string_view s, std::string_view part) {
    return s.find(part) != std::string_view::npos;
}

}  // namespace

std::string SniffFileType(std::string_view data) {
    // Only 20 bytes of the trimmed data are examined; lowering them lets "GIF89a" match "gif".
    const std::string head = AsciiLowerCase(TrimView(data).substr(0, 20));
    const std::string_view s = TrimView(head);
    if (s.empty()) return {};

    using namespace std::string_view_literals;
    if (s.starts_with("gif")) return ".gif";
    if (Contains(s, "jfif")) return ".jpg";
    if (Contains(s, "\xFF\xD8\xFF\xDB"sv)) return ".jpg";
    if (Contains(s, "\xFF\xD8\xFF\xEE"sv)) return ".jpg";
    if (Contains(s, "\xFF\xD8\xFF\xE0"sv)) return ".jpg";
    // Searched anywhere in the head: PNG data begins with byte 0x89, and WebP names itself behind
    // eight bytes of RIFF header.
    if (Contains(s, "png")) return ".png";
    if (Contains(s, "webp")) return ".webp";
    if (Contains(s, "fws")) return ".swf";
    if (s.starts_with("wof2")) return ".woff";
    if (s.starts_with("bm")) return ".bmp";
    if (s.starts_with("%pdf-")) return ".pdf";
    if (s.starts_with("<svg")) return ".svg";
    if (s.starts_with("id3")) return ".mp3";
    return {};
}

void StreamWriteStr(QIODevice& stream, std::string_view text) {
    if (auto* buffer = qobject_cast<QBuffer*>(&stream)) {
        buffer->buffer().clear();
        buffer->seek(0);
    } else if (auto* file = qobject_cast<QFileDevice*>(&stream)) {
        file->resize(0);
        file->seek(0);
    }
    // A device may take fewer bytes than offered, so the rest is offered again; zero or an error
    // ends the loop.
    std::size_t done = 0;
    while (done < text.size()) {
        const qint64 n = stream.write(text.data() + done, static_cast<qint64>(text.size() - done));
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
}

void StreamReadStr(std::string& text, QIODevice& stream) {
    text.clear();
    if (!stream.isReadable()) return;
    if (!stream.isSequential()) stream.seek(0);
    const QByteArray all = stream.readAll();
    text.assign(all.constData(), static_cast<std::size_t>(all.size()));
}
