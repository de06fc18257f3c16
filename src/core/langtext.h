// Language and mission texts.
//
// Nearly every text the player reads comes from two plain-text files chosen by
// the build's language, "LANG.%s" and "MISSION.%s" with the language suffix.
// Each is cut into 350 numbered lines in place; the game addresses them by fixed
// line numbers (line 306 of the language file is the message shown when the
// settings file cannot be read). A line that the file does not hold reads as the
// missing-line text, so a line pointer is never null and never dangles.
#pragma once

#include <cstdint>

constexpr int32_t TEXT_LINE_COUNT = 350;
constexpr int32_t LANGUAGE_COUNT = 6;
// The most of a text file that is read: a longer file is read up to its last
// whole line before the limit, and logged.
constexpr int32_t MAX_TEXT_FILE_BYTES = 1 << 20;

extern int32_t LanguageIndex;  // 0 ENG, 1 FRE, 2 GER, 3 SPA, 4 ITA, 5 USA

// The language of this build.
constexpr int32_t BUILD_LANGUAGE_INDEX = 4;

// "ENG", "FRE", "GER", "SPA", "ITA", "USA", indexed by LanguageIndex.
extern const char* const LanguageSuffixes[LANGUAGE_COUNT];

extern const char* const LanguageMissingText;  // "Lang.? missing!"
extern const char* const MissionMissingText;   // "Mission.? missing!"

// Line n of each file (n from 0): a zero-terminated string inside its text
// buffer, or the missing-line text.
extern const char* LanguageLines[TEXT_LINE_COUNT];
extern const char* MissionLines[TEXT_LINE_COUNT];

// The file (at most MAX_TEXT_FILE_BYTES of it) plus one zero byte, cut into
// lines in place; null when not loaded.
extern char* LanguageTextBuffer;
extern char* MissionTextBuffer;

// Puts an out-of-range LanguageIndex back to 0 (English) and loads both files;
// returns TEXT_LINE_COUNT.
int32_t LoadLanguageText();

// Frees both buffers and points every line at its missing-line text.
void FreeLanguageText();

// Loads one file (which: 0 language, 1 mission) into its buffer and line table;
// returns TEXT_LINE_COUNT. A missing or empty file gives only missing-line texts.
int32_t LoadTextLines(const char* name, int32_t which);

// Line n, or the missing-line text when n is outside 0..349 (line numbers may
// come from scripts).
const char* GetLanguageLine(int32_t n);
const char* GetMissionLine(int32_t n);
