// Lump 0 (palette slots and the page decision), lump 5, lump 15, the page
// palette list and its expansion, and pages through the texture cache.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <cstring>

#include "car/carmodels.h"
#include "engine/glidewrap.h"
#include "engine/texcache.h"
#include "level_fixture.h"
#include "world/map.h"
#include "world/textures.h"

namespace {

using namespace world_test;

class TextureLumps : public LevelTest {};

int CountCalls(const std::vector<std::string>& calls, const std::string& name) {
  return static_cast<int>(std::count(calls.begin(), calls.end(), name));
}

// A lump after the one under test: found only when the walk got past it.
datakit::KitLump SentinelAreasLump() {
  return {datakit::kLumpTextureAreas, datakit::TextureAreasLumpBody({{"AFTER", 0, 0, 0, 0, 0}})};
}

// --- palettes ------------------------------------------------------------------------------

TEST_F(TextureLumps, PaletteSlotsOutsideTheTableAreSkippedWithABoxAndTheNextRecordLoads) {
  datakit::LevelDescription level;
  datakit::KitPalette palette;
  for (uint32_t i = 0; i < 256; ++i) palette.colours[i] = 0x00010203u * i;
  for (int16_t slot : {3, -1, 50, 49}) {
    palette.slot = slot;
    palette.colours[0] = static_cast<uint32_t>(slot & 0xFF) << 16;  // tells the records apart
    level.palettes.push_back(palette);
  }
  PaletteSlotLoaded[7] = 1;  // the last level's slots are forgotten
  WriteLevel(level);
  ASSERT_EQ(LoadLevel(), 1);
  std::vector<std::string> errors;
  for (const Box& b : Boxes())
    if (b.caption == "Error") errors.push_back(b.text);
  EXPECT_EQ(errors, (std::vector<std::string>{"Tried to store palette to slot -1", "Tried to store palette to slot 50"}));
  EXPECT_NE(DebugLogText().find("Illegal palette slot load access (-1)."), std::string::npos);
  EXPECT_NE(DebugLogText().find("Illegal palette slot load access (50)."), std::string::npos);
  for (int slot = 0; slot < PALETTE_SLOT_COUNT; ++slot)
    EXPECT_EQ(PaletteSlotLoaded[slot], slot == 3 || slot == 49 ? 1 : 0) << slot;
  EXPECT_EQ(PaletteSlots[3][0], 0x00030000u);
  EXPECT_EQ(PaletteSlots[49][0], 0x00310000u);
  EXPECT_EQ(PaletteSlots[49][255], 0x00010203u * 255);  // 0x00RRGGBB as the file's bytes B, G, R, 0
}

// --- the page decision ---------------------------------------------------------------------------

struct PageCase {
  const char* what;
  uint16_t flags, id;
  bool pair;
  int32_t page, city, car;
  uint8_t cache_first, cache_second;
  bool copy_first, copy_second, sent;
  int32_t sky16;  // 7: left as it was
};

using datakit::kPageCar;
using datakit::kPageCarPinned;
using datakit::kPageLoad;
using datakit::kPageSky;

const PageCase kPageCases[] = {
    // The sky flag: pinned and sent now; only a sky page keeps a copy.
    {"sky 16-bit, not the city's sky page", kPageSky, 0, false, 0, 0, 0, 0x02, 0, false, false, true, 7},
    {"sky 16-bit, the city's sky page", kPageSky, 0, false, 28, 0, 0, 0x02, 0, true, false, true, 1},
    {"sky 16-bit, a city without a sky page", kPageSky, 0, false, 28, 9, 0, 0x02, 0, false, false, true, 7},
    {"sky 16-bit, page 17 in city 4", kPageSky, 0, false, 17, 4, 0, 0x02, 0, true, false, true, 1},
    {"sky pair, its first page the sky", kPageSky, 0, true, 28, 0, 0, 0x06, 0x0E, true, false, true, 0},
    {"sky pair, its second page the sky", kPageSky, 0, true, 24, 1, 0, 0x06, 0x0E, false, true, true, 0},
    {"sky pair holding page 17 in city 4", kPageSky, 0, true, 16, 4, 0, 0x06, 0x0E, false, true, true, 7},
    {"sky pair elsewhere", kPageSky, 0, true, 2, 0, 0, 0x06, 0x0E, false, false, true, 7},
    {"sky wins over a car flag of another car", kPageSky | kPageCarPinned, 3, false, 0, 0, 0, 0x02, 0, false, false, true, 7},
    // The player's car, pinned.
    {"pinned car 16-bit, the player's", kPageCarPinned, 2, false, 0, 0, 2, 0x02, 0, true, false, true, 7},
    {"pinned car pair, the player's", kPageCarPinned, 2, true, 0, 0, 2, 0x06, 0x0E, true, true, true, 7},
    {"pinned car of another car", kPageCarPinned, 1, false, 0, 0, 2, 0, 0, false, false, false, 7},
    {"pinned car of another car, also marked for loading", kPageCarPinned | kPageLoad, 1, true, 0, 0, 2, 0, 0, false,
     false, false, 7},
    {"pinned car the player's, also marked for loading", kPageCarPinned | kPageLoad, 2, false, 0, 0, 2, 0x02, 0, true,
     false, true, 7},
    // Kept in RAM for the cache.
    {"car 16-bit, the player's", kPageCar, 2, false, 0, 0, 2, 0, 0, true, false, false, 7},
    {"car pair, the player's", kPageCar, 2, true, 0, 0, 2, 0x04, 0x0C, true, true, false, 7},
    {"car of another car", kPageCar, 1, false, 0, 0, 2, 0, 0, false, false, false, 7},
    {"car of another car, also marked for loading", kPageCar | kPageLoad, 1, false, 0, 0, 2, 0, 0, true, false, false, 7},
    {"load 16-bit", kPageLoad, 0, false, 0, 0, 0, 0, 0, true, false, false, 7},
    {"load pair", kPageLoad, 0, true, 0, 0, 0, 0x04, 0x0C, true, true, false, 7},
    {"load 16-bit on the sky page", kPageLoad, 0, false, 28, 0, 0, 0, 0, true, false, false, 7},
    // Nothing.
    {"no flag", 0, 0, false, 0, 0, 0, 0, 0, false, false, false, 7},
    {"no flag, a pair", 0, 0, true, 0, 0, 0, 0, 0, false, false, false, 7},
};

// Skipped pages before the page of the case, so that it gets its number.
std::vector<datakit::KitPage> Fillers(int32_t pages) {
  std::vector<datakit::KitPage> fillers(static_cast<size_t>(pages / 2), datakit::PagePair(0, 0, 0, 0));
  if (pages % 2) fillers.push_back(datakit::KitPage{});
  return fillers;
}

TEST_F(TextureLumps, EachPageRecordIsPinnedKeptOrSkippedByItsFlags) {
  for (const PageCase& c : kPageCases) {
    SCOPED_TRACE(c.what);
    ResetMemoryLog();
    CityIndex = c.city;
    PlayerCarType = c.car;
    SkyPage16Bit = 7;
    datakit::LevelDescription level;
    level.pages = Fillers(c.page);
    datakit::KitPage page = c.pair ? datakit::PagePair(c.flags, c.id, 0x11, 0x22) : datakit::Page16(c.flags, c.id, 0x1234);
    page.texels[5] = 0x5A;  // a texel of its own, to find in the copy
    level.pages.push_back(page);
    WriteLevel(level, "Levels/iview.lev");  // city 4 opens the test course's file
    WriteLevel(level);
    int32_t result = 0;
    const std::vector<std::string> calls = Traced(LoadLevel, &result);
    ASSERT_EQ(result, 1);
    EXPECT_EQ(DamageBoxes(), 0);
    const TexturePage& first = TexturePages[c.page];
    EXPECT_EQ(first.flags, c.cache_first);
    EXPECT_EQ(first.data != nullptr, c.copy_first);
    if (c.copy_first) {
      EXPECT_EQ(first.data[5], 0x5A);
      EXPECT_EQ(first.data[6], c.pair ? 0x11 : 0x34);  // 0x1234 stored low byte first
    }
    if (c.pair) {
      const TexturePage& second = TexturePages[c.page + 1];
      EXPECT_EQ(second.flags, c.cache_second);
      EXPECT_EQ(second.data != nullptr, c.copy_second);
      if (c.copy_second) {
        EXPECT_EQ(second.data[0], 0x22);
      }
    }
    const bool loaded = c.cache_first != 0 || c.copy_first;
    EXPECT_EQ(CountCalls(calls, c.pair ? "Download8BitPagePair" : "Download16BitPage"), c.sent ? 1 : 0);
    // Both pages of a loaded pair are registered with the back end, once each (no list: slot 1).
    EXPECT_EQ(CountCalls(calls, "RegisterEmulatedTexture"), c.pair && loaded ? 2 : 0);
    EXPECT_EQ(SkyPage16Bit, c.sky16);
    // The sizing pass asked for exactly the copies the loading pass made.
    const int32_t copies = (c.copy_first ? 1 : 0) + (c.copy_second ? 1 : 0);
    const int32_t bytes = copies * (c.pair ? 65536 : 131072);
    EXPECT_EQ(TexturePageRamUsed, bytes);
    if (bytes == 0) {
      EXPECT_EQ(TexturePageRam, nullptr);
    } else {
      EXPECT_EQ(BlockSize(TexturePageRam), bytes);
    }
    // The skipped fillers are neither flagged nor kept.
    for (int32_t p = 0; p < c.page; ++p) {
      EXPECT_EQ(TexturePages[p].flags, 0) << p;
      EXPECT_EQ(TexturePages[p].data, nullptr) << p;
    }
  }
  PlayerCarType = 0;
}

TEST_F(TextureLumps, TheRamTotalCoversEveryKeptPageAndEachCopyGetsItsOwnPart) {
  datakit::LevelDescription level;
  level.pages = {datakit::Page16(kPageLoad, 0, 0x0101), datakit::PagePair(kPageLoad, 0, 2, 3),
                 datakit::Page16(kPageSky, 0, 0x0404), datakit::Page16(kPageLoad, 0, 0x0505)};
  WriteLevel(level);
  ASSERT_EQ(LoadLevel(), 1);
  EXPECT_EQ(BlockSize(TexturePageRam), 131072 + 2 * 65536 + 131072);
  EXPECT_EQ(TexturePages[0].data, TexturePageRam);
  EXPECT_EQ(TexturePages[1].data, TexturePageRam + 131072);
  EXPECT_EQ(TexturePages[2].data, TexturePageRam + 131072 + 65536);
  EXPECT_EQ(TexturePages[3].data, nullptr);  // pinned and sent, no copy
  EXPECT_EQ(TexturePages[4].data, TexturePageRam + 2 * 131072);
  EXPECT_EQ(TexturePages[4].data[0], 0x05);
  EXPECT_EQ(TexturePages[2].data[65535], 3);
}

// Refuses the first block of this many bytes (guard bytes included).
int32_t g_refused_size = 0;

TEST_F(TextureLumps, WithoutRamForTheCopiesThePagesStillLoadAndAreSentButKeepNone) {
  datakit::LevelDescription level;
  level.pages = {datakit::Page16(kPageLoad, 0, 1), datakit::PagePair(kPageSky, 0, 2, 3)};
  WriteLevel(level);
  g_refused_size = 131072 + 4;  // the RAM block, with its guard bytes
  MemorySystemAlloc = [](size_t bytes) -> void* {
    if (static_cast<int32_t>(bytes) != g_refused_size) return std::malloc(bytes);
    g_refused_size = 0;
    return nullptr;
  };
  int32_t result = 0;
  const std::vector<std::string> calls = Traced(LoadLevel, &result);
  MemorySystemAlloc = std::malloc;
  ASSERT_EQ(result, 1);
  EXPECT_EQ(CountBoxes("ERROR"), 1);
  ASSERT_FALSE(Boxes().empty());
  EXPECT_EQ(Boxes()[0].text, "Could not malloc space for RAM texture pages");
  EXPECT_EQ(TexturePageRam, nullptr);
  EXPECT_EQ(TexturePages[0].flags, 0);
  EXPECT_EQ(TexturePages[0].data, nullptr);
  EXPECT_EQ(TexturePages[1].flags, 0x06);
  EXPECT_EQ(CountCalls(calls, "Download8BitPagePair"), 1);
}

// --- areas and region sets -----------------------------------------------------------------------

TEST_F(TextureLumps, TextureAreasAreFoundAsTheFileNamesThem) {
  datakit::LevelDescription level;
  level.areas = {{"ABCD", 1, 10, 20, 30, 40}, {"ABC", 2, 0, 0, 0, 0}, {"EIGHTCHR", 3, 0, 0, 0, 0},
                 {"ABC", 4, 0, 0, 0, 0}};
  WriteLevel(level);
  ASSERT_EQ(LoadLevel(), 1);
  ASSERT_EQ(TextureAreaCount, 4);
  ASSERT_NE(FindTextureArea("ABC"), nullptr);
  EXPECT_EQ(FindTextureArea("ABC")->page, 2);        // the name must end there; the first of two wins
  EXPECT_EQ(FindTextureArea("ABCD")->x, 10);
  EXPECT_EQ(FindTextureArea("ABCD")->width, 30);     // as the file holds it
  EXPECT_EQ(FindTextureArea("EIGHTCHR")->page, 3);   // eight characters need no terminator
  EXPECT_EQ(FindTextureArea("EIGHTCHRXY")->page, 3);  // a longer name matches on its first eight
  EXPECT_EQ(FindTextureArea("AB"), nullptr);
  EXPECT_EQ(FindTextureArea(""), nullptr);
}

TEST_F(TextureLumps, ExtraBytesAfterTheTextureAreasAreLeftAndAnEmptyTableFindsNothing) {
  std::vector<uint8_t> body = datakit::TextureAreasLumpBody({{"ONE", 1, 0, 0, 0, 0}});
  body.resize(body.size() + 9, 0xEE);
  WriteLevel(datakit::LevelFileBytes({{datakit::kLumpTextureAreas, body}, {datakit::kLumpTextureAreas, {0, 0, 0, 0}}}));
  ASSERT_EQ(LoadLevel(), 1);
  EXPECT_EQ(TextureAreaCount, 0);  // the second lump replaced the first
  EXPECT_EQ(TextureAreas, nullptr);
  EXPECT_EQ(FindTextureArea("ONE"), nullptr);
}

TEST_F(TextureLumps, TheRegionPageSetsAreReadWholeAndALongerBodyIsSkipped) {
  std::vector<std::vector<uint8_t>> sets(1024);
  sets[0] = {1, 2, 3};
  for (int i = 0; i < 64; ++i) sets[1023].push_back(static_cast<uint8_t>(i));
  std::vector<uint8_t> body = datakit::RegionPageSetsLumpBody(sets);
  body[64] = 0x42;  // the unread tail of a record comes along as it is
  body.resize(body.size() + 5, 0);
  WriteLevel(datakit::LevelFileBytes({{datakit::kLumpRegionPageSets, body}, SentinelAreasLump()}));
  ASSERT_EQ(LoadLevel(), 1);
  EXPECT_EQ(RegionTexturePageSets[0][0], 1);
  EXPECT_EQ(RegionTexturePageSets[0][3], 255);
  EXPECT_EQ(RegionTexturePageSets[0][64], 0x42);
  EXPECT_EQ(RegionTexturePageSets[1023][63], 63);
  EXPECT_NE(FindTextureArea("AFTER"), nullptr);
}

}  // namespace

