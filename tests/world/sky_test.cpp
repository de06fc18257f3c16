// The sky: the models scaled once, the sky page patched for night, rain,
// dawn and dusk from its named areas (16- and 8-bit pages), the areas that
// cannot be copied, and the drawing state around the four models; and the
// texel rectangle copies the patch uses.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "car/damage.h"
#include "engine/lights.h"
#include "engine/polytables.h"
#include "engine/screen3d.h"
#include "engine/texcache.h"
#include "level_fixture.h"
#include "support/glide_recorder.h"
#include "support/maths_testing.h"
#include "world/daynight.h"
#include "world/models.h"
#include "world/sky.h"
#include "world/textures.h"
#include "world/weather.h"

namespace {

using namespace world_test;
namespace gr = glide_recorder;

// Bit 15 keeps a 16-bit texel from being zero, and the mask never cuts anything: the largest sum
// is 255 * 5 + 255 * 3 = 2040. Moving down 100 rows adds 300, which is still 44 in the low byte
// alone, so a patched texel differs from the day's on 8-bit pages too.
uint16_t Pattern(int x, int y) { return static_cast<uint16_t>(0x8000 | ((x * 5 + y * 3) & 0x7FFF)); }

// 28 skipped pages, then city 0's sky page 28, 16-bit (or an 8-bit pair
// 28-29), holding the day area "PCSKY" at (0, 0) and the variants.
datakit::LevelDescription SkyLevel(bool sixteenBit, int models = 4) {
  datakit::LevelDescription level;
  level.palettes = {datakit::GreyPalette(1), datakit::GreyPalette(2), datakit::GreyPalette(20)};
  // Fourteen pairs without flags take numbers 0 to 27, so the next page pushed becomes page 28.
  // Their data stays null after a load, which a test below relies on for page 5.
  for (int i = 0; i < 14; ++i) level.pages.push_back(datakit::PagePair(0, 0, 1, 2));
  if (sixteenBit) {
    datakit::KitPage page = datakit::Page16(datakit::kPageSky, 0, 0);
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 256; ++x) {
        const uint16_t t = Pattern(x, y);
        page.texels[2 * static_cast<size_t>(y * 256 + x)] = static_cast<uint8_t>(t);
        page.texels[2 * static_cast<size_t>(y * 256 + x) + 1] = static_cast<uint8_t>(t >> 8);
      }
    level.pages.push_back(page);
  } else {
    datakit::KitPage pair = datakit::PagePair(datakit::kPageSky, 0, 0, 0);
    // Only the first 65536 bytes, page 28, get the pattern; page 29 keeps its fill of 0.
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 256; ++x) pair.texels[static_cast<size_t>(y * 256 + x)] = static_cast<uint8_t>(Pattern(x, y));
    level.pages.push_back(pair);
  }
  // Sizes are stored less one: 15, 7 covers 16 by 8 texels. The rain area differs from the day's
  // only in width, so its size alone rules it out. The dawn area has the right size but starts at
  // x 250, and 250 + 16 runs past 256.
  level.areas = {{"PCSKY", 28, 0, 0, 15, 7},      {"MIANIGHT", 28, 0, 100, 15, 7},
                 {"MIAMRAIN", 28, 100, 100, 20, 7}, {"MIAMDAWN", 28, 250, 200, 15, 7}};
  for (int i = 0; i < models; ++i)
    level.named_models.push_back({"SKY" + std::to_string(i), datakit::AxisBoxModel({-10, -10, -10}, {10, 10, 10})});
  return level;
}

class Sky : public LevelTest {
 protected:
  void SetUp() override {
    LevelTest::SetUp();
    maths_testing::LoadKitSineTable();
    // On the Glide back end every call the sky makes is recorded.
    gr::UseRecordedScreen(1, 640, 480);
    SelectPolyRoutineTables(1);
    InitTextureCache();
    NightActive = RainActive = DawnActive = DuskActive = 0;
  }
  void TearDown() override {
    // These are globals that outlive the fixture, so they go back to zero here for whichever test
    // runs next.
    NightActive = RainActive = DawnActive = DuskActive = 0;
    CityIndex = 0;
    SkyModelsReady = 0;
    FreeYRotationTable();
    LevelTest::TearDown();
  }
  // Reads the copy of page 28 held in memory, low byte first when 16-bit. The page's data must not
  // be null, so load a level that keeps it before calling.
  static uint16_t Texel(int x, int y) {
    const uint8_t* d = TexturePages[28].data;
    if (SkyPage16Bit) return static_cast<uint16_t>(d[2 * (y * 256 + x)] | d[2 * (y * 256 + x) + 1] << 8);
    return d[y * 256 + x];
  }
  // The night area starts 100 rows below the day area at the same x, so a patched texel holds the
  // pattern of y + 100.
  static uint16_t Expected(int x, int y, bool patched, bool sixteenBit) {
    const uint16_t t = patched && x < 16 && y < 8 ? Pattern(x, y + 100) : Pattern(x, y);
    return sixteenBit ? t : static_cast<uint8_t>(t);
  }
};

