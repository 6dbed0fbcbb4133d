#pragma once
// Pixel arithmetic for a screen of any density: sizes are designed for 96
// pixels per inch and scaled where they are used; window positions and sizes
// are kept within sane bounds.

#include <cstdint>

// The screen's pixels per inch (96 without a screen).
int GetScreenPpi();
// True when the desktop spans more than one monitor.
bool IsMultiMonitor();

// v × ppi ÷ 96 in 64 bits, truncated toward zero; v without a screen.
std::int32_t ScaleForDpi(std::int32_t v);
// v × 96 ÷ ppi in 64 bits, truncated toward zero; v without a screen.
std::int32_t UnscaleForDpi(std::int32_t v);
// The icon size for a base size of 12, 16, 24 or 32 at the screen's density;
// any other base size unchanged.
int IconSizeForDpi(int baseSize);

// x at most the width of the virtual desktop (several monitors) or of the
// primary screen (one), then within -10000..10000.
int LimitToScreenWidth(int x);
// The same with the heights.
int LimitToScreenHeight(int y);
// Within 1..8000.
int ClampWidth(int width);
int ClampHeight(int height);
