// The game loop: one pass runs the fixed 20 ms logic ticks that real time asks
// for (at most ten) and then draws one frame while the window is active.
#pragma once

#include <cstdint>

// GameExitAction: what RunGame does after EndGame.
enum : int32_t {
  GAME_EXIT_LEAVE = 1,
  GAME_EXIT_QUIT = 2,
  GAME_EXIT_RESTART = 3,
  GAME_EXIT_REPLAY = 4,
  GAME_EXIT_DIRECTOR_REPLAY = 5,
  GAME_EXIT_TRAINING = 6,
};

constexpr uint32_t GAME_TICK_MS = 20;
constexpr int32_t MAX_TICKS_PER_PASS = 10;
constexpr int32_t SINK_COUNTDOWN_TICKS = 180;

extern int32_t GameRunning;      // 1 while a game runs; any tick may clear it
extern int32_t GameExitAction;   // GAME_EXIT_*
extern int32_t GameTicks;        // logic ticks of the current game (not during fly-bys)
extern int32_t RenderedFrames;   // frames drawn in the current game
extern int32_t WarmUpPass;       // 1 during the two warm-up passes
extern uint32_t TickBaseTime;    // timeGetTime at which the last counted whole tick began
extern int32_t ElapsedTicks;     // sum of the tick counts WaitForGameTicks returned
extern int32_t SinkCountdown;    // ticks left once the player's car has sunk

// One pass of the game loop.
void RunGameFrame();
// One logic tick; one render frame.
void UpdateGameTick();
void RenderGameFrame();
// Waits until at least one tick (or FrameLockDivisor ticks) has passed; 1..10.
int32_t WaitForGameTicks(int32_t unused);
// The in-game keys that are not car controls.
void HandleGameKeys();
void HandleCameraKeys();
// The "%dfps" debug line.
void PrintGameFps();
// Game start: clears PrintGameFps's counters; the refresh-rate line's counters.
void ResetGameFpsCounter();
void ResetRefreshRateCounters();

// The "%d Hz, %d FPS." debug line and a countdown of spare ticks: nothing in the
// game reads them; game start resets their state (ResetRefreshRateCounters,
// SetSpareCountdown), so they stay with it.
void PrintRefreshRateLine();
int32_t TakeSpareCountdown();
void SetSpareCountdown(int32_t ticks);
