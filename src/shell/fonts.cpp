/*
 * Turns strings into glyph quads or sprite copies, steered by drawing state that lasts from one
 * string to the next. LoadFont fills a slot of Fonts from texture areas, the setters write cursor,
 * font, flags, colour and scale, and DrawFontString walks the text, passing present glyphs to
 * DrawGlyphQuad and moving the cursor. Both public quad calls end in DrawQuad, which blits while
 * FrontEnd2DActive is set and otherwise clips a textured quad and sends it through GlideTable. A
 * slot has to be loaded before its text shows.
 */
#include "shell/fonts.h"

#include <cmath>
#include <cstdio>

#include "engine/glide.h"
#include "engine/screen3d.h"
#include "engine/texcache.h"
#include "frontend/frontend.h"
#include "frontend/sprites.h"
#include "shell/draw2d.h"
#include "world/textures.h"

// A slot still zeroed has no present glyph and a missing advance of 0, so its text draws nothing
// and leaves the cursor in place.
FontRecord Fonts[FONT_SLOT_COUNT] = {};

float FontCursorX = 0.0f, FontCursorY = 0.0f;
uint8_t CurrentFont = 0;
uint8_t FontFlags = 0;
uint8_t FontColour[3] = {255, 255, 255};
float FontScaleX = 1.0f, FontScaleY = 1.0f;

