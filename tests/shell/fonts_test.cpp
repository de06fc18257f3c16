// Bitmap fonts: loading from texture areas, widths and alignment, the font
// switch, the glyph quads and their blend states, and the front end's blits.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/backend3d.h"
#include "engine/screen3d.h"
#include "engine/texcache.h"
#include "font_fixture.h"
#include "frontend/frontend.h"
#include "frontend/sprites.h"
#include "shell/entry.h"
#include "shell/fonts.h"
#include "support/glide_recorder.h"
#include "world/textures.h"

using namespace glide_recorder;
using namespace fonts_test;

namespace {

// The fixture loads FONT into slot 0 and BIG into slot 1, both with spacing -1 and a missing
// advance of 5. At scale 1, 'A' therefore advances 10 - 1 = 9 in font 0 and 16 - 1 = 15 in font 1,
// and the expected positions in these tests build on those sums.
class Fonts3D : public ::testing::Test {
 protected:
  void SetUp() override {
    StartFonts3D();
    // The areas must be injected before this, because LoadFont finds its glyphs by area name. The
    // result 4 is the page of 'C', the highest code FONT supplies; a load that finds no glyph
    // returns -1.
    ASSERT_EQ(LoadFont("FONT", 0, -1, 5, 24), 4);
    ASSERT_EQ(LoadFont("BIG", 1, -1, 5, 24), 5);
    ResetFontState();
    // Calls made during set-up are dropped, so a test sees what its own drawing sends.
    ClearCalls();
  }
  // Draws `text` from (x, y) and returns the glyph quads.
  std::vector<GlideCall> Draw(const char* text, float x = 0, float y = 0, uint8_t flags = 0, uint8_t font = 0) {
    // Cursor, font and flags are set afresh for each string, so a font switch or alignment in one
    // table row cannot carry into the next. The calls are cleared after this, which leaves just
    // those of DrawFontString to be examined.
    SetFontCursor(x, y, font, flags);
    ClearCalls();
    DrawFontString(text);
    return CallsNamed("grDrawPolygonVertexList");
  }
  // What the last string sent besides the depth writes it turns off and back on.
  static std::vector<std::string> SentBesidesDepthWrites() {
    std::vector<std::string> sent;
    // An empty result means that no state and no quad was sent. Depth mask calls are left out
    // because a string brackets its glyphs with them even if none of them is drawn.
    for (const GlideCall& c : Recorder().calls)
      if (c.name != "grDepthMask") sent.push_back(c.name);
    return sent;
  }
};

// Rows compare pointers, not names, so the test can tell the first SEA from the equal one at index
// 3. A null or empty name must give null.
TEST(FindTextureArea, MatchesTheFirstEightCharactersExactly) {
  TextureArea areas[] = {MakeArea("SEA", 1, 0, 0, 1, 1), MakeArea("SEAWALL", 2, 0, 0, 1, 1),
                         MakeArea("CARSHINE", 3, 0, 0, 1, 1), MakeArea("SEA", 4, 0, 0, 1, 1)};
  EXPECT_EQ(FindTextureArea("SEA"), nullptr) << "nothing is loaded yet";
  TextureAreas = areas;
  TextureAreaCount = 4;
  struct Row {
    const char* name;
    const TextureArea* found;
  };
  const Row rows[] = {
      {"SEA", &areas[0]},          // the first of two equal names
      {"SEAWALL", &areas[1]},      {"SEAW", nullptr},  // a prefix is not a name
      {"sea", nullptr},            {"CARSHINE", &areas[2]},
      {"CARSHINES", &areas[2]},    // ten letters match on their first eight
      {"CARSHIN", nullptr},        {"", nullptr},
      {nullptr, nullptr},
  };
  for (const Row& r : rows) EXPECT_EQ(FindTextureArea(r.name), r.found) << (r.name ? r.name : "(null)");
  // The count alone limits the search: the pointer still refers to the array, yet SEA is no longer
  // found.
  TextureAreaCount = 0;
  EXPECT_EQ(FindTextureArea("SEA"), nullptr);
}

TEST_F(Fonts3D, LoadFontFillsTheSlotFromTheAreas) {
  const FontRecord& font = Fonts[0];
  EXPECT_EQ(font.palette, 24);
  EXPECT_EQ(font.spacing, -1);
  EXPECT_EQ(font.missingAdvance, 5);
  // Every code is checked, so a stray glyph fails as surely as a lost one. Areas name their
  // character by decimal code: FONT65 fills entry 65, which is 'A'.
  for (int code = 0; code < 256; ++code)
    EXPECT_EQ(font.glyphs[code].present, code >= 65 && code <= 67 ? 1 : 0) << "code " << code;
  const GlyphRecord& b = font.glyphs['B'];
  EXPECT_EQ(b.page, 2);
  EXPECT_EQ(b.x, 10);
  EXPECT_EQ(b.y, 0);
  EXPECT_EQ(b.w, 12);
  EXPECT_EQ(b.h, 14);
  // An area of size 0 reads as 255.
  EXPECT_EQ(font.glyphs['C'].w, 255);
  EXPECT_EQ(font.glyphs['C'].h, 255);
  EXPECT_EQ(font.glyphs['C'].page, 4);

  // Loading again replaces every glyph.
  EXPECT_EQ(LoadFont("F1_", 0, -3, 8, 2), 6);
  // F1_ supplies only 'A', so 'B' must vanish from the slot instead of surviving from the earlier
  // FONT load. The width 7 and spacing -3 show that glyph and metrics both come from the new load.
  EXPECT_EQ(Fonts[0].glyphs['A'].present, 1);
  EXPECT_EQ(Fonts[0].glyphs['A'].w, 7);
  EXPECT_EQ(Fonts[0].glyphs['B'].present, 0);
  EXPECT_EQ(Fonts[0].spacing, -3);

  // A prefix that matches no area gives -1 and leaves the slot with no present glyph, so it can
  // still be asked for widths or heights.
  EXPECT_EQ(LoadFont("NONE", 2, 0, 6, 2), -1);
  for (const GlyphRecord& g : Fonts[2].glyphs) EXPECT_EQ(g.present, 0);
  EXPECT_EQ(LoadFont("FONT", 4, 0, 6, 2), -1) << "there are four slots";
  // The prefix is far longer than the eight characters an area lookup compares; the load must fail
  // with -1 and find no glyph.
  const std::string long_prefix(100, 'F');
  EXPECT_EQ(LoadFont(long_prefix.c_str(), 3, 0, 6, 2), -1);
}

// Alignment shifts the start by the scaled width. "AB" is 18 + 22 = 40 wide, so from 100 it starts
// at 60 when right-aligned and at 80 when centred; with both flags, right wins. A missing glyph
// adds its advance but sends no quad.
TEST_F(Fonts3D, AdvanceAlignmentAndMissingGlyphs) {
  struct Row {
    const char* text;
    uint8_t flags;
    float firstX, endX;  // the first glyph's left edge and the cursor at the end; from x = 100
    size_t quads;
  };
  // Scale 2, spacing -1: A advances 2 x 9, B 2 x 11; a missing glyph 2 x 5.
  const Row rows[] = {
      {"AB", 0, 100, 140, 2},
      {"AB", FONT_RIGHT, 60, 100, 2},
      {"AB", FONT_CENTRE, 80, 120, 2},
      {"AB", FONT_RIGHT | FONT_CENTRE, 60, 100, 2},
      {"ZA", 0, 110, 128, 1},
      {"Z", FONT_CENTRE, 0, 105, 0},
  };
  for (const Row& r : rows) {
    SetFontScale(2, 2);
    std::vector<GlideCall> quads = Draw(r.text, 100, 0, r.flags);
    ASSERT_EQ(quads.size(), r.quads) << r.text << " flags " << int(r.flags);
    // "Z" sends no quad, so its firstX is a filler. Its cursor still proves the centring: 10 wide,
    // it starts at 95 and ends at 105.
    if (!quads.empty()) {
      EXPECT_FLOAT_EQ(quads[0].vertices[0].x, r.firstX) << r.text << " flags " << int(r.flags);
    }
    EXPECT_FLOAT_EQ(FontCursorX, r.endX) << r.text << " flags " << int(r.flags);
  }
}

// A switch takes two carets and the digit of a usable font; it draws nothing and adds no width. In
// "A^^1A" the cursor moves 9 + 15 = 24. With "^^7A" the three characters count as missing glyphs,
// giving 5 + 5 + 5 + 9 = 24, and the font stays 0.
TEST_F(Fonts3D, CaretsAndADigitSwitchTheFontAnythingElseIsText) {
  struct Row {
    const char* text;
    uint8_t flags;
    size_t quads;
    float endX;  // from x = 100, scale 1
    uint8_t fontAfter;
  };
  // Font 0: A advances 9; font 1: A (BIG65) 15; '^' and '7' have no glyph: 5 each.
  const Row rows[] = {
      {"^^1", 0, 0, 100, 1},
      {"A^^1A", 0, 2, 124, 1},
      {"^^1A", FONT_RIGHT, 1, 100, 1},   // measured in font 1: moved left by 15
      {"A^^1A^^0A", FONT_CENTRE, 3, 100 - 16.5f + 33, 0},
      {"^^7A", 0, 1, 124, 0},            // no font 7: three ordinary characters
      {"^^/A", 0, 1, 124, 0},
      {"A^^", 0, 1, 119, 0},             // carets at the very end
      {"A^", 0, 1, 114, 0},
      {"^", 0, 0, 105, 0},
  };
  for (const Row& r : rows) {
    std::vector<GlideCall> quads = Draw(r.text, 100, 0, r.flags);
    EXPECT_EQ(quads.size(), r.quads) << r.text;
    EXPECT_FLOAT_EQ(FontCursorX, r.endX) << r.text;
    // The switch outlives the string: CurrentFont keeps the last font chosen until something sets
    // it again.
    EXPECT_EQ(CurrentFont, r.fontAfter) << r.text;
  }
  // The glyph after a switch comes from the new font's page position.
  std::vector<GlideCall> quads = Draw("A^^1A", 0, 0);
  ASSERT_EQ(quads.size(), 2u);
  // BIG65 starts at x 80 on its page, and the half-texel inset makes that 80.5. The quad stands at
  // 9, the advance of the 'A' drawn before it in font 0.
  EXPECT_FLOAT_EQ(quads[1].vertices[0].tmuvtx[0].sow, 80.5f);
  EXPECT_FLOAT_EQ(quads[1].vertices[0].x, 9.0f);
}

// Unlike the measuring done for alignment, these functions do not follow font switches. "A^^1" is
// 9 plus three missing glyphs of 5, so 24, and the scale of 3 leaves it so.
TEST_F(Fonts3D, WidthFunctionsCountCaretsAsCharactersAndIgnoreTheScale) {
  SetFontScale(3, 3);
  SelectFont(0);
  EXPECT_FLOAT_EQ(GetStringWidth("AB"), 20);
  EXPECT_FLOAT_EQ(GetStringWidth("A^^1"), 9 + 15);
  // An area width of 0 was read as 255, and the spacing of -1 brings the advance to 254.
  EXPECT_FLOAT_EQ(GetStringWidth("C"), 254);
  // Font 1 has no 'B', so the sum is 15 for BIG65 plus the missing advance of 5.
  EXPECT_FLOAT_EQ(GetFontStringWidth("AB", 1), 15 + 5);
  EXPECT_FLOAT_EQ(GetStringWidth(""), 0);
}

TEST_F(Fonts3D, RaiseLiftsTheGlyphsByTheUnscaledFontHeight) {
  EXPECT_EQ(GetFontHeight(0), 16);  // the first present glyph, 'A'
  EXPECT_EQ(GetFontHeight(1), 24);
  // Slot 2 has no glyph to take a height from, so the height is 0.
  EXPECT_EQ(GetFontHeight(2), 0);
  SetFontScale(2, 2);
  std::vector<GlideCall> quads = Draw("A^^1A", 0, 100, FONT_RAISE);
  ASSERT_EQ(quads.size(), 2u);
  // The lift is 16 and not 32 although the scale is 2: 100 - 16 = 84. The glyph itself does scale,
  // so its bottom edge lies 15.5 x 2 = 31 below that.
  EXPECT_FLOAT_EQ(quads[0].vertices[0].y, 84);
  EXPECT_FLOAT_EQ(quads[0].vertices[2].y, 84 + 15.5f * 2);
  EXPECT_FLOAT_EQ(quads[1].vertices[0].y, 76) << "after the switch, the new font's height";
  // A font number out of range draws with slot 0, and is raised by slot 0's height.
  EXPECT_EQ(GetFontHeight(5), 0);
  // GetFontHeight gives 0 for such a number, yet drawing must not use that 0: it falls back to
  // slot 0 for both the glyph and the lift of 16.
  for (uint8_t font : {4, 5, 255}) {
    quads = Draw("A", 0, 100, FONT_RAISE, font);
    ASSERT_EQ(quads.size(), 1u) << int(font);
    EXPECT_FLOAT_EQ(quads[0].vertices[0].y, 84) << int(font);
  }
}

TEST_F(Fonts3D, MappedDigitsDrawTheBigFontsDigitGlyphs) {
  // BIG4 and BIG2 are named by the digit, not by its character code, so '4' (code 52) has no glyph
  // until MapFontDigits runs.
  EXPECT_TRUE(Draw("42", 0, 0, 0, 1).empty());
  MapFontDigits(1);
  std::vector<GlideCall> quads = Draw("42", 0, 0, 0, 1);
  ASSERT_EQ(quads.size(), 2u);
  EXPECT_FLOAT_EQ(quads[0].vertices[0].tmuvtx[0].sow, 0.5f);  // BIG4
  EXPECT_FLOAT_EQ(quads[1].vertices[0].tmuvtx[0].sow, 40.5f); // BIG2
  EXPECT_FLOAT_EQ(quads[1].vertices[0].tmuvtx[0].tow, 100.5f);
  // The second digit starts after the width of BIG4 less the spacing, 20 - 1 = 19.
  EXPECT_FLOAT_EQ(quads[1].vertices[0].x, 19.0f);
}

// Vertices run from the top left clockwise. Each far edge lies half a texel short, so a 10-wide
// glyph covers 100 to 109.5 while its texture runs from 0.5 to 10.
TEST_F(Fonts3D, QuadsInsetHalfATexelAndScaleOnDirect3D) {
  for (int32_t glide : {1, 0}) {
    BackEndKind = glide ? DEVICE3D_GLIDE : DEVICE3D_DIRECT3D;
    // Direct3D gets texture coordinates and oow multiplied by 1/64, so a coordinate of 10 is sent
    // as 0.15625. Screen positions stay the same for both back ends.
    const float k = glide ? 1.0f : 1.0f / 64.0f;
    SetFontColour(10, 20, 30);
    std::vector<GlideCall> quads = Draw("A", 100, 50);
    ASSERT_EQ(quads.size(), 1u);
    ASSERT_EQ(quads[0].args[0], 4);
    const float x[4] = {100, 109.5f, 109.5f, 100}, y[4] = {50, 50, 65.5f, 65.5f};
    const float s[4] = {0.5f, 10, 10, 0.5f}, t[4] = {0.5f, 0.5f, 16, 16};
    for (int i = 0; i < 4; ++i) {
      const GrVertex& v = quads[0].vertices[i];
      EXPECT_FLOAT_EQ(v.x, x[i]) << glide << " vertex " << i;
      EXPECT_FLOAT_EQ(v.y, y[i]) << glide << " vertex " << i;
      EXPECT_FLOAT_EQ(v.tmuvtx[0].sow, s[i] * k) << glide << " vertex " << i;
      EXPECT_FLOAT_EQ(v.tmuvtx[0].tow, t[i] * k) << glide << " vertex " << i;
      EXPECT_EQ(v.oow, k);
      EXPECT_EQ(v.r, 10);
      EXPECT_EQ(v.g, 20);
      EXPECT_EQ(v.b, 30);
      EXPECT_EQ(v.a, 255);
    }
  }
}

// Clipping must move the texture coordinate along with the edge, or the glyph would be squeezed.
// At x = -5 the left edge becomes 0 and its coordinate 0.5 + 5 = 5.5; at x = 635 the right edge
// falls from 644.5 to 640 and its coordinate from 10 to 5.5.
TEST_F(Fonts3D, QuadsAreClippedToTheScreenAndNeedAResidentPage) {
  struct Row {
    float x, y;
    float left, right, sLeft, sRight;  // first row's clipped edges
    float top, tTop;
  };
  const Row rows[] = {
      {-5, 10, 0, 4.5f, 5.5f, 10, 10, 0.5f},
      {635, 10, 635, 640, 0.5f, 5.5f, 10, 0.5f},
      {10, -8, 10, 19.5f, 0.5f, 10, 0, 8.5f},
  };
  for (const Row& r : rows) {
    std::vector<GlideCall> quads = Draw("A", r.x, r.y);
    ASSERT_EQ(quads.size(), 1u) << r.x << ", " << r.y;
    const std::vector<GrVertex>& v = quads[0].vertices;
    EXPECT_FLOAT_EQ(v[0].x, r.left) << r.x << ", " << r.y;
    EXPECT_FLOAT_EQ(v[1].x, r.right) << r.x << ", " << r.y;
    EXPECT_FLOAT_EQ(v[0].tmuvtx[0].sow, r.sLeft) << r.x << ", " << r.y;
    EXPECT_FLOAT_EQ(v[1].tmuvtx[0].sow, r.sRight) << r.x << ", " << r.y;
    EXPECT_FLOAT_EQ(v[0].y, r.top) << r.x << ", " << r.y;
    EXPECT_FLOAT_EQ(v[0].tmuvtx[0].tow, r.tTop) << r.x << ", " << r.y;
  }
  // Wholly off the screen: nothing is sent but the depth writes around the string.
  for (float x : {-20.0f, 640.0f, 1e30f}) {
    // At 640 the glyph begins exactly on the right edge and counts as outside; the huge value
    // checks that extreme positions are rejected too.
    Draw("A", x, 10);
    EXPECT_TRUE(SentBesidesDepthWrites().empty()) << x;
  }
  Draw("A", 10, 480);
  EXPECT_TRUE(SentBesidesDepthWrites().empty());
  // A glyph whose page is not resident draws nothing and still advances.
  TexturePages[2].slot = TEXTURE_SLOT_NONE;
  // Both letters lie on page 2, so neither is drawn, but the advances of 9 and 11 keep later text
  // in place.
  Draw("AB", 10, 10);
  EXPECT_TRUE(SentBesidesDepthWrites().empty());
  EXPECT_FLOAT_EQ(FontCursorX, 10 + 9 + 11);
}

// Additive beats translucent, and translucent beats darken. Drawing "AA" shows what is cached: the
// second glyph sends no new state except in translucent mode, where the blend and alpha combine
// are sent again for each glyph.
TEST_F(Fonts3D, BlendPrecedenceAndTheCachesItLeaves) {
  // The factors are source and destination for colour, then source and destination for alpha.
  // Darken scales the destination by one minus the source colour, so brighter texels dim the
  // background more.
  const Args additive = {GR_BLEND_ONE, GR_BLEND_ONE, GR_BLEND_ZERO, GR_BLEND_ZERO};
  const Args translucent = {GR_BLEND_SRC_ALPHA, GR_BLEND_ONE_MINUS_SRC_ALPHA, GR_BLEND_ONE,
                                            GR_BLEND_ZERO};
  const Args darken = {GR_BLEND_ZERO, GR_BLEND_ONE_MINUS_SRC_COLOR, GR_BLEND_ONE, GR_BLEND_ZERO};
  const Args opaque = {GR_BLEND_ONE, GR_BLEND_ZERO, GR_BLEND_ONE, GR_BLEND_ZERO};
  const Args alpha = {GR_COMBINE_FUNCTION_SCALE_OTHER, GR_COMBINE_FACTOR_LOCAL,
                                      GR_COMBINE_LOCAL_ITERATED, GR_COMBINE_OTHER_CONSTANT, FXFALSE};
  struct Row {
    uint8_t flags;
    std::vector<GlideCall> expected;  // for "AA", draws left out
    uint8_t blendAfter;
    float vertexAlpha;
  };
  const GlideCall source{"grTexSource", {}, {}}, combine{"grColorCombine", {}, {}};
  auto blend = [](const Args& a) { return GlideCall{"grAlphaBlendFunction", a, {}}; };
  const GlideCall alphaCombine{"grAlphaCombine", alpha, {}};
  const Row rows[] = {
      {FONT_ADDITIVE | FONT_TRANSLUCENT | FONT_DARKEN, {source, combine, blend(additive)}, 3, 128},
      {FONT_TRANSLUCENT | FONT_DARKEN,
       {source, combine, blend(translucent), alphaCombine, blend(translucent), alphaCombine}, 0x80, 128},
      {FONT_DARKEN, {source, combine, blend(darken)}, 2, 255},
      {0, {source, combine, blend(opaque)}, 0, 255},
  };
  for (const Row& r : rows) {
    // Each row expects the texture source and colour combine to be sent again for the same page,
    // so it has to start without the state left by the previous row.
    InstallGlideRecorder();
    Draw("AA", 10, 10, r.flags);
    std::vector<GlideCall> states;
    for (const GlideCall& c : Recorder().calls)
      if (c.name != "grDrawPolygonVertexList" && c.name != "grDepthMask") states.push_back(c);
    ASSERT_EQ(states.size(), r.expected.size()) << "flags " << int(r.flags);
    for (size_t i = 0; i < states.size(); ++i) {
      EXPECT_EQ(states[i].name, r.expected[i].name) << "flags " << int(r.flags) << " call " << i;
      // Empty expected arguments mean that only the name and position of the call are compared, as
      // for the texture source and colour combine.
      if (!r.expected[i].args.empty()) {
        EXPECT_EQ(states[i].args, r.expected[i].args) << "flags " << int(r.flags);
      }
    }
    EXPECT_EQ(CurrentBlendMode, r.blendAfter) << "flags " << int(r.flags);
    // Translucent drawing alone changes this cache; the other modes leave it at -1.
    EXPECT_EQ(AlphaTestState, r.flags == (FONT_TRANSLUCENT | FONT_DARKEN) ? 0x80 : -1);
    EXPECT_EQ(CurrentColorCombine, 4);
    EXPECT_EQ(CurrentTexturePage, 2);
    for (const GlideCall& q : CallsNamed("grDrawPolygonVertexList"))
      for (const GrVertex& v : q.vertices) EXPECT_EQ(v.a, r.vertexAlpha) << "flags " << int(r.flags);
  }
  // The opaque sprite quad ignores the blend flags.
  InstallGlideRecorder();
  // The flags are set directly because no string is drawn here. The sprite quad must still send
  // the opaque blend and a vertex alpha of 255.
  FontFlags = FONT_TRANSLUCENT | FONT_ADDITIVE;
  DrawOpaqueSpriteQuad(10, 10, 1, 1, 0, 0, 8, 8, 2, 255, 255, 255);
  std::vector<GlideCall> blends = CallsNamed("grAlphaBlendFunction");
  ASSERT_EQ(blends.size(), 1u);
  EXPECT_EQ(blends[0].args, opaque);
  EXPECT_EQ(CallsNamed("grDrawPolygonVertexList").at(0).vertices[0].a, 255);
}

TEST_F(Fonts3D, DepthWritesAreOffWhileAStringDrawsAndComeBackAfter) {
  PaletteSlotLoaded[24] = 1;
  // Depth writes start on, so both the change to 0 during the draw and the return to 1 can be
  // observed.
  SetDepthMask(1);
  // The value -1 is neither mask state, so the check for 0 also proves that the replacement draw
  // function ran.
  int32_t depthDuring = -1;
  // The table holds plain function pointers, to which only a lambda without captures converts; the
  // static pointer gives it a way to reach the local.
  static int32_t* seen = &depthDuring;
  GlideTable.grDrawPolygonVertexList = [](int, const GrVertex[]) { *seen = DepthMaskState; };
  Draw("A", 10, 10);
  EXPECT_EQ(depthDuring, 0);
  EXPECT_EQ(DepthMaskState, 1);
  EXPECT_EQ(CurrentPalette, 24);
}

// --- the front end's 2D mode ----------------------------------------------------------

class Fonts2D : public Fonts3D {
 protected:
  // The base set-up comes first because it clears FrontEnd2DActive and loads the fonts; 2D mode is
  // switched on after it.
  void SetUp() override {
    Fonts3D::SetUp();
    FrontEnd2DActive = 1;
    // Page 2 holds index (x + 2y) & 255 at (x, y); column 3 of every row is transparent.
    page_.resize(256 * 256);
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 256; ++x) page_[y * 256 + x] = static_cast<uint8_t>(x == 3 ? TransparentIndex : x + 2 * y);
    // The page points into page_, which must not be resized while drawing can read it.
    TexturePages[2].data = page_.data();
    // XOR with the background 7 alters every index, so a blended texel cannot pass for a plain
    // copy: texel 12 becomes 7 ^ 12 = 11.
    for (int d = 0; d < 256; ++d)
      for (int s = 0; s < 256; ++s) BlendTable[d][s] = static_cast<uint8_t>(d ^ s);
    std::memset(FrameBuffer8, 7, sizeof FrameBuffer8);
  }
  uint8_t At(int x, int y) const { return FrameBuffer8[y * FRAME_BUFFER8_WIDTH + x]; }
  uint8_t Texel(int x, int y) const { return page_[y * 256 + x]; }
  // The frame buffer matches glyph A (10 x 16 at page 0, 0) copied to (x, y),
  // through `mix`, and is untouched elsewhere.
  int Mismatches(int x0, int y0, const std::function<uint8_t(uint8_t, uint8_t)>& mix) const {
    int wrong = 0;
    for (int y = 0; y < FRAME_BUFFER8_HEIGHT; ++y)
      for (int x = 0; x < FRAME_BUFFER8_WIDTH; ++x) {
        const int u = x - x0, v = y - y0;
        uint8_t want = 7;
        // Transparency is tested by index and not by column, since the pattern also reaches the
        // transparent index outside column 3.
        if (u >= 0 && u < 10 && v >= 0 && v < 16 && Texel(u, v) != TransparentIndex) want = mix(7, Texel(u, v));
        if (At(x, y) != want) ++wrong;
      }
    return wrong;
  }
  std::vector<uint8_t> page_;
};

