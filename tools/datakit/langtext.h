// The language and mission text files, "LANG.%s" and "MISSION.%s" with the
// language suffix: plain 8-bit text (Latin-1), one message a line, LF line ends,
// 350 lines; line n of the file is message n.
#pragma once

#include <string>
#include <vector>

namespace datakit {

constexpr int kTextLineCount = 350;
constexpr int kSettingsMissingLine = 306;  // shown when config.dat is missing or damaged

// "ENG", "FRE", "GER", "SPA", "ITA", "USA" for languages 0..5.
const char* LanguageSuffix(int language);
std::string LanguageFileName(int language);  // "LANG.ITA" for 4
std::string MissionFileName(int language);   // "MISSION.ITA" for 4

// The file's bytes: each line as it stands, followed by `line_end`.
std::vector<uint8_t> TextFileBytes(const std::vector<std::string>& lines, const std::string& line_end = "\n");
bool WriteTextFile(const std::string& path, const std::vector<std::string>& lines,
                   const std::string& line_end = "\n");

// "LINE000", "LINE001", ...: each line names its own number, for line-addressing tests.
std::vector<std::string> NumberedLines(int count = kTextLineCount);

// Turns UTF-8 text into the files' 8-bit encoding (Latin-1); characters outside
// it become '?'.
std::string Latin1FromUtf8(const std::string& text);

// The demo game's Italian texts, 350 lines in Latin-1: the messages the game
// shows have real texts, the others a placeholder naming their number.
std::vector<std::string> DemoLanguageLines();
std::vector<std::string> DemoMissionLines();

}  // namespace datakit
