// The level writer and the page palette list writer, checked against the
// format tables byte by byte, and the minimal level the demo plays in.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <string>
#include <vector>

#include "datakit/city.h"
#include "datakit/demo.h"
#include "datakit/frustum.h"
#include "datakit/level.h"
#include "support/testing.h"

namespace {

using testing_support::ReadFileBytes;

// Copies n bytes from offset into a new vector. Nothing checks the range, so offset + n must not
// pass bytes.size(); the tests here assert the whole size before they slice. The casts give the
// iterators the signed distance they expect.
std::vector<uint8_t> Slice(const std::vector<uint8_t>& bytes, size_t offset, size_t n) {
  return std::vector<uint8_t>(bytes.begin() + static_cast<long>(offset), bytes.begin() + static_cast<long>(offset + n));
}

TEST(LevelWriter, ALevelFileIsItsLumpCountThenEachLumpsTypeSizeAndBody) {
  // The type is signed and the body may be empty: -2 is stored as FE FF FF FF, followed by size 0
  // and no bytes. The second lump starts right after AA BB, at offset 14, so no padding aligns
  // lumps to four bytes.
  const std::vector<uint8_t> file = datakit::LevelFileBytes(std::vector<datakit::KitLump>{{18, {0xAA, 0xBB}}, {-2, {}}});
  EXPECT_EQ(file, (std::vector<uint8_t>{2, 0, 0, 0, 18, 0, 0, 0, 2, 0, 0, 0, 0xAA, 0xBB, 0xFE, 0xFF, 0xFF, 0xFF, 0, 0,
                                        0, 0}));
}

TEST(LevelWriter, TheTexturesLumpHoldsPalettesThenThePageCountThenThePages) {
  datakit::KitPalette palette;
  palette.slot = 24;
  palette.colours[0] = 0x00112233;
  palette.colours[255] = 0x00FFEEDD;
  // Red 31, green 0 and blue 1 pack to 0xFC01, a value whose two bytes differ, so a swapped byte
  // order shows up in the check below.
  datakit::KitPage page16 = datakit::Page16(datakit::kPageLoad, 3, datakit::Texel1555(31, 0, 1));
  datakit::KitPage pair = datakit::PagePair(datakit::kPageSky, 0, 5, 6);
  // The second half of a pair has its own flags and id; unusual values make its header easy to
  // tell from the texels around it.
  pair.second_flags = 0x1234;
  pair.second_id = 0x5678;
  const std::vector<uint8_t> body = datakit::TexturesLumpBody({palette}, {page16, pair});
  // The terms are the 16-bit palette count, one palette (a 2-byte slot and 256 colours of 4
  // bytes), the 32-bit page count, the 16-bit page (4-byte header and 256 x 256 x 2 bytes), then
  // the pair: two halves of a header and 256 x 256 bytes.
  ASSERT_EQ(body.size(), 2u + 1026 + 4 + (4 + 131072) + (4 + 65536 + 4 + 65536));
  EXPECT_EQ(Slice(body, 0, 4), (std::vector<uint8_t>{1, 0, 24, 0}));
  EXPECT_EQ(Slice(body, 4, 4), (std::vector<uint8_t>{0x33, 0x22, 0x11, 0x00}));  // blue, green, red, 0
  // Colour 255 sits 255 x 4 = 1020 bytes after colour 0, which starts at 4, behind the palette
  // count and the slot.
  EXPECT_EQ(Slice(body, 4 + 1020, 4), (std::vector<uint8_t>{0xDD, 0xEE, 0xFF, 0x00}));
  size_t at = 2 + 1026;
  EXPECT_EQ(Slice(body, at, 4), (std::vector<uint8_t>{3, 0, 0, 0}));  // a pair counts two pages
  at += 4;
  EXPECT_EQ(Slice(body, at, 6), (std::vector<uint8_t>{0x02, 0x00, 0x03, 0x00, 0x01, 0xFC}));  // 1 11111 00000 00001
  at += 4 + 131072;
  EXPECT_EQ(Slice(body, at, 5), (std::vector<uint8_t>{0x11, 0x00, 0x00, 0x00, 5}));
  at += 4 + 65536;
  // Starts one byte early to catch the seam: the last texel of the first half (5), the second
  // half's flags and id in little-endian order, then its first texel (6).
  EXPECT_EQ(Slice(body, at - 1, 6), (std::vector<uint8_t>{5, 0x34, 0x12, 0x78, 0x56, 6}));
  EXPECT_EQ(body.back(), 6);
}

TEST(LevelWriter, AreasNamesPairsAndRegionSetsFollowTheirTables) {
  // The first name has nine letters, one more than the field holds, and the second only two, so
  // both cutting and zero padding are covered. A record is 16 bytes: eight of name, five one-byte
  // fields and three zeros.
  const std::vector<uint8_t> areas = datakit::TextureAreasLumpBody({{"EIGHTCHRS", 9, 1, 2, 3, 4}, {"AB", 0, 0, 0, 0, 0}});
  ASSERT_EQ(areas.size(), 4u + 32);
  EXPECT_EQ(Slice(areas, 0, 4), (std::vector<uint8_t>{2, 0, 0, 0}));
  EXPECT_EQ(std::string(areas.begin() + 4, areas.begin() + 12), "EIGHTCHR");  // eight, no terminator
  EXPECT_EQ(Slice(areas, 12, 8), (std::vector<uint8_t>{9, 1, 2, 3, 4, 0, 0, 0}));
  EXPECT_EQ(Slice(areas, 20, 8), (std::vector<uint8_t>{'A', 'B', 0, 0, 0, 0, 0, 0}));

  // An empty name still writes its terminator, so the names after it keep their place in the list.
  EXPECT_EQ(datakit::ModelNamesLumpBody({"A", "", "BC"}), (std::vector<uint8_t>{'A', 0, 0, 'B', 'C', 0}));

  datakit::KitPositionPair pair;
  pair.first = {1, -1, 2, {3, -3, 4}};
  pair.second = {5, 6, 7, {8, 9, 10}};
  pair.values[0] = 0xBEEF;
  pair.values[1] = 2;
  // A pair takes 44 bytes: two positions of 20 (three 32-bit values, three 16-bit values and two
  // zero bytes), then the two 16-bit values at offset 40.
  const std::vector<uint8_t> pairs = datakit::PositionPairsLumpBody({pair});
  ASSERT_EQ(pairs.size(), 44u);
  EXPECT_EQ(Slice(pairs, 0, 20), (std::vector<uint8_t>{1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 2, 0, 0, 0, 3, 0, 0xFD,
                                                       0xFF, 4, 0, 0, 0}));
  EXPECT_EQ(Slice(pairs, 20, 4), (std::vector<uint8_t>{5, 0, 0, 0}));
  EXPECT_EQ(Slice(pairs, 36, 8), (std::vector<uint8_t>{10, 0, 0, 0, 0xEF, 0xBE, 2, 0}));

  const std::vector<uint8_t> sets = datakit::RegionPageSetsLumpBody({{7, 8}, {}});
  // The lump has a fixed size however few sets are given: 1024 records of 70 bytes. In a record,
  // 255 ends the set, byte 63 is 255 and bytes 64 to 69 are zero. The empty second set therefore
  // starts with 255 at offset 70, and 71680 - 7 is byte 63 of the last record.
  ASSERT_EQ(sets.size(), 71680u);
  EXPECT_EQ(Slice(sets, 0, 3), (std::vector<uint8_t>{7, 8, 255}));
  EXPECT_EQ(sets[63], 255);
  EXPECT_EQ(Slice(sets, 64, 6), std::vector<uint8_t>(6, 0));
  EXPECT_EQ(sets[70], 255);
  EXPECT_EQ(sets[71680 - 7], 255);
}

TEST(LevelWriter, LumpsAreWrittenInAscendingTypeAndOnlyWhenDescribed) {
  datakit::LevelDescription level;
  level.textures = false;
  EXPECT_TRUE(datakit::LevelLumps(level).empty());
  level.areas = {{"A", 0, 0, 0, 0, 0}};
  // An empty list that has been set differs from one left unset: it still yields its lump, here
  // type 12.
  level.model_names = std::vector<std::string>{};
  level.region_page_sets = std::vector<std::vector<uint8_t>>{};
  level.position_pairs = {datakit::KitPositionPair{}};
  level.palettes = {datakit::GreyPalette(1)};
  // Extra lumps come after the described ones in the order given and are not sorted in, hence 6
  // before 3 at the end of the expected types.
  level.extra_lumps = {{6, {1}}, {3, {}}};
  std::vector<int32_t> types;
  for (const datakit::KitLump& lump : datakit::LevelLumps(level)) types.push_back(lump.type);
  EXPECT_EQ(types, (std::vector<int32_t>{0, 4, 5, 12, 15, 6, 3}));
}

TEST(LevelWriter, PinnedUnitsCountEachPinnedPageOrPairOnce) {
  datakit::LevelDescription level;
  level.pages = {datakit::Page16(datakit::kPageSky, 0, 0), datakit::PagePair(datakit::kPageSky, 0, 0, 0),
                 datakit::Page16(datakit::kPageCarPinned, 5, 0), datakit::Page16(datakit::kPageLoad, 0, 0),
                 datakit::PagePair(datakit::kPageCar, 0, 0, 0)};
  // The two sky entries and the pinned car page count; the load page and the plain car pair do
  // not. A pair is one unit here, although it adds two to the page count in the textures lump.
  EXPECT_EQ(datakit::PinnedPageUnits(level), 3);
}

TEST(LevelWriter, ModelLumpsHoldTheCountThenEachModelsSizeAndBytes) {
  const datakit::PackedModel a = datakit::OneTypeModel(0), b = datakit::SharedPlanesModel();
  const std::vector<uint8_t> bytes_a = datakit::PackedModelBytes(a), bytes_b = datakit::PackedModelBytes(b);
  const std::vector<uint8_t> body = datakit::ModelsLumpBody({a, b});
  ASSERT_EQ(body.size(), 4 + 4 + bytes_a.size() + 4 + bytes_b.size());
  EXPECT_EQ(Slice(body, 0, 4), (std::vector<uint8_t>{2, 0, 0, 0}));
  // Reads only the low three bytes of the 32-bit size, enough for models below 16 MiB.
  auto size_at = [&](size_t at) { return static_cast<size_t>(body[at] | body[at + 1] << 8 | body[at + 2] << 16); };
  EXPECT_EQ(size_at(4), bytes_a.size());
  EXPECT_EQ(Slice(body, 8, bytes_a.size()), bytes_a);
  EXPECT_EQ(size_at(8 + bytes_a.size()), bytes_b.size());
  // Named models give lump 1 and their names lump 12; event models lump 13.
  datakit::LevelDescription level;
  // Keeps the textures lump out, so the indices below refer to the model lumps alone.
  level.textures = false;
  level.named_models = {{"A", a}, {"B", b}};
  level.event_model_list = {b};
  const std::vector<datakit::KitLump> lumps = datakit::LevelLumps(level);
  ASSERT_EQ(lumps.size(), 3u);
  // Lump 1 holds no names: its bytes equal those of the unnamed list, so a model and its name are
  // matched only by their order in the two lumps.
  EXPECT_EQ(lumps[0].body, body);
  EXPECT_EQ(lumps[1].body, (std::vector<uint8_t>{'A', 0, 'B', 0}));
  EXPECT_EQ(lumps[2].type, 13);
  EXPECT_EQ(lumps[2].body, datakit::ModelsLumpBody({b}));
}

TEST(PagePaletteListWriter, EachEntryIsItsPageItsCountAndItsSlots) {
  // The file opens with the number of entries, so the three leading 2s are that number, the first
  // entry's page and its slot count. Slots keep their given order (24 before 1), and an entry
  // without slots is just its page, 300 = 0x012C, and a zero count.
  EXPECT_EQ(datakit::PagePaletteListBytes({{2, {24, 1}}, {300, {}}}),
            (std::vector<uint8_t>{2, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 24, 0, 0, 0, 1, 0, 0, 0, 0x2C, 1, 0, 0, 0, 0, 0,
                                  0}));
}

TEST(MinimalLevel, HasTheFontsOnOnePinnedPairInTheFontsPalette) {
  const datakit::LevelDescription level = datakit::MinimalLevel();
  std::set<int16_t> slots;
  for (const datakit::KitPalette& palette : level.palettes) slots.insert(palette.slot);
  EXPECT_EQ(slots, (std::set<int16_t>{1, 24}));
  // The font pair, then the cars' wheel page and car page, all pinned:
  // nothing streams pages yet.
  ASSERT_EQ(level.pages.size(), 3u);
  EXPECT_EQ(level.pages[0].flags, datakit::kPageSky | datakit::kPagePair);
  EXPECT_EQ(level.pages[1].flags, datakit::kPageSky);
  EXPECT_EQ(level.pages[2].flags, datakit::kPageCarPinned);
  EXPECT_LE(datakit::PinnedPageUnits(level), datakit::kMaxPinnedUnits);
  std::set<std::string> names;
  for (const datakit::KitTextureArea& area : level.areas) {
    names.insert(area.name);
    // Three page entries give four page numbers, 0 to 3, because the leading pair takes two.
    EXPECT_LE(area.page, 3) << area.name;
    // x plus width_minus_1 is the area's last column, so 255 is the largest value on a page 256
    // texels wide: x 240 with width 16 just fits.
    EXPECT_LE(area.x + area.width_minus_1, 255) << area.name;
    EXPECT_LE(area.y + area.height_minus_1, 255) << area.name;
  }
  for (int code = 32; code <= 126; ++code) EXPECT_EQ(names.count("FONT" + std::to_string(code)), 1u) << code;
  for (int digit = 0; digit <= 9; ++digit) EXPECT_EQ(names.count("BIG" + std::to_string(digit)), 1u) << digit;
  std::vector<std::string> models;
  for (const datakit::KitModel& model : level.named_models) models.push_back(model.name);
  // Must stop the test when it fails, since the next check takes an iterator four places past the
  // start.
  ASSERT_GE(models.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(models.begin(), models.begin() + 4),
            (std::vector<std::string>{"HUBCAP", "CLEANWHEEL", "FASTWHEEL", "DAMWHEEL"}));
  // The models stay in a vector, so a duplicate name would be counted here; the set of area names
  // above can only show that a name is present.
  EXPECT_EQ(std::count(models.begin(), models.end(), "PLAYERCAR1CLEAN"), 1);
  const std::vector<datakit::KitPagePalettes> list = datakit::MinimalPagePaletteList();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].slots, (std::vector<int32_t>{24}));
  EXPECT_EQ(list[1].page, 1);
}

