// The Glide state calls on the Direct3D back end: which device states each one
// sets, the last-value records (sent only on change, sent again after the
// window reopens), the flushes, the clear, the swap and the frame-buffer lock.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>

#include "d3d_session.h"
#include "engine/d3d/batching.h"
#include "engine/d3d/device.h"
#include "engine/d3d/renderstate.h"
#include "engine/glide.h"
#include "engine/glidewrap.h"
#include "platform/display/ddraw_objects.h"
#include "platform/display/ddraw_testing.h"
#include "platform/window/window.h"
#include "support/engine_fakes.h"

using namespace d3d_test;

namespace {

// Render states (R) and stage-0 states (S) by name, for readable tables.
enum StateKey : uint32_t {
  // ExpectBlendStates walks these values from 0 up to STATE_KEYS, so they stay consecutive and
  // STATE_KEYS stays last. A new key also needs a case in ReadState.
  R_SRCBLEND, R_DESTBLEND, R_ALPHABLENDENABLE, R_ALPHATESTENABLE, R_ALPHAFUNC, R_TEXTUREFACTOR,
  S_COLORARG1, S_ALPHAOP, S_ALPHAARG1, STATE_KEYS
};
using States = std::map<StateKey, uint32_t>;

// Reads what the test device recorded, not what the engine believes it sent. D3DDevice is looked
// up on each call, so a read after a reopen sees the new device. A key without a case reads as 0,
// whatever the device holds.
uint32_t ReadState(StateKey key) {
  switch (key) {
    case R_SRCBLEND: return Object(D3DDevice)->render_state[D3DRENDERSTATE_SRCBLEND];
    case R_DESTBLEND: return Object(D3DDevice)->render_state[D3DRENDERSTATE_DESTBLEND];
    case R_ALPHABLENDENABLE: return Object(D3DDevice)->render_state[D3DRENDERSTATE_ALPHABLENDENABLE];
    case R_ALPHATESTENABLE: return Object(D3DDevice)->render_state[D3DRENDERSTATE_ALPHATESTENABLE];
    case R_ALPHAFUNC: return Object(D3DDevice)->render_state[D3DRENDERSTATE_ALPHAFUNC];
    case R_TEXTUREFACTOR: return Object(D3DDevice)->render_state[D3DRENDERSTATE_TEXTUREFACTOR];
    case S_COLORARG1: return Object(D3DDevice)->stage_state[0][D3DTSS_COLORARG1];
    case S_ALPHAOP: return Object(D3DDevice)->stage_state[0][D3DTSS_ALPHAOP];
    case S_ALPHAARG1: return Object(D3DDevice)->stage_state[0][D3DTSS_ALPHAARG1];
    default: return 0;
  }
}

// Exactly the states of `expected` were set (to their values), no other of the blend's states.
void ExpectBlendStates(const States& expected) {
  // Works only if the states held kUnset before the call under test, which is why the tests run
  // PoisonStates just ahead of it. With kOpaque, for example, R_ALPHABLENDENABLE must read 0 and
  // the other eight keys must still read kUnset, so a needless state change fails as surely as a
  // wrong value.
  for (uint32_t k = 0; k < STATE_KEYS; ++k) {
    const auto key = static_cast<StateKey>(k);
    const auto it = expected.find(key);
    EXPECT_EQ(ReadState(key), it != expected.end() ? it->second : kUnset) << "state key " << k;
  }
}

// Blending modes switch the alpha test on as well, while kOpaque below only turns blending off and
// leaves the factors and the alpha test as they were.
const States kAdditive = {{R_SRCBLEND, D3DBLEND_ONE}, {R_DESTBLEND, D3DBLEND_ONE}, {R_ALPHABLENDENABLE, 1},
                          {R_ALPHATESTENABLE, 1}};
const States kOpaque = {{R_ALPHABLENDENABLE, 0}};
const States kNothing = {};

// Render-state and stage-state changes together. Tests compare two readings taken around a call,
// so states sent earlier do not matter.
uint32_t StateSets() { return DDGetStats().render_state_changes + DDGetStats().stage_state_changes; }

}  // namespace

// --- the blend table ---------------------------------------------------------------------

struct BlendCase {
  const char* name;
  GrAlphaBlendFnc_t src, dst;
  // Written over DeviceCapBits after the window opens, to make the blend code take its fallback
  // for a missing capability.
  uint32_t caps;
  // The complete set of states the call may send; a key left out must not be touched.
  States states;
  // BlendAlphaOverride and ConstantAlphaOverride as the call must leave them: 1 means that the
  // next blend has extra states to undo.
  int32_t darkening_override, constant_override;
};

class BlendTableTest : public testing::TestWithParam<BlendCase> {};

// The order matters: the capabilities are replaced once the device is open, a triangle is batched
// so that a flush shows up as one more draw, and the states are poisoned last so that only the
// blend call can have written them.
TEST_P(BlendTableTest, SetsItsRowsStatesAfterAFlush) {
  const BlendCase& c = GetParam();
  OpenWindow();
  DeviceCapBits = c.caps;
  DrawTriangleAt(10.0f);
  const uint32_t draws = DrawCalls();
  PoisonStates();
  GlideTable.grAlphaBlendFunction(c.src, c.dst, GR_BLEND_ONE, GR_BLEND_ZERO);
  // Every pair that acts flushes first, even one that sets nothing.
  EXPECT_EQ(DrawCalls(), draws + 1);
  ExpectBlendStates(c.states);
  EXPECT_EQ(BlendAlphaOverride, c.darkening_override);
  EXPECT_EQ(ConstantAlphaOverride, c.constant_override);
  // The record holds the pair that was asked for, not the fallback that was sent. Additive without
  // its capability sets the opaque state but is still recorded as ONE, ONE, so repeating the
  // request is recognised.
  EXPECT_EQ(LastBlendPair[0], c.src);
  EXPECT_EQ(LastBlendPair[1], c.dst);
}

// The rows clear single bits of this mask to force a fallback: 0x0F lacks 0x20 (destination colour
// as source factor), 0x2B lacks 0x04 (additive), 0x2D lacks 0x02 (inverse source colour), 0x2E
// lacks 0x01 (darkening by source alpha) and 0x29 lacks both 0x02 and 0x04. Bit 0x08 is set in all
// rows, so they say nothing about it.
constexpr uint32_t kAllCaps = 0x2F;
// Glide's inverse source alpha is drawn here as an inverse source colour. For that the stage takes
// its first colour argument from the vertex instead of the texture, and the alpha comparison
// becomes LESS. Those two extra states are what the override flag asks the next blend to put back.
const States kDarkening = {{S_COLORARG1, D3DTA_DIFFUSE},       {R_ALPHAFUNC, D3DCMP_LESS},
                           {R_SRCBLEND, D3DBLEND_ZERO},        {R_DESTBLEND, D3DBLEND_INVSRCCOLOR},
                           {R_ALPHABLENDENABLE, 1},            {R_ALPHATESTENABLE, 1}};
// The same two factors as the darkening above, but the colour argument and the alpha comparison
// are not touched, so no override is left behind.
const States kDarkenByColour = {{R_SRCBLEND, D3DBLEND_ZERO}, {R_DESTBLEND, D3DBLEND_INVSRCCOLOR},
                                {R_ALPHABLENDENABLE, 1}, {R_ALPHATESTENABLE, 1}};

