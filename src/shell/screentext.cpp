/*
 * Draws strings through the font layer, placing them either at 640 x 480 virtual positions or at
 * real screen pixels, both pulled toward the screen centre by ViewSize. Each draw resets the font
 * state, sets scale, colour and cursor, and only then draws the string. The colour comes from the
 * shared TextColour, so callers set or fade it before drawing.
 */
#include "shell/screentext.h"

#include "engine/screen3d.h"
#include "shell/fonts.h"

uint8_t TextColour[3] = {};
uint8_t TextFadeTarget[3] = {};
int32_t TextFadeFrames = 0;
int32_t TextFadeCounter = 0;
// Stays -1 until LoadGameFonts stores the result for slot 0; the result for slot 1 is not kept.
int32_t FontPage = -1;

void LoadGameFonts() {
  FontPage = LoadFont("FONT", 0, -1, 5, 24);
  LoadFont("BIG", 1, -1, 5, 24);
  MapFontDigits(1);
}

void SetTextColour(uint8_t r, uint8_t g, uint8_t b) {
  TextColour[0] = r;
  TextColour[1] = g;
  TextColour[2] = b;
}

void StartTextColourFade(uint8_t r, uint8_t g, uint8_t b, int32_t steps) {
  TextFadeTarget[0] = r;
  TextFadeTarget[1] = g;
  TextFadeTarget[2] = b;
  TextFadeFrames = steps > 0 ? steps : 0;
  TextFadeCounter = 0;
}

// Once the fade has landed, every further call writes the target over TextColour again and returns
// 1.
int32_t StepTextColourFade() {
  if (TextFadeCounter >= TextFadeFrames) {
    SetTextColour(TextFadeTarget[0], TextFadeTarget[1], TextFadeTarget[2]);
    return 1;
  }
  for (int i = 0; i < 3; ++i) {
    const int64_t channel = TextColour[i];
    // The counter starts at 0, so the first step moves nothing. From 0 to 100 in 4 steps the
    // channel reads 0, 25, 62, 90, and the fifth call lands on 100. The check above also keeps a
    // zero TextFadeFrames out of this division.
    const int64_t moved = (TextFadeTarget[i] - channel) * TextFadeCounter / TextFadeFrames;
    TextColour[i] = static_cast<uint8_t>(channel + moved);
  }
  ++TextFadeCounter;
  return 0;
}

float ScaleScreenX(float x) {
  const float w = static_cast<float>(Screen3DWidth);
  // At width 1280 and ViewSize 0.5, x = 160 gives 640 + (320 - 640) * 0.5 = 480.
  return w / 2.0f + (x * w / 640.0f - w / 2.0f) * ViewSize;
}

float ScaleScreenY(float y) {
  const float h = static_cast<float>(Screen3DHeight);
  return h / 2.0f + (y * h / 480.0f - h / 2.0f) * ViewSize;
}

void DrawScreenText(float x, float y, const char* text, int32_t font, int32_t flags) {
  ResetFontState();
  SetFontScale(static_cast<float>(Screen3DWidth) / 640.0f * ViewSize,
               static_cast<float>(Screen3DHeight) / 480.0f * ViewSize);
  SetFontColour(TextColour[0], TextColour[1], TextColour[2]);
  SetFontCursor(ScaleScreenX(x), ScaleScreenY(y), static_cast<uint8_t>(font), static_cast<uint8_t>(flags));
  DrawFontString(text);
}

void DrawShadowedText(int32_t x, int32_t y, const char* text, int32_t font, int32_t flags, int32_t r, int32_t g,
                      int32_t b) {
  const int32_t offset = font == 0 ? 2 : 3;
  const float fx = static_cast<float>(x), fy = static_cast<float>(y);
  SetTextColour(255, 255, 255);
  // Both darkening passes come before the additive one, so the colour is added onto already
  // darkened pixels.
  DrawScreenText(fx, fy, text, font, flags | FONT_DARKEN);
  DrawScreenText(static_cast<float>(x + offset), static_cast<float>(y + offset), text, font, flags | FONT_DARKEN);
  SetTextColour(static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b));
  DrawScreenText(fx, fy, text, font, flags | FONT_ADDITIVE);
}

static int32_t BlendTextFlags(int32_t blend) {
  return blend == -1 ? FONT_DARKEN : blend == 1 ? FONT_ADDITIVE : 0;
}

void DrawBlendedText(float x, float y, const char* text, int32_t font, int32_t blend) {
  DrawScreenText(x, y, text, font, BlendTextFlags(blend));
}

void DrawCentredBlendedText(float y, const char* text, int32_t font, int32_t blend) {
  // 320 is the virtual middle, which ScaleScreenX maps to the screen's centre at any ViewSize.
  DrawScreenText(320.0f, y, text, font, BlendTextFlags(blend) | FONT_CENTRE);
}

static void DrawScaledTextAt(float x, float y, float scaleX, float scaleY, const char* text, uint8_t flags) {
  // Integer halves, so that odd screen sizes put the centre on a whole pixel.
  const float hw = static_cast<float>(Screen3DWidth / 2), hh = static_cast<float>(Screen3DHeight / 2);
  ResetFontState();
  SetFontScale(scaleX * ViewSize, scaleY * ViewSize);
  SetFontColour(TextColour[0], TextColour[1], TextColour[2]);
  SetFontCursor(hw + (x - hw) * ViewSize, hh + (y - hh) * ViewSize, 0, flags);
  DrawFontString(text);
}

void DrawScaledText(float x, float y, float scaleX, float scaleY, const char* text) {
  DrawScaledTextAt(x, y, scaleX, scaleY, text, FONT_ADDITIVE);
}

void DrawCentredScaledText(float y, float scaleX, float scaleY, const char* text) {
  DrawScaledTextAt(static_cast<float>(Screen3DWidth / 2), y, scaleX, scaleY, text, FONT_ADDITIVE | FONT_CENTRE);
}
