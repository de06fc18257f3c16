// Screen text: the colour fade, the virtual-screen scaling, the shadowed,
// blended and scaled variants, and the game fonts.
#include <gtest/gtest.h>

#include "engine/screen3d.h"
#include "font_fixture.h"
#include "frontend/frontend.h"
#include "shell/entry.h"
#include "shell/fonts.h"
#include "shell/screentext.h"
#include "support/glide_recorder.h"

using namespace glide_recorder;
using namespace fonts_test;

namespace {

// Checks text drawing by reading back the globals it leaves behind and the Glide calls caught by
// the recorder. The fade and scaling tests work on plain globals such as TextColour, Screen3DWidth
// and ViewSize. The fixture tests first load fonts and clear the call list, then draw and compare
// quads, blend factors or font state. Where a test passes an empty string, the cursor, scale and
// flags are what gets checked.
TEST(TextColourFade, StepsMoveByCounterOverFramesOfWhatIsLeft) {
  SetTextColour(0, 200, 10);
  StartTextColourFade(200, 0, 10, 4);
  // Red rises 0, 50, 125, 181; green falls toward 0 with division toward zero.
  const uint8_t red[] = {0, 50, 125, 181}, green[] = {200, 150, 75, 19};
  // Each step adds (target - current) * counter / frames, with the counter starting at 0, so the
  // first step changes nothing. Red then gains 200 * 1 / 4 = 50, 150 * 2 / 4 = 75 and 75 * 3 / 4 =
  // 56. Green's last move is -56.25 cut to -56, giving 19; rounding down would give 18.
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(StepTextColourFade(), 0) << "step " << i;
    EXPECT_EQ(TextColour[0], red[i]) << "step " << i;
    EXPECT_EQ(TextColour[1], green[i]) << "step " << i;
    EXPECT_EQ(TextColour[2], 10) << "step " << i;
  }
  // The steps leave red at 181 and green at 19, so the call that reports the end must also set the
  // exact target colour.
  EXPECT_EQ(StepTextColourFade(), 1);
  EXPECT_EQ(TextColour[0], 200);
  EXPECT_EQ(TextColour[1], 0);
  EXPECT_EQ(StepTextColourFade(), 1) << "an ended fade stays ended";
}

// The frame count is a divisor while fading, so a count of zero or less has to become a finished
// fade whose first step already shows the target.
TEST(TextColourFade, NoStepsOrNegativeStepsEndAtOnce) {
  for (int32_t steps : {0, -3}) {
    SetTextColour(1, 2, 3);
    StartTextColourFade(90, 80, 70, steps);
    EXPECT_EQ(TextFadeFrames, 0);
    EXPECT_EQ(StepTextColourFade(), 1) << steps;
    EXPECT_EQ(TextColour[0], 90);
    EXPECT_EQ(TextColour[1], 80);
    EXPECT_EQ(TextColour[2], 70);
  }
}

TEST(ScreenScale, VirtualPositionsScaleAndPullTowardTheCentre) {
  struct Row {
    int32_t w, h;
    float view, in, x, y;
  };
  // The position is first scaled from 640 x 480 to the screen, then moved toward the screen's
  // centre by the view size. At 1024 wide, 100 * 1.6 = 160; at view 0.5, 320 + (100 - 320) * 0.5 =
  // 210; at 800 wide and view 0.2, 400 - 400 * 0.2 = 320.
  const Row rows[] = {
      {640, 480, 1.0f, 100, 100, 100},
      {1024, 768, 1.0f, 100, 160, 160},
      {640, 480, 0.5f, 100, 210, 170},
      {800, 600, 0.2f, 0, 320, 240},
  };
  for (const Row& r : rows) {
    Screen3DWidth = r.w;
    Screen3DHeight = r.h;
    ViewSize = r.view;
    EXPECT_FLOAT_EQ(ScaleScreenX(r.in), r.x) << r.w << " view " << r.view;
    EXPECT_FLOAT_EQ(ScaleScreenY(r.in), r.y) << r.h << " view " << r.view;
  }
}

