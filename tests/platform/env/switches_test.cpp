// The one parser of the TAVREN_* switches: what each kind of switch takes, and
// that a bad value is reported naming the switch and the value.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/env/switches.h"

namespace {

// A table of texts, each with the result it must give. The two rows around 4294967295 pin the top
// of uint32_t: that value is taken and the one after it is refused, so the parser may not wrap
// 4294967296 round to 0. Leading zeros are fine, so "007" reads as 7, but a sign, a space, a hex
// prefix or an empty text is not.
TEST(Switches, ANumberIsDecimalDigitsAloneWithinItsRange) {
  struct Case {
    const char* value;
    bool good;
    uint32_t number;
  };
  const Case cases[] = {
      {"0", true, 0},          {"5000", true, 5000},  {"007", true, 7},    {"4294967295", true, 4294967295u},
      {"4294967296", false, 0}, {"99999999999", false, 0}, {"abc", false, 0}, {"-5", false, 0},
      {"+5", false, 0},        {"1e3", false, 0},     {"100 ", false, 0},  {" 100", false, 0},
      {"0x10", false, 0},      {"", false, 0},        {"12abc", false, 0}, {"1.5", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.value + "\"");
    // No row gives 12345, so finding it afterwards shows that a refused value left the output
    // unwritten.
    uint32_t out = 12345;
    EXPECT_EQ(ParseNumberValue(c.value, UINT32_MAX, &out), c.good);
    EXPECT_EQ(out, c.good ? c.number : 12345u);
  }
  // The limit itself is allowed: with a limit of 10, "10" passes and "11" fails.
  uint32_t out = 0;
  EXPECT_TRUE(ParseNumberValue("10", 10, &out));
  EXPECT_FALSE(ParseNumberValue("11", 10, &out));
  EXPECT_FALSE(ParseNumberValue(nullptr, 10, &out));
}

// A flag has one spelling for each state. "01" is refused here although the number parser accepts
// leading zeros, so a flag can't simply be parsed as a number from 0 to 1.
TEST(Switches, AFlagIsZeroOrOne) {
  struct Case {
    const char* value;
    bool good, on;
  };
  const Case cases[] = {{"1", true, true}, {"0", true, false}, {"", false, false},   {"yes", false, false},
                        {"true", false, false}, {"01", false, false}, {"1 ", false, false}, {"2", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.value + "\"");
    bool on = false;
    EXPECT_EQ(ParseFlagValue(c.value, &on), c.good);
    EXPECT_EQ(on, c.on);
  }
}

// Each switch read from the environment: unset reads as unset and says
// nothing; a bad value is reported once, naming the switch and the value.
TEST(Switches, BadValuesAreReportedOnceNamingTheSwitchAndTheValue) {
  ::unsetenv("TAVREN_TEST_NUMBER");
  ::testing::internal::CaptureStderr();
  // The 7 stands for a caller's default. It must survive both the unset read and the bad reads
  // further down, since only a good value may replace it.
  uint32_t value = 7;
  EXPECT_EQ(ReadNumberSwitch("TAVREN_TEST_NUMBER", 100, &value), SWITCH_UNSET);
  EXPECT_EQ(value, 7u);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");

  ::setenv("TAVREN_TEST_NUMBER", "1e3", 1);
  ::setenv("TAVREN_TEST_FLAG", "yes", 1);
  ::setenv("TAVREN_TEST_TEXT", "", 1);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(ReadNumberSwitch("TAVREN_TEST_NUMBER", 100, &value), SWITCH_BAD);
  // The second read returns SWITCH_BAD again but adds no line to the captured text: the report is
  // made once, the result every time.
  EXPECT_EQ(ReadNumberSwitch("TAVREN_TEST_NUMBER", 100, &value), SWITCH_BAD);
  bool on = true;
  EXPECT_EQ(ReadFlagSwitch("TAVREN_TEST_FLAG", &on), SWITCH_BAD);
  // ReadFlagSwitch has already reported this switch, and SwitchOn adds no second line, so the two
  // share the record of what was reported. A bad flag counts as off.
  EXPECT_FALSE(SwitchOn("TAVREN_TEST_FLAG"));
  // A text switch that is set but empty gives null and is reported as a bad value, unlike an unset
  // number switch, which stays silent.
  EXPECT_EQ(SwitchText("TAVREN_TEST_TEXT"), nullptr);
  // One line for each bad switch, in the order of the first reads. The 100 in the first line is
  // the limit passed by the caller.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "TAVREN_TEST_NUMBER: \"1e3\" is not a whole number from 0 to 100\n"
            "TAVREN_TEST_FLAG: \"yes\" is not 0 or 1\n"
            "TAVREN_TEST_TEXT: \"\" is not a name\n");
  EXPECT_EQ(value, 7u);

