// Bitmap fonts: four slots of glyphs from texture areas.
//
// A glyph is the texture area named by the font's prefix and the character
// code in decimal ("FONT65" is the game font's capital A). A small drawing
// state (cursor, font, flags, colour, scale) is set first; DrawFontString then
// draws a string at the cursor and advances it. While the front end's 2D mode
// is on, glyphs are copied into its 8-bit frame buffer; otherwise each glyph is
// a textured quad through GlideTable.
//
// Inside a string, "^^" and a digit 0..3 switch to that font slot for good;
// any other "^^" is drawn as ordinary characters.
#pragma once

#include <cstdint>

// FontFlags.
enum : uint8_t {
  FONT_CENTRE = 0x1,       // the cursor first moves left by half the string's width
  FONT_RIGHT = 0x2,        // the cursor first moves left by the string's width; wins over FONT_CENTRE
  FONT_ADDITIVE = 0x4,     // blend one, one; wins over the two below
  FONT_TRANSLUCENT = 0x8,  // blend source alpha with vertex alpha 128; in 2D a half-and-half mix
  FONT_DARKEN = 0x10,      // blend zero, one minus source colour (white glyphs cut black shapes)
  FONT_RAISE = 0x20,       // y is the glyphs' bottom line: drawn one (unscaled) font height higher
};

constexpr int32_t FONT_SLOT_COUNT = 4;

struct GlyphRecord {
  uint16_t present;  // 1 when the glyph exists
  uint16_t page;     // texture page
  uint8_t x, y;      // top-left texel on the page
  uint8_t w, h;      // size in texels; an area of size 0 reads as 255
};

struct FontRecord {
  int16_t palette;         // palette slot of the font's page in 3D
  int16_t spacing;         // added to every present glyph's width when advancing
  int16_t missingAdvance;  // advance of a character without a glyph
  GlyphRecord glyphs[256];  // by character code (unsigned byte)
};

extern FontRecord Fonts[FONT_SLOT_COUNT];

extern float FontCursorX, FontCursorY;  // pen position in screen pixels; y is the glyphs' top
extern uint8_t CurrentFont;             // a slot out of range draws with slot 0
extern uint8_t FontFlags;
extern uint8_t FontColour[3];
extern float FontScaleX, FontScaleY;    // screen pixels per texel

// Fills a slot; the page of the last glyph found (highest code), -1 when none
// was found or the slot is out of range.
int32_t LoadFont(const char* prefix, uint8_t slot, int16_t spacing, int16_t missingAdvance, int16_t palette);
// Copies the glyphs of codes 0..9 onto '0'..'9'.
void MapFontDigits(uint8_t slot);
// The height of the first present glyph in code order; 0 when there is none.
int32_t GetFontHeight(int32_t slot);
void SetFontColour(uint8_t r, uint8_t g, uint8_t b);
void SetFontScale(float x, float y);
void SetFontCursor(float x, float y, uint8_t font, uint8_t flags);
void SelectFont(uint8_t font);
// Every drawing-state global to its reset value (cursor 0, 0, font 0, no
// flags, white, scale 1).
void ResetFontState();
// Draws at the cursor and advances it; the cursor ends behind the last character.
void DrawFontString(const char* text);
// Width in texels in CurrentFont: w + spacing for present glyphs, the missing
// advance for others; unscaled, and "^^" switches count as ordinary characters.
float GetStringWidth(const char* text);
float GetFontStringWidth(const char* text, int32_t slot);
// One glyph: in 2D mode a blit of the page rectangle (u, v, w, h) to (x, y);
// in 3D a quad of (w - 0.5) x scale pixels in the blend FontFlags choose,
// clipped to the screen (nothing when the page is not resident).
void DrawGlyphQuad(float x, float y, float scaleX, float scaleY, float u, float v, float w, float h,
                   int32_t page, uint8_t r, uint8_t g, uint8_t b);
// The same, always opaque with alpha 255 (in 2D mode FONT_TRANSLUCENT still
// picks the mixed copy).
void DrawOpaqueSpriteQuad(float x, float y, float scaleX, float scaleY, float u, float v, float w, float h,
                          int32_t page, uint8_t r, uint8_t g, uint8_t b);
