// The minimal level on the software 3D device: its pinned font pages are in
// texture memory after the load, kept pages follow the focus region's page
// set, and the fonts the load builds draw their glyphs in the fonts' palette.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/screen3d.h"
#include "engine/texcache.h"
#include "level_fixture.h"
#include "platform/display/ddraw_present.h"
#include "shell/draw2d.h"
#include "shell/fonts.h"
#include "shell/screentext.h"
#include "support/software_screen.h"
#include "world/map.h"
#include "world/textures.h"

namespace {

using namespace world_test;

// Parameter: 1 when the device emulates 8-bit pages with 16-bit copies.
class PagesOnTheDevice : public LevelTest, public ::testing::WithParamInterface<int32_t> {
 protected:
  void SetUp() override {
    LevelTest::SetUp();
    testing_support::OpenSoftwareScreen(32, GetParam());
    if (HasFatalFailure()) return;
    std::filesystem::create_directories("Levels");
    ASSERT_TRUE(datakit::WritePagePaletteList("Levels/MIAMI.D3D", datakit::MinimalPagePaletteList()));
    LoadPagePaletteList("LEVELS\\MIAMI.D3D");
  }
  void TearDown() override {
    FreePagePaletteList();
    testing_support::CloseSoftwareScreen();
    LevelTest::TearDown();
  }
  static uint32_t Shown(int32_t x, int32_t y) {
    std::vector<uint32_t> pixels;
    int32_t w = 0, h = 0;
    EXPECT_EQ(HeadlessReadFrame(&pixels, &w, &h), 1);
    return pixels.at(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) & 0xFFFFFF;
  }
};

TEST_P(PagesOnTheDevice, KeptPagesComeInWithTheFocusRegionAndPinnedOnesAtOnce) {
  datakit::LevelDescription level;
  level.palettes = {datakit::GreyPalette(1)};
  level.pages = {datakit::Page16(datakit::kPageSky, 0, 0x7C00), datakit::PagePair(datakit::kPageLoad, 0, 1, 2),
                 datakit::Page16(datakit::kPageLoad, 0, 0x03E0), datakit::Page16(0, 0, 0x001F)};
  level.region_page_sets = std::vector<std::vector<uint8_t>>{{1, 3}, {3}};
  WriteLevel(level);
  ASSERT_EQ(LoadLevel(), 1);
  EXPECT_EQ(IsTexturePageResident(0), 1);
  for (int page : {1, 2, 3, 4}) EXPECT_EQ(IsTexturePageResident(page), 0) << page;
  RegionCount = 2;
  FocusRegion = 0;
  UpdateTextureCache();
  // The region lists the pair's first page: both of its pages come in.
  for (int page : {0, 1, 2, 3}) EXPECT_EQ(IsTexturePageResident(page), 1) << page;
  EXPECT_EQ(IsTexturePageResident(4), 0);
  EXPECT_EQ(TextureSlots[TexturePages[0].slot].flags & TEXSLOT_PINNED, TEXSLOT_PINNED);
  RegionCount = 0;
  FocusRegion = 0;
}

TEST_P(PagesOnTheDevice, TheMinimalLevelsBigFontDrawsWhiteGlyphsOnBlack) {
  WriteLevel(datakit::MinimalLevel());
  ASSERT_EQ(LoadLevel(), 1);
  ASSERT_EQ(IsTexturePageResident(0), 1);
  ASSERT_EQ(IsTexturePageResident(1), 1);
  EXPECT_EQ(FontPage, 0);
  Begin3DFrame();
  DrawFlatRect(0, 0, 640, 480, 0x808080);
  SetTextColour(255, 255, 255);
  DrawScreenText(100.0f, 100.0f, "0", 1, 0);
  End3DFrame();
  // The "0" at four times its 5 x 7 pixels, two texels in from the area's corner:
  // its top bar covers texels 6..17 of rows 2..5, its sides 2..5 and 18..21 below.
  EXPECT_EQ(Shown(100 + 12, 100 + 3), 0xFFFFFFu) << "top bar";
  EXPECT_EQ(Shown(100 + 3, 100 + 8), 0xFFFFFFu) << "left side";
  EXPECT_EQ(Shown(100 + 12, 100 + 8), 0x000000u) << "inside the 0";
  EXPECT_EQ(Shown(100 + 40, 100 + 8), 0x808080u) << "beyond the glyph";
}

INSTANTIATE_TEST_SUITE_P(EightBit, PagesOnTheDevice, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int32_t>& info) {
                           return info.param ? std::string("Emulated") : std::string("Palettised");
                         });

}  // namespace