class ScreenText : public ::testing::Test {
 protected:
  void SetUp() override {
    StartFonts3D();
    LoadGameFonts();
    // Loading fonts may itself reach Glide, so the list is cleared to leave just the calls a test
    // makes.
    ClearCalls();
  }
  // The blend factors in force at each glyph quad, with its first vertex.
  struct Pass {
    int64_t source, dest;
    GrVertex first;
  };
  // Replays the recorded calls in order, carrying the latest blend factors forward to each
  // polygon. A source or dest of -1 means the quad was drawn before any blend call in the list.
  std::vector<Pass> Passes() {
    std::vector<Pass> out;
    int64_t source = -1, dest = -1;
    for (const GlideCall& c : Recorder().calls) {
      if (c.name == "grAlphaBlendFunction") {
        source = c.args[0];
        dest = c.args[1];
      }
      if (c.name == "grDrawPolygonVertexList") out.push_back({source, dest, c.vertices[0]});
    }
    return out;
  }
};

TEST_F(ScreenText, LoadGameFontsLoadsTheFontAndTheBigDigits) {
  EXPECT_EQ(FontPage, 4);
  EXPECT_EQ(Fonts[0].palette, 24);
  EXPECT_EQ(Fonts[0].spacing, -1);
  EXPECT_EQ(Fonts[1].missingAdvance, 5);
  EXPECT_EQ(Fonts[1].glyphs['4'].present, 1);
  EXPECT_EQ(Fonts[1].glyphs['4'].x, 0);
  EXPECT_EQ(Fonts[1].glyphs['2'].x, 40);
  EXPECT_EQ(Fonts[1].glyphs['3'].present, 0);
  // With no texture areas to find, a reload must reset the page to -1 instead of keeping the 4
  // from SetUp.
  TextureAreaCount = 0;
  LoadGameFonts();
  EXPECT_EQ(FontPage, -1);
}

TEST_F(ScreenText, DrawScreenTextScalesTheGlyphsToTheScreenAndTheView) {
  Screen3DWidth = 1024;
  Screen3DHeight = 768;
  SetTextColour(1, 2, 3);
  // These flags and this scale are leftovers set on purpose: if the draw kept them, the quad size
  // and the FontFlags check below would fail.
  FontFlags = FONT_ADDITIVE;
  SetFontScale(5, 5);
  DrawScreenText(100, 50, "A", 0, 0);
  std::vector<GlideCall> quads = CallsNamed("grDrawPolygonVertexList");
  ASSERT_EQ(quads.size(), 1u);
  const GrVertex* v = quads[0].vertices.data();
  EXPECT_FLOAT_EQ(v[0].x, 160);
  EXPECT_FLOAT_EQ(v[0].y, 80);
  EXPECT_FLOAT_EQ(v[1].x, 160 + 9.5f * 1.6f);
  EXPECT_FLOAT_EQ(v[2].y, 80 + 15.5f * 1.6f);
  EXPECT_EQ(v[0].r, 1);
  EXPECT_EQ(v[0].b, 3);
  EXPECT_EQ(FontFlags, 0) << "the font state starts afresh";

  ViewSize = 0.5f;
  ClearCalls();
  DrawScreenText(0, 0, "A", 0, 0);
  quads = CallsNamed("grDrawPolygonVertexList");
  ASSERT_EQ(quads.size(), 1u);
  // The origin moves halfway to the centre (512, 384), and the glyph scale becomes 1.6 * 0.5 =
  // 0.8.
  EXPECT_FLOAT_EQ(quads[0].vertices[0].x, 256);
  EXPECT_FLOAT_EQ(quads[0].vertices[0].y, 192);
  EXPECT_FLOAT_EQ(quads[0].vertices[1].x, 256 + 9.5f * 0.8f);
}

