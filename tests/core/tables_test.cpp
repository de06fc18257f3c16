// The lookup tables: the constant arc-tangent and fixed-sine tables, the
// reciprocal-depth table, and the sine table read from "FSIN.DAT".
#include <bit>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "core/debuglog.h"
#include "engine/screen3d.h"
#include "support/maths_testing.h"
#include "support/testing.h"

namespace {

using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;

// Pins four lookup tables entry by entry, so a changed rounding, mirror or load rule shows up at
// an exact index. The arc-tangent and fixed-sine tables are compared with formulas from the maths
// library plus literal spot values, and the reciprocal table is rebuilt for several view sizes.
// The float sine table is first filled with a marker value, then loaded from files of different
// lengths, so the checks can tell loaded entries from untouched ones. Angles run 4096 to the turn
// throughout.
TEST(ArcTanTable, EveryEntryIsTheRoundedArcTangent) {
  for (int i = 0; i < ARCTAN_TABLE_SIZE; i++)
    EXPECT_EQ(ArcTanTable[i], std::lround(std::atan(i / 1024.0) * 2048.0 / std::numbers::pi)) << "entry " << i;
  const int16_t first[] = {0, 1, 1, 2, 3, 3, 4, 4, 5, 6};
  const int16_t last[] = {511, 511, 511, 512, 512};
  for (int i = 0; i < 10; i++) EXPECT_EQ(ArcTanTable[i], first[i]) << "entry " << i;
  for (int i = 0; i < 5; i++) EXPECT_EQ(ArcTanTable[1020 + i], last[i]) << "entry " << 1020 + i;
  // Index 512 is the ratio 0.5: atan(0.5) is about 0.4636 radians, times 2048 / pi gives 302.25,
  // rounded to 302.
  EXPECT_EQ(ArcTanTable[512], 302);
}

TEST(FixedSineTable, FirstQuarterIsTheRoundedSineAndTheRestMirrorsItOneEntryOff) {
  for (int k = 0; k <= 1024; k++)
    EXPECT_EQ(FixedSineTable[k], std::lround(4096.0 * std::sin(2.0 * std::numbers::pi * k / 4096.0))) << "entry " << k;
  for (int k = 0; k < 1024; k++) {
    // An exact mirror would use 1024 - k. Here entry 1024 repeats entry 1023, and entry 2047
    // repeats entry 0.
    EXPECT_EQ(FixedSineTable[1024 + k], FixedSineTable[1023 - k]) << k;
    EXPECT_EQ(FixedSineTable[2048 + k], -FixedSineTable[k]) << k;
    EXPECT_EQ(FixedSineTable[3072 + k], -FixedSineTable[1023 - k]) << k;
    // The fifth quarter lets a cosine be read as index + 1024 without wrapping, up to index 5119.
    EXPECT_EQ(FixedSineTable[4096 + k], FixedSineTable[k]) << k;
  }
  struct Spot {
    int index, value;
  } spots[] = {{0, 0}, {1024, 4096}, {1023, 4096}, {2047, 0}, {2048, 0}, {3072, -4096}, {4095, 0},
               {5119, FixedSineTable[1023]}, {512, 2896}};
  for (const Spot& s : spots) EXPECT_EQ(FixedSineTable[s.index], s.value) << "entry " << s.index;
}

TEST(ReciprocalTable, HoldsTheViewSizeOverTheDepthAndZeroAtZero) {
  for (float k : {1.0f, 0.75f * 1.6f, 2.5f}) {
    // The build reads ViewSize, so it must be set first and the table rebuilt after each change.
    ViewSize = k;
    BuildReciprocalTable();
    EXPECT_EQ(ReciprocalTable[0], 0.0f);
    EXPECT_EQ(ReciprocalTable[1], k);
    for (int i : {2, 3, 10, 1000, 56249}) EXPECT_EQ(ReciprocalTable[i], k / static_cast<float>(i)) << i;
  }
}

// --- "FSIN.DAT" ---------------------------------------------------------------

class SineFile : public ::testing::Test {
 protected:
  // It lies outside the sine's range of -1 to 1, so no loaded entry can pass for an untouched one.
  static constexpr float kOld = 7.0f;  // what the table held before the load
  void SetUp() override {
    DebugLogEnabled = 1;
    for (float& entry : SineTable) entry = kOld;
  }
  static std::string Log() {
    std::vector<uint8_t> bytes = ReadFileBytes("debug.log");
    return std::string(bytes.begin(), bytes.end());
  }
  // A failed ASSERT leaves only this helper, at the first bad entry; the calling test carries on.
  static void ExpectFromFile(int from, int to) {
    for (int i = from; i < to; i++) ASSERT_EQ(SineTable[i], datakit::SineFileEntry(i)) << "entry " << i;
  }
  static void ExpectOld(int from, int to) {
    for (int i = from; i < to; i++) ASSERT_EQ(SineTable[i], kOld) << "entry " << i;
  }
  static void ExpectCosineTail() {
    for (int i = 0; i < 1024; i++) ASSERT_EQ(SineTable[4096 + i], SineTable[i]) << "entry " << 4096 + i;
  }
};

TEST_F(SineFile, TheKitFileFillsTheTableAndItsCosineTail) {
  maths_testing::LoadKitSineTable();
  ExpectFromFile(0, 4096);
  ExpectCosineTail();
  // Rounding a value below 1 to float costs at most about 3e-8, so this allows roughly twice that.
  for (int i = 0; i < 4096; i++) ASSERT_NEAR(SineTable[i], std::sin(2.0 * std::numbers::pi * i / 4096.0), 6e-8) << i;
  EXPECT_EQ(SineTable[1024], 1.0f);
  EXPECT_EQ(SineTable[3072], -1.0f);
  EXPECT_EQ(SineTable[0 + 1024], 1.0f);  // cos(0) through the cosine view
}

TEST_F(SineFile, KitBytesAreLittleEndianFloats) {
  std::vector<uint8_t> bytes = datakit::SineTableBytes();
  ASSERT_EQ(bytes.size(), 16384u);
  auto at = [&](int i) {
    return std::vector<uint8_t>(bytes.begin() + 4 * i, bytes.begin() + 4 * i + 4);
  };
  EXPECT_EQ(at(0), (std::vector<uint8_t>{0, 0, 0, 0}));
  EXPECT_EQ(at(1024), (std::vector<uint8_t>{0x00, 0x00, 0x80, 0x3F}));  // 1.0
  EXPECT_EQ(at(3072), (std::vector<uint8_t>{0x00, 0x00, 0x80, 0xBF}));  // -1.0
  // sin(pi) computed in double is 1.22e-16, not 0: the file keeps it.
  EXPECT_EQ(datakit::SineFileEntry(2048), static_cast<float>(std::sin(std::numbers::pi)));
  // A file with a neat zero at half a turn would fail here, unlike the fixed table, whose entry
  // 2048 is 0.
  EXPECT_NE(datakit::SineFileEntry(2048), 0.0f);
}

TEST_F(SineFile, MissingFileLeavesTheTableAndIsLogged) {
  EXPECT_EQ(LoadSineTable(), 0);
  ExpectOld(0, SINE_TABLE_SIZE);
  EXPECT_NE(Log().find("LoadSineTable: Unable to read FSIN.DAT."), std::string::npos) << Log();
}

TEST_F(SineFile, EmptyFileLeavesTheTable) {
  ASSERT_TRUE(WriteFileBytes("FSIN.DAT", {}));
  EXPECT_EQ(LoadSineTable(), 0);
  ExpectOld(0, SINE_TABLE_SIZE);
}

TEST_F(SineFile, ShortFileFillsItsWholeEntriesAndKeepsTheRest) {
  std::vector<uint8_t> bytes = datakit::SineTableBytes();
  bytes.resize(4 * 1100 + 3);  // 1100 entries and part of one more
  ASSERT_TRUE(WriteFileBytes("FSIN.DAT", bytes));
  // The result counts bytes read, 4403, including the three that make no whole entry.
  EXPECT_EQ(LoadSineTable(), 4 * 1100 + 3);
  ExpectFromFile(0, 1100);
  ExpectOld(1100, 4096);
  // The tail copies entries 0 to 1023, all of which were loaded because 1100 is more than 1024.
  ExpectCosineTail();
  EXPECT_NE(Log().find("LoadSineTable: FSIN.DAT holds 4403 bytes of 16384"), std::string::npos) << Log();
}

TEST_F(SineFile, LongFileIsReadUpToTheTableAndNeverPastIt) {
  std::vector<uint8_t> bytes = datakit::SineTableBytes();
  // Trailing entries of 9.0: none of them may land anywhere in the table.
  for (int i = 0; i < 2000; i++)
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<uint8_t>(std::bit_cast<uint32_t>(9.0f) >> shift));
  ASSERT_TRUE(WriteFileBytes("FSIN.DAT", bytes));
  // The 8000 extra bytes are not counted in the result.
  EXPECT_EQ(LoadSineTable(), 16384);
  ExpectFromFile(0, 4096);
  ExpectCosineTail();
  EXPECT_NE(Log().find("LoadSineTable: FSIN.DAT is longer than 16384 bytes"), std::string::npos) << Log();
}

TEST_F(SineFile, FindsTheFileWhateverItsLetterCase) {
  // The loader asks for the upper-case name, so on a case-sensitive file system this passes only
  // if the lookup ignores case.
  ASSERT_TRUE(datakit::WriteSineTable("fsin.dat"));
  EXPECT_EQ(LoadSineTable(), 16384);
  ExpectFromFile(0, 4096);
}

}  // namespace