// Fallbacks go step by step. Soft additive loses its inverse source colour without 0x02 and
// becomes additive, then opaque if 0x04 is missing too. A missing destination colour turns the
// source factor into ONE, so the result is additive or opaque depending on the destination factor.
// Darkening by colour without its bit becomes ZERO, ONE, which leaves the background unchanged.
// The translucent row puts 94 in the top byte of the texture factor, an alpha of 94/255, about
// 0.37.
INSTANTIATE_TEST_SUITE_P(
    Rows, BlendTableTest,
    testing::Values(
        BlendCase{"DestColourOne", GR_BLEND_DST_COLOR, GR_BLEND_ONE, kAllCaps,
                  {{R_SRCBLEND, D3DBLEND_DESTCOLOR}, {R_DESTBLEND, D3DBLEND_ONE}, {R_ALPHABLENDENABLE, 1},
                   {R_ALPHATESTENABLE, 1}}, 0, 0},
        BlendCase{"DestColourWithoutCapIsAdditive", GR_BLEND_DST_COLOR, GR_BLEND_ONE, 0x0F, kAdditive, 0, 0},
        BlendCase{"DestColourZeroWithoutCapIsOpaque", GR_BLEND_DST_COLOR, GR_BLEND_ZERO, 0x0F, kOpaque, 0, 0},
        BlendCase{"Opaque", GR_BLEND_ONE, GR_BLEND_ZERO, kAllCaps, kOpaque, 0, 0},
        BlendCase{"Additive", GR_BLEND_ONE, GR_BLEND_ONE, kAllCaps, kAdditive, 0, 0},
        BlendCase{"AdditiveWithoutCapIsOpaque", GR_BLEND_ONE, GR_BLEND_ONE, 0x2B, kOpaque, 0, 0},
        // The searchlights' soft additive mode (an added row).
        BlendCase{"SoftAdditive", GR_BLEND_ONE, GR_BLEND_ONE_MINUS_SRC_COLOR, kAllCaps,
                  {{R_SRCBLEND, D3DBLEND_ONE}, {R_DESTBLEND, D3DBLEND_INVSRCCOLOR}, {R_ALPHABLENDENABLE, 1},
                   {R_ALPHATESTENABLE, 1}}, 0, 0},
        BlendCase{"SoftAdditiveWithoutCapIsAdditive", GR_BLEND_ONE, GR_BLEND_ONE_MINUS_SRC_COLOR, 0x2D, kAdditive, 0, 0},
        BlendCase{"SoftAdditiveWithNeitherCapIsOpaque", GR_BLEND_ONE, GR_BLEND_ONE_MINUS_SRC_COLOR, 0x29, kOpaque, 0,
                  0},
        BlendCase{"OneAndOtherSetsNothing", GR_BLEND_ONE, GR_BLEND_SRC_ALPHA, kAllCaps, kNothing, 0, 0},
        BlendCase{"Darkening", GR_BLEND_ZERO, GR_BLEND_ONE_MINUS_SRC_ALPHA, kAllCaps, kDarkening, 1, 0},
        BlendCase{"DarkeningWithoutCapIsOpaque", GR_BLEND_ZERO, GR_BLEND_ONE_MINUS_SRC_ALPHA, 0x2E, kOpaque, 0, 0},
        BlendCase{"DarkenByColour", GR_BLEND_ZERO, GR_BLEND_ONE_MINUS_SRC_COLOR, kAllCaps, kDarkenByColour, 0, 0},
        BlendCase{"DarkenByColourWithoutCap", GR_BLEND_ZERO, GR_BLEND_ONE_MINUS_SRC_COLOR, 0x2D,
                  {{R_SRCBLEND, D3DBLEND_ZERO}, {R_DESTBLEND, D3DBLEND_ONE}, {R_ALPHABLENDENABLE, 1},
                   {R_ALPHATESTENABLE, 1}}, 0, 0},
        // The translucent font (an added row): a constant source alpha through the texture factor.
        BlendCase{"Translucent", GR_BLEND_SRC_ALPHA, GR_BLEND_ONE_MINUS_SRC_ALPHA, kAllCaps,
                  {{R_TEXTUREFACTOR, 94u << 24}, {S_ALPHAOP, D3DTOP_SELECTARG1}, {S_ALPHAARG1, D3DTA_TFACTOR},
                   {R_SRCBLEND, D3DBLEND_SRCALPHA}, {R_DESTBLEND, D3DBLEND_INVSRCALPHA}, {R_ALPHABLENDENABLE, 1},
                   {R_ALPHATESTENABLE, 1}}, 0, 1},
        BlendCase{"SourceAlphaAndOtherSetsNothing", GR_BLEND_SRC_ALPHA, GR_BLEND_ONE, kAllCaps, kNothing, 0, 0},
        BlendCase{"OtherSourceSetsNothing", GR_BLEND_DST_ALPHA, GR_BLEND_ONE, kAllCaps, kNothing, 0, 0}),
    [](const testing::TestParamInfo<BlendCase>& info) { return std::string(info.param.name); });

TEST(BlendOverrides, TheNextBlendUndoesTheDarkening) {
  OpenWindow();
  // Gives the undo a value to bring back that differs from the LESS the darkening sets.
  GlideTable.grAlphaTestFunction(GR_CMP_ALWAYS);
  GlideTable.grAlphaBlendFunction(GR_BLEND_ZERO, GR_BLEND_ONE_MINUS_SRC_ALPHA, GR_BLEND_ONE, GR_BLEND_ZERO);
  ASSERT_EQ(BlendAlphaOverride, 1);
  PoisonStates();
  GlideTable.grAlphaBlendFunction(GR_BLEND_ONE, GR_BLEND_ZERO, GR_BLEND_ONE, GR_BLEND_ZERO);
  // The device was poisoned, so ALWAYS can only come from the engine's own record of the game's
  // alpha test. The opaque blend itself adds nothing but the blend switch.
  ExpectBlendStates({{R_ALPHAFUNC, D3DCMP_ALWAYS}, {S_COLORARG1, D3DTA_TEXTURE}, {R_ALPHABLENDENABLE, 0}});
  EXPECT_EQ(BlendAlphaOverride, 0);
  // Undone once: the following blend leaves them alone.
  PoisonStates();
  GlideTable.grAlphaBlendFunction(GR_BLEND_ONE, GR_BLEND_ONE, GR_BLEND_ONE, GR_BLEND_ZERO);
  // An exact match: had the override flag stayed at 1, R_ALPHAFUNC and S_COLORARG1 would have been
  // sent again and would no longer read kUnset.
  ExpectBlendStates(kAdditive);
}

TEST(BlendOverrides, TheDarkeningRestoresTheGamesAlphaTest) {
  OpenWindow();
  // GREATER reaches the device as LESS, so LESS is the comparison the undo must bring back here,
  // where the test above expects ALWAYS.
  GlideTable.grAlphaTestFunction(GR_CMP_GREATER);
  GlideTable.grAlphaBlendFunction(GR_BLEND_ZERO, GR_BLEND_ONE_MINUS_SRC_ALPHA, GR_BLEND_ONE, GR_BLEND_ZERO);
  GlideTable.grAlphaBlendFunction(GR_BLEND_ONE, GR_BLEND_ONE, GR_BLEND_ONE, GR_BLEND_ZERO);
  EXPECT_EQ(Object(D3DDevice)->render_state[D3DRENDERSTATE_ALPHAFUNC], static_cast<uint32_t>(D3DCMP_LESS));
  EXPECT_EQ(Object(D3DDevice)->stage_state[0][D3DTSS_COLORARG1], static_cast<uint32_t>(D3DTA_TEXTURE));
}

