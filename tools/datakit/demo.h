// The demo game folder: every file the game needs to start and play, written by
// the kit's writers. Each new writer adds its file here.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace datakit {

constexpr int kDemoLanguage = 4;  // the build's language, Italian
// City 0's level ("Levels\MIAMI_01.LEV") and its page palette list ("LEVELS\MIAMI.D3D").
constexpr const char* kDemoLevelFolder = "Levels";
constexpr const char* kDemoLevelFile = "Levels/MIAMI_01.LEV";
constexpr const char* kDemoPagePaletteList = "Levels/MIAMI.D3D";
// City 0's car cosmetics and dent tables ("LEVELS\MIAMI_01.COS", "LEVELS\miami_01.DEN").
constexpr const char* kDemoCosmeticsFile = "Levels/MIAMI_01.COS";
constexpr const char* kDemoDentFile = "Levels/miami_01.DEN";

// Makes `folder` (and its level folder) when missing; false, with the reason
// in `why`, when it is empty or cannot be used as a folder.
bool PrepareDemoFolder(const std::string& folder, std::string* why = nullptr);

// Writes the demo folder into `folder` (made when missing). On failure returns
// false and names the file that could not be written in `failed`.
bool WriteDemoFolder(const std::string& folder, std::string* failed = nullptr);

// Brings a demo folder the game has run in up to date and keeps what the game
// wrote there: a data file is written when it is missing or older than
// `kit_time` (the data kit's own time), the settings file only when missing
// (once the game has saved them they are the player's); every other file
// (debug.log, screenshots, saves) is left alone. The names written go to
// `written` when given. On failure as WriteDemoFolder.
bool UpdateDemoFolder(const std::string& folder, std::filesystem::file_time_type kit_time,
                      std::vector<std::string>* written = nullptr, std::string* failed = nullptr);

}  // namespace datakit
