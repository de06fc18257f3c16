// The data kit's cars: the .COS and .DEN writers against their format tables,
// the car and wheel models of a level against what the car code asks of them,
// and the player's paint.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "datakit/cars.h"
#include "datakit/city.h"
#include "datakit/demo.h"
#include "datakit/level.h"
#include "support/testing.h"

namespace {

using datakit::KitModel;
using datakit::PackedModel;
using datakit::PackedPolygon;

uint16_t U16(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }
float F32(const std::vector<uint8_t>& b, size_t at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(b[at + i]) << (8 * i);
  float f;
  std::memcpy(&f, &v, sizeof f);
  return f;
}

std::map<std::string, PackedModel> ModelsByName(const datakit::LevelDescription& level) {
  std::map<std::string, PackedModel> models;
  for (const KitModel& m : level.named_models) models[m.name] = m.model;
  return models;
}

TEST(CosmeticsWriter, EachFieldSitsAtItsOffset) {
  datakit::KitCosmetics c;
  c.headlights[1] = {1.5f, -12.5f, 3.0f};
  c.indicators[3] = {4.0f, 5.0f, 6.0f};
  c.siren = {0.0f, -120.0f, 0.0f};
  c.enginePuffs = {7.0f, 8.0f, 9.0f};
  c.wheels[0] = {165, -100, 330};
  c.wheels[3] = {-165, -100, -321};
  c.torque = 7000;
  c.lightFlags = 0xC300;
  c.hull[11] = {-190, 20, -470};
  c.halfWidth = 190;
  c.halfHeight = 85;
  c.halfLength = 460;
  const std::vector<uint8_t> b = datakit::CosmeticsRecordBytes(c);
  ASSERT_EQ(b.size(), 364u);
  EXPECT_EQ(F32(b, 16 + 4), -12.5f);       // headlight 1's y
  EXPECT_EQ(F32(b, 32 + 3 * 16 + 8), 6.0f);  // indicator 3's z
  EXPECT_EQ(F32(b, 160 + 4), -120.0f);
  EXPECT_EQ(F32(b, 208), 7.0f);
  EXPECT_EQ(F32(b, 208 + 12), 0.0f);  // every point's pad
  EXPECT_EQ(static_cast<int16_t>(U16(b, 224 + 2)), -100);
  EXPECT_EQ(static_cast<int16_t>(U16(b, 224 + 3 * 8 + 4)), -321);
  EXPECT_EQ(U16(b, 256), 7000);
  EXPECT_EQ(U16(b, 258), 0xC300);
  EXPECT_EQ(static_cast<int16_t>(U16(b, 260 + 11 * 8)), -190);
  EXPECT_EQ(static_cast<int16_t>(U16(b, 260 + 11 * 8 + 4)), -470);
  EXPECT_EQ(U16(b, 356), 190);
  EXPECT_EQ(U16(b, 358), 85);
  EXPECT_EQ(U16(b, 360), 460);
  EXPECT_EQ(U16(b, 362), 0);

  const std::vector<uint8_t> file = datakit::CosmeticsFileBytes(datakit::KitCarCosmetics());
  ASSERT_EQ(file.size(), static_cast<size_t>(datakit::kCosmeticsFileSize));
  // Slot 1 is the police car, slot 2 the bad guy in civilian 1's car.
  EXPECT_EQ(U16(file, 364 + 356), static_cast<uint16_t>(datakit::PoliceCarBody().halfWidth));
  EXPECT_EQ(std::vector<uint8_t>(file.begin() + 2 * 364, file.begin() + 3 * 364),
            std::vector<uint8_t>(file.begin() + 3 * 364, file.begin() + 4 * 364));
}

TEST(CosmeticsWriter, ABodysWheelsAndHullStandAtItsCornersInPhysicsSpace) {
  const datakit::KitCarBody body = datakit::PlayerCarBodies()[0];
  const datakit::KitCosmetics c = datakit::CosmeticsOf(body);
  // Wheels 0 and 2 at the front axle (+z), 0 and 1 on the +x side.
  EXPECT_EQ(c.wheels[0].x, body.track);
  EXPECT_EQ(c.wheels[0].z, body.frontAxle);
  EXPECT_EQ(c.wheels[3].x, -body.track);
  EXPECT_EQ(c.wheels[3].z, -body.rearAxle);
  for (const datakit::KitShortPoint& w : c.wheels) EXPECT_EQ(w.y, body.rideHeight);
  EXPECT_EQ(c.hull[0].x, body.halfWidth);
  EXPECT_EQ(c.hull[1].z, -body.halfLength);
  EXPECT_EQ(c.hull[0].y, body.rideHeight + body.sill);
  // Lights in drawing space: the front towards -z.
  EXPECT_LT(c.headlights[0].z, 0.0f);
  EXPECT_GT(c.rearLights[0].z, 0.0f);
}

TEST(DentWriter, TheThreeTablesFollowEachOtherBySlot) {
  datakit::KitDentTables t;
  t.zones[0][0] = {0, 2, 4};
  t.zones[11][5] = std::vector<uint8_t>(80, 7);  // a full list has no end mark
  t.shine[3][10] = 2;
  t.groups[11][367] = 6;
  const std::vector<uint8_t> b = datakit::DentFileBytes(t);
  ASSERT_EQ(b.size(), static_cast<size_t>(datakit::kDentFileSize));
  EXPECT_EQ(b[0], 0);
  EXPECT_EQ(b[2], 4);
  EXPECT_EQ(b[3], 0xFF);
  EXPECT_EQ(b[79], 0xFF);
  EXPECT_EQ(b[80], 0xFF);  // zone 1 of slot 0: empty
  EXPECT_EQ(b[(11 * 6 + 5) * 80], 7);
  EXPECT_EQ(b[(11 * 6 + 5) * 80 + 79], 7);
  EXPECT_EQ(b[5760 + 3 * 368 + 10], 2);
  EXPECT_EQ(b[10176 + 11 * 368 + 367], 6);
  EXPECT_EQ(b[10176 - 1], 0);
}

// Every vertex of the shape is in a zone; a zone's vertices lie in its part of
// the body: its side (physics x <= 0 is drawing +x for zones 0, 4 and 5) and
// its place along it.
TEST(CarModels, EachDamageZoneTakesTheVerticesOfItsPartOfTheBody) {
  for (const datakit::KitCarBody& body : datakit::PlayerCarBodies()) {
    const auto zones = datakit::CarDentZones(body);
    const auto v = datakit::CarBodyVertices(body, false);
    const float q = static_cast<float>(body.halfLength >> 1);
    std::set<int> covered;
    for (int z = 0; z < datakit::kDamageZones; ++z) {
      const bool plusX = z == 0 || z == 4 || z == 5;
      for (uint8_t i : zones[static_cast<size_t>(z)]) {
        covered.insert(i);
        EXPECT_EQ(v[i][0] > 0, plusX) << "zone " << z << " vertex " << int(i);
        const float along = v[i][2];
        if (z <= 1) {
          EXPECT_LE(along, -q);
        } else if (z == 3 || z == 4) {
          EXPECT_GE(along, q);
        } else {
          EXPECT_LE(std::fabs(along), q);
        }
      }
      EXPECT_LE(zones[static_cast<size_t>(z)].size(), 80u);
    }
    EXPECT_EQ(covered.size(), static_cast<size_t>(datakit::kCarVertices));
  }
}

// What the car code asks of a level's car models: all of them there, within
// the meshes' room, the damaged ones in their clean ones' vertex order with
// the same polygons, sources that own their geometry.
TEST(CarModels, TheLevelHasEveryModelOfEverySlotWithinTheCarLimits) {
  const datakit::LevelDescription level = datakit::MinimalLevel();
  const auto models = ModelsByName(level);
  std::vector<std::string> names = {"PLAYERCAR1CLEAN", "PLAYERCAR1DAM", "COPCARCLEAN", "COPCARDAM", "COPCARLOW"};
  for (int civ = 1; civ <= 9; ++civ)
    for (const char* kind : {"CLEAN", "DAM", "LOW"}) names.push_back("CIVCAR" + std::to_string(civ) + kind);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    ASSERT_EQ(models.count(name), 1u);
    const PackedModel& m = models.at(name);
    const PackedModel& own = m.source < 0 ? m : level.named_models.at(static_cast<size_t>(m.source)).model;
    EXPECT_EQ(own.source, -1);
    EXPECT_LE(own.vertices.size(), 260u);
    EXPECT_LE(m.polygons.size(), 368u);
    EXPECT_GT(m.radius, 0.0f);
  }
  for (const std::string stem : {"PLAYERCAR1", "COPCAR", "CIVCAR2", "CIVCAR7"}) {
    SCOPED_TRACE(stem);
    const PackedModel& clean = models.at(stem + "CLEAN");
    const PackedModel& damaged = models.at(stem + "DAM");
    const PackedModel& c = clean.source < 0 ? clean : level.named_models.at(static_cast<size_t>(clean.source)).model;
    const PackedModel& d =
        damaged.source < 0 ? damaged : level.named_models.at(static_cast<size_t>(damaged.source)).model;
    ASSERT_EQ(c.vertices.size(), d.vertices.size());
    ASSERT_EQ(clean.polygons.size(), damaged.polygons.size());
    for (size_t i = 0; i < clean.polygons.size(); ++i) {
      EXPECT_EQ(clean.polygons[i].type, damaged.polygons[i].type);
      EXPECT_EQ(clean.polygons[i].vertices, damaged.polygons[i].vertices);
    }
    // A dent has somewhere to go: the front corners move.
    EXPECT_NE(c.vertices[0], d.vertices[0]);
  }
}

