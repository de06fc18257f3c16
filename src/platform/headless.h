// Inside the platform layer: the headless back end's virtual clock.
#pragma once

#include <cstdint>

// The virtual time, without moving it.
uint32_t VirtualClockNow();
// A read of the clock: the time now, after which the clock moves on by its step.
uint32_t VirtualClockRead();
