#include "controls/form_skins.h"

void SkinFormMenus(QWidget*, bool) {}

void SkinFormToolbars(QWidget*, bool) {}