namespace {

using namespace world_test;

// --- the page palette list ------------------------------------------------------------------

class PagePalettes : public LevelTest {
 protected:
  void TearDown() override {
    FreePagePaletteList();
    LevelTest::TearDown();
  }
  static void WriteList(const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories("Levels");
    ASSERT_TRUE(testing_support::WriteFileBytes("Levels/MIAMI.D3D", bytes));
    LoadPagePaletteList("LEVELS\\MIAMI.D3D");
  }
};

TEST_F(PagePalettes, AListedPageRegistersOncePerSlotAndAnUnlistedOneOnceWithSlotOne) {
  WriteList(datakit::PagePaletteListBytes({{4, {24, 3, 49}}, {9, {}}, {2, {0}}}));
  ASSERT_EQ(PagePaletteCount, 3);
  EXPECT_EQ(PagePaletteList[0].page, 4);
  ASSERT_EQ(PagePaletteList[0].count, 3);
  EXPECT_EQ(PagePaletteList[0].slots[2], 49);
  EXPECT_EQ(PagePaletteList[2].slots[0], 0);
  const uint8_t texels[4] = {};
  struct Expansion {
    int32_t page, result, registrations;
  };
  // Without a back end that emulates 8-bit pages a registration gives 1.
  const Expansion cases[] = {{4, 3, 3}, {9, 0, 0}, {2, 1, 1}, {5, 1, 1}};
  for (const Expansion& c : cases) {
    ClearCallTrace();
    CallTraceEnabled = true;
    EXPECT_EQ(ExpandPagePalettes(c.page, texels), c.result) << c.page;
    CallTraceEnabled = false;
    EXPECT_EQ(static_cast<int>(RecordedCalls().size()), c.registrations) << c.page;
  }
  // Game end gives every block back.
  FreePagePaletteList();
  EXPECT_EQ(PagePaletteCount, 0);
  EXPECT_EQ(PagePaletteList, nullptr);
  EXPECT_EQ(LiveBlocks(), 0);
}

TEST_F(PagePalettes, ADamagedListIsDroppedAsIfItWereMissing) {
  struct Damaged {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  std::vector<uint8_t> good = datakit::PagePaletteListBytes({{1, {2, 3}}});
  std::vector<uint8_t> more = good;
  more[0] = 2;  // a second entry the file does not hold
  std::vector<uint8_t> slots = good;
  slots[8] = 9;  // nine slots, two there
  std::vector<uint8_t> fifty = datakit::PagePaletteListBytes({{1, {2, 50}}});
  std::vector<uint8_t> negative = datakit::PagePaletteListBytes({{1, {-1}}});
  std::vector<uint8_t> count = good;
  count[3] = 0x80;  // a negative count
  const Damaged cases[] = {{"a count past the file", more}, {"a slot count past the file", slots},
                           {"slot 50", fifty}, {"slot -1", negative}, {"a negative count", count},
                           {"no count", {1, 0}}};
  for (const Damaged& c : cases) {
    SCOPED_TRACE(c.what);
    std::remove("debug.log");
    WriteList(good);
    ASSERT_EQ(PagePaletteCount, 1);
    WriteList(c.bytes);  // replaces the list that was there
    EXPECT_EQ(PagePaletteCount, 0);
    EXPECT_EQ(PagePaletteList, nullptr);
    EXPECT_EQ(LiveBlocks(), 0);
    EXPECT_NE(DebugLogText().find("LoadPagePaletteList: LEVELS\\MIAMI.D3D is damaged"), std::string::npos);
  }
  // A missing or empty file leaves no list and says nothing.
  std::remove("Levels/MIAMI.D3D");
  LoadPagePaletteList("LEVELS\\MIAMI.D3D");
  EXPECT_EQ(PagePaletteCount, 0);
  WriteList({});
  EXPECT_EQ(PagePaletteCount, 0);
  // Trailing bytes after the last entry are left alone.
  std::vector<uint8_t> trailing = good;
  trailing.push_back(7);
  WriteList(trailing);
  EXPECT_EQ(PagePaletteCount, 1);
}

TEST_F(PagePalettes, TheLevelsEightBitPagesAreRegisteredBeforeTheyAreSent) {
  WriteList(datakit::PagePaletteListBytes({{0, {24, 3}}}));
  datakit::LevelDescription level;
  level.pages = {datakit::PagePair(datakit::kPageSky, 0, 1, 2)};
  WriteLevel(level);
  int32_t result = 0;
  const std::vector<std::string> calls = Traced(LoadLevel, &result);
  ASSERT_EQ(result, 1);
  std::vector<std::string> texture_calls;
  for (const std::string& c : calls)
    if (c == "RegisterEmulatedTexture" || c == "Download8BitPagePair") texture_calls.push_back(c);
  // Page 0 with its two listed slots, page 1 with slot 1, then the pair is sent.
  EXPECT_EQ(texture_calls, (std::vector<std::string>{"RegisterEmulatedTexture", "RegisterEmulatedTexture",
                                                     "RegisterEmulatedTexture", "Download8BitPagePair"}));
}

}  // namespace