TEST_F(Sky, TheVariantAreaIsCopiedOverTheDayAreaAndThePageSentAgain) {
  for (const bool sixteenBit : {true, false}) {
    SCOPED_TRACE(sixteenBit ? "16-bit" : "8-bit");
    struct Case {
      const char* what;
      int32_t city, night, rain, dawn;
      bool patched;
      int boxes;
    };
    const Case cases[] = {
        {"day", 0, 0, 0, 0, false, 0},
        {"night", 0, 1, 0, 0, true, 0},
        {"rain at night", 0, 1, 1, 0, true, 0},   // the same area as the night's
        {"rain: an area of another size", 0, 0, 1, 0, false, 1},
        {"dawn: an area off its page", 0, 0, 0, 1, false, 1},
        {"city 2 has no areas", 2, 1, 0, 0, false, 0},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      CityIndex = c.city;
      WriteLevel(SkyLevel(sixteenBit));
      CityIndex = 0;  // the load keeps city 0's sky page
      ASSERT_EQ(LoadLevel(), 1);
      ASSERT_EQ(SkyPage16Bit, sixteenBit ? 1 : 0);
      ASSERT_NE(TexturePages[28].data, nullptr);
      // The case's city is set again only now: the load needed city 0 to keep a copy of page 28,
      // while the choice of areas has to see the case's own.
      CityIndex = c.city;
      NightActive = c.night;
      RainActive = c.rain;
      DawnActive = c.dawn;
      Boxes().clear();
      // Loading has already sent the sky page, so only the growth from here on counts.
      const size_t sent = gr::Recorder().downloads.size();
      PrepareSkyModels();
      EXPECT_EQ(SkyModelsReady, 1);
      EXPECT_EQ(CountBoxes("ERROR IN _LEVEL_ DATA"), c.boxes);
      // Two columns and two rows more than the 16 by 8 area, so a copy that runs over its edge
      // shows up.
      for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 18; ++x) ASSERT_EQ(Texel(x, y), Expected(x, y, c.patched, sixteenBit)) << x << " " << y;
      EXPECT_EQ(gr::Recorder().downloads.size(), sent + (c.patched ? 1u : 0u));
      FreeLevelLumpBlocks();
      NightActive = RainActive = DawnActive = 0;
    }
  }
}

TEST_F(Sky, AMissingVariantAreaOrOneWithoutARamCopyPatchesNothing) {
  datakit::LevelDescription level = SkyLevel(true);
  level.areas.erase(level.areas.begin() + 1);  // no "MIANIGHT"
  WriteLevel(level);
  ASSERT_EQ(LoadLevel(), 1);
  NightActive = 1;
  const size_t sent = gr::Recorder().downloads.size();
  Boxes().clear();
  PrepareSkyModels();
  // A patch would have left Pattern(0, 100), 0x812C, in place of 0x8000.
  EXPECT_EQ(Texel(0, 0), Pattern(0, 0));
  EXPECT_EQ(gr::Recorder().downloads.size(), sent);
  EXPECT_TRUE(Boxes().empty());
  // The variant on a page kept nowhere in memory: the box, and no patch either.
  FreeLevelLumpBlocks();
  level.areas.push_back({"MIANIGHT", 5, 0, 100, 15, 7});
  WriteLevel(level);
  ASSERT_EQ(LoadLevel(), 1);
  ASSERT_EQ(TexturePages[5].data, nullptr);
  // The second load sends the sky page again, so the count is taken afresh.
  const size_t reloaded = gr::Recorder().downloads.size();
  Boxes().clear();
  PrepareSkyModels();
  EXPECT_EQ(CountBoxes("ERROR IN _LEVEL_ DATA"), 1);
  EXPECT_EQ(Texel(0, 0), Pattern(0, 0));
  EXPECT_EQ(gr::Recorder().downloads.size(), reloaded);
}

