#pragma once
// The type of a downloaded or embedded resource from its first bytes, and
// whole-text stream copies.

#include <string>
#include <string_view>

class QIODevice;

// ".gif", ".jpg", ".png", ".webp", ".swf", ".woff", ".bmp", ".pdf", ".svg",
// ".mp3", or "" when none is recognised.
std::string SniffFileType(std::string_view data);

// Empties the stream (size 0) and writes the text's bytes. The device must
// be open for writing; a QBuffer or a file device is truncated, any other
// device is written from its current position.
void StreamWriteStr(QIODevice& stream, std::string_view text);
// Reads the whole content from position 0, wherever the stream stood. The
// text is empty when nothing could be read.
void StreamReadStr(std::string& text, QIODevice& stream);
