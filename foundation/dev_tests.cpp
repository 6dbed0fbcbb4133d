/*
 * Answers the developer checks, with only IsDevPC looking at the machine.
 */
#include "foundation/dev_tests.h"

#include "foundation/module_startup.h"

bool IsDevPC() { return DevMachineFilesExist(); }

bool IsIdeRunning() { return false; }

void OfferEmbedDebugInfo(bool /*offerNow*/) {}