TEST(BlendOverrides, TheNextBlendUndoesTheConstantAlpha) {
  OpenWindow();
  GlideTable.grAlphaBlendFunction(GR_BLEND_SRC_ALPHA, GR_BLEND_ONE_MINUS_SRC_ALPHA, GR_BLEND_ONE, GR_BLEND_ZERO);
  ASSERT_EQ(ConstantAlphaOverride, 1);
  // The font sends its blend for every glyph: the repeats do nothing.
  const uint32_t sets = StateSets();
  // The same pair as last time is stopped by the last-value record before the override is undone
  // or the constant alpha is set again.
  GlideTable.grAlphaBlendFunction(GR_BLEND_SRC_ALPHA, GR_BLEND_ONE_MINUS_SRC_ALPHA, GR_BLEND_ONE, GR_BLEND_ZERO);
  EXPECT_EQ(StateSets(), sets);
  PoisonStates();
  GlideTable.grAlphaBlendFunction(GR_BLEND_ONE, GR_BLEND_ONE, GR_BLEND_ONE, GR_BLEND_ZERO);
  // Undoing the constant alpha only points the alpha argument back at the texture. The alpha
  // operation and the texture factor are not sent again, so they must still read kUnset: selecting
  // the first argument gives the texture's alpha once that argument is the texture.
  States wanted = kAdditive;
  wanted[S_ALPHAARG1] = D3DTA_TEXTURE;
  ExpectBlendStates(wanted);
  EXPECT_EQ(ConstantAlphaOverride, 0);
}

// --- last-value records ---------------------------------------------------------------------

struct RecordCase {
  const char* name;
  // Stored as a function and run inside the test. The table of cases is built before a window is
  // open, so GlideTable must be read only when the test makes the call.
  std::function<void()> call;
  bool stage;  // the state is a stage-0 state
  // The value must differ from what a new device holds, or the tests could not tell a call that
  // was sent from one that was swallowed. Both tests assert this before relying on it.
  uint32_t state, value;  // what the call sets (not the device's default)
};

class LastValueTest : public testing::TestWithParam<RecordCase> {};

// The first call must flush the waiting triangle and set the state. The second, identical one must
// do neither, which keeps triangles batched when the game repeats its state calls.
TEST_P(LastValueTest, ActsOnceThenOnlyOnChange) {
  const RecordCase& c = GetParam();
  OpenWindow();
  // A lambda rather than a saved pointer or value, so each use reads the device again.
  auto current = [&] { return c.stage ? Object(D3DDevice)->stage_state[0][c.state] : Object(D3DDevice)->render_state[c.state]; };
  ASSERT_NE(current(), c.value) << "the call's state must differ from the default";
  DrawTriangleAt(10.0f);
  uint32_t draws = DrawCalls();
  c.call();
  EXPECT_EQ(current(), c.value);
  EXPECT_EQ(DrawCalls(), draws + 1);
  // The same again: no flush, nothing sent.
  DrawTriangleAt(20.0f);
  draws = DrawCalls();
  const uint32_t sets = StateSets();
  c.call();
  EXPECT_EQ(DrawCalls(), draws);
  EXPECT_EQ(StateSets(), sets);
  // The second triangle is still waiting in its bucket. CurrentPage is read after the call because
  // the colour combine case moves drawing to another bucket.
  EXPECT_NE(BucketCounts[CurrentPage], 0);
}

TEST_P(LastValueTest, IsSentAgainAfterTheWindowReopens) {
  const RecordCase& c = GetParam();
  OpenWindow();
  c.call();
  // A film closes the window and opens it again: the new device starts from
  // its defaults, so the same call must reach it.
  ReopenWindow();
  auto current = [&] { return c.stage ? Object(D3DDevice)->stage_state[0][c.state] : Object(D3DDevice)->render_state[c.state]; };
  // Confirms that the new device lost the value set by the first call. If the engine's record had
  // survived the reopen, the call below would be taken for a repeat and this value would stay.
  ASSERT_NE(current(), c.value);
  c.call();
  EXPECT_EQ(current(), c.value);
}

INSTANTIATE_TEST_SUITE_P(
    Calls, LastValueTest,
    testing::Values(
        RecordCase{"Blend",
                   [] { GlideTable.grAlphaBlendFunction(GR_BLEND_ONE, GR_BLEND_ONE, GR_BLEND_ZERO, GR_BLEND_ZERO); },
                   false, D3DRENDERSTATE_ALPHABLENDENABLE, 1},
        RecordCase{"AlphaCombine",
                   [] {
                     // The texture as the other argument switches the alpha test on; a constant
                     // there would switch it off.
                     GlideTable.grAlphaCombine(GR_COMBINE_FUNCTION_SCALE_OTHER, GR_COMBINE_FACTOR_ONE,
                                               GR_COMBINE_LOCAL_ITERATED, GR_COMBINE_OTHER_TEXTURE, FXTRUE);
                   },
                   false, D3DRENDERSTATE_ALPHATESTENABLE, 1},
        RecordCase{"AlphaTest", [] { GlideTable.grAlphaTestFunction(GR_CMP_GREATER); }, false,
                   D3DRENDERSTATE_ALPHAFUNC, D3DCMP_LESS},
        RecordCase{"DepthFunction", [] { GlideTable.grDepthBufferFunction(GR_CMP_LESS); }, false, D3DRENDERSTATE_ZFUNC,
                   D3DCMP_LESS},
        RecordCase{"DepthMode", [] { GlideTable.grDepthBufferMode(GR_DEPTHBUFFER_DISABLE); }, false,
                   D3DRENDERSTATE_ZENABLE, D3DZB_FALSE},
        RecordCase{"ColourCombine",
                   [] {
                     // An iterated colour as the other argument means untextured drawing, which
                     // disables the stage's colour operation.
                     GlideTable.grColorCombine(GR_COMBINE_FUNCTION_LOCAL, GR_COMBINE_FACTOR_NONE,
                                               GR_COMBINE_LOCAL_ITERATED, GR_COMBINE_OTHER_ITERATED, FXFALSE);
                   },
                   true, D3DTSS_COLOROP, D3DTOP_DISABLE}),
    [](const testing::TestParamInfo<RecordCase>& info) { return std::string(info.param.name); });

// Moves records, overrides and write masks away from their starting values first, so the checks
// after the reopen can only pass if the opening resets them.
TEST(LastValueReset, AReopenedWindowStartsWithNothingSentAndNoOverride) {
  OpenWindow();
  GlideTable.grAlphaTestFunction(GR_CMP_GREATER);
  GlideTable.grAlphaBlendFunction(GR_BLEND_ZERO, GR_BLEND_ONE_MINUS_SRC_ALPHA, GR_BLEND_ONE, GR_BLEND_ZERO);
  GlideTable.grAlphaCombine(0, 0, 1, 2, 0);
  GlideTable.grDepthBufferFunction(GR_CMP_LESS);
  GlideTable.grDepthBufferMode(GR_DEPTHBUFFER_WBUFFER);
  GlideTable.grColorCombine(0, 0, 0, GR_COMBINE_OTHER_TEXTURE, 0);
  GlideTable.grColorMask(FXFALSE, FXFALSE);
  GlideTable.grDepthMask(FXFALSE);
  ReopenWindow();
  // -1 marks a record as empty. No Glide value matches it, so the first call after the opening
  // counts as a change and is sent.
  EXPECT_EQ(LastBlendPair[0], -1);
  EXPECT_EQ(LastBlendPair[1], -1);
  EXPECT_EQ(LastAlphaCombinePair[0], -1);
  EXPECT_EQ(LastAlphaCombinePair[1], -1);
  EXPECT_EQ(LastAlphaTestFunction, -1);
  EXPECT_EQ(LastDepthFunction, -1);
  EXPECT_EQ(LastDepthMode, -1);
  EXPECT_EQ(LastColourCombineOther, -1);
  EXPECT_EQ(AlphaFuncValue, static_cast<uint32_t>(D3DCMP_ALWAYS));
  EXPECT_EQ(BlendAlphaOverride, 0);
  // The new device writes colour and depth, and the opening clears reached both.
  EXPECT_EQ(ColourWritesOff, 0);
  EXPECT_EQ(DepthWritesOff, 0);
  float depth = 0.0f;
  DDTestFinishDrawing();  // queued draws and clears land first
  std::memcpy(&depth, Object(D3DDepthSurface)->memory.data(), sizeof depth);
  EXPECT_EQ(depth, 1.0f);
  // The next blend after the darkening leaves the new device's alpha states alone.
  PoisonStates();
  GlideTable.grAlphaBlendFunction(GR_BLEND_ONE, GR_BLEND_ZERO, GR_BLEND_ONE, GR_BLEND_ZERO);
  // With a darkening override left over from the old window, this blend would also have sent
  // R_ALPHAFUNC and S_COLORARG1.
  ExpectBlendStates(kOpaque);
}

