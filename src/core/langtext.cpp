#include "core/langtext.h"

#include <cstdio>

#include "core/debuglog.h"
#include "core/files.h"
#include "core/memory.h"

int32_t LanguageIndex = 0;

const char* const LanguageSuffixes[LANGUAGE_COUNT] = {"ENG", "FRE", "GER", "SPA", "ITA", "USA"};

const char* const LanguageMissingText = "Lang.? missing!";
const char* const MissionMissingText = "Mission.? missing!";

const char* LanguageLines[TEXT_LINE_COUNT];
const char* MissionLines[TEXT_LINE_COUNT];
char* LanguageTextBuffer = nullptr;
char* MissionTextBuffer = nullptr;

static void PointLinesAtMissingText(const char** lines, const char* missing) {
  for (int32_t i = 0; i < TEXT_LINE_COUNT; ++i) lines[i] = missing;
}

// Before the first load the tables already read as missing lines, so a fatal
// path that runs early still has something to print.
static const bool LineTablesReady = [] {
  PointLinesAtMissingText(LanguageLines, LanguageMissingText);
  PointLinesAtMissingText(MissionLines, MissionMissingText);
  return true;
}();

// Cuts the text into lines in place. A line runs to the next LF; everything
// after its last printable byte (32 and above, 128..255 included) is cut, so a
// CR before the LF goes. The final byte of the file ends a line whatever it is.
// The buffer holds one zero byte after the text, which takes the terminator of a
// last line that ends exactly at the end of the file.
static void SplitTextLines(char* text, int32_t length, const char** lines, const char* missing) {
  int32_t remaining = text != nullptr ? length : 0;
  char* p = text;
  for (int32_t i = 0; i < TEXT_LINE_COUNT; ++i) {
    if (remaining <= 0) {
      lines[i] = missing;
      continue;
    }
    lines[i] = p;
    char* end = p;
    for (;;) {
      uint8_t c = static_cast<uint8_t>(*p);
      if (c == 10) break;
      if (c >= 32) end = p + 1;
      --remaining;
      ++p;
      if (remaining <= 1) break;
    }
    *end = '\0';
    ++p;
    --remaining;
  }
}

int32_t LoadTextLines(const char* name, int32_t which) {
  if (which != 0 && which != 1) return 0;
  char*& buffer = which == 0 ? LanguageTextBuffer : MissionTextBuffer;
  const char** lines = which == 0 ? LanguageLines : MissionLines;
  const char* missing = which == 0 ? LanguageMissingText : MissionMissingText;

  // A second load replaces the first instead of leaking it.
  PointLinesAtMissingText(lines, missing);
  FreeMemory(buffer);
  buffer = nullptr;

  int32_t length = 0;
  int64_t file_length = 0;
  buffer = static_cast<char*>(LoadFilePrefixToNewBuffer(name, MAX_TEXT_FILE_BYTES, &length, &file_length));
  if (file_length > MAX_TEXT_FILE_BYTES) {
    // 350 lines of text never come near the limit: a file past it is damaged
    // or not a text file, and must not hold its size in memory for the whole
    // run. Only its whole lines before the limit are read.
    while (length > 0 && buffer[length - 1] != '\n') --length;
    WriteDebugLogF("LoadTextLines: %s holds %lld bytes, more than the %d of a text file; only its first %d are read",
                   name, static_cast<long long>(file_length), MAX_TEXT_FILE_BYTES, length);
  }
  SplitTextLines(buffer, length, lines, missing);
  return TEXT_LINE_COUNT;
}

int32_t LoadLanguageText() {
  if (LanguageIndex < 0 || LanguageIndex >= LANGUAGE_COUNT) LanguageIndex = 0;
  char name[32];
  std::snprintf(name, sizeof name, "LANG.%s", LanguageSuffixes[LanguageIndex]);
  LoadTextLines(name, 0);
  std::snprintf(name, sizeof name, "MISSION.%s", LanguageSuffixes[LanguageIndex]);
  return LoadTextLines(name, 1);
}

void FreeLanguageText() {
  // Fatal paths may still print a line after the shutdown freed the texts.
  PointLinesAtMissingText(LanguageLines, LanguageMissingText);
  PointLinesAtMissingText(MissionLines, MissionMissingText);
  FreeMemory(LanguageTextBuffer);
  LanguageTextBuffer = nullptr;
  FreeMemory(MissionTextBuffer);
  MissionTextBuffer = nullptr;
}

static const char* GetLine(const char* const* lines, const char* missing, int32_t n) {
  (void)LineTablesReady;
  if (n < 0 || n >= TEXT_LINE_COUNT || lines[n] == nullptr) return missing;
  return lines[n];
}

const char* GetLanguageLine(int32_t n) { return GetLine(LanguageLines, LanguageMissingText, n); }

const char* GetMissionLine(int32_t n) { return GetLine(MissionLines, MissionMissingText, n); }
