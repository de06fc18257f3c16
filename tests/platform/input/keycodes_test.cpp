// The key-code table: USB keyboard usages (SDL scancodes) to DirectInput key
// codes, and the key names input scripts use.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "platform/input/dinput.h"

namespace {

// The expected table, written out by keyboard rows rather than copied from the
// layer's own list: usage -> key code.
std::map<int, int> ExpectedUsages() {
  std::map<int, int> m;
  // Letters: usages 4..29 are A..Z; key codes follow the rows of the keyboard.
  const char* rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
  const int row_start[] = {0x10, 0x1E, 0x2C};
  for (int r = 0; r < 3; r++) {
    for (int i = 0; rows[r][i] != '\0'; i++) m[rows[r][i] - 'A' + 4] = row_start[r] + i;
  }
  for (int i = 0; i < 10; i++) m[30 + i] = 0x02 + i;  // 1..9, 0
  const int pairs[][2] = {
      {40, 0x1C},  {41, 0x01},  {42, 0x0E},  {43, 0x0F},  {44, 0x39},  {45, 0x0C},  {46, 0x0D},  {47, 0x1A},
      {48, 0x1B},  {49, 0x2B},  {50, 0x2B},  {51, 0x27},  {52, 0x28},  {53, 0x29},  {54, 0x33},  {55, 0x34},
      {56, 0x35},  {57, 0x3A},  {68, 0x57},  {69, 0x58},  {70, 0xB7},  {71, 0x46},  {72, 0xC5},  {73, 0xD2},
      {74, 0xC7},  {75, 0xC9},  {76, 0xD3},  {77, 0xCF},  {78, 0xD1},  {79, 0xCD},  {80, 0xCB},  {81, 0xD0},
      {82, 0xC8},  {83, 0x45},  {84, 0xB5},  {85, 0x37},  {86, 0x4A},  {87, 0x4E},  {88, 0x9C},  {89, 0x4F},
      {90, 0x50},  {91, 0x51},  {92, 0x4B},  {93, 0x4C},  {94, 0x4D},  {95, 0x47},  {96, 0x48},  {97, 0x49},
      {98, 0x52},  {99, 0x53},  {100, 0x56}, {101, 0xDD}, {102, 0xDE}, {103, 0x8D}, {104, 0x64}, {105, 0x65},
      {106, 0x66}, {133, 0xB3}, {135, 0x73}, {136, 0x70}, {137, 0x7D}, {138, 0x79}, {139, 0x7B}, {154, 0xB7},
      {203, 0x92}, {206, 0x91}, {224, 0x1D}, {225, 0x2A}, {226, 0x38}, {227, 0xDB}, {228, 0x9D}, {229, 0x36},
      {230, 0xB8}, {231, 0xDC},
  };
  for (int i = 0; i < 10; i++) m[58 + i] = 0x3B + i;  // F1..F10
  for (const auto& p : pairs) m[p[0]] = p[1];
  return m;
}

TEST(KeyCodes, EveryUsageGivesItsKeyCodeAndNoOtherUsageGivesOne) {
  const std::map<int, int> expected = ExpectedUsages();
  for (int usage = -1; usage <= 256; usage++) {
    SCOPED_TRACE(usage);
    auto it = expected.find(usage);
    EXPECT_EQ(KeyCodeFromUsage(usage), it == expected.end() ? 0 : it->second);
  }
  EXPECT_EQ(KeyCodeFromUsage(512), 0);
}

// Every key the controls screens can name, every default binding, and the keys
// that name entry reads (Escape, Backspace, Caps Lock, both shifts) come from
// some key of a USB keyboard.
TEST(KeyCodes, EveryNamedBoundAndTextEntryKeyIsReachable) {
  std::set<int> reachable;
  for (int usage = 0; usage < 256; usage++) reachable.insert(KeyCodeFromUsage(usage));
  std::set<int> needed;
  for (int c = 2; c <= 13; c++) needed.insert(c);
  for (int c = 16; c <= 40; c++) needed.insert(c);
  for (int c = 42; c <= 57; c++) needed.insert(c);
  for (int c = 71; c <= 83; c++) needed.insert(c);
  for (int c : {69, 141, 146, 156, 157, 179, 181, 184, 200, 203, 205, 208}) needed.insert(c);
  for (int c : {0x3B, 0x3C, 0x3D, 0x3E, 0x2C, 0x2D, 0x28, 0x35, 0x39, 0x1C, 0x2B, 0x24, 0x25, 0x26, 0x2E, 0x23, 0x02,
                0x03}) {
    needed.insert(c);
  }
  for (int c : {0x01, 0x0E, 0x3A, 0x2A, 0x36, 0x58, 0xC7, 0xC9, 0xCF, 0xD1, 0xD2, 0xD3}) needed.insert(c);
  for (int c : needed) EXPECT_TRUE(reachable.count(c)) << "key code " << c;
}

TEST(KeyCodes, NamesRoundTripAndAcceptTheUsualSpellings) {
  // Every code that a key gives has a name, and the name gives the code back.
  for (int usage = 0; usage < 256; usage++) {
    uint8_t code = KeyCodeFromUsage(usage);
    if (code == 0) continue;
    const char* name = KeyCodeName(code);
    ASSERT_NE(name, nullptr) << "code " << int(code);
    EXPECT_EQ(KeyCodeFromName(name), code) << name;
    EXPECT_EQ(KeyCodeFromName(("DIK_" + std::string(name)).c_str()), code) << name;
  }
  const std::pair<const char*, int> spellings[] = {
      {"RETURN", 0x1C},   {"return", 0x1C},   {"dik_return", 0x1C}, {"ENTER", 0x1C},   {"0x1C", 0x1C},
      {"0x1c", 0x1C},     {"1", 0x02},        {"0", 0x0B},          {"APOSTROPHE", 0x28}, {"slash", 0x35},
      {"CAPITAL", 0x3A},  {"CapsLock", 0x3A}, {"LALT", 0x38},       {"RMENU", 0xB8},   {"NUMPADENTER", 0x9C},
      {"COLON", 0x92},    {"BACKSPACE", 0x0E}, {"PGDN", 0xD1},      {"0xFF", 0xFF},    {"0x01", 0x01},
  };
  for (const auto& s : spellings) EXPECT_EQ(KeyCodeFromName(s.first), s.second) << s.first;
  for (const char* bad : {"", "DIK_", "NOSUCHKEY", "0x", "0x00", "0x100", "0x1G", "44", "RETURN ", "Q1"}) {
    EXPECT_EQ(KeyCodeFromName(bad), -1) << '"' << bad << '"';
  }
  EXPECT_EQ(KeyCodeFromName(nullptr), -1);
  EXPECT_EQ(KeyCodeName(0x00), nullptr);
  EXPECT_STREQ(KeyCodeName(0x2B), "BACKSLASH");
}

}  // namespace
