#include "controls/form_skins.h"

#include <QWidget>

#include "controls/menu_skin.h"
#include "controls/toolbar_skin.h"

void SkinFormMenus(QWidget* form, bool) {
    if (form == nullptr) return;
    // One manager per form, kept for the form's life.
    auto* manager = form->findChild<TMyMenuSkinMgr*>(QString(), Qt::FindDirectChildrenOnly);
    if (manager == nullptr) manager = new TMyMenuSkinMgr(form);
    manager->SetColors();
    manager->HookFormMenus();
}

void SkinFormToolbars(QWidget* form, bool) {
    if (form == nullptr) return;
    // One manager per form, kept from the first show on.
    auto* manager = form->findChild<TMyToolbarSkinMgr*>(QString(), Qt::FindDirectChildrenOnly);
    if (manager != nullptr)
        manager->SetColors();
    else
        manager = new TMyToolbarSkinMgr(form);
    manager->HookFormToolbars();
}
