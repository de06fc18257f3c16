// Screen text: strings in the bitmap fonts at 640 x 480 virtual positions,
// scaled to the 3D screen and pulled toward its centre with the view size, one
// colour register with a timed fade, and the two game fonts.
#pragma once

#include <cstdint>

extern uint8_t TextColour[3];      // r, g, b of the next screen text
extern uint8_t TextFadeTarget[3];  // the colour a fade moves toward
extern int32_t TextFadeFrames;     // the fade's length in steps
extern int32_t TextFadeCounter;    // steps done
extern int32_t FontPage;           // the game font's texture page (LoadFont's result)

// Slot 0 "FONT" and slot 1 "BIG" (digits under codes 0..9, copied onto '0'..'9'),
// spacing -1, missing advance 5, palette 24.
void LoadGameFonts();

void SetTextColour(uint8_t r, uint8_t g, uint8_t b);
// A negative step count counts as 0: the fade ends at the first step.
void StartTextColourFade(uint8_t r, uint8_t g, uint8_t b, int32_t steps);
// One step: each channel moves by counter/frames of the distance left; 1 once
// the fade has landed on its target.
int32_t StepTextColourFade();

// Text at a virtual position, glyphs scaled to the screen and the view size,
// in TextColour; flags are the font flags.
void DrawScreenText(float x, float y, const char* text, int32_t font, int32_t flags);
// White glyph shapes darkened at (x, y) and at a drop-shadow offset (2 for
// font 0, 3 for the others), then the glyphs added in (r, g, b), which stays
// the text colour.
void DrawShadowedText(int32_t x, int32_t y, const char* text, int32_t font, int32_t flags, int32_t r, int32_t g,
                      int32_t b);
// Blend -1 darkens, 1 adds, anything else draws opaque.
void DrawBlendedText(float x, float y, const char* text, int32_t font, int32_t blend);
// The same, centred on the screen.
void DrawCentredBlendedText(float y, const char* text, int32_t font, int32_t blend);
// A screen-pixel position pulled toward the centre by the view size, font 0,
// additive, glyphs scaled by (scaleX, scaleY) x the view size.
void DrawScaledText(float x, float y, float scaleX, float scaleY, const char* text);
void DrawCentredScaledText(float y, float scaleX, float scaleY, const char* text);

// A virtual x (0..640) or y (0..480) on the screen, pulled toward its centre by
// the view size.
float ScaleScreenX(float x);
float ScaleScreenY(float y);
