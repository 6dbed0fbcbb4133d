/*
 * Answers density, icon size and clipboard requests through Qt, with a fallback for each when no
 * GUI application runs. DpiIconSize feeds the density from ScreenPixelsPerInch into the table of
 * DpiIconSizeFor.
 */
#include "diagnostics/trace_desktop.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QScreen>
#include <QString>

#include <cmath>

namespace {

// The cast also yields null for a plain QCoreApplication or no application at all.
bool HaveGui() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }

// Set by tests only, before the GUI reads it.
int g_ppiOverride = 0;

}  // namespace

void SetScreenPixelsPerInchOverride(int ppi) { g_ppiOverride = ppi > 0 ? ppi : 0; }

int ScreenPixelsPerInch() {
    if (g_ppiOverride > 0) return g_ppiOverride;
    if (!HaveGui()) return 96;
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return 96;
    return static_cast<int>(std::lround(screen->logicalDotsPerInch()));
}

int DpiIconSizeFor(int nominal, int d) {
    // Column 0 is the nominal size to match; columns 1 to 3 serve densities below 144, from 144
    // and from 192. Nominal 16 at 144 gives 24.
    static const int kSizes[4][4] = {{12, 12, 16, 24}, {16, 16, 24, 32}, {24, 24, 32, 48}, {32, 32, 48, 64}};
    const int column = d < 144 ? 1 : d < 192 ? 2 : 3;
    for (const auto& row : kSizes)
        if (row[0] == nominal) return row[column];
    // A size outside the table is returned unscaled.
    return nominal;
}

int DpiIconSize(int nominal) { return DpiIconSizeFor(nominal, ScreenPixelsPerInch()); }

bool TraceSetClipboardText(std::string_view s) {
    if (!HaveGui()) return false;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) return false;
    clipboard->setText(QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())));
    return true;
}

std::string TraceGetClipboardText() {
    if (!HaveGui()) return {};
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) return {};
    return clipboard->text().toStdString();
}