TEST_F(Sky, TheModelsAreScaledOnceAndDrawnBehindEverythingWithTheCitysPalette) {
  WriteLevel(SkyLevel(true));
  ASSERT_EQ(LoadLevel(), 1);
  // TearDown frees this table.
  ASSERT_NE(BuildYRotationTable(1), nullptr);
  PrepareSkyModels();
  ASSERT_EQ(SkyModelsReady, 1);
  // Vertex 7 is the box's upper corner and vertex 0 its lower one; the first and last of the four
  // models stand for the rest. Scaling twice would give 28.9.
  EXPECT_FLOAT_EQ(ModelVertexList(ModelTable[0])[7].x, 17.0f);  // 10 x 1.7
  EXPECT_FLOAT_EQ(ModelVertexList(ModelTable[3])[0].y, -17.0f);
  // The models are not prepared again between the passes, so the palette has to follow NightActive
  // at drawing time.
  for (const int32_t night : {0, 1}) {
    NightActive = night;
    gr::ClearCalls();
    DrawSky();
    const std::vector<std::string> calls = gr::TakeCalls();
    // Gives the index of the first match, or the number of calls when there is none. The three
    // comparisons therefore also prove presence: a missing 32767 bias would pass the first but
    // fail the second, as no index exceeds that number.
    auto at = [&](const std::string& call) { return std::find(calls.begin(), calls.end(), call) - calls.begin(); };
    const long n = static_cast<long>(calls.size());
    ASSERT_LT(at(gr::Call("grDepthMask", {0})), at(gr::Call("grDepthBiasLevel", {32767})));
    EXPECT_LT(at(gr::Call("grDepthBiasLevel", {32767})), at(gr::Call("grDepthBiasLevel", {0})));
    EXPECT_LT(at(gr::Call("grDepthBiasLevel", {0})), n);
    EXPECT_EQ(calls.back(), gr::Call("grDepthMask", {1}));
    EXPECT_EQ(CurrentPalette, night ? 20 : 2);
  }
}

TEST_F(Sky, ALevelWithFewerThanFourModelsHasNoSky) {
  // Three models, SKY0 to SKY2: the fourth is the one not found.
  WriteLevel(SkyLevel(true, 3));
  ASSERT_EQ(LoadLevel(), 1);
  Boxes().clear();
  PrepareSkyModels();
  EXPECT_EQ(SkyModelsReady, 0);
  EXPECT_EQ(CountBoxes("ERROR IN _LEVEL_ DATA"), 1);
  gr::ClearCalls();
  DrawSky();
  EXPECT_TRUE(gr::TakeCalls().empty());
}

TEST(TexelRects, RectanglesCopyRowByRowAndStayInsideBothPages) {
  std::vector<uint8_t> from(256 * 256 * 2), to(256 * 256 * 2, 0);
  // The step of 7 gives neighbouring bytes different values, so a copy shifted by a byte or a
  // texel cannot pass.
  for (size_t i = 0; i < from.size(); ++i) from[i] = static_cast<uint8_t>(i * 7 + 1);
  CopyTexelRect16(from.data(), 10, 20, 3, 2, to.data(), 100, 200);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x)
      for (int b = 0; b < 2; ++b)
        EXPECT_EQ(to[2 * ((200 + y) * 256 + 100 + x) + b], from[2 * ((20 + y) * 256 + 10 + x) + b]);
  EXPECT_EQ(to[2 * (200 * 256 + 103)], 0);  // nothing past the width
  std::vector<uint8_t> to8(256 * 256, 0);
  // 256 - 250 leaves six. A seventh would come from the next row, from[256], which is 1 and not
  // the 0 expected below.
  CopyTexelRect8(from.data(), 250, 0, 10, 1, to8.data(), 0, 255);  // six texels fit the source row
  for (int x = 0; x < 6; ++x) EXPECT_EQ(to8[255 * 256 + x], from[250 + x]);
  EXPECT_EQ(to8[255 * 256 + 6], 0);
  CopyTexelRect8(from.data(), 0, 0, 4, 4, to8.data(), 254, 254);  // two by two land on the page
  EXPECT_EQ(to8[254 * 256 + 255], from[1]);
  EXPECT_EQ(to8[255 * 256 + 254], from[256]);
  // Source columns -2 and -1 are dropped and the target moves along with them: source texel 0
  // lands on texel 2, byte 4.
  CopyTexelRect16(from.data(), -2, 0, 4, 1, to.data(), 0, 0);  // starts left of the page: two fit
  EXPECT_EQ(to[4], from[0]);
}

}  // namespace