// --- alpha test and colour combine -------------------------------------------------------------

TEST(AlphaTest, EveryFunctionButAlwaysTestsLess) {
  // Even NEVER becomes LESS. AlphaFuncValue must follow the device, since the undo of the
  // darkening takes the comparison from it.
  OpenWindow();
  for (GrCmpFnc_t f = GR_CMP_NEVER; f <= GR_CMP_ALWAYS; ++f) {
    GlideTable.grAlphaTestFunction(f);
    const uint32_t wanted = f == GR_CMP_ALWAYS ? D3DCMP_ALWAYS : D3DCMP_LESS;
    EXPECT_EQ(AlphaFuncValue, wanted) << f;
    EXPECT_EQ(Object(D3DDevice)->render_state[D3DRENDERSTATE_ALPHAFUNC], wanted) << f;
  }
}

TEST(AlphaTest, CombineWithAConstantSwitchesTheTestOff) {
  OpenWindow();
  GlideTable.grAlphaCombine(3, 8, GR_COMBINE_LOCAL_ITERATED, GR_COMBINE_OTHER_TEXTURE, 1);
  EXPECT_EQ(Object(D3DDevice)->render_state[D3DRENDERSTATE_ALPHATESTENABLE], 1u);
  GlideTable.grAlphaCombine(3, 8, GR_COMBINE_LOCAL_ITERATED, GR_COMBINE_OTHER_CONSTANT, 1);
  EXPECT_EQ(Object(D3DDevice)->render_state[D3DRENDERSTATE_ALPHATESTENABLE], 0u);
  // Another local argument is another pair.
  GlideTable.grAlphaCombine(3, 8, GR_COMBINE_LOCAL_CONSTANT, GR_COMBINE_OTHER_ITERATED, 1);
  // Only a constant as the other argument turns the test off; a constant as the local argument
  // does not. The other argument changed as well, from constant to iterated, which is what turns
  // the test on again.
  EXPECT_EQ(Object(D3DDevice)->render_state[D3DRENDERSTATE_ALPHATESTENABLE], 1u);
}

TEST(AlphaTest, TheReferenceIsSetAtOnceWithoutAFlush) {
  OpenWindow();
  DrawTriangleAt(10.0f);
  const uint32_t draws = DrawCalls();
  // Triangles already batched are tested against the new reference when they are drawn, because
  // nothing flushes them here.
  GlideTable.grAlphaTestReferenceValue(130);
  EXPECT_EQ(Object(D3DDevice)->render_state[D3DRENDERSTATE_ALPHAREF], 130u);
  EXPECT_EQ(DrawCalls(), draws);
  GlideTable.grAlphaTestReferenceValue(130);
  EXPECT_EQ(Object(D3DDevice)->render_state[D3DRENDERSTATE_ALPHAREF], 130u);
}

TEST(ColourCombine, MovesTheBucketBetweenThePageAndTheUntexturedOne) {
  OpenWindow();
  std::vector<uint16_t> texels;
  // The page number is the address divided by 0x10000, so 0xA0000 gives page 10.
  DownloadSixteenBitPage(0xA0000, &texels);  // page 10
  ASSERT_EQ(CurrentPage, 10);
  GlideTable.grColorCombine(GR_COMBINE_FUNCTION_LOCAL, 0, GR_COMBINE_LOCAL_ITERATED, GR_COMBINE_OTHER_ITERATED, 0);
  EXPECT_EQ(Object(D3DDevice)->stage_state[0][D3DTSS_COLOROP], static_cast<uint32_t>(D3DTOP_DISABLE));
  EXPECT_EQ(CurrentPage, UNTEXTURED_BUCKET);
  // The textured page is remembered here so that a later textured combine can return to it without
  // a new download or texture source call.
  EXPECT_EQ(SavedPage, 10);
  // A second untextured combine keeps the page to go back to.
  GlideTable.grColorCombine(GR_COMBINE_FUNCTION_LOCAL, 0, GR_COMBINE_LOCAL_ITERATED, GR_COMBINE_OTHER_CONSTANT, 0);
  EXPECT_EQ(CurrentPage, UNTEXTURED_BUCKET);
  // Saving again at this point would have stored the untextured bucket itself and lost page 10.
  EXPECT_EQ(SavedPage, 10);
  GlideTable.grColorCombine(GR_COMBINE_FUNCTION_SCALE_OTHER, GR_COMBINE_FACTOR_LOCAL, GR_COMBINE_LOCAL_ITERATED,
                            GR_COMBINE_OTHER_TEXTURE, 0);
  // Going back to the texture restores both halves of the switch: the stage multiplies by the
  // texture again, and new triangles go to the saved page's bucket.
  EXPECT_EQ(Object(D3DDevice)->stage_state[0][D3DTSS_COLOROP], static_cast<uint32_t>(D3DTOP_MODULATE));
  EXPECT_EQ(CurrentPage, 10);
}

TEST(ColourCombine, DoesNothingWhileTheWindowIsClosed) {
  OpenWindow();
  GlideTable.grSstWinClose();
  GlideTable.grColorCombine(0, 0, 0, GR_COMBINE_OTHER_ITERATED, 0);
  EXPECT_EQ(LastColourCombineOther, -1);
  // Without a device the call returns before it records anything or moves the bucket; otherwise
  // the state and the bucket could disagree once a window opens.
  EXPECT_NE(CurrentPage, UNTEXTURED_BUCKET);
}

// --- depth, cull, filter ---------------------------------------------------------------------------

TEST(DepthStates, FunctionsMapOneAboveGlideAndOthersChangeNothing) {
  OpenWindow();
  for (GrCmpFnc_t f = GR_CMP_NEVER; f <= GR_CMP_ALWAYS; ++f) {
    GlideTable.grDepthBufferFunction(f);
    // Glide numbers its comparisons from 0 and Direct3D from 1, in the same order: NEVER is 0 and
    // 1, ALWAYS is 7 and 8.
    EXPECT_EQ(Object(D3DDevice)->render_state[D3DRENDERSTATE_ZFUNC], static_cast<uint32_t>(f + 1)) << f;
  }
  EXPECT_EQ(Object(D3DDevice)->render_state[D3DRENDERSTATE_ZFUNC], static_cast<uint32_t>(D3DCMP_ALWAYS));
  DrawTriangleAt(10.0f);
  const uint32_t draws = DrawCalls();
  GlideTable.grDepthBufferFunction(8);
  EXPECT_EQ(Object(D3DDevice)->render_state[D3DRENDERSTATE_ZFUNC], static_cast<uint32_t>(D3DCMP_ALWAYS));
  // An unknown function still flushes and is recorded; only the device state is left alone. ALWAYS
  // from the loop therefore remains in force.
  EXPECT_EQ(LastDepthFunction, 8);
  EXPECT_EQ(DrawCalls(), draws + 1);
}

struct ModeCase {
  GrDepthBufferMode_t mode;
  uint32_t zenable;
};

class DepthModeTest : public testing::TestWithParam<ModeCase> {};

