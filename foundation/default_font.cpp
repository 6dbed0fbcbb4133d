/*
 * Picks the font family on demand and keeps it in a function-local static.
 */
#include "foundation/default_font.h"

#include <QFontDatabase>
#include <QGuiApplication>

namespace {

// The designed faces in order of preference.
const char* const kDesignedFamilies[] = {"Segoe UI", "Tahoma"};

std::string ChooseFontName() {
    for (const char* family : kDesignedFamilies)
        if (QFontDatabase::hasFamily(QString::fromLatin1(family))) return family;
    return QGuiApplication::font().family().toStdString();
}

}  // namespace

std::string GetDefaultFontName() {
    static std::string name;
    // An empty name means not decided yet, so calls made before the QGuiApplication exists don't
    // fix the result; a later call tries again.
    if (name.empty() && qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr)
        name = ChooseFontName();
    return name;
}

int GetDefaultFontSize() { return 9; }
