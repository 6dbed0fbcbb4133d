#pragma once
// The picture an image shows when its bytes are no picture: a small landscape
// (a blue cloud and blue mountains on white, in a grey frame) with a red
// octagon bearing a white "!" at the lower right. A 32 x 32 BMP file with a
// 256-colour palette (2102 bytes), kept as Base64 text.

#include <string>
#include <string_view>

// The BMP file as Base64 text (2804 characters).
extern const std::string_view kWVPlaceholderImageBase64;

// The BMP file's bytes.
std::string WVPlaceholderImage();
