// The level file: which file the game opens, the walk over the lumps (each
// reader's body, skipped and unknown lumps), the position pairs, broken files
// and what a load leaves allocated.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "engine/texcache.h"
#include "level_fixture.h"
#include "world/models.h"
#include "world/textures.h"

namespace {

using namespace world_test;

// Checks level loading from the choice of file name to the state left after a game end. Levels are
// built in memory with the data kit, written under the name the game will look for and loaded with
// LoadLevel; the tests then look at the global tables, the message boxes, the debug log and the
// allocation log. The broken files are all derived from GoodLevel by one change each, so a failure
// to load can be put down to that change. The fixture resets the game mode, city and mission name
// first, so a test sets only what it needs.
class LevelFile : public LevelTest {};

// --- which file ------------------------------------------------------------------------

struct NameCase {
  int32_t motel, interview, city;
  const char* mission_level;
  const char* name;
};

// The order is motel, then the interview flag or city 4, then city 5, then the mission's level
// name, and last the Miami level. Several rows satisfy more than one rule, so swapping two rules
// in the code shows up here.
TEST_F(LevelFile, TheLevelFileIsChosenByTheFirstMatchingRule) {
  const NameCase cases[] = {
      {1, 1, 4, "DOWNTOWN.LEV", "Levels\\flat.lev"},  // the motel wins over everything
      {1, 0, 0, "", "Levels\\flat.lev"},
      {0, 0, 4, "DOWNTOWN.LEV", "Levels\\iview.lev"},
      {0, 1, 0, "DOWNTOWN.LEV", "Levels\\iview.lev"},
      {0, 1, 5, "", "Levels\\iview.lev"},               // the test course before the training level
      {0, 0, 5, "DOWNTOWN.LEV", "Levels\\train.lev"},
      {0, 0, 2, "DOWNTOWN.LEV", "Levels\\DOWNTOWN.LEV"},
      {0, 0, 2, "", "Levels\\Miami_01.lev"},
      {0, 0, 0, "", "Levels\\Miami_01.lev"},
  };
  for (const NameCase& c : cases) {
    MotelMode = c.motel;
    InterviewFlag = c.interview;
    CityIndex = c.city;
    std::snprintf(MissionLevelName, sizeof MissionLevelName, "%s", c.mission_level);
    char name[64];
    EXPECT_EQ(GetLevelFileName(name, sizeof name), 1) << c.name;
    EXPECT_STREQ(name, c.name);
  }
}

TEST_F(LevelFile, AnUnterminatedMissionLevelNameOpensNothing) {
  // Fills the whole array so that no terminating zero is left within it. The name buffer starts as
  // "x" to show that a refusal also empties the output.
  std::memset(MissionLevelName, 'A', sizeof MissionLevelName);
  char name[64] = "x";
  EXPECT_EQ(GetLevelFileName(name, sizeof name), 0);
  EXPECT_STREQ(name, "");
  EXPECT_EQ(OpenLevelFile(), nullptr);
  EXPECT_EQ(LoadLevel(), 0);
  EXPECT_NE(DebugLogText().find("OpenLevelFile: the mission's level name is not terminated."), std::string::npos);
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(LevelFile, TheFileIsFoundWhateverItsCaseAndAMissingOneLoadsNothing) {
  // Nothing has been written yet, so this load finds no file. It fails without a box, unlike a
  // damaged level, which raises one.
  EXPECT_EQ(LoadLevel(), 0);
  EXPECT_EQ(LiveBlocks(), 0);
  EXPECT_TRUE(Boxes().empty());
  std::snprintf(MissionLevelName, sizeof MissionLevelName, "%s", "Frisco_02.lev");
  WriteLevel(datakit::LevelDescription{}, "Levels/FRISCO_02.LEV");
  // The name asks for Frisco_02.lev while the disk holds FRISCO_02.LEV, so on a case-sensitive
  // file system an exact open would fail. The caller owns the returned file and closes it.
  FILE* file = OpenLevelFile();
  ASSERT_NE(file, nullptr);
  std::fclose(file);
  EXPECT_EQ(LoadLevel(), 1);
}

// --- the walk ------------------------------------------------------------------------

// Texture areas as a sentinel: found only when the walk reached the lump.
datakit::KitLump SentinelAreas(const char* name) {
  return {datakit::kLumpTextureAreas, datakit::TextureAreasLumpBody({{name, 7, 1, 2, 3, 4}})};
}

// Puts lumps that are read, dropped, skipped or of unknown type in front of a sentinel. If the
// walk leaves any of them at the wrong offset, the next header is read from the wrong place and
// the sentinel is not found.
TEST_F(LevelFile, EveryLumpIsReadFromItsOwnStartWhateverCameBefore) {
  datakit::KitPositionPair pair;
  pair.first = {100, -200, 300, {1, -2, 3}};
  pair.second = {-400, 500, -600, {-4, 5, -6}};
  pair.values[0] = 0xFFFE;
  pair.values[1] = 7;
  std::vector<uint8_t> pairs = datakit::PositionPairsLumpBody({pair, pair});
  // Each record takes 44 bytes in the file. The extra byte makes 89, which still holds 2 whole
  // records and leaves 1 byte that the walk must step over.
  ASSERT_EQ(pairs.size(), 88u);
  pairs.push_back(0xAB);  // a part record is not a record
  const std::vector<datakit::KitLump> lumps = {
      {datakit::kLumpPositionPairs, pairs},
      {datakit::kLumpUnused, std::vector<uint8_t>(100000, 0x55)},  // read and dropped
      {datakit::kLumpSkipped, std::vector<uint8_t>(50, 0x66)},     // seeked over
      {3, std::vector<uint8_t>(10, 0x77)},                         // never in a level: skipped
      {25, std::vector<uint8_t>(12, 0x88)},                        // no such type: skipped
      {-1, std::vector<uint8_t>(3, 0x99)},
      {8, std::vector<uint8_t>(9, 0xAA)},                          // road segments: not read yet
      SentinelAreas("SENTINEL"),
  };
  WriteLevel(datakit::LevelFileBytes(lumps));
  int32_t result = 0;
  const std::vector<std::string> calls = Traced(LoadLevel, &result);
  ASSERT_EQ(result, 1);
  const std::vector<std::string> readers = {"LoadPositionPairRecords", "SkipLevelLump", "LoadTextureAreas"};
  std::vector<std::string> called;
  // Keeps the order and any repeats of the calls, so a reader that runs twice or out of turn fails
  // the comparison.
  for (const std::string& c : calls)
    if (std::find(readers.begin(), readers.end(), c) != readers.end()) called.push_back(c);
  EXPECT_EQ(called, readers);

  const TextureArea* area = FindTextureArea("SENTINEL");
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(area->page, 7);
  EXPECT_EQ(area->width, 3);   // as the file holds it: one less than the width
  EXPECT_EQ(area->height, 4);

  ASSERT_EQ(PositionPairCounts[0], 2);
  ASSERT_NE(PositionPairBuffers[0], nullptr);
  // The second record is checked because a wrong step between records would not show in the first.
  // The loaded form has a w and wider values that the kit's pair does not, so the file's bytes
  // cannot simply be copied across.
  const PositionPairRecord& r = PositionPairBuffers[0][1];
  EXPECT_EQ(r.first.x, 100);
  EXPECT_EQ(r.first.y, -200);
  EXPECT_EQ(r.first.z, 300);
  EXPECT_EQ(r.first.w, 1.0f);
  EXPECT_EQ(r.first.values[1], -2);
  EXPECT_EQ(r.second.x, -400);
  EXPECT_EQ(r.second.z, -600);
  EXPECT_EQ(r.second.w, 1.0f);
  EXPECT_EQ(r.second.values[2], -6);
  EXPECT_EQ(r.values[0], 0xFFFEu);  // widened, not sign-extended
  EXPECT_EQ(r.values[1], 7u);
  EXPECT_EQ(PositionPairBuffers[1], nullptr);
  EXPECT_EQ(DamageBoxes(), 0);
}

TEST_F(LevelFile, TwoPositionPairLumpsFillBothBlocksAndAnEmptyOneHoldsNone) {
  const datakit::KitPositionPair pair;
  const std::vector<datakit::KitLump> lumps = {
      {datakit::kLumpPositionPairs, datakit::PositionPairsLumpBody({pair, pair, pair})},
      {datakit::kLumpPositionPairs, {}},
  };
  WriteLevel(datakit::LevelFileBytes(lumps));
  ASSERT_EQ(LoadLevel(), 1);
  EXPECT_EQ(PositionPairCounts[0], 3);
  // An empty lump still takes the second slot: its count is 0 but its block is not null, whereas a
  // level without that lump leaves the pointer null.
  EXPECT_EQ(PositionPairCounts[1], 0);
  EXPECT_NE(PositionPairBuffers[1], nullptr);
  // A second load without a game end frees the first load's blocks.
  const int live = LiveBlocks();
  // The count of live blocks must not grow, and the three records must land in slot 0 again, so
  // the slot choice has to restart with each load.
  ASSERT_EQ(LoadLevel(), 1);
  EXPECT_EQ(LiveBlocks(), live);
  EXPECT_EQ(PositionPairCounts[0], 3);
}

// --- broken files ----------------------------------------------------------------------

struct BrokenCase {
  const char* what;
  std::vector<uint8_t> bytes;
};

// Returns a changed copy with the value stored low byte first, so the source bytes can serve the
// next case. For example, -1 becomes four 0xFF bytes. An offset past the end throws through at()
// and does not write outside the vector.
std::vector<uint8_t> WithInt32(std::vector<uint8_t> bytes, size_t at, int32_t value) {
  for (int i = 0; i < 4; ++i) bytes.at(at + i) = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
  return bytes;
}

// A good level whose lumps the cases below break one at a time.
datakit::LevelDescription GoodLevel() {
  // Fills palettes, pages, areas, both kinds of model and the page sets, so that a load which
  // breaks late already holds blocks it has to give back.
  datakit::LevelDescription level;
  level.palettes.push_back(datakit::GreyPalette(1));
  level.pages.push_back(datakit::Page16(datakit::kPageSky, 0, 0x7FFF));
  level.pages.push_back(datakit::Page16(datakit::kPageLoad, 0, 0x1234));  // kept in RAM
  level.areas = {{"AREA", 0, 0, 0, 15, 15}};
  level.named_models = {{"ONE", datakit::OneTypeModel(0)}, {"TWO", datakit::BorrowingUserModel(0)}};
  level.event_model_list = {datakit::OneTypeModel(1)};
  level.region_page_sets = std::vector<std::vector<uint8_t>>{{0}};
  return level;
}

std::vector<uint8_t> GoodBytes() { return datakit::LevelFileBytes(GoodLevel()); }

// Damages the file as a whole first, then the size of one lump, then the contents of single lump
// bodies. The bad bodies are added after the good lumps, so the load has done real work by the
// time it meets them.
std::vector<BrokenCase> BrokenCases() {
  std::vector<BrokenCase> cases;
  const std::vector<uint8_t> good = GoodBytes();
  std::vector<uint8_t> truncated(good.begin(), good.end() - 1);
  cases.push_back({"the file cut one byte short", truncated});
  // Six bytes cover the 4-byte lump count and only the first 2 bytes of the first lump's header.
  cases.push_back({"the file cut inside a lump header", std::vector<uint8_t>(good.begin(), good.begin() + 6)});
  const int32_t lumps = static_cast<int32_t>(datakit::LevelLumps(GoodLevel()).size());
  cases.push_back({"one lump more than the file holds", WithInt32(good, 0, lumps + 1)});
  cases.push_back({"a negative lump count", WithInt32(good, 0, -1)});
  cases.push_back({"an empty file", {}});

  auto with_lump = [](int32_t type, std::vector<uint8_t> body) {
    datakit::LevelDescription level = GoodLevel();
    level.extra_lumps.push_back({type, std::move(body)});
    return datakit::LevelFileBytes(level);
  };
  // A lump whose size says more than the file has.
  std::vector<uint8_t> big = with_lump(datakit::kLumpUnused, {1, 2, 3});
  // The extra lump is last in the file, so its size field starts 7 bytes from the end: 4 bytes of
  // size and 3 of body. A size of 4 asks for one byte more than remains.
  cases.push_back({"a lump size past the end", WithInt32(big, big.size() - 7, 4)});
  cases.push_back({"a negative lump size", WithInt32(big, big.size() - 7, -3)});

  std::vector<uint8_t> areas = datakit::TextureAreasLumpBody({{"A", 0, 0, 0, 1, 1}, {"B", 0, 0, 0, 1, 1}});
  cases.push_back({"more texture areas than the body holds", with_lump(datakit::kLumpTextureAreas, WithInt32(areas, 0, 3))});
  cases.push_back({"a negative texture-area count", with_lump(datakit::kLumpTextureAreas, WithInt32(areas, 0, -1))});
  // The count takes 4 bytes and this body has only 2, so the length must be checked before the
  // count is read.
  cases.push_back({"a texture-area lump without its count", with_lump(datakit::kLumpTextureAreas, {1, 0})});
  cases.push_back({"lump 15 one byte short", with_lump(datakit::kLumpRegionPageSets, std::vector<uint8_t>(71679, 0))});

  std::vector<uint8_t> textures = datakit::TexturesLumpBody({datakit::GreyPalette(2)}, {});
  // The first two bytes announce 2 palettes of 1026 bytes each, but only 2 more bytes follow.
  cases.push_back({"more palettes than the body holds", with_lump(datakit::kLumpTextures, {2, 0, 1, 0})});
  // The page count comes after the 2-byte palette count and one palette of 1026 bytes, at offset
  // 1028. The table has 256 pages, so 257 is the first count too large.
  cases.push_back({"a page count past the page table", with_lump(datakit::kLumpTextures, WithInt32(textures, 2 + 1026, 257))});
  cases.push_back({"a negative page count", with_lump(datakit::kLumpTextures, WithInt32(textures, 2 + 1026, -1))});
  cases.push_back({"a textures lump without its page count",
                   with_lump(datakit::kLumpTextures, std::vector<uint8_t>(
                                                         textures.begin(), textures.end() - 4))});
  {
    // Skipped pages 0..254 (pairs and one 16-bit page), then a pair from page 255.
    std::vector<datakit::KitPage> pages(127, datakit::PagePair(0, 0, 0, 0));
    pages.push_back(datakit::KitPage{});
    // The 127 pairs use pages 0 to 253 and the single page is 254. This pair would need 255 and
    // 256, and the second of them lies outside the table.
    pages.push_back(datakit::PagePair(datakit::kPageLoad, 0, 1, 2));
    cases.push_back({"a pair starting at page 255", with_lump(datakit::kLumpTextures, datakit::TexturesLumpBody({}, pages))});
  }
  {
    std::vector<uint8_t> body = datakit::TexturesLumpBody({}, {datakit::Page16(datakit::kPageSky, 0, 1)});
    // Cut before the body is wrapped as a lump, so it is the page that overruns the body and not
    // the lump that overruns the file.
    body.resize(body.size() - 100);
    cases.push_back({"a page longer than its lump",
                     with_lump(datakit::kLumpTextures, body)});
  }
  return cases;
}

TEST_F(LevelFile, EachBrokenLevelShowsOneBoxLoadsNothingAndLeavesNothingAllocated) {
  for (const BrokenCase& c : BrokenCases()) {
    SCOPED_TRACE(c.what);
    // Starts each case with an empty log, so a block left by one case is not counted against the
    // next.
    ResetMemoryLog();
    Boxes().clear();
    WriteLevel(c.bytes);
    EXPECT_EQ(LoadLevel(), 0);
    // Stops the test unless there is exactly one box, since the lines below index the first.
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].caption, "ERROR IN _LEVEL_ DATA");
    EXPECT_NE(Boxes()[0].text.find("Levels\\Miami_01.lev"), std::string::npos) << Boxes()[0].text;
    EXPECT_EQ(LiveBlocks(), 0);
    // The blocks being freed is not enough: the globals must be null as well, or later code would
    // follow pointers to freed memory.
    EXPECT_EQ(TextureAreas, nullptr);
    EXPECT_EQ(ModelNames, nullptr);
    EXPECT_EQ(TexturePageRam, nullptr);
    EXPECT_EQ(PositionPairBuffers[0], nullptr);
    EXPECT_EQ(ModelArea, nullptr);
    EXPECT_EQ(EventModels, nullptr);
  }
  // The same lumps unbroken load.
  Boxes().clear();
  WriteLevel(GoodBytes());
  // Shows that the kit's level is sound in itself, so the refusals above come from the edits.
  EXPECT_EQ(LoadLevel(), 1);
  EXPECT_NE(FindTextureArea("AREA"), nullptr);
}

