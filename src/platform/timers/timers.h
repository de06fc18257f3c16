// Multimedia timers: the system timer resolution, and one-shot or periodic
// events that call a procedure when their delay has passed.
//
// sdl: the procedures run on one timer thread, concurrently with the game.
// headless: they run on the game thread, from the virtual clock, when it moves
// past their deadline; a run of the clock fires them in deadline order, so a
// test that drives the clock sees the same calls every time.
#pragma once

#include <cstdint>

constexpr uint32_t TIMERR_NOERROR = 0;
constexpr uint32_t TIMERR_NOCANDO = 97;

// Event kinds.
constexpr uint32_t TIME_ONESHOT = 0;
constexpr uint32_t TIME_PERIODIC = 1;

// Longest delay or period an event accepts, in ms.
constexpr uint32_t TIMER_MAX_DELAY_MS = 1000000;

// Called when an event fires: its id, then a message (0), the user value and two zeros.
using TimerEventProc = void (*)(uint32_t timer_id, uint32_t message, uintptr_t user, uintptr_t reserved1,
                                uintptr_t reserved2);

// Asks for a timer resolution of `period_ms` (1..1000): TIMERR_NOERROR or TIMERR_NOCANDO.
uint32_t timeBeginPeriod(uint32_t period_ms);
// Ends one timeBeginPeriod; TIMERR_NOCANDO when none is in force.
uint32_t timeEndPeriod(uint32_t period_ms);

// Starts an event firing after `delay_ms` (0..TIMER_MAX_DELAY_MS), once or
// every `delay_ms` after that (periodic, at least 1 ms); `resolution_ms` is
// accepted and not needed. Returns its id, never 0, or 0 on failure (no
// procedure, a delay out of range, no room). A fired one-shot event is gone.
uint32_t timeSetEvent(uint32_t delay_ms, uint32_t resolution_ms, TimerEventProc proc, uintptr_t user, uint32_t kind);

// Stops an event: TIMERR_NOERROR, or TIMERR_NOCANDO when no event has that id.
// On the sdl back end, when the event's procedure is running at that moment,
// waits for it to return (except when called from the procedure itself).
uint32_t timeKillEvent(uint32_t timer_id);
