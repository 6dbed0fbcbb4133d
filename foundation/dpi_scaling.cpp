/*
 * Converts sizes with the screen's density and limits positions with the desktop's extent, both
 * asked for anew at each call. Without a QGuiApplication there is no screen, and the extent limit
 * is skipped.
 */
#include "foundation/dpi_scaling.h"

#include <algorithm>

#include <QGuiApplication>
#include <QScreen>

#include "diagnostics/trace_desktop.h"

namespace {

const QScreen* PrimaryScreen() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) return nullptr;
    return QGuiApplication::primaryScreen();
}

// Width or height of the area windows may use: all monitors together when
// there are several, else the primary screen; 0 without a screen.
QSize DesktopSize() {
    const QScreen* primary = PrimaryScreen();
    if (primary == nullptr) return {};
    if (IsMultiMonitor()) return primary->virtualGeometry().size();
    return primary->geometry().size();
}

int LimitTo(int value, int extent) {
    // An extent of 0 means no screen, so only the fixed range applies. With an extent of 1920,
    // 5000 becomes 1920 and -20000 becomes -10000.
    if (extent > 0 && value > extent) value = extent;
    return std::clamp(value, -10000, 10000);
}

}  // namespace

int GetScreenPpi() { return ScreenPixelsPerInch(); }

bool IsMultiMonitor() { return PrimaryScreen() != nullptr && QGuiApplication::screens().size() > 1; }

std::int32_t ScaleForDpi(std::int32_t v) {
    // The 64-bit product can't overflow before the division. At 144 pixels per inch, 10 gives 1440
    // / 96 = 15.
    const std::int64_t product = static_cast<std::int64_t>(v) * GetScreenPpi();
    return static_cast<std::int32_t>(product / 96);
}

std::int32_t UnscaleForDpi(std::int32_t v) {
    const int ppi = GetScreenPpi();
    // Keeps the division below from dividing by zero.
    if (ppi == 0) return v;
    return static_cast<std::int32_t>(static_cast<std::int64_t>(v) * 96 / ppi);
}

int IconSizeForDpi(int baseSize) { return DpiIconSizeFor(baseSize, GetScreenPpi()); }

int LimitToScreenWidth(int x) { return LimitTo(x, DesktopSize().width()); }
int LimitToScreenHeight(int y) { return LimitTo(y, DesktopSize().height()); }

int ClampWidth(int width) { return std::clamp(width, 1, 8000); }
int ClampHeight(int height) { return std::clamp(height, 1, 8000); }
