/*
 * Saves pictures of widgets and images as PNG files in a folder named after the running test. Both
 * savers ask ScreenshotFolder() for the folder, which creates it, and return an empty string when
 * there is nothing to save or the write fails.
 */
#include "support/screenshots.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPixmap>
#include <QWidget>

namespace bvtest {

std::string ScreenshotFolder() {
    std::string sub;
    if (const auto* info = ::testing::UnitTest::GetInstance()->current_test_info())
        sub = std::string(info->test_suite_name()) + "." + info->name();
    else
        sub = QFileInfo(QCoreApplication::applicationFilePath()).baseName().toStdString();
    // Names of parameterised tests contain slashes: suite "All/Paint" with test "Draws/0" becomes
    // the one folder All_Paint.Draws_0 instead of nested ones.
    for (char& c : sub)
        if (c == '/' || c == '\\') c = '_';
    const QString folder = QString::fromUtf8(BV_SCREENSHOT_ROOT) + "/" + QString::fromStdString(sub);
    QDir().mkpath(folder);
    return folder.toStdString();
}

std::string SaveScreenshot(QWidget* widget, const std::string& name) {
    if (widget == nullptr) return {};
    const QString path = QString::fromStdString(ScreenshotFolder() + "/" + name + ".png");
    if (!widget->grab().save(path, "PNG")) return {};
    return path.toStdString();
}

std::string SaveScreenshot(const QImage& image, const std::string& name) {
    if (image.isNull()) return {};
    const QString path = QString::fromStdString(ScreenshotFolder() + "/" + name + ".png");
    if (!image.save(path, "PNG")) return {};
    return path.toStdString();
}

}  // namespace bvtest
