#pragma once
// Every window and control a GUI test builds is kept as a picture, so a
// person can look at what the test drew.

#include <string>

class QImage;
class QWidget;

namespace bvtest {

// The folder for the running test's pictures: <build>/screenshots/<suite>.<test>/
// (made on first use; "<program>" outside a test).
std::string ScreenshotFolder();

// Grabs the widget as it is drawn now and saves it as <name>.png in
// ScreenshotFolder(); returns the file's path, "" when nothing was saved.
std::string SaveScreenshot(QWidget* widget, const std::string& name);
// Saves a drawn image (a canvas, a bitmap) the same way.
std::string SaveScreenshot(const QImage& image, const std::string& name);

}  // namespace bvtest
