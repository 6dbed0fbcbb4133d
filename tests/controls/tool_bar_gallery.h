#pragma once
// Skinned tool bars for the tests and the gallery: a form with one bar, test
// images, the real button states, and pixel reading.

#include <string>

#include <QEnterEvent>
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include "controls/form_skins.h"
#include "controls/qv_tool_bar.h"
#include "controls/toolbar_skin.h"
#include "foundation/colors.h"
#include "foundation/dpi_scaling.h"
#include "foundation/image_list.h"
#include "support/screenshots.h"

namespace bvtest {

// A test image: a green square with a yellow core on a transparent rim.
inline QImage ToolIcon(int size) {
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    const int rim = size / 8;
    painter.fillRect(rim, rim, size - 2 * rim, size - 2 * rim, QColor(0x20, 0x90, 0x30));
    painter.fillRect(size / 3, size / 3, size - 2 * (size / 3), size - 2 * (size / 3), QColor(0xF0, 0xD0, 0x20));
    return image;
}

// A list of `count` test images of `size` pixels.
inline void FillImages(TImageList& images, int size, int count = 3) {
    images.SetWidth(size);
    images.SetHeight(size);
    for (int i = 0; i < count; ++i) images.Add(ToolIcon(size));
}

// The mouse enters the button.
inline void MakeHot(QWidget* button) {
    const QPointF at(1, 1);
    QEnterEvent enter(at, at, button->mapToGlobal(at));
    QApplication::sendEvent(button, &enter);
}

// The caption as part of a file name.
inline std::string FileName(std::string caption) {
    std::erase(caption, '&');
    for (char& c : caption)
        if (c == ' ') c = '-';
    return caption;
}

inline TColor PixelAt(const QImage& image, int x, int y) { return QColorToColor(image.pixelColor(x, y)); }

// A form with one tool bar at its top.
struct TBarForm {
    explicit TBarForm(TEdgeBorders edges = ebTop, TImageList* images = nullptr) {
        form.setWindowTitle("Tool bar");
        bar = new TQVToolBar(&form);
        bar->SetEdgeBorders(edges);
        bar->SetImages(images);
    }
    TToolButton* Add(const std::string& caption, TToolButtonStyle style = TToolButtonStyle::tbsButton, int image = -1) {
        auto* button = new TToolButton(bar);
        button->SetStyle(style);
        button->SetCaption(caption);
        button->SetImageIndex(image);
        return button;
    }
    // Loaded, then skinned as a form shows; the bar as wide as its controls
    // and some room.
    void Finish(int extra = 20) {
        bar->Loaded();
        SkinFormToolbars(&form);
        bar->resize(bar->sizeHint().width() + ScaleForDpi(extra), bar->height());
        form.resize(bar->width(), bar->height());
    }
    TMyToolbarSkinMgr* Skin() { return form.findChild<TMyToolbarSkinMgr*>(); }
    QImage Grab(QWidget* w) { return w->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    QWidget form;
    TQVToolBar* bar;
};

// Bars in every look and button state, saved as pictures.
inline void SaveToolBarGallery() {
    using enum TToolButtonStyle;
    TImageList images24;
    FillImages(images24, IconSizeForDpi(24));
    TImageList images16;
    FillImages(images16, IconSizeForDpi(16));

    // Images left of the captions, as on the main window, in every state.
    {
        TBarForm f(ebTop | ebBottom, &images24);
        f.bar->SetShowCaptions(true);
        f.bar->SetList(true);
        TToolButton* idle = f.Add("Idle", tbsButton, 0);
        TToolButton* hot = f.Add("Hot", tbsButton, 1);
        TToolButton* pressed = f.Add("Pressed", tbsButton, 2);
        f.Add("", tbsSeparator);
        TToolButton* checked = f.Add("Checked", tbsCheck, 0);
        TToolButton* checkedHot = f.Add("Checked hot", tbsCheck, 1);
        f.Add("", tbsDivider);
        TToolButton* disabled = f.Add("Disabled", tbsButton, 2);
        TToolButton* disabledChecked = f.Add("Disabled checked", tbsCheck, 0);
        f.Add("", tbsSeparator);
        TToolButton* drop = f.Add("Drop-down", tbsDropDown, 1);
        TToolButton* dropHot = f.Add("Drop-down hot", tbsDropDown, 2);
        TToolButton* buttonDrop = f.Add("Button-drop", tbsButtonDrop, 0);
        TToolButton* buttonDropHot = f.Add("Save &All", tbsButtonDrop, 1);
        f.Finish();
        MakeHot(hot);
        pressed->setDown(true);
        checked->SetDown(true);
        checkedHot->SetDown(true);
        MakeHot(checkedHot);
        disabled->setEnabled(false);
        disabledChecked->SetDown(true);
        disabledChecked->setEnabled(false);
        MakeHot(dropHot);
        MakeHot(buttonDropHot);
        f.form.show();
        SaveScreenshot(&f.form, "list-bar");
        for (TToolButton* b : {idle, hot, pressed, checked, checkedHot, disabled, disabledChecked, drop, dropHot,
                               buttonDrop, buttonDropHot})
            SaveScreenshot(b, "state" + std::to_string(b->StateNumber()) + "-" + FileName(b->Caption()));
    }
    // Images above the captions, 16-pixel images.
    {
        TBarForm f(ebTop, &images16);
        f.bar->SetShowCaptions(true);
        f.Add("New", tbsButton, 0);
        TToolButton* hot = f.Add("Open", tbsButton, 1);
        f.Add("", tbsSeparator);
        f.Add("Find", tbsDropDown, 2);
        TToolButton* off = f.Add("Print", tbsButton, 0);
        f.Finish();
        MakeHot(hot);
        off->setEnabled(false);
        f.form.show();
        SaveScreenshot(&f.form, "images-above-captions");
    }
    // Images only, and captions only.
    {
        TBarForm f(ebTop, &images24);
        for (int i = 0; i < 3; ++i) f.Add("", tbsButton, i);
        TToolButton* hot = f.Add("", tbsButton, 0);
        f.Add("", tbsSeparator);
        f.Add("", tbsDropDown, 1);
        f.Finish();
        MakeHot(hot);
        f.form.show();
        SaveScreenshot(&f.form, "images-only");
    }
    {
        TBarForm f(ebTop);
        f.bar->SetShowCaptions(true);
        f.Add("Text Size +");
        f.Add("", tbsSeparator);
        TToolButton* hot = f.Add("Text Size -");
        f.Finish();
        MakeHot(hot);
        f.form.show();
        SaveScreenshot(&f.form, "captions-only");
    }
}

}  // namespace bvtest