TEST_F(ScreenText, ShadowedTextDarkensTwiceThenAddsTheColour) {
  for (int32_t font : {0, 1}) {
    // A fresh recorder for each font keeps the first font's three quads out of the second's count.
    InstallGlideRecorder();
    const char* text = font == 0 ? "A" : "4";
    DrawShadowedText(100, 50, text, font, FONT_CENTRE, 10, 20, 30);
    std::vector<Pass> passes = Passes();
    ASSERT_EQ(passes.size(), 3u) << font;
    const float d = font == 0 ? 2 : 3;
    const float half = font == 0 ? 4.5f : 9.5f;  // half the measured width: A 10 - 1, '4' 20 - 1
    // Order matters: white under the first blend pair turns the background black, at the text and
    // then at the shadow's offset. The additive pass then lands on black and shows the exact
    // colour; drawn earlier, it would be darkened where the shadow overlaps it.
    const struct {
      int64_t source, dest;
      float x, y;
      uint8_t r, g, b;
    } want[3] = {
        {GR_BLEND_ZERO, GR_BLEND_ONE_MINUS_SRC_COLOR, 100 - half, 50, 255, 255, 255},
        {GR_BLEND_ZERO, GR_BLEND_ONE_MINUS_SRC_COLOR, 100 + d - half, 50 + d, 255, 255, 255},
        {GR_BLEND_ONE, GR_BLEND_ONE, 100 - half, 50, 10, 20, 30},
    };
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(passes[i].source, want[i].source) << "font " << font << " pass " << i;
      EXPECT_EQ(passes[i].dest, want[i].dest) << "font " << font << " pass " << i;
      EXPECT_FLOAT_EQ(passes[i].first.x, want[i].x) << "font " << font << " pass " << i;
      EXPECT_FLOAT_EQ(passes[i].first.y, want[i].y) << "font " << font << " pass " << i;
      EXPECT_EQ(passes[i].first.r, want[i].r) << "font " << font << " pass " << i;
      EXPECT_EQ(passes[i].first.g, want[i].g) << "font " << font << " pass " << i;
      EXPECT_EQ(passes[i].first.b, want[i].b) << "font " << font << " pass " << i;
    }
    EXPECT_EQ(TextColour[0], 10);
    EXPECT_EQ(TextColour[1], 20);
    EXPECT_EQ(TextColour[2], 30);
    EXPECT_EQ(FontFlags, FONT_CENTRE | FONT_ADDITIVE);
  }
}

TEST_F(ScreenText, BlendedAndCentredVariantsChooseTheirFlags) {
  struct Row {
    int32_t blend;
    uint8_t flags, centred;
  };
  // Blend -1 and 1 each select a flag, while 0 and 2 select none. The centred call adds bit 0x01
  // to the same choice, so 0x10 becomes 0x11.
  const Row rows[] = {{-1, 0x10, 0x11}, {1, 0x04, 0x05}, {0, 0, 0x01}, {2, 0, 0x01}};
  for (const Row& r : rows) {
    DrawBlendedText(10, 10, "", 1, r.blend);
    EXPECT_EQ(FontFlags, r.flags) << r.blend;
    EXPECT_EQ(CurrentFont, 1);
    DrawCentredBlendedText(10, "", 0, r.blend);
    EXPECT_EQ(FontFlags, r.centred) << r.blend;
    EXPECT_FLOAT_EQ(FontCursorX, 320);
  }
}

TEST_F(ScreenText, ScaledTextPullsScreenPixelsTowardTheCentre) {
  ViewSize = 0.5f;
  SetTextColour(7, 8, 9);
  DrawScaledText(0, 0, 2, 4, "");
  // The arguments are screen pixels, so just the view size applies: 320 - 320 * 0.5 = 160, and the
  // scales 2 and 4 halve to 1 and 2.
  EXPECT_FLOAT_EQ(FontCursorX, 160);
  EXPECT_FLOAT_EQ(FontCursorY, 120);
  EXPECT_FLOAT_EQ(FontScaleX, 1);
  EXPECT_FLOAT_EQ(FontScaleY, 2);
  EXPECT_EQ(FontFlags, FONT_ADDITIVE);
  EXPECT_EQ(CurrentFont, 0);
  EXPECT_EQ(FontColour[2], 9);
  // Odd sizes use whole halves: 641 x 481 centres on 320, 240.
  Screen3DWidth = 641;
  Screen3DHeight = 481;
  DrawCentredScaledText(480, 1, 1, "");
  EXPECT_FLOAT_EQ(FontCursorX, 320);
  // 240 + (480 - 240) * 0.5 = 360; a centre of 240.5 would give 360.25.
  EXPECT_FLOAT_EQ(FontCursorY, 360);
  EXPECT_EQ(FontFlags, FONT_ADDITIVE | FONT_CENTRE);
}

}  // namespace