TEST_F(Fonts2D, GlyphsAreCopiedAtTruncatedPositionsWithNoGlideCalls) {
  SetFontScale(3, 3);  // no effect in 2D
  Draw("A", 10.7f, 20.9f);
  EXPECT_EQ(Mismatches(10, 20, [](uint8_t, uint8_t s) { return s; }), 0);
  EXPECT_TRUE(Recorder().calls.empty());
  // The scale does not enlarge the copied glyph but still counts in the advance, 9 x 3 = 27, and
  // the cursor keeps the fraction that the blit cut off.
  EXPECT_FLOAT_EQ(FontCursorX, 10.7f + 27);
}

TEST_F(Fonts2D, TranslucentGlyphsMixThroughTheBlendTable) {
  // With both flags set, the 2D path mixes through the table, whereas the 3D path lets additive
  // win.
  Draw("A", 30, 40, FONT_TRANSLUCENT | FONT_ADDITIVE);
  EXPECT_EQ(Mismatches(30, 40, [](uint8_t d, uint8_t s) { return static_cast<uint8_t>(d ^ s); }), 0);
}

TEST_F(Fonts2D, BlitsAreClippedToTheFrameBuffer) {
  struct Row {
    float x, y;
  };
  for (Row r : {Row{635, 10}, Row{-3, 10}, Row{100, 470}, Row{100, -12}, Row{-100, 10}, Row{700, 500}}) {
    // The background is restored for each position, or pixels of the previous glyph would count as
    // mismatches.
    std::memset(FrameBuffer8, 7, sizeof FrameBuffer8);
    Draw("A", r.x, r.y);
    // At x = -3 the first screen column must show glyph column 3, which is transparent, so it
    // stays 7 and column 1 shows glyph column 4. The last two positions lie wholly outside and
    // must change nothing.
    EXPECT_EQ(Mismatches(static_cast<int>(r.x), static_cast<int>(r.y), [](uint8_t, uint8_t s) { return s; }), 0)
        << r.x << ", " << r.y;
  }
}