namespace {

// The slot a font number draws with: slot 0 stands in for any number out of range.
int32_t DrawnSlot(int32_t slot) { return slot >= 0 && slot < FONT_SLOT_COUNT ? slot : 0; }

const FontRecord& FontInSlot(int32_t slot) { return Fonts[DrawnSlot(slot)]; }

// "^^" and a digit 0..3 at `text`: the slot it switches to, else -1. The third
// character is read only when the second is a caret, so the string's end is
// never passed.
int32_t FontSwitchAt(const char* text) {
  if (text[0] != '^' || text[1] != '^') return -1;
  // After a failed match the caller consumes one caret and tests again, so "^^^2" draws one caret
  // and then switches to slot 2.
  if (text[2] < '0' || text[2] >= '0' + FONT_SLOT_COUNT) return -1;
  return text[2] - '0';
}

// Unscaled: a glyph 12 wide with spacing -2 advances 10. Drawing and both measuring functions
// share this, which keeps their widths in step.
float GlyphAdvance(const FontRecord& font, uint8_t code) {
  const GlyphRecord& glyph = font.glyphs[code];
  return glyph.present ? static_cast<float>(glyph.w + font.spacing) : static_cast<float>(font.missingAdvance);
}

// What DrawFontString's alignment measures: scaled, with the font switches.
float MeasureDrawnWidth(const char* text) {
  // Switches are followed in a local copy, because DrawFontString still has to start drawing in
  // the unchanged CurrentFont.
  int32_t slot = CurrentFont;
  float width = 0.0f;
  for (const char* p = text; *p != '\0';) {
    const int32_t next = FontSwitchAt(p);
    if (next >= 0) {
      slot = next;
      p += 3;
      continue;
    }
    width += GlyphAdvance(FontInSlot(slot), static_cast<uint8_t>(*p)) * FontScaleX;
    ++p;
  }
  return width;
}

float MeasureSlotWidth(const char* text, int32_t slot) {
  if (text == nullptr) return 0.0f;
  const FontRecord& font = FontInSlot(slot);
  float width = 0.0f;
  for (const char* p = text; *p != '\0'; ++p) width += GlyphAdvance(font, static_cast<uint8_t>(*p));
  return width;
}

// Truncation toward zero of a coordinate that fits the frame buffer's range.
bool TruncateToInt(float value, int32_t* out) {
  // Written as a negated range test so that NaN fails too; converting NaN or a value beyond
  // int32_t would be undefined.
  if (!(value > -1.0e9f && value < 1.0e9f)) return false;
  *out = static_cast<int32_t>(value);
  return true;
}

void BlitGlyph(float x, float y, float u, float v, float w, float h, int32_t page) {
  int32_t ix, iy, iu, iv, iw, ih;
  // One unusable value drops the whole glyph. Scale and colour are not passed in, so the copy
  // keeps its size in texels.
  if (!TruncateToInt(x, &ix) || !TruncateToInt(y, &iy) || !TruncateToInt(u, &iu) || !TruncateToInt(v, &iv) ||
      !TruncateToInt(w, &iw) || !TruncateToInt(h, &ih))
    return;
  if (FontFlags & FONT_TRANSLUCENT)
    BlitSpriteBlended(ix, iy, page, iu, iv, iw, ih);
  else
    BlitSpriteKeyed(ix, iy, page, iu, iv, iw, ih);
}

// One axis of a quad: screen from `start` over `extent` pixels, texels from
// `texStart` over `texExtent`, cut to 0..`limit`. False when nothing is left.
struct QuadSpan {
  float start, end, texStart, texEnd;
};

// Works in fractions of the span, so screen and texels are cut alike. Start -10, extent 40, texels
// 5 over 20, limit 640: t0 is 0.25 and t1 is 1, giving screen 0..30 and texels 10..25.
bool ClipQuadSpan(float start, float extent, float texStart, float texExtent, float limit, QuadSpan* span) {
  // A zero extent would divide by zero below; NaN passes the first test and is caught by isfinite.
  if (!(extent != 0.0f) || !std::isfinite(start) || !std::isfinite(extent)) return false;
  const float a = (0.0f - start) / extent, b = (limit - start) / extent;
  // Taking the smaller and larger of a and b lets a negative extent, a mirrored quad, clip
  // correctly as well.
  const float t0 = std::fmax(0.0f, std::fmin(a, b)), t1 = std::fmin(1.0f, std::fmax(a, b));
  if (!(t0 < t1)) return false;
  span->start = start + t0 * extent;
  span->end = start + t1 * extent;
  span->texStart = texStart + t0 * texExtent;
  span->texEnd = texStart + t1 * texExtent;
  return true;
}

void SendGlyphBlend(bool opaque) {
  // The order of the tests sets which flag wins when several are set; opaque skips them all and
  // reaches mode 0.
  if (!opaque && (FontFlags & FONT_ADDITIVE)) {
    SetBlendMode2D(3);
  } else if (!opaque && (FontFlags & FONT_TRANSLUCENT)) {
    GlideTable.grAlphaBlendFunction(GR_BLEND_SRC_ALPHA, GR_BLEND_ONE_MINUS_SRC_ALPHA, GR_BLEND_ONE, GR_BLEND_ZERO);
    // Scales the constant colour's alpha by the vertex alpha, which is how the 128 set in DrawQuad
    // takes effect.
    GlideTable.grAlphaCombine(GR_COMBINE_FUNCTION_SCALE_OTHER, GR_COMBINE_FACTOR_LOCAL, GR_COMBINE_LOCAL_ITERATED,
                              GR_COMBINE_OTHER_CONSTANT, FXFALSE);
    // A value no other drawer uses: every later drawer sends its own blend and
    // alpha state again.
    AlphaTestState = 0x80;
    CurrentBlendMode = 0x80;
  } else if (!opaque && (FontFlags & FONT_DARKEN)) {
    SetBlendMode2D(2);
  } else {
    SetBlendMode2D(0);
  }
}

void DrawQuad(float x, float y, float scaleX, float scaleY, float u, float v, float w, float h, int32_t page,
              uint8_t r, uint8_t g, uint8_t b, bool opaque) {
  if (FrontEnd2DActive) {
    BlitGlyph(x, y, u, v, w, h, page);
    return;
  }
  // Half a texel in on the near edges; the far edges stop at the glyph's edge.
  const float insetW = w - 0.5f, insetH = h - 0.5f;
  QuadSpan across, down;
  if (!ClipQuadSpan(x, insetW * scaleX, u + 0.5f, insetW, static_cast<float>(Screen3DWidth), &across) ||
      !ClipQuadSpan(y, insetH * scaleY, v + 0.5f, insetH, static_cast<float>(Screen3DHeight), &down))
    return;
  const float k = Vertex2DDepth();
  const float alpha = !opaque && (FontFlags & FONT_TRANSLUCENT) ? 128.0f : 255.0f;
  // The four arrays share one corner order: top left, top right, bottom right, bottom left.
  // Changing one alone would twist the quad or its texture.
  const float sx[4] = {across.start, across.end, across.end, across.start};
  const float sy[4] = {down.start, down.start, down.end, down.end};
  const float ts[4] = {across.texStart, across.texEnd, across.texEnd, across.texStart};
  const float tt[4] = {down.texStart, down.texStart, down.texEnd, down.texEnd};
  GrVertex vertices[4] = {};
  for (int i = 0; i < 4; ++i) {
    GrVertex& vertex = vertices[i];
    vertex.x = sx[i];
    vertex.y = sy[i];
    vertex.r = r;
    vertex.g = g;
    vertex.b = b;
    vertex.a = alpha;
    vertex.oow = k;
    // Glide takes texture coordinates already multiplied by 1/w, so they must use the same k as
    // oow.
    vertex.tmuvtx[0].sow = ts[i] * k;
    vertex.tmuvtx[0].tow = tt[i] * k;
  }
  // Bound before the combine and blend calls, so a page that cannot be bound costs no further
  // state changes.
  if (!BindTexturePage(page)) return;
  SetColorCombine2D(COLOR_COMBINE_TEXTURE);
  SendGlyphBlend(opaque);
  GlideTable.grDrawPolygonVertexList(4, vertices);
}

}  // namespace