TEST_P(DepthModeTest, IsAPlainZBufferOrNone) {
  OpenWindow();
  // Starts from a known state with depth testing off, so the Z and W rows must really switch it
  // on. For the DISABLE row the second call is a repeat and the state just stays.
  GlideTable.grDepthBufferMode(GR_DEPTHBUFFER_DISABLE);
  GlideTable.grDepthBufferMode(GetParam().mode);
  EXPECT_EQ(Object(D3DDevice)->render_state[D3DRENDERSTATE_ZENABLE], GetParam().zenable);
}

INSTANTIATE_TEST_SUITE_P(Modes, DepthModeTest,
                         testing::Values(ModeCase{GR_DEPTHBUFFER_DISABLE, D3DZB_FALSE},
                                         ModeCase{GR_DEPTHBUFFER_ZBUFFER, D3DZB_TRUE},
                                         ModeCase{GR_DEPTHBUFFER_WBUFFER, D3DZB_TRUE}));

TEST(DepthStates, TheMaskSwitchesDepthWritesWithAFlushEveryTime) {
  OpenWindow();
  DrawTriangleAt(10.0f);
  uint32_t draws = DrawCalls();
  GlideTable.grDepthMask(FXFALSE);
  EXPECT_EQ(Object(D3DDevice)->render_state[D3DRENDERSTATE_ZWRITEENABLE], 0u);
  EXPECT_EQ(DepthWritesOff, 1);
  EXPECT_EQ(DrawCalls(), draws + 1);
  // The first flush emptied the bucket, so another triangle is needed to make the second flush
  // visible as a draw.
  DrawTriangleAt(10.0f);
  draws = DrawCalls();
  GlideTable.grDepthMask(FXTRUE);
  EXPECT_EQ(Object(D3DDevice)->render_state[D3DRENDERSTATE_ZWRITEENABLE], 1u);
  EXPECT_EQ(DepthWritesOff, 0);
  EXPECT_EQ(DrawCalls(), draws + 1);
}

struct CullCase {
  GrCullMode_t mode;
  // The test puts kUnset in the device by hand, so a row expecting kUnset proves that an unknown
  // mode, such as 3, sends nothing.
  uint32_t cull;  // kUnset: unchanged
};

class CullTest : public testing::TestWithParam<CullCase> {};

TEST_P(CullTest, SetsTheModeAtOnceWithoutAFlush) {
  OpenWindow();
  DrawTriangleAt(10.0f);
  const uint32_t draws = DrawCalls();
  Object(D3DDevice)->render_state[D3DRENDERSTATE_CULLMODE] = kUnset;
  GlideTable.grCullMode(GetParam().mode);
  EXPECT_EQ(Object(D3DDevice)->render_state[D3DRENDERSTATE_CULLMODE], GetParam().cull);
  // Triangles batched before it are drawn with it.
  EXPECT_EQ(DrawCalls(), draws);
  // Three vertices, one triangle, are still waiting.
  EXPECT_EQ(BucketCounts[CurrentPage], 3);
}

INSTANTIATE_TEST_SUITE_P(Modes, CullTest,
                         testing::Values(CullCase{GR_CULL_DISABLE, D3DCULL_NONE}, CullCase{GR_CULL_NEGATIVE, D3DCULL_CCW},
                                         CullCase{GR_CULL_POSITIVE, D3DCULL_CW}, CullCase{3, kUnset}));

TEST(Filter, BilinearOrPointForEachDirection) {
  OpenWindow();
  // Points into this device's own state, so it is good only while this window stays open.
  const uint32_t* s0 = Object(D3DDevice)->stage_state[0];
  GlideTable.grTexFilterMode(0, GR_TEXTUREFILTER_BILINEAR, GR_TEXTUREFILTER_POINT_SAMPLED);
  // The minifying and magnifying filters have separate Direct3D enumerations, so the expected
  // constants differ by prefix. The two calls use opposite settings to show that the arguments are
  // not swapped.
  EXPECT_EQ(s0[D3DTSS_MINFILTER], static_cast<uint32_t>(D3DTFN_LINEAR));
  EXPECT_EQ(s0[D3DTSS_MAGFILTER], static_cast<uint32_t>(D3DTFG_POINT));
  DrawTriangleAt(10.0f);
  const uint32_t draws = DrawCalls();
  GlideTable.grTexFilterMode(0, GR_TEXTUREFILTER_POINT_SAMPLED, GR_TEXTUREFILTER_BILINEAR);
  EXPECT_EQ(s0[D3DTSS_MINFILTER], static_cast<uint32_t>(D3DTFN_POINT));
  EXPECT_EQ(s0[D3DTSS_MAGFILTER], static_cast<uint32_t>(D3DTFG_LINEAR));
  EXPECT_EQ(DrawCalls(), draws + 1);
}

// --- clip window and clear -----------------------------------------------------------------------

struct ClipCase {
  const char* name;
  // The Glide side gives edges, with the maximum lying just outside the window; the fields below
  // give the expected origin and size.
  FxU32 min_x, min_y, max_x, max_y;
  int32_t x, y, w, h;
};

class ClipWindowTest : public testing::TestWithParam<ClipCase> {};

TEST_P(ClipWindowTest, SetsTheViewportAndBoundsTheClears) {
  const ClipCase& c = GetParam();
  // The pixel loop below reads four bytes per pixel, so the depth of the window is fixed at 32
  // bits.
  OpenWindow(GR_RESOLUTION_640x480, 32);
  DrawTriangleAt(10.0f);
  const uint32_t draws = DrawCalls();
  GlideTable.grClipWindow(c.min_x, c.min_y, c.max_x, c.max_y);
  // The flush draws the waiting triangle with the old window before the new one takes effect.
  EXPECT_EQ(DrawCalls(), draws + 1);
  EXPECT_EQ(D3DClipRect[0], c.x);
  EXPECT_EQ(D3DClipRect[1], c.y);
  EXPECT_EQ(D3DClipRect[2], c.w);
  EXPECT_EQ(D3DClipRect[3], c.h);
  const D3DVIEWPORT2& v = Object(D3DViewport)->data;
  EXPECT_EQ(v.dwX, static_cast<uint32_t>(c.x));
  EXPECT_EQ(v.dwY, static_cast<uint32_t>(c.y));
  EXPECT_EQ(v.dwWidth, static_cast<uint32_t>(c.w));
  EXPECT_EQ(v.dwHeight, static_cast<uint32_t>(c.h));
  // The clip volume starts at 0,0 and has the viewport's size in pixels, and its origin does not
  // move with the viewport.
  EXPECT_EQ(v.dvClipX, 0.0f);
  EXPECT_EQ(v.dvClipY, 0.0f);
  EXPECT_EQ(v.dvClipWidth, static_cast<float>(c.w));
  EXPECT_EQ(v.dvClipHeight, static_cast<float>(c.h));
  EXPECT_EQ(v.dvMinZ, 0.0f);
  EXPECT_EQ(v.dvMaxZ, 1.0f);

  // A clear touches exactly the clip window, colour and depth (over a picture
  // cleared whole, since the flush drew the triangle).
  GlideTable.grClipWindow(0, 0, 640, 480);
  // Sets the whole picture to black and, with 0xFFFF, the whole depth buffer to 1.0. The second
  // clear uses 0x8000, which gives 0.0, so inside and outside differ in both buffers.
  GlideTable.grBufferClear(0, 0, 0xFFFF);
  GlideTable.grClipWindow(c.min_x, c.min_y, c.max_x, c.max_y);
  GlideTable.grBufferClear(0x00FF8040, 0, 0x8000);
  const DDSurface& s = *Object(D3DRenderSurface);
  const DDSurface& z = *Object(D3DDepthSurface);
  DDTestFinishDrawing();  // queued draws and clears land first
  int32_t wrong = 0;
  for (int32_t y = 0; y < s.height; ++y) {
    for (int32_t x = 0; x < s.width; ++x) {
      // Rows are found through each surface's own pitch, which need not equal the width in bytes.
      // A pixel counts as wrong if either its colour or its depth is wrong.
      const bool inside = x >= c.x && x < c.x + c.w && y >= c.y && y < c.y + c.h;
      uint32_t pixel = 0;
      float depth = 0.0f;
      std::memcpy(&pixel, s.memory.data() + static_cast<size_t>(y) * s.pitch + x * 4, 4);
      std::memcpy(&depth, z.memory.data() + static_cast<size_t>(y) * z.pitch + x * 4, 4);
      if (pixel != (inside ? 0x00FF8040u : 0u) || depth != (inside ? 0.0f : 1.0f)) ++wrong;
    }
  }
  EXPECT_EQ(wrong, 0);
}