// Wheels of 16 vertices or more whose 8..15 are the hub square on both faces:
// four corners of half size 72 in the y-z plane, one face each side.
TEST(CarModels, EveryWheelHasItsHubSquareAtVerticesEightToFifteen) {
  const auto models = ModelsByName(datakit::MinimalLevel());
  for (const char* name : {"CLEANWHEEL", "FASTWHEEL", "DAMWHEEL"}) {
    SCOPED_TRACE(name);
    const PackedModel& w = models.at(name);
    ASSERT_GE(w.vertices.size(), 16u);
    for (int i = 8; i < 16; ++i) {
      EXPECT_FLOAT_EQ(std::fabs(w.vertices[static_cast<size_t>(i)][1]), datakit::kWheelHubHalf) << i;
      EXPECT_FLOAT_EQ(std::fabs(w.vertices[static_cast<size_t>(i)][2]), datakit::kWheelHubHalf) << i;
      EXPECT_EQ(w.vertices[static_cast<size_t>(i)][0] > 0, i < 12) << i;
    }
    // The faces are the hub squares, textured; everything else is inside them.
    int faces = 0;
    for (const PackedPolygon& p : w.polygons)
      if (p.type & 0x04) {
        ++faces;
        for (int c = 0; c < 4; ++c) EXPECT_GE(p.vertices[static_cast<size_t>(c)], 8);
      }
    EXPECT_EQ(faces, 2);
  }
  EXPECT_EQ(models.count("HUBCAP"), 1u);
}

