// Time stamps that are unique within the process, for file names.

#include <chrono>
#include <cstdio>
#include <ctime>

#include "foundation/module_startup.h"
#include "foundation/string_routines.h"

std::string UniqueTimestamp(std::string_view prefix) {
    TMyLockGuard guard(MyToolLock());
    int& counter = MyToolTimestampCounter();
    ++counter;
    if (counter > 999999) counter = 1;

    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t secs = system_clock::to_time_t(now);
    const int millis =
        static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    std::tm local{};
    ::localtime_r(&secs, &local);

    // 17 digits of fixed width, so the counter after them cannot run into them.
    char digits[64];
    std::snprintf(digits, sizeof digits, "%04d%02d%02d%02d%02d%02d%03d%d",
                  local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                  local.tm_min, local.tm_sec, millis, counter);
    std::string out(prefix);
    out.append(digits);
    return out;
}
