#include "shell/loadingbar.h"

#include "core/calltrace.h"
#include "core/files.h"
#include "engine/screen3d.h"
#include "shell/draw2d.h"

int32_t LoadingBarEnabled = 0;
int32_t LoadingBarTotal = 0;
int32_t LoadingBarNextMark = 0;
int32_t LoadingBarLeft = 0, LoadingBarTop = 0, LoadingBarWidth = 0, LoadingBarHeight = 0;
float LoadingBarDrawnWidth = 0.0f;
uint8_t LoadingBarLevel = 0;

// What every read while the bar is on ends with.
static void DrawLoadingBarWhenDue() {
  if (LoadingBytesRead > LoadingBarNextMark && LoadingBarEnabled == 1) DrawLoadingBar();
}

void StartLoadingBar(int32_t total, int32_t left, int32_t top, int32_t width, int32_t height) {
  LoadingBarTotal = total;
  LoadingBarLeft = left;
  LoadingBarTop = top;
  LoadingBarWidth = width;
  LoadingBarHeight = height;
  LoadingBytesRead = 0;
  LoadingBarNextMark = LOADING_BAR_STEP;
  LoadingBarEnabled = 1;
  ReadProgressHook = DrawLoadingBarWhenDue;
}

void StopLoadingBar() {
  LoadingBarEnabled = 0;
  ReadProgressHook = nullptr;
}

void DrawLoadingBar() {
  if (LoadingBytesRead >= LoadingBarTotal) return;
  // The next mark counts from where this read brought the count, not from the old mark.
  LoadingBarNextMark = LoadingBytesRead + LOADING_BAR_STEP;
  if (LoadingBarNextMark > LoadingBarTotal || LoadingBarNextMark < LoadingBytesRead)
    LoadingBarNextMark = LoadingBarTotal;
  float progress =
      LoadingBytesRead <= 0 ? 0.0f : static_cast<float>(LoadingBytesRead) / static_cast<float>(LoadingBarTotal);
  uint8_t level = static_cast<uint8_t>(static_cast<int32_t>(255.0f * progress));
  // A whole frame holding only the bar: while a level loads the frame clears
  // only depth, so the loading screen stays visible around it.
  LoadingBarDrawnWidth = progress * static_cast<float>(LoadingBarWidth);
  LoadingBarLevel = level;
  // Traced: the bar's frame is a step of the game start that loads the level.
  TRACE_CALL(Begin3DFrame());
  TRACE_CALL(DrawShadedRect(static_cast<float>(LoadingBarLeft), static_cast<float>(LoadingBarTop),
                            LoadingBarDrawnWidth, static_cast<float>(LoadingBarHeight),
                            255, 0, 0,           // top left
                            0, level, 0,         // bottom right
                            0, 0, 255,           // bottom left
                            level, level, 0));   // top right
  TRACE_CALL(End3DFrame());
}