// Each edge is limited to the surface before the size is taken: 600..9000 becomes 600..640, a
// width of 40. An inverted window gets size 0 rather than a negative one. 0xFFFFFFF0 is a huge
// unsigned number, not -16, so it is limited to 640 and the window is empty at the far corner.
INSTANTIATE_TEST_SUITE_P(
    Windows, ClipWindowTest,
    testing::Values(ClipCase{"Inside", 10, 20, 110, 70, 10, 20, 100, 50},
                    ClipCase{"Whole", 0, 0, 640, 480, 0, 0, 640, 480},
                    ClipCase{"PastTheSurface", 600, 400, 9000, 9000, 600, 400, 40, 80},
                    ClipCase{"Inverted", 100, 50, 10, 20, 100, 50, 0, 0},
                    ClipCase{"OutsideTheSurface", 0xFFFFFFF0u, 700, 0xFFFFFFFFu, 800, 640, 480, 0, 0}),
    [](const testing::TestParamInfo<ClipCase>& info) { return std::string(info.param.name); });

struct ClearCase {
  FxU16 depth;
  float cleared;
};

class ClearDepthTest : public testing::TestWithParam<ClearCase> {};

TEST_P(ClearDepthTest, FarForZeroAndFullNearForTheRest) {
  OpenWindow();
  // Fills the depth with 0.5, which no row expects, so a clear that did nothing cannot pass.
  ASSERT_EQ(ClearDepthRect(D3DViewport, 0.5f), 1);
  GlideTable.grBufferClear(0, 0, GetParam().depth);
  float depth = -1.0f;
  DDTestFinishDrawing();  // queued draws and clears land first
  std::memcpy(&depth, Object(D3DDepthSurface)->memory.data() + 100 * Object(D3DDepthSurface)->pitch + 200 * 4, 4);
  EXPECT_EQ(depth, GetParam().cleared);
}

// Depth values are not scaled: only 0 and 0xFFFF give the far value 1.0, and even 1 and 0xFFFE
// give 0.0.
INSTANTIATE_TEST_SUITE_P(Values, ClearDepthTest,
                         testing::Values(ClearCase{0xFFFF, 1.0f}, ClearCase{0, 1.0f}, ClearCase{0x8000, 0.0f},
                                         ClearCase{0x0001, 0.0f}, ClearCase{0xFFFE, 0.0f}));

struct ClearColourCase {
  int32_t depth;
  GrColor_t colour;
  uint32_t pixel;
};

class ClearColourTest : public testing::TestWithParam<ClearColourCase> {};

TEST_P(ClearColourTest, FillsInTheRenderSurfacesOwnLayout) {
  const ClearColourCase& c = GetParam();
  OpenWindow(GR_RESOLUTION_640x480, c.depth);
  GlideTable.grBufferClear(c.colour, 0, 0xFFFF);
  uint32_t pixel = 0;
  DDTestFinishDrawing();  // queued draws and clears land first
  // Takes the pixel at x 5, y 7. In a 16-bit window only two bytes are copied into the zeroed
  // variable, so its upper half stays 0 and compares directly with the expected value.
  std::memcpy(&pixel, Object(D3DRenderSurface)->memory.data() + 7 * Object(D3DRenderSurface)->pitch + 5 * Object(D3DRenderSurface)->bytes_per_pixel,
              static_cast<size_t>(Object(D3DRenderSurface)->bytes_per_pixel));
  EXPECT_EQ(pixel, c.pixel);
}

// In 16 bits 0xFF8040 is packed as 5-6-5: red 255 >> 3 is 31, green 128 >> 2 is 32 and blue 64 >>
// 3 is 8, giving 0xF800 + 0x0400 + 0x0008 = 0xFC08. The top byte of the Glide colour is dropped in
// both depths.
INSTANTIATE_TEST_SUITE_P(Layouts, ClearColourTest,
                         testing::Values(ClearColourCase{16, 0x00FF8040, 0xFC08}, ClearColourCase{16, 0xAAFFFFFF, 0xFFFF},
                                         ClearColourCase{16, 0, 0}, ClearColourCase{32, 0x00FF8040, 0x00FF8040},
                                         ClearColourCase{32, 0xAA123456, 0x00123456}));

TEST(Clear, MasksKeepTheirBufferAndNothingIsFlushed) {
  OpenWindow(GR_RESOLUTION_640x480, 32);
  GlideTable.grColorMask(FXFALSE, FXFALSE);
  DrawTriangleAt(10.0f);
  const uint32_t draws = DrawCalls();
  GlideTable.grBufferClear(0x00FFFFFF, 0, 0x8000);
  uint32_t pixel = 1;
  float depth = -1.0f;
  DDTestFinishDrawing();  // queued draws and clears land first
  std::memcpy(&pixel, Object(D3DRenderSurface)->memory.data(), 4);
  std::memcpy(&depth, Object(D3DDepthSurface)->memory.data(), 4);
  // Colour writes are off, so the black from the opening remains, while the depth is cleared to
  // 0.0 as usual.
  EXPECT_EQ(pixel, 0u);
  EXPECT_EQ(depth, 0.0f);
  // Batched triangles wait for the next flush.
  EXPECT_EQ(DrawCalls(), draws);
  EXPECT_EQ(BucketCounts[CurrentPage], 3);

  GlideTable.grColorMask(FXTRUE, FXFALSE);
  GlideTable.grDepthMask(FXFALSE);
  GlideTable.grBufferClear(0x00FFFFFF, 0, 0xFFFF);
  DDTestFinishDrawing();  // queued draws and clears land first
  std::memcpy(&pixel, Object(D3DRenderSurface)->memory.data(), 4);
  std::memcpy(&depth, Object(D3DDepthSurface)->memory.data(), 4);
  EXPECT_EQ(pixel, 0x00FFFFFFu);
  // With depth writes off, the 0xFFFF clear would have brought 1.0 but the earlier 0.0 stays. The
  // colour, now enabled, is filled.
  EXPECT_EQ(depth, 0.0f);
}

TEST(Clear, ALostSurfaceIsRestoredAndFilled) {
  OpenWindow(GR_RESOLUTION_640x480, 32);
  DDTestLoseSurfaces(DDSCAPS_BACKBUFFER, DD_OK);
  const uint32_t restores = DDGetStats().restores;
  GlideTable.grBufferClear(0x00102030, 0, 0xFFFF);
  // The pixel below shows that the fill was tried again after the restore; restoring alone would
  // not give this colour.
  EXPECT_GT(DDGetStats().restores, restores);
  uint32_t pixel = 0;
  DDTestFinishDrawing();  // queued draws and clears land first
  std::memcpy(&pixel, Object(D3DRenderSurface)->memory.data(), 4);
  EXPECT_EQ(pixel, 0x00102030u);
}