  ::setenv("TAVREN_TEST_NUMBER2", "42", 1);
  ::setenv("TAVREN_TEST_FLAG2", "1", 1);
  ::setenv("TAVREN_TEST_TEXT2", "input.txt", 1);
  ::testing::internal::CaptureStderr();
  // Fresh names keep these reads apart from the switches already reported above, so the empty
  // capture below speaks for good values alone.
  EXPECT_EQ(ReadNumberSwitch("TAVREN_TEST_NUMBER2", 100, &value), SWITCH_SET);
  EXPECT_EQ(value, 42u);
  EXPECT_TRUE(SwitchOn("TAVREN_TEST_FLAG2"));
  EXPECT_STREQ(SwitchText("TAVREN_TEST_TEXT2"), "input.txt");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

// TAVREN_GAME's form: two numbers, each within its own range, one comma.
TEST(Switches, APairIsTwoNumbersInTheirRangesAroundOneComma) {
  struct Case {
    const char* value;
    bool good;
    uint32_t first, second;
  };
  // Each half is held to its own range: "0,0" fails because the first number starts at 1, while
  // "8,0" passes because the second may be 0. "12,0" and "8,10000" are each just one past an upper
  // end.
  const Case cases[] = {
      {"8,0", true, 8, 0},      {"1,9999", true, 1, 9999}, {"11,46", true, 11, 46}, {"0,0", false, 0, 0},
      {"12,0", false, 0, 0},    {"8,10000", false, 0, 0},  {"8", false, 0, 0},      {"8,", false, 0, 0},
      {",0", false, 0, 0},      {"8,0,1", false, 0, 0},    {"8 ,0", false, 0, 0},   {"8, 0", false, 0, 0},
      {"-8,0", false, 0, 0},    {"8;0", false, 0, 0},      {"", false, 0, 0},       {"x,y", false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.value + "\"");
    // The outputs are written together or not at all. In "8,10000" the first half is good, yet a
    // must still be 77 after the second half fails.
    uint32_t a = 77, b = 77;
    EXPECT_EQ(ParseNumberPairValue(c.value, {1, 11}, {0, 9999}, &a, &b), c.good);
    EXPECT_EQ(a, c.good ? c.first : 77u);
    EXPECT_EQ(b, c.good ? c.second : 77u);
  }
  // With null outputs as well, a null text has to be refused before anything is stored.
  EXPECT_FALSE(ParseNumberPairValue(nullptr, {1, 11}, {0, 9999}, nullptr, nullptr));

  ::setenv("TAVREN_TEST_PAIR", "8,0", 1);
  ::setenv("TAVREN_TEST_PAIR_BAD", "0,5", 1);
  ::unsetenv("TAVREN_TEST_PAIR_UNSET");
  ::testing::internal::CaptureStderr();
  uint32_t a = 0, b = 0;
  EXPECT_EQ(ReadNumberPairSwitch("TAVREN_TEST_PAIR", {1, 11}, {0, 9999}, &a, &b), SWITCH_SET);
  EXPECT_EQ(a, 8u);
  EXPECT_EQ(b, 0u);
  EXPECT_EQ(ReadNumberPairSwitch("TAVREN_TEST_PAIR_UNSET", {1, 11}, {0, 9999}, &a, &b), SWITCH_UNSET);
  EXPECT_EQ(ReadNumberPairSwitch("TAVREN_TEST_PAIR_BAD", {1, 11}, {0, 9999}, &a, &b), SWITCH_BAD);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "TAVREN_TEST_PAIR_BAD: \"0,5\" is not two whole numbers A,B with A from 1 to 11 and B from 0 to 9999\n");
}

TEST(Switches, AFolderListIsSplitAtItsColons) {
  // Empty pieces are dropped, so neither the double colon nor the one at the end adds an entry,
  // and a relative folder such as b/c is kept as written.
  EXPECT_EQ(SplitFolderList("/a:b/c::/d:"), (std::vector<std::string>{"/a", "b/c", "/d"}));
  EXPECT_EQ(SplitFolderList(""), std::vector<std::string>{});
  EXPECT_EQ(SplitFolderList(nullptr), std::vector<std::string>{});
}

}  // namespace