// The body lies a margin inside the car box at its bottom corners (the hull
// points of the cosmetics), for every player car type and every traffic car.
TEST(CarModels, EveryBodyLiesInsideItsBoxWithAMargin) {
  std::vector<datakit::KitCarBody> bodies(datakit::PlayerCarBodies().begin(), datakit::PlayerCarBodies().end());
  bodies.push_back(datakit::PoliceCarBody());
  for (int civ = 1; civ <= 9; ++civ) bodies.push_back(datakit::CivilianCarBody(civ));
  for (size_t k = 0; k < bodies.size(); ++k) {
    SCOPED_TRACE(k);
    const datakit::KitCosmetics c = datakit::CosmeticsOf(bodies[k]);
    for (bool damaged : {false, true})
      for (const auto& v : datakit::CarBodyVertices(bodies[k], damaged)) {
        EXPECT_LE(std::fabs(v[0]), std::abs(c.hull[0].x) - datakit::kCarBodyMargin);
        EXPECT_LE(std::fabs(v[2]), std::abs(c.hull[0].z) - datakit::kCarBodyMargin);
        // Not below the hull's underside (drawing y is physics y the other way).
        EXPECT_LE(v[1], -c.hull[0].y + 0.5f);
      }
  }
}

// Each polygon of the player's clean car is painted from inside the clean
// tile of its piece, where the damage textures will be copied.
TEST(CarModels, ThePlayersPolygonsLieOnTheirPiecesCleanTiles) {
  const datakit::KitCarPages pages = datakit::CarPagesAfter(2);
  const PackedModel car = datakit::PlayerCarModel(0, pages.player, false);
  ASSERT_EQ(car.polygons.size(), static_cast<size_t>(datakit::kCarPolygons));
  for (size_t i = 0; i < car.polygons.size(); ++i) {
    SCOPED_TRACE(i);
    const PackedPolygon& p = car.polygons[i];
    EXPECT_EQ(p.type, 21);
    EXPECT_EQ(p.page, pages.player);
    const datakit::KitTile t = datakit::CarTile(0, datakit::CarPolygonPiece(static_cast<int>(i)));
    EXPECT_EQ(t.name, "0BD" + std::to_string(datakit::CarPolygonPiece(static_cast<int>(i))));
    for (int c = 0; c < 4; ++c) {
      const auto& st = p.st[static_cast<size_t>(c)];
      EXPECT_GE(st[0], t.x);
      EXPECT_LT(st[0], t.x + t.width);
      EXPECT_GE(st[1], t.y);
      EXPECT_LT(st[1], t.y + t.height);
    }
  }
  // The level names all six levels of all eleven pieces on the car page.
  const datakit::LevelDescription level = datakit::MinimalLevel();
  std::set<std::string> names;
  for (const datakit::KitTextureArea& a : level.areas)
    if (a.page == pages.player) names.insert(a.name);
  EXPECT_EQ(names.size(), 66u);
  EXPECT_EQ(names.count("5BD11"), 1u);
}