TEST(Clear, GivesUpAfterAHundredFailedFills) {
  OpenWindow(GR_RESOLUTION_640x480, 32);
  // Zeroes the statistics, so the counts below belong to this clear and not to those made by the
  // opening.
  DDResetStats();
  DDTestFailCall(DD_CALL_BLT);
  GlideTable.grBufferClear(0x00FFFFFF, 0, 0xFFFF);
  // The limit keeps a surface that can never be filled from hanging the game. The colour goes
  // through Blt and the depth through the viewport's clear, so the failure of one does not stop
  // the other.
  EXPECT_EQ(DDTestCallCount(DD_CALL_BLT), 100);
  EXPECT_EQ(DDGetStats().clears, 1u);  // the depth clear still happened
}

// --- swap ---------------------------------------------------------------------------------------------

TEST(Swap, FlushesThenFlipsWithTheSceneOpenAgain) {
  OpenWindow();
  DrawTriangleAt(10.0f);
  const uint32_t draws = DrawCalls(), flips = DDGetStats().flips;
  GlideTable.grBufferSwap(1);
  EXPECT_EQ(DrawCalls(), draws + 1);
  EXPECT_EQ(DDGetStats().flips, flips + 1);
  // A swap has to leave the scene open, since the next frame's triangles are drawn without another
  // call to begin it.
  EXPECT_EQ(Object(D3DDevice)->in_scene, 1);
  GlideTable.grSstWinClose();
  GlideTable.grBufferSwap(0);
  // On a closed window the swap returns without flipping.
  EXPECT_EQ(DDGetStats().flips, flips + 1);
}

struct WindowedSwapCase {
  const char* name;
  int32_t client_w, client_h;
  int32_t left, top;          // where the picture's first pixel lands in the client area
  int32_t shown_w, shown_h;   // how much of it is shown
};

class WindowedSwapTest : public testing::TestWithParam<WindowedSwapCase> {};

TEST_P(WindowedSwapTest, BlitsThePictureUnscaled) {
  const WindowedSwapCase& c = GetParam();
  // The picture takes its size from the client area when a windowed session opens, so the window
  // is brought to 640 x 480 first.
  ASSERT_EQ(MoveWindow(engine_test::TestWindow(), 100, 50, 640, 480, 1), 1);
  OpenWindow(GR_RESOLUTION_NONE);
  ASSERT_EQ(D3DScreenWidth, 640);
  // Every pixel of the picture says where it is.
  FrameBufferLock lock{};
  lock.size = sizeof(GrLfbInfo_t);
  ASSERT_EQ(LockFrameBuffer(1, &lock), 1);
  ASSERT_EQ(lock.bitsPerPixel, 32);
  for (int32_t y = 0; y < 480; ++y)
    for (int32_t x = 0; x < 640; ++x) {
      // x fits in the low 12 bits and y sits above it. The largest value, 639 | 479 << 12, stays
      // below 1 << 24, so it survives in the colour bits and names its pixel uniquely.
      const uint32_t v = static_cast<uint32_t>(x) | static_cast<uint32_t>(y) << 12;
      std::memcpy(static_cast<uint8_t*>(lock.pointer) + y * lock.stride + x * 4, &v, 4);
    }
  ASSERT_EQ(UnlockFrameBuffer(1), 1);

  // The player resizes the window after the open.
  ASSERT_EQ(MoveWindow(engine_test::TestWindow(), 100, 50, c.client_w, c.client_h, 1), 1);
  GlideTable.grBufferSwap(0);
  std::vector<uint32_t> frame;
  int32_t fw = 0, fh = 0;
  ASSERT_EQ(DDReadPresentedFrame(&frame, &fw, &fh), 1);
  ASSERT_EQ(fw, c.client_w);
  ASSERT_EQ(fh, c.client_h);
  int32_t wrong = 0;
  for (int32_t y = 0; y < fh; ++y)
    for (int32_t x = 0; x < fw; ++x) {
      // Converts a client position back into a picture position. In the larger window, client
      // pixel 30,10 is picture pixel 0,0; positions outside the shown part must be black.
      const int32_t px = x - c.left, py = y - c.top;
      const bool shown = px >= 0 && px < c.shown_w && py >= 0 && py < c.shown_h;
      const uint32_t wanted = shown ? (static_cast<uint32_t>(px) | static_cast<uint32_t>(py) << 12) : 0u;
      if (frame[static_cast<size_t>(y) * fw + x] != wanted) ++wrong;
    }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(Object(D3DClipper)->window, engine_test::TestWindow());
  EXPECT_EQ(Object(D3DDevice)->in_scene, 1);
}

// A larger client centres the picture: (700 - 640) / 2 is 30 and (500 - 480) / 2 is 10. An odd
// remainder rounds down, so 645 leaves 2 columns on the left and 3 on the right. A smaller client
// does not centre: it keeps the top left corner and cuts off the right and the bottom. Width and
// height are handled separately, as the last row shows.
INSTANTIATE_TEST_SUITE_P(Clients, WindowedSwapTest,
                         testing::Values(WindowedSwapCase{"Larger", 700, 500, 30, 10, 640, 480},
                                         WindowedSwapCase{"Smaller", 600, 400, 0, 0, 600, 400},
                                         WindowedSwapCase{"Same", 640, 480, 0, 0, 640, 480},
                                         WindowedSwapCase{"WiderOnly", 645, 300, 2, 0, 640, 300}),
                         [](const testing::TestParamInfo<WindowedSwapCase>& info) {
                           return std::string(info.param.name);
                         });

// --- the frame-buffer lock -------------------------------------------------------------------------

class LockTest : public testing::TestWithParam<GrBuffer_t> {};

TEST_P(LockTest, HandsOutTheSurfaceWithTheSceneClosed) {
  OpenWindow();
  IDirectDrawSurface4* surface = GetParam() == GR_BUFFER_FRONTBUFFER ? D3DPrimarySurface : D3DRenderSurface;
  DrawTriangleAt(10.0f);
  const uint32_t draws = DrawCalls();
  GrLfbInfo_t info{};
  info.size = sizeof info;
  ASSERT_EQ(GlideTable.grLfbLock(GR_LFB_WRITE_ONLY, GetParam(), GR_LFBWRITEMODE_565, GR_ORIGIN_UPPER_LEFT, FXFALSE,
                                 &info),
            FXTRUE);
  // The waiting triangle is drawn before the memory is handed out, so the caller sees it, and a
  // later flush cannot paint over what the caller writes.
  EXPECT_EQ(DrawCalls(), draws + 1);
  EXPECT_EQ(info.lfbPtr, Object(surface)->memory.data());
  EXPECT_EQ(info.strideInBytes, static_cast<FxU32>(Object(surface)->pitch));
  // The caller asked for 565, but the answer names the format actually in use. Callers must follow
  // the returned mode, not the requested one.
  EXPECT_EQ(info.writeMode, GR_LFBWRITEMODE_555);
  EXPECT_EQ(info.origin, GR_ORIGIN_UPPER_LEFT);
  EXPECT_EQ(FrameBufferLocked, 1);
  EXPECT_EQ(Object(surface)->locked, 1);
  // The scene is ended for as long as the caller holds the surface, and the unlock begins it
  // again.
  EXPECT_EQ(Object(D3DDevice)->in_scene, 0);
  EXPECT_EQ(GlideTable.grLfbUnlock(GR_LFB_WRITE_ONLY, GetParam()), FXTRUE);
  EXPECT_EQ(Object(surface)->locked, 0);
  EXPECT_EQ(FrameBufferLocked, 0);
  EXPECT_EQ(Object(D3DDevice)->in_scene, 1);
}

INSTANTIATE_TEST_SUITE_P(Buffers, LockTest, testing::Values(GR_BUFFER_FRONTBUFFER, GR_BUFFER_BACKBUFFER));

