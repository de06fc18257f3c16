#include "shell/fonts.h"

// not built yet
float FontCursorX = 0.0f, FontCursorY = 0.0f;
uint8_t CurrentFont = 0;
uint8_t FontFlags = 0;
uint8_t FontColour[3] = {255, 255, 255};
float FontScaleX = 1.0f, FontScaleY = 1.0f;

// not built yet
int32_t LoadFont(const char*, uint8_t, int16_t, int16_t, int16_t) { return -1; }

// not built yet
void MapFontDigits(uint8_t) {}

// not built yet
int32_t GetFontHeight(int32_t) { return 0; }

// not built yet
void SetFontColour(uint8_t r, uint8_t g, uint8_t b) {
  FontColour[0] = r;
  FontColour[1] = g;
  FontColour[2] = b;
}

// not built yet
void SetFontScale(float x, float y) {
  FontScaleX = x;
  FontScaleY = y;
}

// not built yet
void SetFontCursor(float x, float y, uint8_t font, uint8_t flags) {
  FontCursorX = x;
  FontCursorY = y;
  CurrentFont = font;
  FontFlags = flags;
}

// not built yet
void SelectFont(uint8_t font) { CurrentFont = font; }

// not built yet
void ResetFontState() {}

// not built yet
void DrawFontString(const char*) {}

// not built yet
float GetStringWidth(const char*) { return 0.0f; }

// not built yet
float GetFontStringWidth(const char*, int32_t) { return 0.0f; }