// Filtering reads a texel beyond each corner of a polygon's texture
// coordinates, so a ground tile whose corners touch its area's edge shows a
// seam of the neighbouring area (grass or sky along the road).
TEST(DemoCity, EveryGroundTileSamplesOneTexelInsideOneArea) {
  const datakit::LevelDescription city = datakit::DemoCityLevel();
  // The tiles are picked by index, so this range relies on the order of named_models; at() throws
  // if the list is too short.
  for (uint16_t index = datakit::kCityRoad; index <= datakit::kCityPavement; ++index) {
    const datakit::KitModel& tile = city.named_models.at(index);
    // Without this, a tile with no polygons would pass with nothing checked.
    ASSERT_FALSE(tile.model.polygons.empty()) << tile.name;
    for (const datakit::PackedPolygon& polygon : tile.model.polygons) {
      const auto& st = polygon.st;
      int inside = 0;
      for (const datakit::KitTextureArea& area : city.areas) {
        if (area.page != polygon.page) continue;
        bool all = true;
        // Both bounds are strict: for an area at x 0 with width_minus_1 63, a corner's s may run
        // from 1 to 62, which leaves a texel of the same area on either side.
        for (int corner = 0; corner < 4; ++corner)
          all = all && st[corner][0] > area.x && st[corner][0] < area.x + area.width_minus_1 && st[corner][1] > area.y &&
                st[corner][1] < area.y + area.height_minus_1;
        inside += all;
      }
      // Zero means that a corner touches an edge or that the corners lie in different areas; two
      // or more means that areas overlap on the page.
      EXPECT_EQ(inside, 1) << tile.name << ": its corners must lie strictly inside exactly one area";
    }
  }
}