TEST(Lock, AnotherBufferFailsWithTheSceneClosedUntilAnUnlock) {
  OpenWindow();
  GrLfbInfo_t info{};
  info.size = sizeof info;
  EXPECT_EQ(GlideTable.grLfbLock(GR_LFB_WRITE_ONLY, GR_BUFFER_AUXBUFFER, 0, 0, FXFALSE, &info), FXFALSE);
  EXPECT_EQ(Object(D3DDevice)->in_scene, 0);
  // The lock ends the scene before it looks at the buffer, so even a failed lock needs an unlock
  // to open the scene again. With no surface locked, the unlock succeeds for this buffer too.
  EXPECT_EQ(GlideTable.grLfbUnlock(GR_LFB_WRITE_ONLY, GR_BUFFER_AUXBUFFER), FXTRUE);
  EXPECT_EQ(Object(D3DDevice)->in_scene, 1);
}

TEST(Lock, UnlockingAnotherBufferKeepsTheLock) {
  OpenWindow();
  GrLfbInfo_t info{};
  info.size = sizeof info;
  ASSERT_EQ(GlideTable.grLfbLock(GR_LFB_WRITE_ONLY, GR_BUFFER_BACKBUFFER, 0, 0, FXFALSE, &info), FXTRUE);
  // Unlike the case above, a surface is held here. The unlock must name the same buffer; otherwise
  // it returns false and leaves both the lock and the closed scene as they are.
  EXPECT_EQ(GlideTable.grLfbUnlock(GR_LFB_WRITE_ONLY, GR_BUFFER_AUXBUFFER), FXFALSE);
  EXPECT_EQ(FrameBufferLocked, 1);
  EXPECT_EQ(Object(D3DRenderSurface)->locked, 1);
  EXPECT_EQ(Object(D3DDevice)->in_scene, 0);
  EXPECT_EQ(GlideTable.grLfbUnlock(GR_LFB_WRITE_ONLY, GR_BUFFER_BACKBUFFER), FXTRUE);
  EXPECT_EQ(Object(D3DRenderSurface)->locked, 0);
}

TEST(Lock, AFailedLockGivesAScratchRowWideEnoughForTheScreen) {
  OpenWindow(GR_RESOLUTION_1600x1200, 32);
  DDTestFailCall(DD_CALL_LOCK);
  GrLfbInfo_t info{};
  info.size = sizeof info;
  // A failed surface lock is still reported as a success with memory to write to, so a caller need
  // not handle the failure. FrameBufferLocked stays 0 because there is no surface to unlock later.
  ASSERT_EQ(GlideTable.grLfbLock(GR_LFB_WRITE_ONLY, GR_BUFFER_BACKBUFFER, 0, 0, FXFALSE, &info), FXTRUE);
  EXPECT_EQ(FrameBufferLocked, 0);
  // A stride of 0 puts row after row on the same memory. That memory must therefore hold one full
  // row of the widest screen: 1600 pixels of 4 bytes, 6400 bytes.
  EXPECT_EQ(info.strideInBytes, 0u);
  ASSERT_NE(info.lfbPtr, nullptr);
  EXPECT_NE(info.lfbPtr, Object(D3DRenderSurface)->memory.data());
  EXPECT_EQ(info.writeMode, GR_LFBWRITEMODE_555);
  // A caller writes whole rows of the screen; they all land on the scratch row.
  for (int32_t y = 0; y < 4; ++y)
    std::memset(static_cast<uint8_t*>(info.lfbPtr) + y * info.strideInBytes, 0x5A, 1600 * 4);
  EXPECT_EQ(GlideTable.grLfbUnlock(GR_LFB_WRITE_ONLY, GR_BUFFER_BACKBUFFER), FXTRUE);
  EXPECT_EQ(Object(D3DDevice)->in_scene, 1);
  // Nothing reached the picture.
  DDTestFinishDrawing();  // queued draws and clears land first
  EXPECT_EQ(Object(D3DRenderSurface)->memory[0], 0);
}

// --- a closed window ------------------------------------------------------------------------------------

TEST(ClosedWindow, StateCallsChangeNothingAndLocksFail) {
  // Opens and closes once so that the records are reset and D3DDevice is gone, as it is while a
  // film plays.
  OpenWindow();
  GlideTable.grSstWinClose();
  GlideTable.grAlphaBlendFunction(GR_BLEND_ONE, GR_BLEND_ONE, GR_BLEND_ONE, GR_BLEND_ZERO);
  GlideTable.grAlphaTestFunction(GR_CMP_GREATER);
  GlideTable.grDepthBufferMode(GR_DEPTHBUFFER_DISABLE);
  GlideTable.grDepthBufferFunction(GR_CMP_LESS);
  GlideTable.grAlphaCombine(0, 0, 0, 1, 0);
  GlideTable.grDepthMask(FXFALSE);
  GlideTable.grClipWindow(0, 0, 10, 10);
  GlideTable.grCullMode(GR_CULL_NEGATIVE);
  GlideTable.grTexFilterMode(0, 1, 1);
  GlideTable.grAlphaTestReferenceValue(5);
  GlideTable.grBufferClear(0, 0, 0);
  // The records must stay empty: a value noted while no device exists would make the first real
  // call after the next opening look like a repeat.
  EXPECT_EQ(LastBlendPair[0], -1);
  EXPECT_EQ(LastAlphaTestFunction, -1);
  EXPECT_EQ(LastDepthMode, -1);
  EXPECT_EQ(LastDepthFunction, -1);
  EXPECT_EQ(LastAlphaCombinePair[1], -1);
  EXPECT_EQ(DepthWritesOff, 0);
  GrLfbInfo_t info{};
  info.size = sizeof info;
  EXPECT_EQ(GlideTable.grLfbLock(GR_LFB_WRITE_ONLY, GR_BUFFER_BACKBUFFER, 0, 0, FXFALSE, &info), FXFALSE);
  EXPECT_EQ(GlideTable.grLfbUnlock(GR_LFB_WRITE_ONLY, GR_BUFFER_BACKBUFFER), FXFALSE);
  // The colour mask is no device state: it works at any time.
  GlideTable.grColorMask(FXFALSE, FXFALSE);
  // The mask is only a flag that the clear consults, so it needs no device to be recorded.
  EXPECT_EQ(ColourWritesOff, 1);
  // Closing released the DirectDraw objects, and none of the calls above created a new one.
  EXPECT_EQ(DDLiveObjects(), 0);
}

TEST(EmptyCalls, ReturnTheirConstants) {
  OpenWindow();
  EXPECT_EQ(GlideTable.grBufferNumPending(), 0);
  // Reading a region reports failure and writing one reports success, both with a null data
  // pointer.
  EXPECT_EQ(GlideTable.grLfbReadRegion(0, 0, 0, 1, 1, 2, nullptr), FXFALSE);
  EXPECT_EQ(GlideTable.grLfbWriteRegion(0, 0, 0, 0, 1, 1, 2, nullptr), FXTRUE);
  EXPECT_EQ(GlideTable.grSstControl(GR_CONTROL_DEACTIVATE), FXTRUE);
  EXPECT_EQ(GlideTable.grSstIsBusy(), FXFALSE);
  EXPECT_EQ(GlideTable.guFogTableIndexToW(3), 0.0f);
  // The fog, constant colour and texture-combine calls the screen makes touch no state.
  const uint32_t sets = StateSets();
  GlideTable.grFogMode(GR_FOG_WITH_TABLE);
  GlideTable.grConstantColorValue(0xBB000000);
  GlideTable.grTexCombineFunction(0, GR_TEXTURECOMBINE_DECAL);
  GlideTable.grSstSelect(0);
  // Counts calls to the device rather than comparing values, so even sending a state unchanged
  // would be noticed if it is counted as a change.
  EXPECT_EQ(StateSets(), sets);
}