// The paint test knows magenta from red, blue and grey at any light.
TEST(PlayerPaint, IsMagentaAtAnyLightAndNothingElse) {
  for (float light : {0.4f, 0.55f, 0.8f, 1.0f}) {
    const int r = static_cast<int>(datakit::kPlayerPaint[0] * 8 * light), g = static_cast<int>(datakit::kPlayerPaint[1] * 8 * light),
              b = static_cast<int>(datakit::kPlayerPaint[2] * 8 * light);
    EXPECT_TRUE(datakit::IsPlayerPaintPixel(r, g, b)) << light;
  }
  const int others[][3] = {{200, 56, 40}, {220, 20, 20}, {107, 156, 232}, {60, 60, 64}, {30, 40, 200},
                           {210, 190, 130}, {255, 255, 255}, {0, 0, 0}, {165, 24, 24}};
  for (const auto& c : others) EXPECT_FALSE(datakit::IsPlayerPaintPixel(c[0], c[1], c[2])) << c[0] << "," << c[1];
}

// No other model of the demo city shows the player's paint, lit or not: not
// a flat colour, not a texel of the pages they are painted from.
TEST(PlayerPaint, NoOtherModelOfTheCityUsesIt) {
  const datakit::LevelDescription level = datakit::DemoCityLevel();
  std::vector<int> pageOf;  // page number -> index in level.pages (pairs take two)
  for (size_t i = 0; i < level.pages.size(); ++i) {
    pageOf.push_back(static_cast<int>(i));
    if (level.pages[i].flags & datakit::kPagePair) pageOf.push_back(static_cast<int>(i));
  }
  auto paintAtSomeLight = [](int r, int g, int b) {
    for (float light : {0.4f, 0.7f, 1.0f})
      if (datakit::IsPlayerPaintPixel(static_cast<int>(r * light), static_cast<int>(g * light),
                                      static_cast<int>(b * light)))
        return true;
    return false;
  };
  int checked = 0;
  for (const KitModel& m : level.named_models) {
    if (m.name.rfind("PLAYERCAR", 0) == 0) continue;
    SCOPED_TRACE(m.name);
    for (const PackedPolygon& p : m.model.polygons) {
      if (!(p.type & 0x04)) {
        EXPECT_FALSE(paintAtSomeLight(p.rgb[0][0], p.rgb[0][1], p.rgb[0][2]));
        ++checked;
        continue;
      }
      const datakit::KitPage& page = level.pages.at(static_cast<size_t>(pageOf.at(p.page)));
      if (page.flags & datakit::kPagePair) continue;  // the fonts' 8-bit pages
      int s0 = 255, s1 = 0, t0 = 255, t1 = 0;
      for (int c = 0; c < 4; ++c) {
        s0 = std::min<int>(s0, p.st[static_cast<size_t>(c)][0]);
        s1 = std::max<int>(s1, p.st[static_cast<size_t>(c)][0]);
        t0 = std::min<int>(t0, p.st[static_cast<size_t>(c)][1]);
        t1 = std::max<int>(t1, p.st[static_cast<size_t>(c)][1]);
      }
      for (int t = t0; t <= t1; ++t)
        for (int s = s0; s <= s1; ++s) {
          const size_t at = 2 * static_cast<size_t>(t * 256 + s);
          const uint16_t texel = static_cast<uint16_t>(page.texels[at] | page.texels[at + 1] << 8);
          const int r = (texel >> 10 & 31) * 8, g = (texel >> 5 & 31) * 8, b = (texel & 31) * 8;
          ASSERT_FALSE(paintAtSomeLight(r, g, b)) << s << "," << t;
          ++checked;
        }
    }
  }
  EXPECT_GT(checked, 1000);
  // And the player's car is painted with it.
  const auto models = ModelsByName(level);
  const PackedModel& car = models.at("PLAYERCAR1CLEAN");
  const datakit::KitPage& carPage = level.pages.at(static_cast<size_t>(pageOf.at(car.polygons[11].page)));
  const auto& st = car.polygons[11].st[0];  // the roof
  const size_t at = 2 * static_cast<size_t>(st[1] * 256 + st[0]);
  const uint16_t texel = static_cast<uint16_t>(carPage.texels[at] | carPage.texels[at + 1] << 8);
  EXPECT_TRUE(datakit::IsPlayerPaintPixel((texel >> 10 & 31) * 8, (texel >> 5 & 31) * 8, (texel & 31) * 8));
}

TEST(DemoFolder, HoldsTheCitysCarFiles) {
  const std::string folder = testing_support::GameFolder() + "/demo";
  ASSERT_TRUE(datakit::WriteDemoFolder(folder));
  EXPECT_EQ(testing_support::ReadFileBytes(folder + "/Levels/MIAMI_01.COS"),
            datakit::CosmeticsFileBytes(datakit::KitCarCosmetics()));
  EXPECT_EQ(testing_support::ReadFileBytes(folder + "/Levels/miami_01.DEN"),
            datakit::DentFileBytes(datakit::KitCarDentTables()));
}

}  // namespace