TEST_F(Fonts2D, APageWithoutTexelsDrawsNothing) {
  Draw("C", 10, 10);  // glyph C lies on page 4, which holds nothing
  EXPECT_EQ(Mismatches(-1000, -1000, [](uint8_t, uint8_t s) { return s; }), 0);
}

TEST_F(Fonts2D, TheSourceWrapsInsideThePage) {
  // The blit is called directly to choose a source that crosses both page edges. Source column 250
  // + 9 = 259 wraps to 3, the transparent column, and rows 254 and 255 are followed by rows 0 and
  // 1.
  BlitSpriteKeyed(0, 0, 2, 250, 254, 10, 4);
  for (int v = 0; v < 4; ++v)
    for (int u = 0; u < 10; ++u) {
      const uint8_t texel = Texel((250 + u) & 255, (254 + v) & 255);
      EXPECT_EQ(At(u, v), texel == TransparentIndex ? 7 : texel) << u << ", " << v;
    }
  // A negative size draws nothing.
  std::memset(FrameBuffer8, 7, sizeof FrameBuffer8);
  BlitSpriteBlended(10, 10, 2, 0, 0, -5, 4);
  BlitSpriteKeyed(10, 10, 2, 0, 0, 5, -4);
  // A page number of 300 must draw nothing, just like the negative sizes.
  BlitSpriteKeyed(10, 10, 300, 0, 0, 5, 5);
  EXPECT_EQ(Mismatches(-1000, -1000, [](uint8_t, uint8_t s) { return s; }), 0);
}

}  // namespace
