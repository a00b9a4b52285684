#include "foundation/clock.h"

#include <atomic>

namespace {
SystemClock g_systemClock;
std::atomic<Clock*> g_clock{&g_systemClock};
}  // namespace

Clock& Clock::shared() { return *g_clock.load(); }

void Clock::setShared(Clock* clock) { g_clock.store(clock ? clock : &g_systemClock); }
