#pragma once
// Skinned menus on grabs of real menus, and the gallery of every look of a
// drop-down item, for the menu tests at each screen density.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>

#include "controls/form_preparation.h"
#include "foundation/canvas.h"
#include "foundation/colors.h"
#include "foundation/dpi_scaling.h"
#include "foundation/image_list.h"
#include "support/screenshots.h"

namespace bvtest {

// The menu as it shows, popped up with `current` as its current item.
inline QImage GrabMenu(QMenu* menu, QAction* current = nullptr) {
    menu->popup(QPoint(20, 20));
    for (int i = 0; i < 50 && !menu->isVisible(); ++i) QApplication::processEvents();
    menu->setActiveAction(current);
    QApplication::processEvents();
    return menu->grab().toImage();
}

inline QImage SolidImage(int size, TColor color) {
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(ColorToQColor(color));
    return image;
}

inline void Activate(QWidget* window) {
    window->show();
    window->activateWindow();
    for (int i = 0; i < 100 && QApplication::activeWindow() != window; ++i) QApplication::processEvents();
}

// Every look of a drop-down item in one menu ("File", images of the
// screen's icon size, a shortcut column), a menu like the program's with
// images of 16 pixels at every density ("Tools", long captions, a tick, a
// sub-menu) and one without images or shortcuts ("Source", a bold default
// item and ticks).
inline void BuildGallery(QMainWindow& form, TImageList& images, TImageList& smallImages) {
    QMenu* file = form.menuBar()->addMenu("File");
    QMenu* view = form.menuBar()->addMenu("View");
    view->addAction("Refresh\tF5");
    file->setProperty("Images", QVariant::fromValue(&images));
    QAction* open = file->addAction("Open...\tCtrl+O");
    open->setProperty("ImageIndex", 0);
    file->setDefaultAction(open);
    QAction* save = file->addAction("Save &As...\tCtrl+S");
    save->setProperty("ImageIndex", 1);
    QAction* greyImage = file->addAction("Print");
    greyImage->setProperty("ImageIndex", 1);
    greyImage->setEnabled(false);
    file->addSeparator();
    file->addSeparator();
    QAction* wrap = file->addAction("Word wrap");
    wrap->setCheckable(true);
    wrap->setChecked(true);
    auto* sizes = new QActionGroup(file);
    for (const char* caption : {"Small", "Large"}) {
        QAction* size = file->addAction(caption);
        size->setCheckable(true);
        sizes->addAction(size);
    }
    sizes->actions().first()->setChecked(true);
    file->addSeparator();
    for (const char* caption : {"[h]Highlight[/h]", "[h1]Heading[/h1]", "[h2]Subheading[/h2]", "[i]Italic[/i]",
                                "[blue]Blue[/blue]", "[red]Delete[/red]\tDel"})
        file->addAction(caption);
    QMenu* recent = file->addMenu("Recent files");
    recent->addAction("one.htm");
    file->addSeparator();
    file->addAction("Exit")->setEnabled(false);

    QMenu* tools = form.menuBar()->addMenu("Tools");
    tools->setProperty("Images", QVariant::fromValue(&smallImages));
    tools->addAction("Find...")->setProperty("ImageIndex", 0);
    tools->addSeparator();
    QAction* duplicates = tools->addAction("Find duplicates");
    duplicates->setCheckable(true);
    duplicates->setChecked(true);
    QMenu* browsers = tools->addMenu("Browser EXE");
    for (const char* caption : {"Chrome", "Edge", "Firefox"}) browsers->addAction(caption);

    QMenu* source = form.menuBar()->addMenu("Source");
    for (const char* caption : {"Website / Homepage", "Google Chrome", "Text file"}) {
        QAction* item = source->addAction(caption);
        item->setCheckable(true);
    }
    source->setDefaultAction(source->actions().first());
    source->actions().at(1)->setChecked(true);
}

// The rightmost column with ink of the item's caption or shortcut, right of
// its gutter and left of a sub-menu arrow; -1 without ink.
inline int CaptionInkRight(const QImage& image, const QMenu* menu, QAction* item, TColor background) {
    const QRect r = menu->actionGeometry(item);
    const int gutter = std::max(ScaleForDpi(24), r.height());
    int right = r.right();
    // The arrow the system adds: (height - 4) / 2 wide, S(3) from the edge.
    if (item->menu() != nullptr) right -= ScaleForDpi(3) + (r.height() - 4) / 2 + 1;
    for (int x = right; x > r.left() + gutter; --x)
        for (int y = r.top(); y <= r.bottom(); ++y)
            if (image.pixel(x, y) != ColorToQColor(background).rgb()) return x;
    return -1;
}

// Every caption and shortcut of the menu ends S(6) or more before the
// menu's right edge, and the caption lies inside its item's height.
inline void ExpectCaptionsClearOfTheRightEdge(QMenu* menu, const std::string& picture) {
    menu->hide();
    const QImage image = GrabMenu(menu);
    SaveScreenshot(image, picture);
    int widest = -1;
    for (QAction* item : menu->actions()) {
        if (item->isSeparator() || !item->isVisible()) continue;
        SCOPED_TRACE(item->text().toStdString());
        const int right = CaptionInkRight(image, menu, item, clMenu);
        ASSERT_GE(right, 0);
        EXPECT_LE(right, image.width() - 1 - ScaleForDpi(6)) << "menu width " << image.width();
        widest = std::max(widest, right);
        const QRect r = menu->actionGeometry(item);
        for (int x = r.left() + std::max(ScaleForDpi(24), r.height()); x <= r.right(); ++x) {
            EXPECT_EQ(image.pixel(x, r.top()), ColorToQColor(clMenu).rgb()) << x;
            EXPECT_EQ(image.pixel(x, r.bottom()), ColorToQColor(clMenu).rgb()) << x;
        }
    }
    EXPECT_GT(widest, 0);
    menu->hide();
}

// Each caption of the menu bar lies inside its item, clear of its edges,
// and centred across it.
inline void ExpectBarCaptionsCentred(QMenuBar* bar, const std::string& picture) {
    const QImage image = bar->grab().toImage();
    SaveScreenshot(image, picture);
    const QRgb background = ColorToQColor(clMenu).rgb();
    for (QAction* item : bar->actions()) {
        SCOPED_TRACE(item->text().toStdString());
        const QRect r = bar->actionGeometry(item);
        QRect ink;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (image.pixel(x, y) != background) ink |= QRect(x, y, 1, 1);
        ASSERT_FALSE(ink.isEmpty());
        EXPECT_TRUE(r.adjusted(1, 1, -1, -1).contains(ink));
        EXPECT_LE(std::abs(ink.left() + ink.right() - r.left() - r.right()), 2)
            << "ink " << ink.left() << ".." << ink.right() << " in " << r.left() << ".." << r.right();
    }
}

// The gallery at the screen's density: item heights, and captions clear of
// the right edge in menus with and without a shortcut column.
inline void CheckGallery(const std::string& suffix) {
    QMainWindow form;
    form.resize(ScaleForDpi(300), ScaleForDpi(200));
    form.menuBar()->setNativeMenuBar(false);
    TImageList images(ScaleForDpi(16), ScaleForDpi(16));
    images.Add(SolidImage(16, 0x2080E0));
    images.Add(SolidImage(16, 0x30A030));
    TImageList smallImages(16, 16);
    smallImages.Add(SolidImage(16, 0x2080E0));
    BuildGallery(form, images, smallImages);
    Activate(&form);
    PrepareFormOnShow(&form);

    const QList<QAction*> bar = form.menuBar()->actions();
    QMenu* file = bar.at(0)->menu();
    const QImage menu = GrabMenu(file, file->actions().at(1));
    SaveScreenshot(menu, "file_menu_" + suffix);
    ExpectBarCaptionsCentred(form.menuBar(), "menu_bar_" + suffix);
    TCanvas measuring = TCanvas::Measuring(file);
    EXPECT_EQ(file->actionGeometry(file->actions().at(3)).height(), ScaleForDpi(7));
    EXPECT_EQ(file->actionGeometry(file->actions().at(5)).height(),
              std::max(measuring.TextHeight("Yy"), images.Height()) + ScaleForDpi(7));
    file->hide();

    ExpectCaptionsClearOfTheRightEdge(file, "file_menu_plain_" + suffix);
    QMenu* tools = bar.at(2)->menu();
    ExpectCaptionsClearOfTheRightEdge(tools, "tools_menu_" + suffix);
    ExpectCaptionsClearOfTheRightEdge(tools->actions().at(3)->menu(), "browser_menu_" + suffix);
    ExpectCaptionsClearOfTheRightEdge(bar.at(3)->menu(), "source_menu_" + suffix);
}

}  // namespace bvtest
