#include "foundation/developer_log.h"

void DebugLog(std::string_view) {}

void DebugLogException(const std::exception&, std::string_view) {}
