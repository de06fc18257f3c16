// The demo game folder: every file the game needs to start and play, written by
// the kit's writers. Each new writer adds its file here.
#pragma once

#include <string>

namespace datakit {

constexpr int kDemoLanguage = 4;  // the build's language, Italian
// City 0's level ("Levels\MIAMI_01.LEV") and its page palette list ("LEVELS\MIAMI.D3D").
constexpr const char* kDemoLevelFolder = "Levels";
constexpr const char* kDemoLevelFile = "Levels/MIAMI_01.LEV";
constexpr const char* kDemoPagePaletteList = "Levels/MIAMI.D3D";

// Writes the demo folder into `folder` (made when missing). On failure returns
// false and names the file that could not be written in `failed`.
bool WriteDemoFolder(const std::string& folder, std::string* failed = nullptr);

}  // namespace datakit