int32_t LoadFont(const char* prefix, uint8_t slot, int16_t spacing, int16_t missingAdvance, int16_t palette) {
  if (slot >= FONT_SLOT_COUNT) return -1;
  FontRecord& font = Fonts[slot];
  int32_t page = -1;
  for (int32_t code = 0; code < 256; ++code) {
    char name[32];
    std::snprintf(name, sizeof name, "%s%d", prefix != nullptr ? prefix : "", code);
    GlyphRecord& glyph = font.glyphs[code];
    const TextureArea* area = FindTextureArea(name);
    if (area == nullptr) {
      // Clearing the mark matters when a slot is loaded again: a glyph of the earlier font would
      // otherwise remain drawable.
      glyph.present = 0;
      continue;
    }
    glyph.present = 1;
    glyph.page = area->page;
    glyph.x = area->x;
    glyph.y = area->y;
    glyph.w = area->width != 0 ? area->width : 255;
    glyph.h = area->height != 0 ? area->height : 255;
    page = area->page;
  }
  font.palette = palette;
  font.spacing = spacing;
  font.missingAdvance = missingAdvance;
  return page;
}

void MapFontDigits(uint8_t slot) {
  if (slot >= FONT_SLOT_COUNT) return;
  // Has to follow LoadFont, which rewrites all 256 codes. The glyph of code 7 lands on '7', code
  // 55; an absent source makes the digit absent too.
  for (int32_t d = 0; d < 10; ++d) Fonts[slot].glyphs['0' + d] = Fonts[slot].glyphs[d];
}

// An out-of-range slot gives 0 here rather than falling back to slot 0, so DrawFontString passes
// its slot through DrawnSlot first.
int32_t GetFontHeight(int32_t slot) {
  if (slot < 0 || slot >= FONT_SLOT_COUNT) return 0;
  for (const GlyphRecord& glyph : Fonts[slot].glyphs)
    if (glyph.present) return glyph.h;
  return 0;
}

