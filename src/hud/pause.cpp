#include "hud/pause.h"

#include "shell/input.h"

// not built yet
int32_t GamePaused = 0;
static int32_t g_pending_pause = -1;  // -1: no request

// not built yet
void RequestPause(int32_t state) { g_pending_pause = state != 0 ? 1 : 0; }

// not built yet
void UpdatePause() {
  if (g_pending_pause < 0) return;
  GamePaused = g_pending_pause;
  g_pending_pause = -1;
}

// Until the menu exists, Escape closes it so that play can go on.
// not built yet
void HandlePauseMenuInput() {
  if (IsKeyJustPressed(DIK_ESCAPE)) RequestPause(0);
}

// not built yet
void DrawPauseMenu() {}