TEST(LevelCommand, WritesTheDemosLevelAndTheDemoFolderHoldsItWithItsList) {
  const std::string file = testing_support::GameFolder() + "/alone.lev";
  testing_support::ProcessResult result =
      testing_support::RunProgram(testing_support::DatakitBinary(), {"level", file}, testing_support::GameFolder(), {});
  ASSERT_EQ(result.exit_status, 0) << result.err;
  // The program and this test build the city separately, so DemoCityLevel must give the same bytes
  // on every call.
  EXPECT_EQ(ReadFileBytes(file), datakit::LevelFileBytes(datakit::DemoCityLevel()));

  const std::string folder = testing_support::GameFolder() + "/demo";
  ASSERT_TRUE(datakit::WriteDemoFolder(folder));
  EXPECT_EQ(ReadFileBytes(folder + "/Levels/MIAMI_01.LEV"), datakit::LevelFileBytes(datakit::DemoCityLevel()));
  EXPECT_EQ(ReadFileBytes(folder + "/FRUSTRUM.DAT"), datakit::FrustumFileBytes(datakit::ViewConeSpans()));
  EXPECT_EQ(ReadFileBytes(folder + "/Levels/MIAMI.D3D"), datakit::PagePaletteListBytes(datakit::MinimalPagePaletteList()));

  // Without a file name the command ends with status 2 and prints its usage to the error output.
  result = testing_support::RunProgram(testing_support::DatakitBinary(), {"level"}, testing_support::GameFolder(), {});
  EXPECT_EQ(result.exit_status, 2);
  EXPECT_NE(result.err.find("tavren-datakit level FILE"), std::string::npos);
}

}  // namespace
