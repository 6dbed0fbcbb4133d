#include "controls/form_skins.h"

#include <QWidget>

#include "controls/menu_skin.h"

void SkinFormMenus(QWidget* form, bool) {
    if (form == nullptr) return;
    // One manager per form, kept for the form's life.
    auto* manager = form->findChild<TMyMenuSkinMgr*>(QString(), Qt::FindDirectChildrenOnly);
    if (manager == nullptr) manager = new TMyMenuSkinMgr(form);
    manager->SetColors();
    manager->HookFormMenus();
}

void SkinFormToolbars(QWidget*, bool) {}
