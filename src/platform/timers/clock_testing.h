// Test hooks of the clock: the headless virtual clock set, held, stepped and listened to.
#pragma once

#include <cstdint>

// Headless: `listener` is called with the new time each time the virtual clock moves.
void SetVirtualClockListener(void (*listener)(uint32_t now_ms));

// Headless: sets the virtual time (the listener is called).
void SetVirtualClock(uint32_t now_ms);

// Headless: how far each timeGetTime read moves the clock (default 1; 0 holds it).
void SetVirtualClockStep(uint32_t ms_per_read);
