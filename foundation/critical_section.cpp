/*
 * Changes depth_ only while inner_ is held, so the plain int needs no atomic.
 */
#include "foundation/critical_section.h"

void TMyCriticalSection::Enter() {
    inner_.lock();
    ++depth_;
}

void TMyCriticalSection::Leave() {
    --depth_;
    inner_.unlock();
}
