// The loading bar: while a level loads, the file reader's count of bytes moves
// a shaded bar across the loading screen, one frame holding only the bar each
// time the count passes a mark.
#pragma once

#include <cstdint>

extern int32_t LoadingBarEnabled;   // 1 between StartLoadingBar and StopLoadingBar
extern int32_t LoadingBarTotal;     // bytes the current load is expected to read
extern int32_t LoadingBarNextMark;  // LoadingBytesRead value past which the bar is drawn again
extern int32_t LoadingBarLeft, LoadingBarTop, LoadingBarWidth, LoadingBarHeight;  // screen pixels
extern float LoadingBarDrawnWidth;  // width of the last bar drawn (progress x bar width)
extern uint8_t LoadingBarLevel;     // colour level 255 x progress of the last bar drawn

constexpr int32_t LOADING_BAR_STEP = 0x20000;  // redraw about every 128 KB

// Stores the expected total and the bar rectangle, resets the count (LoadingBytesRead,
// core/files.h), arms the first mark and has every ReadFileProgress after it
// redraw the bar when the count passes the mark.
void StartLoadingBar(int32_t total, int32_t left, int32_t top, int32_t width, int32_t height);
void StopLoadingBar();
// One frame holding only the bar; the file reader's hook calls it when a mark is passed.
void DrawLoadingBar();