TEST_F(LevelFile, TheBoxNamesTheLumpTypeThatBroke) {
  datakit::LevelDescription level = GoodLevel();
  // Ten bytes where the reader wants exactly 71680. The box gives the lump type for the user, and
  // the log gives both sizes.
  level.extra_lumps.push_back({datakit::kLumpRegionPageSets, std::vector<uint8_t>(10, 0)});
  WriteLevel(level);
  EXPECT_EQ(LoadLevel(), 0);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_NE(Boxes()[0].text.find("(type 15)"), std::string::npos) << Boxes()[0].text;
  EXPECT_NE(DebugLogText().find("LoadRegionTexturePageSets: the body has 10 bytes, not 71680."), std::string::npos);
}

// --- what a load leaves -------------------------------------------------------------------

TEST_F(LevelFile, LoadingAgainAfterGameEndGivesTheSameStateAndNoLeak) {
  WriteLevel(GoodLevel());
  ASSERT_EQ(LoadLevel(), 1);
  const int live = LiveBlocks();
  // Copied by value, because EndGame frees the block that the second load is compared with.
  const std::vector<uint8_t> areas(reinterpret_cast<const uint8_t*>(TextureAreas),
                                   reinterpret_cast<const uint8_t*>(TextureAreas + TextureAreaCount));
  const std::vector<char> names(ModelNames, ModelNames + ModelNamesSize);
  const uint8_t flags = TexturePages[0].flags;
  // Page 1 is the one GoodLevel marks to be kept in RAM, so it must own a copy before the game end
  // can be seen to clear it.
  ASSERT_NE(TexturePages[1].data, nullptr);
  EndGame();
  EXPECT_EQ(LiveBlocks(), 0);
  EXPECT_EQ(TexturePages[1].data, nullptr);  // nothing points at the freed copies
  EXPECT_EQ(TextureAreas, nullptr);
  EXPECT_EQ(ModelNames, nullptr);
  EXPECT_EQ(ModelTable, nullptr);
  EXPECT_EQ(EventModels, nullptr);

  ASSERT_EQ(LoadLevel(), 1);
  // The same count as after the first load: fewer blocks would mean something was not loaded
  // again, more would mean a leak.
  EXPECT_EQ(LiveBlocks(), live);
  EXPECT_EQ(std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(TextureAreas),
                                 reinterpret_cast<const uint8_t*>(TextureAreas + TextureAreaCount)),
            areas);
  EXPECT_EQ(std::vector<char>(ModelNames, ModelNames + ModelNamesSize), names);
  EXPECT_EQ(TexturePages[0].flags, flags);
  // Only the two named models count here; the event model has its own count. The table follows the
  // order in the level, so TWO is at index 1.
  EXPECT_EQ(ModelCount, 2);
  EXPECT_EQ(FindModel("TWO"), ModelTable[1]);
  EXPECT_EQ(EventModelCount, 1);
  EndGame();
  // The leak report has nothing to say.
  Boxes().clear();
  ReportMemoryLeaks(nullptr);
  EXPECT_EQ(CountBoxes("MEMORY FAULT"), 0);
  // Compares the running totals as well, so that a block dropped from the log without being
  // counted as freed still shows.
  EXPECT_EQ(MemoryAllocatedTotal, MemoryFreedTotal);
}

}  // namespace
