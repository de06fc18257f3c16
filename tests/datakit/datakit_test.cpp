#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/langtext.h"
#include "datakit/config.h"
#include "datakit/demo.h"
#include "datakit/langtext.h"
#include "datakit/model.h"
#include "datakit/sine.h"
#include "support/testing.h"

using testing_support::ReadFileBytes;

namespace {

std::vector<uint8_t> Slice(const std::vector<uint8_t>& bytes, size_t offset, size_t n) {
  return std::vector<uint8_t>(bytes.begin() + static_cast<long>(offset), bytes.begin() + static_cast<long>(offset + n));
}

std::string Text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

}  // namespace

// The default file, checked against the format table byte by byte.
TEST(ConfigWriter, TheDefaultFileHoldsTheTablesBytes) {
  std::vector<uint8_t> file = datakit::ConfigFileBytes(datakit::DefaultConfigFields());
  ASSERT_EQ(file.size(), 276u);
  EXPECT_EQ(Slice(file, 0, 4), (std::vector<uint8_t>{0x31, 0x70, 0x58, 0x93}));
  // The sum of the default body, worked out from the table.
  EXPECT_EQ(Slice(file, 4, 4), (std::vector<uint8_t>{0x23, 0x09, 0x00, 0x00}));
  const size_t b = 8;  // body offsets below
  EXPECT_EQ(Slice(file, b + 0, 4), (std::vector<uint8_t>{0, 0, 0, 0}));
  EXPECT_EQ(Slice(file, b + 4, 4), (std::vector<uint8_t>{2, 0, 0, 0}));
  EXPECT_EQ(Slice(file, b + 8, 4), (std::vector<uint8_t>{16, 0, 0, 0}));
  EXPECT_EQ(Slice(file, b + 16, 20), (std::vector<uint8_t>{0x3B, 0x3C, 0x3D, 0x3E, 0x2C, 0x2D, 0x28, 0x35, 0x39, 0x1C,
                                                           0x2B, 0x24, 0x25, 0x26, 0x2E, 0x23, 0x02, 0x03, 0x00, 0x00}));
  EXPECT_EQ(Slice(file, b + 36, 12), (std::vector<uint8_t>{0x20, 0x21, 0, 2, 1, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(Slice(file, b + 64, 4), (std::vector<uint8_t>{0, 0, 0, 0}));            // mirror off
  EXPECT_EQ(Slice(file, b + 100, 4), (std::vector<uint8_t>{1, 0, 0, 0}));           // CD music on
  EXPECT_EQ(Slice(file, b + 108, 4), (std::vector<uint8_t>{0x00, 0x00, 0x80, 0x3F}));  // 1.0
  EXPECT_EQ(Slice(file, b + 116, 4), (std::vector<uint8_t>{2, 0, 0, 0}));
  EXPECT_EQ(Slice(file, b + 120, 4), (std::vector<uint8_t>{0x00, 0x60, 0xEA, 0x46}));  // 30000.0
  EXPECT_EQ(Slice(file, b + 124, 4), (std::vector<uint8_t>{0x00, 0x60, 0x6A, 0x46}));  // 15000.0
  EXPECT_EQ(Slice(file, b + 156, 4), (std::vector<uint8_t>{1, 0, 0, 0}));           // films on
  EXPECT_EQ(Slice(file, b + 180, 4), (std::vector<uint8_t>{4, 0, 0, 0}));           // custom preset
  EXPECT_EQ(Slice(file, b + 192, 4), (std::vector<uint8_t>{0x22, 0x56, 0, 0}));     // 22050
  EXPECT_EQ(Slice(file, b + 200, 44), std::vector<uint8_t>(44, 0));                 // no cheats
  EXPECT_EQ(Slice(file, b + 244, 4), (std::vector<uint8_t>{32, 0, 0, 0}));
  EXPECT_EQ(Slice(file, b + 256, 4), (std::vector<uint8_t>{1, 0, 0, 0}));
  EXPECT_EQ(Slice(file, b + 260, 8), std::vector<uint8_t>(8, 0));
}

TEST(ConfigWriter, HeadlessDiffersOnlyInCdMusicAndFilms) {
  std::vector<uint8_t> normal = datakit::ConfigFileBytes(datakit::DefaultConfigFields());
  std::vector<uint8_t> headless = datakit::ConfigFileBytes(datakit::HeadlessConfigFields());
  ASSERT_EQ(headless.size(), normal.size());
  std::vector<size_t> differing;
  for (size_t i = 8; i < normal.size(); ++i)
    if (normal[i] != headless[i]) differing.push_back(i - 8);
  EXPECT_EQ(differing, (std::vector<size_t>{100, 156}));
  EXPECT_EQ(datakit::ByteSum(Slice(headless, 8, 268)) + 2, datakit::ByteSum(Slice(normal, 8, 268)));
}

TEST(ConfigWriter, ForcedWordsAndHeadersMakeTheDamagedCases) {
  datakit::ConfigFile file;
  file.body_words = {{108, 0x7FC00000u}, {4, 7}};
  std::vector<uint8_t> bytes = datakit::ConfigFileBytes(file);
  EXPECT_EQ(Slice(bytes, 8 + 108, 4), (std::vector<uint8_t>{0x00, 0x00, 0xC0, 0x7F}));
  EXPECT_EQ(bytes[8 + 4], 7);
  uint32_t sum = datakit::ByteSum(Slice(bytes, 8, 268));
  EXPECT_EQ(Slice(bytes, 4, 4), (std::vector<uint8_t>{static_cast<uint8_t>(sum), static_cast<uint8_t>(sum >> 8),
                                                      static_cast<uint8_t>(sum >> 16), static_cast<uint8_t>(sum >> 24)}));
  file.magic = datakit::kCareerSaveMagic;
  file.byte_sum = 0x01020304u;
  bytes = datakit::ConfigFileBytes(file);
  EXPECT_EQ(Slice(bytes, 0, 8), (std::vector<uint8_t>{0x56, 0x13, 0x23, 0x57, 0x04, 0x03, 0x02, 0x01}));
}

TEST(TextWriter, WritesEachLineWithItsEnd) {
  EXPECT_EQ(Text(datakit::TextFileBytes({"AB", "", "C"})), "AB\n\nC\n");
  EXPECT_EQ(Text(datakit::TextFileBytes({"AB", "C"}, "\r\n")), "AB\r\nC\r\n");
  std::vector<std::string> numbered = datakit::NumberedLines();
  ASSERT_EQ(numbered.size(), 350u);
  EXPECT_EQ(numbered[0], "LINE000");
  EXPECT_EQ(numbered[306], "LINE306");
  EXPECT_EQ(datakit::LanguageFileName(4), "LANG.ITA");
  EXPECT_EQ(datakit::MissionFileName(4), "MISSION.ITA");
  EXPECT_EQ(datakit::LanguageFileName(9), "LANG.ENG");
}

TEST(TextWriter, TurnsUtf8IntoLatin1) {
  EXPECT_EQ(datakit::Latin1FromUtf8("perché è già così"), "perch\xE9 \xE8 gi\xE0 cos\xEC");
  EXPECT_EQ(datakit::Latin1FromUtf8("Ùn"), "\xD9n");
  EXPECT_EQ(datakit::Latin1FromUtf8("5 €"), "5 ?");  // outside Latin-1
  EXPECT_EQ(datakit::Latin1FromUtf8("plain"), "plain");
}

TEST(TextWriter, TheDemoTextsAreItalianWhereTheGameShowsThem) {
  std::vector<std::string> lines = datakit::DemoLanguageLines();
  ASSERT_EQ(lines.size(), 350u);
  const std::string& settings = lines[datakit::kSettingsMissingLine];
  EXPECT_NE(settings.find("config.dat"), std::string::npos);
  EXPECT_NE(settings.find("\xE8 danneggiato"), std::string::npos);  // "è" as one Latin-1 byte
  EXPECT_EQ(lines[163], "Esci");
  EXPECT_EQ(lines[349], "Testo 349");
  for (const std::vector<std::string>& file : {lines, datakit::DemoMissionLines()}) {
    ASSERT_EQ(file.size(), 350u);
    for (const std::string& line : file) {
      ASSERT_FALSE(line.empty());
      for (char c : line) ASSERT_GE(static_cast<unsigned char>(c), 32u) << line;
    }
  }
}

TEST(DemoCommand, WritesTheDemoFolder) {
  std::string folder = testing_support::GameFolder() + "/demo";
  testing_support::ProcessResult result =
      testing_support::RunProgram(testing_support::DatakitBinary(), {"demo", folder}, testing_support::GameFolder(), {});
  ASSERT_EQ(result.exit_status, 0) << result.err;
  EXPECT_EQ(ReadFileBytes(folder + "/config.dat"), datakit::ConfigFileBytes(datakit::HeadlessConfigFields()));
  EXPECT_EQ(ReadFileBytes(folder + "/LANG.ITA"), datakit::TextFileBytes(datakit::DemoLanguageLines()));
  EXPECT_EQ(ReadFileBytes(folder + "/MISSION.ITA"), datakit::TextFileBytes(datakit::DemoMissionLines()));
  EXPECT_EQ(ReadFileBytes(folder + "/FSIN.DAT"), datakit::SineTableBytes());

  // The game reads the demo's texts line for line.
  ASSERT_EQ(::chdir(folder.c_str()), 0);
  LoadTextLines("lang.ita", 0);
  ASSERT_EQ(::chdir(testing_support::GameFolder().c_str()), 0);
  std::vector<std::string> lines = datakit::DemoLanguageLines();
  for (int i = 0; i < 350; ++i) ASSERT_EQ(LanguageLines[i], lines[i]) << "line " << i;
  FreeLanguageText();
}

TEST(DemoCommand, RefusesAnythingElse) {
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{}, {"demo"}, {"frobnicate", "x"}, {"demo", "a", "b"}}) {
    testing_support::ProcessResult result =
        testing_support::RunProgram(testing_support::DatakitBinary(), args, testing_support::GameFolder(), {});
    EXPECT_EQ(result.exit_status, 2);
    EXPECT_NE(result.err.find("usage: tavren-datakit demo DIR"), std::string::npos);
  }
}

// An empty name is no folder (joined to the file names it would be the
// filesystem's root), and neither is a file or a name under one.
TEST(DemoCommand, AnEmptyOrUnusableFolderIsAUsageError) {
  ASSERT_TRUE(testing_support::WriteFileBytes("plain", {1}));
  const std::string root = testing_support::GameFolder();
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  const Case cases[] = {
      {{"demo", ""}, "usage: tavren-datakit demo DIR"},
      {{"demo-update", ""}, "usage: tavren-datakit demo DIR"},
      {{"level", ""}, "usage: tavren-datakit demo DIR"},
      {{"demo", root + "/plain"}, "plain cannot be the demo folder: "},
      {{"demo-update", root + "/plain/sub"}, "plain/sub cannot be the demo folder: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " \"" + c.args[1] + "\"");
    testing_support::ProcessResult result =
        testing_support::RunProgram(testing_support::DatakitBinary(), c.args, root, {});
    EXPECT_EQ(result.exit_status, 2);
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
  }
  EXPECT_EQ(ReadFileBytes("plain"), std::vector<uint8_t>{1});
}

namespace {

// Every file of a folder (relative names) with its bytes.
std::map<std::string, std::vector<uint8_t>> FolderFiles(const std::string& folder) {
  std::map<std::string, std::vector<uint8_t>> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    if (entry.is_regular_file())
      files[std::filesystem::relative(entry.path(), folder).string()] = ReadFileBytes(entry.path().string());
  return files;
}

// Runs the kit with a file size limit of about 10 KiB, as on a disk that fills
// up in the middle of the sine table or the level.
testing_support::ProcessResult DemoOnAFullDisk(const std::string& folder) {
  return testing_support::RunProgram(
      "/bin/sh", {"-c", "trap '' XFSZ; ulimit -f 20; exec \"$0\" demo \"$1\"", testing_support::DatakitBinary(), folder},
      testing_support::GameFolder(), {});
}

}  // namespace

// Each file goes to a temporary name and is renamed only when whole: a kit
// stopped by a full disk leaves whole files or none, never a part of one, and
// an earlier whole file stays.
TEST(DemoCommand, AFullDiskLeavesNoPartOfAFile) {
  const std::string whole = testing_support::MakeSubFolder("whole");
  ASSERT_TRUE(datakit::WriteDemoFolder(whole));
  const std::map<std::string, std::vector<uint8_t>> expected = FolderFiles(whole);

  const std::string fresh = testing_support::MakeSubFolder("fresh");
  testing_support::ProcessResult result = DemoOnAFullDisk(fresh);
  EXPECT_EQ(result.exit_status, 1) << result.err;
  EXPECT_NE(result.err.find("tavren-datakit: cannot write "), std::string::npos) << result.err;
  const std::map<std::string, std::vector<uint8_t>> left = FolderFiles(fresh);
  EXPECT_LT(left.size(), expected.size());
  for (const auto& [name, bytes] : left) {
    ASSERT_TRUE(expected.count(name)) << name << " is not a file of the demo";
    EXPECT_EQ(bytes, expected.at(name)) << name << " is not whole";
  }

  result = DemoOnAFullDisk(whole);
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(FolderFiles(whole), expected);
}

// The update keeps what the game wrote: a data file is written again only
// when missing or older than the kit, the settings only when missing, and the
// game's own files stay.
TEST(DemoCommand, AnUpdateWritesOnlyMissingOrOlderDataFiles) {
  const std::string folder = testing_support::MakeSubFolder("played");
  ASSERT_TRUE(datakit::WriteDemoFolder(folder));
  const std::map<std::string, std::vector<uint8_t>> demo = FolderFiles(folder);
  const auto kit_time = std::filesystem::last_write_time(testing_support::DatakitBinary());
  const auto old_time = kit_time - std::chrono::hours(24);
  const std::vector<uint8_t> mine = {'m', 'i', 'n', 'e'};
  for (const char* name : {"config.dat", "LANG.ITA", "MISSION.ITA", "debug.log", "PIC_0001.BMP"})
    ASSERT_TRUE(testing_support::WriteFileBytes(folder + "/" + name, mine));
  for (const char* name : {"config.dat", "LANG.ITA", "debug.log"}) std::filesystem::last_write_time(folder + "/" + name, old_time);
  std::filesystem::last_write_time(folder + "/MISSION.ITA", kit_time + std::chrono::hours(1));
  std::filesystem::remove(folder + "/FSIN.DAT");

  testing_support::ProcessResult result = testing_support::RunProgram(
      testing_support::DatakitBinary(), {"demo-update", folder}, testing_support::GameFolder(), {});
  ASSERT_EQ(result.exit_status, 0) << result.err;
  EXPECT_EQ(result.out, "");
  std::map<std::string, std::vector<uint8_t>> expected = demo;
  expected["config.dat"] = mine;   // the player's settings, however old
  expected["MISSION.ITA"] = mine;  // newer than the kit
  expected["debug.log"] = mine;
  expected["PIC_0001.BMP"] = mine;
  EXPECT_EQ(FolderFiles(folder), expected);

  // A folder without settings gets them.
  std::filesystem::remove(folder + "/config.dat");
  std::vector<std::string> written;
  ASSERT_TRUE(datakit::UpdateDemoFolder(folder, kit_time, &written));
  EXPECT_EQ(written, std::vector<std::string>{"config.dat"});
  EXPECT_EQ(ReadFileBytes(folder + "/config.dat"), demo.at("config.dat"));
}

// The packed model's header, from its table: counts, then the section offsets.
TEST(PackedModelWriter, TheHeaderNamesEverySection) {
  datakit::PackedModel d = datakit::BorrowingSourceModel();
  d.header0 = 0x1234;
  d.shapeFlags = 0x4001;
  d.kindFlags = 0x0100;
  d.radius = 2.5f;
  d.aux = {7, 7, 7};
  const std::vector<uint8_t> b = datakit::PackedModelBytes(d);
  auto u16 = [&](size_t at) { return static_cast<uint32_t>(b[at] | b[at + 1] << 8); };
  auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
  EXPECT_EQ(u16(0), 0x1234u);
  EXPECT_EQ(u16(2), 0x4001u);
  EXPECT_EQ(u32(4), 0xFFFFFFFFu);
  EXPECT_EQ(u32(8), 0x0100u);
  EXPECT_EQ(u32(12), 0x40200000u);  // 2.5
  EXPECT_EQ(u16(20), 5u);           // vertices
  EXPECT_EQ(u16(22), 2u);           // polygons
  EXPECT_EQ(u16(24), 4u);           // normals
  EXPECT_EQ(u16(26), 3u);           // aux bytes
  // Vertices at 56 (5 x 12), planes (2 x 16), normals (4 x 12), polygons (24 + 12), aux (3), collision.
  EXPECT_EQ(u32(32), 56u);
  EXPECT_EQ(u32(36), 116u);
  EXPECT_EQ(u32(40), 148u);
  EXPECT_EQ(u32(44), 196u);
  EXPECT_EQ(u32(28), 232u);
  EXPECT_EQ(u32(48), 0u);
  EXPECT_EQ(u32(52), 235u);
  EXPECT_EQ(b.size(), 235u + 4 + 20);
  EXPECT_EQ(u32(235), 1u);
  // The textured quad: type, page, four vertex words, the plane word at 10,
  // s,t bytes from 12, one colour at 20.
  EXPECT_EQ(std::vector<uint8_t>(b.begin() + 196, b.begin() + 220),
            (std::vector<uint8_t>{21, 7, 0, 0, 1, 0, 2, 0, 3, 0, 0, 0, 0, 1, 254, 2, 253, 255, 3, 252, 255, 1, 2, 0}));
  // The flat triangle after it: three vertex words, the colour at 8.
  EXPECT_EQ(std::vector<uint8_t>(b.begin() + 220, b.begin() + 232),
            (std::vector<uint8_t>{0, 0, 0, 0, 1, 0, 4, 0, 255, 1, 2, 0}));
}

// A collision record's fields at their offsets, little-endian, the spare words zero.
TEST(PackedModelFixtures, ACollisionBoxIsItsFieldsAtTheirOffsets) {
  datakit::CollisionBox box;
  box.type = 1;
  box.x = -2;
  box.y = -1500;
  box.z = 300;
  box.angle = 1024;
  box.width = 3000;
  box.height = 4500;
  box.length = 258;
  EXPECT_EQ(datakit::CollisionBoxBytes(box),
            (std::array<uint8_t, 20>{1, 0, 0xFE, 0xFF, 0x24, 0xFA, 0x2C, 0x01, 0, 0, 0x00, 0x04, 0, 0, 0xB8, 0x0B,
                                     0x94, 0x11, 0x02, 0x01}));
}

// The clipping tests' fixtures: what each promises, from its description.
TEST(PackedModelFixtures, TheClippingModelsAreWhatTheySay) {
  // The grid's neighbours share their edges: quad (i, j) and (i + 1, j)
  // share corners 1, 2 and 0, 3; quad (i, j + 1) takes corners 3, 2 as its 0, 1.
  const datakit::PackedModel grid = datakit::QuadGridModel(5, 8, {0, 0, 100}, {10, 0, 0}, {0, 10, 0}, 4);
  ASSERT_EQ(grid.vertices.size(), 25u);
  ASSERT_EQ(grid.polygons.size(), 16u);
  const auto& q = grid.polygons;
  EXPECT_EQ(q[1].vertices[0], q[0].vertices[1]);
  EXPECT_EQ(q[1].vertices[3], q[0].vertices[2]);
  EXPECT_EQ(q[4].vertices[0], q[0].vertices[3]);
  EXPECT_EQ(q[4].vertices[1], q[0].vertices[2]);
  EXPECT_EQ(grid.vertices[24], (std::array<float, 3>{40, 40, 100}));

  // Every kind once, in type order.
  const datakit::PackedModel kinds = datakit::AllKindsModel(7, 60, 20, 400);
  ASSERT_EQ(kinds.polygons.size(), 16u);
  for (size_t k = 0; k < 16; k++) EXPECT_EQ(kinds.polygons[k].type, (k & 7) | (k & 8 ? 0x10 : 0));

  // The saddle's corners lie alternately on both sides of its plane.
  const datakit::PackedModel saddle = datakit::SaddleQuadModel(1, 20, 60, 30);
  for (size_t c = 0; c < 4; c++) EXPECT_EQ(saddle.vertices[c][2], c % 2 ? 30.0f : 90.0f);

  // A room is seen from inside: its centre lies on the seen side of every face.
  const datakit::PackedModel room = datakit::AxisRoomModel({-300, -200, -300}, {300, 200, 1500});
  for (const datakit::PackedPolygon& p : room.polygons) {
    const std::array<float, 4> plane = datakit::PlaneOfPolygon(room, p);
    const float centre[3] = {0, 0, 600};
    EXPECT_LT(plane[0] * centre[0] + plane[1] * centre[1] + plane[2] * centre[2] - plane[3], 0.0f);
  }
}
