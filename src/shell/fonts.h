// Bitmap fonts: four slots of glyphs from texture areas.
#pragma once

#include <cstdint>

// FontFlags.
enum : uint8_t {
  FONT_CENTRE = 0x1,
  FONT_RIGHT = 0x2,
  FONT_ADDITIVE = 0x4,
  FONT_TRANSLUCENT = 0x8,
  FONT_DARKEN = 0x10,
  FONT_RAISE = 0x20,
};

extern float FontCursorX, FontCursorY;  // pen position in screen pixels
extern uint8_t CurrentFont;
extern uint8_t FontFlags;
extern uint8_t FontColour[3];
extern float FontScaleX, FontScaleY;

// Fills a slot; the page of the last glyph found, -1 when none was found.
int32_t LoadFont(const char* prefix, uint8_t slot, int16_t spacing, int16_t missingAdvance, int16_t palette);
// Copies the glyphs of codes 0..9 onto '0'..'9'.
void MapFontDigits(uint8_t slot);
int32_t GetFontHeight(int32_t slot);
void SetFontColour(uint8_t r, uint8_t g, uint8_t b);
void SetFontScale(float x, float y);
void SetFontCursor(float x, float y, uint8_t font, uint8_t flags);
void SelectFont(uint8_t font);
void ResetFontState();
// Draws at the cursor and advances it.
void DrawFontString(const char* text);
float GetStringWidth(const char* text);
float GetFontStringWidth(const char* text, int32_t slot);