void SetFontColour(uint8_t r, uint8_t g, uint8_t b) {
  FontColour[0] = r;
  FontColour[1] = g;
  FontColour[2] = b;
}

void SetFontScale(float x, float y) {
  FontScaleX = x;
  FontScaleY = y;
}

// The font number is stored unchecked; the range is applied when a glyph is looked up.
void SetFontCursor(float x, float y, uint8_t font, uint8_t flags) {
  FontCursorX = x;
  FontCursorY = y;
  CurrentFont = font;
  FontFlags = flags;
}

void SelectFont(uint8_t font) { CurrentFont = font; }

void ResetFontState() {
  FontCursorX = 0.0f;
  FontCursorY = 0.0f;
  CurrentFont = 0;
  FontFlags = 0;
  SetFontColour(255, 255, 255);
  SetFontScale(1.0f, 1.0f);
}

void DrawFontString(const char* text) {
  if (text == nullptr) return;
  const bool in3D = FrontEnd2DActive == 0;
  int32_t depthMask = 0;
  if (in3D) {
    SetTexturePalette(FontInSlot(CurrentFont).palette);
    // The previous mask is kept and put back after the last character, so text leaves later 3D
    // drawing its own depth setting.
    depthMask = SetDepthMask(0);
  }
  if (FontFlags & (FONT_RIGHT | FONT_CENTRE)) {
    const float width = MeasureDrawnWidth(text);
    // Moves the real cursor, once. With the cursor at 100 and a width of 40, centred text runs
    // from 80 to 120 and right-aligned text from 60 to 100, where the cursor ends.
    FontCursorX -= (FontFlags & FONT_RIGHT) ? width : width / 2.0f;
  }
  const bool raise = (FontFlags & FONT_RAISE) != 0;
  // Raised by the height of the font the glyphs really come from.
  float y = FontCursorY - (raise ? static_cast<float>(GetFontHeight(DrawnSlot(CurrentFont))) : 0.0f);
  for (const char* p = text; *p != '\0';) {
    const int32_t next = FontSwitchAt(p);
    if (next >= 0) {
      CurrentFont = static_cast<uint8_t>(next);
      p += 3;
      // Recomputed from FontCursorY, which stays unchanged, so raises do not add up and fonts of
      // different heights share a bottom line.
      if (raise) y = FontCursorY - static_cast<float>(GetFontHeight(next));
      continue;
    }
    const FontRecord& font = FontInSlot(CurrentFont);
    // The cast keeps codes above 127 from becoming negative indexes where char is signed.
    const uint8_t code = static_cast<uint8_t>(*p++);
    const GlyphRecord& glyph = font.glyphs[code];
    if (glyph.present)
      DrawGlyphQuad(FontCursorX, y, FontScaleX, FontScaleY, glyph.x, glyph.y, glyph.w, glyph.h, glyph.page,
                    FontColour[0], FontColour[1], FontColour[2]);
    // Runs for missing glyphs too, and must match the step in MeasureDrawnWidth or aligned text
    // would miss its mark.
    FontCursorX += GlyphAdvance(font, code) * FontScaleX;
  }
  if (in3D) SetDepthMask(depthMask);
}

float GetStringWidth(const char* text) { return MeasureSlotWidth(text, CurrentFont); }

float GetFontStringWidth(const char* text, int32_t slot) { return MeasureSlotWidth(text, slot); }

void DrawGlyphQuad(float x, float y, float scaleX, float scaleY, float u, float v, float w, float h, int32_t page,
                   uint8_t r, uint8_t g, uint8_t b) {
  DrawQuad(x, y, scaleX, scaleY, u, v, w, h, page, r, g, b, false);
}

void DrawOpaqueSpriteQuad(float x, float y, float scaleX, float scaleY, float u, float v, float w, float h,
                          int32_t page, uint8_t r, uint8_t g, uint8_t b) {
  DrawQuad(x, y, scaleX, scaleY, u, v, w, h, page, r, g, b, true);
}
