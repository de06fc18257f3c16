/*
 * Checks how the language and mission files are cut into lines, what a missing, short or oversized
 * file leaves behind, and how lines are looked up and freed. Tests write real files into the
 * working directory, set LanguageIndex, call LoadLanguageText and then read the shared globals:
 * the two line arrays and the two text buffers. The index has to be set before the load, because
 * it picks the suffix of the files that are read. Block sizes and leaks are judged through the
 * memory log and its totals.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/langtext.h"
#include "core/memory.h"
#include "datakit/langtext.h"
#include "shell/entry.h"
#include "support/testing.h"

using testing_support::WriteFileBytes;

namespace {

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// Loads the build's language files after writing the language file's bytes
// (the mission file is left as it is).
void LoadLanguageBytes(const std::vector<uint8_t>& bytes) {
  // An ASSERT that fails here leaves only this helper; the calling test goes on.
  ASSERT_TRUE(WriteFileBytes("LANG.ITA", bytes));
  LanguageIndex = BUILD_LANGUAGE_INDEX;
  // The result is the full line count however few lines the bytes hold, since the rest are filled
  // with the missing text.
  EXPECT_EQ(LoadLanguageText(), TEXT_LINE_COUNT);
}

// The logged size of a tracked block.
int32_t LoggedSize(const void* block) {
  // The size found is the one asked for, without the guard bytes behind the block. -1 cannot be
  // mistaken for a logged size, as negative requests are refused.
  for (const MemoryLogEntry& entry : MemoryLog)
    if (entry.block == block) return entry.size;
  return -1;
}

// Meant to be compared with an earlier reading, so blocks that were already live do not matter.
int32_t LiveBytes() { return MemoryAllocatedTotal - MemoryFreedTotal; }

// Every line is the missing text, or lies with its terminator inside the buffer.
void ExpectLinesInsideBuffer(size_t length) {
  const char* begin = LanguageTextBuffer;
  for (int32_t i = 0; i < TEXT_LINE_COUNT; ++i) {
    const char* line = LanguageLines[i];
    // Compared by address: the missing text lies outside the buffer, so the range checks below
    // must not see it.
    if (line == LanguageMissingText) continue;
    ASSERT_NE(begin, nullptr);
    ASSERT_GE(line, begin) << "line " << i;
    // A line may start at begin + length itself, because the buffer has one spare byte there.
    ASSERT_LE(line, begin + length) << "line " << i;
    // The search runs from the line up to and including the spare byte. With "AB\nC" (length 4)
    // the second line is at offset 3, so 4 + 1 - 3 = 2 bytes are searched, offsets 3 and 4.
    ASSERT_NE(std::memchr(line, 0, static_cast<size_t>(begin + length + 1 - line)), nullptr) << "line " << i;
  }
}

}  // namespace

TEST(LanguageText, LinesAreCutAndTrimmedByteByByte) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> lines;  // the lines before the first missing one
  };
  // A LF ends a line, and control bytes are then trimmed from its end but not from its middle.
  // Without a final LF the two-byte line "CD" reads as "C", while the one-byte "C" is kept. The
  // literal "A\x01" "B" is written in two pieces because B is a hex digit and would otherwise be
  // taken into the escape.
  const std::vector<Case> cases = {
      {"CR LF ends and trailing control bytes", std::string("AB\r\nC D\t\r\n"), {"AB", "C D"}},
      {"no final LF: the last byte is dropped", "AB\nCD", {"AB", "C"}},
      {"one-byte last line", "AB\nC", {"AB", "C"}},
      {"an empty line in the middle", "A\n\nB\n", {"A", "", "B"}},
      {"a tab inside a line stays", "A\tB\n", {"A\tB"}},
      {"bytes of 128 and above stay", "\xE8\xFF\x80x\n", {"\xE8\xFF\x80x"}},
      {"control bytes inside stay, trailing ones go", std::string("A\x01" "B\x01\x02\n", 6), {"A\x01" "B"}},
      {"only a LF", "\n", {""}},
      {"a single byte", "Z", {"Z"}},
      {"a lone control byte", std::string("\x07", 1), {""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LoadLanguageBytes(Bytes(c.bytes));
    for (size_t i = 0; i < c.lines.size(); ++i) EXPECT_STREQ(LanguageLines[i], c.lines[i].c_str()) << "line " << i;
    // The address is compared, not the text, so a line that is present but empty is told apart
    // from one that is missing.
    for (size_t i = c.lines.size(); i < TEXT_LINE_COUNT; ++i)
      ASSERT_EQ(LanguageLines[i], LanguageMissingText) << "line " << i;
    ExpectLinesInsideBuffer(c.bytes.size());
  }
}

TEST(LanguageText, TheBufferIsOneByteLongerThanTheFile) {
  // The terminator of a last line that ends at the file's end lands in the spare byte.
  LoadLanguageBytes(Bytes("AB\nC"));
  ASSERT_NE(LanguageTextBuffer, nullptr);
  // Four bytes of file and the spare one make 5; index 4 below is that spare byte.
  EXPECT_EQ(LoggedSize(LanguageTextBuffer), 5);
  EXPECT_EQ(LanguageTextBuffer[4], '\0');
}

TEST(LanguageText, DataKitFilesGiveEveryLineItsNumber) {
  ASSERT_TRUE(datakit::WriteTextFile("LANG.ITA", datakit::NumberedLines()));
  // The mission file gets CR LF ends, so equal lines in both arrays show that the CR is trimmed
  // away.
  ASSERT_TRUE(datakit::WriteTextFile("MISSION.ITA", datakit::NumberedLines(), "\r\n"));
  LanguageIndex = BUILD_LANGUAGE_INDEX;
  EXPECT_EQ(LoadLanguageText(), TEXT_LINE_COUNT);
  for (int32_t i = 0; i < TEXT_LINE_COUNT; ++i) {
    char expected[16];
    std::snprintf(expected, sizeof expected, "LINE%03d", i);
    ASSERT_STREQ(LanguageLines[i], expected);
    ASSERT_STREQ(MissionLines[i], expected);
    // The checked getters have to agree with direct reads of the arrays for every valid number.
    ASSERT_STREQ(GetLanguageLine(i), expected);
    ASSERT_STREQ(GetMissionLine(i), expected);
  }
}

TEST(LanguageText, LinesBeyond350AreIgnoredAndShortFilesEndInMissingLines) {
  // 351 lines are numbered 0 to 350, one more than there are slots, so 349 is the last that can be
  // read. The ten mission lines fill slots 0 to 9 and the missing text starts at 10.
  ASSERT_TRUE(datakit::WriteTextFile("LANG.ITA", datakit::NumberedLines(351)));
  ASSERT_TRUE(datakit::WriteTextFile("MISSION.ITA", datakit::NumberedLines(10)));
  LanguageIndex = BUILD_LANGUAGE_INDEX;
  LoadLanguageText();
  EXPECT_STREQ(LanguageLines[349], "LINE349");
  EXPECT_STREQ(MissionLines[9], "LINE009");
  for (int32_t i = 10; i < TEXT_LINE_COUNT; ++i) ASSERT_EQ(MissionLines[i], MissionMissingText);
}

TEST(LanguageText, MissingFilesGiveTheMissingTexts) {
  // No file is written first: the test relies on the working directory holding neither of them.
  // The load still reports the full count, but allocates no buffer.
  LanguageIndex = BUILD_LANGUAGE_INDEX;
  EXPECT_EQ(LoadLanguageText(), TEXT_LINE_COUNT);
  EXPECT_EQ(LanguageTextBuffer, nullptr);
  EXPECT_EQ(MissionTextBuffer, nullptr);
  for (int32_t i = 0; i < TEXT_LINE_COUNT; ++i) {
    ASSERT_STREQ(LanguageLines[i], "Lang.? missing!");
    ASSERT_STREQ(MissionLines[i], "Mission.? missing!");
  }
  // An empty file reads the same.
  LoadLanguageBytes({});
  EXPECT_EQ(LanguageLines[0], LanguageMissingText);
}

TEST(LanguageText, TheLanguageIndexPicksTheSuffixAndFallsBackToEnglish) {
  ASSERT_TRUE(datakit::WriteTextFile("lang.eng", {"English"}));
  ASSERT_TRUE(datakit::WriteTextFile("MISSION.ENG", {"Mission in English"}));
  ASSERT_TRUE(datakit::WriteTextFile("LANG.ITA", {"Italiano"}));
  struct Case {
    int32_t index;
    int32_t after;
    const char* line0;
    const char* mission0;
  };
  // Indexes 6 and -1 are out of range, so the load sets LanguageIndex to 0 and reads the English
  // files. Index 1 is in range and stays 1 although it has no files: a missing file does not cause
  // the fallback. The two files are also independent, as index 4 finds its language file but no
  // mission file.
  const Case cases[] = {
      {4, 4, "Italiano", "Mission.? missing!"},
      {6, 0, "English", "Mission in English"},
      {-1, 0, "English", "Mission in English"},
      {1, 1, "Lang.? missing!", "Mission.? missing!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    // Set anew for each case, since the load may have changed it in the case before.
    LanguageIndex = c.index;
    LoadLanguageText();
    EXPECT_EQ(LanguageIndex, c.after);
    EXPECT_STREQ(LanguageLines[0], c.line0);
    EXPECT_STREQ(MissionLines[0], c.mission0);
  }
}

TEST(LanguageText, FreeingLeavesEveryLineReadableAndReloadingDoesNotLeak) {
  ASSERT_TRUE(datakit::WriteTextFile("LANG.ITA", datakit::NumberedLines()));
  ASSERT_TRUE(datakit::WriteTextFile("MISSION.ITA", datakit::NumberedLines()));
  int32_t before = LiveBytes();
  LanguageIndex = BUILD_LANGUAGE_INDEX;
  LoadLanguageText();
  // The second load has to release the buffers of the first. Otherwise the single free below could
  // not bring the live bytes back to their starting value.
  LoadLanguageText();
  EXPECT_GT(LiveBytes(), before);
  FreeLanguageText();
  EXPECT_EQ(LiveBytes(), before);
  EXPECT_EQ(LanguageTextBuffer, nullptr);
  EXPECT_EQ(MissionTextBuffer, nullptr);
  // The lines must point at the missing texts again, not into the released buffers.
  for (int32_t i = 0; i < TEXT_LINE_COUNT; ++i) {
    ASSERT_STREQ(LanguageLines[i], "Lang.? missing!");
    ASSERT_STREQ(MissionLines[i], "Mission.? missing!");
  }
  FreeLanguageText();  // a second free is harmless
}

TEST(LanguageText, LinesReadBeforeAnyLoadAreTheMissingTexts) {
  // Nothing is loaded here, so the arrays must hold usable pointers from the start; a null one
  // would fail the comparison.
  EXPECT_STREQ(LanguageLines[306], "Lang.? missing!");
  EXPECT_STREQ(GetMissionLine(0), "Mission.? missing!");
}

TEST(LanguageText, LineNumbersFromScriptsAreChecked) {
  ASSERT_TRUE(datakit::WriteTextFile("LANG.ITA", datakit::NumberedLines()));
  ASSERT_TRUE(datakit::WriteTextFile("MISSION.ITA", datakit::NumberedLines()));
  LanguageIndex = BUILD_LANGUAGE_INDEX;
  LoadLanguageText();
  // -1 and 350 lie just outside the valid range of 0 to 349, and INT32_MIN is the lowest value an
  // int32_t can take.
  for (int32_t n : {-1, 350, 351, 100000, INT32_MIN}) {
    EXPECT_EQ(GetLanguageLine(n), LanguageMissingText) << n;
    EXPECT_EQ(GetMissionLine(n), MissionMissingText) << n;
  }
  EXPECT_STREQ(GetMissionLine(349), "LINE349");
}

TEST(LanguageText, ArbitraryBytesStayInsideTheBuffer) {
  // The fixed seed makes the same bytes come up in every run, so a failure can be repeated.
  std::mt19937 random(1234);
  // Mostly line ends and control bytes, so that lines of every shape turn up.
  const uint8_t alphabet[] = {'\n', '\n', '\r', '\t', 0, 1, 31, 32, 'a', 127, 128, 255};
  // 349, 350 and 351 surround the line count, and 1 covers a file that is nothing but its last
  // byte.
  for (size_t length : {1u, 2u, 3u, 7u, 64u, 349u, 350u, 351u, 700u, 4096u}) {
    for (int round = 0; round < 8; ++round) {
      std::vector<uint8_t> bytes(length);
      // Odd rounds draw from the alphabet, where 2 of 12 entries are LF: 4096 bytes then give
      // about 680 line ends, well past 350 lines. Even rounds use all byte values, with about 16
      // LFs in 4096 bytes, which makes long lines.
      for (uint8_t& b : bytes) b = round % 2 ? alphabet[random() % sizeof alphabet] : static_cast<uint8_t>(random());
      SCOPED_TRACE(length);
      LoadLanguageBytes(bytes);
      ExpectLinesInsideBuffer(length);
    }
  }
  FreeLanguageText();
}

// A text file past the size limit (here a sparse 2 GB one) is not held whole:
// its whole lines before the limit are read, a line the limit cuts reads as
// missing rather than half, and the log says so.
TEST(LanguageText, AFileLargerThanTheLimitIsReadOnlyUpToIt) {
  struct Case {
    const char* what;
    size_t line_length;  // of each of the 350 lines, without its LF
    int64_t file_size;   // the file is padded (sparsely) to this
    int32_t whole_lines; // the lines that fit before the limit
  };
  // The limit is 1048576 bytes, and 1048576 / 3001 rounds down to 349. Those 349 lines take
  // 1047349 bytes, so the limit cuts the last line after 1227 bytes and it must read as missing.
  const int32_t per_line_3000 = MAX_TEXT_FILE_BYTES / 3001;
  const Case cases[] = {
      {"short lines in a sparse 2 GB file", 10, 2000000000, TEXT_LINE_COUNT},
      {"long lines cut by the limit", 3000, 2 * MAX_TEXT_FILE_BYTES, per_line_3000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string text;
    for (int32_t i = 0; i < TEXT_LINE_COUNT; ++i) {
      std::string line = "L" + std::to_string(i);
      // Pads the number with x to the exact length, so that a line cut short shows up in the
      // strlen check below.
      line.resize(c.line_length, 'x');
      text += line + "\n";
    }
    ASSERT_TRUE(WriteFileBytes("LANG.ITA", Bytes(text)));
    // Lengthening a file this way fills it with zero bytes, which need no disk space where sparse
    // files are supported.
    ASSERT_EQ(::truncate("LANG.ITA", c.file_size), 0);
    // Removes an earlier log, so that the message looked for below comes from this load.
    std::remove("debug.log");
    LanguageIndex = BUILD_LANGUAGE_INDEX;
    ASSERT_EQ(LoadLanguageText(), TEXT_LINE_COUNT);
    ASSERT_NE(LanguageTextBuffer, nullptr);
    // The buffer is sized by the limit plus the spare byte, not by the size of the file.
    EXPECT_EQ(LoggedSize(LanguageTextBuffer), MAX_TEXT_FILE_BYTES + 1);
    for (int32_t i = 0; i < TEXT_LINE_COUNT; ++i) {
      if (i < c.whole_lines) {
        ASSERT_EQ(std::string(LanguageLines[i]).substr(0, 1 + std::to_string(i).size()), "L" + std::to_string(i));
        ASSERT_EQ(std::strlen(LanguageLines[i]), c.line_length) << "line " << i;
      } else {
        ASSERT_EQ(LanguageLines[i], LanguageMissingText) << "line " << i;
      }
    }
    const std::vector<uint8_t> log = testing_support::ReadFileBytes("debug.log");
    // The byte count in the message ends at a whole line: 350 * 11 = 3850 in the first case, where
    // the text itself is the smaller bound or equal to it, and 349 * 3001 = 1047349 in the second.
    const std::string expected = "LoadTextLines: LANG.ITA holds " + std::to_string(c.file_size) +
                                 " bytes, more than the 1048576 of a text file; only its first " +
                                 std::to_string(std::min<int64_t>(text.size(), c.whole_lines * int64_t(c.line_length + 1))) +
                                 " are read";
    EXPECT_NE(std::string(log.begin(), log.end()).find(expected), std::string::npos) << expected;
    FreeLanguageText();
  }
}

