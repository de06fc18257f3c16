// The demo game folder: every file the game needs to start and play, written by
// the kit's writers. Each new writer adds its file here.
#pragma once

#include <string>

namespace datakit {

constexpr int kDemoLanguage = 4;  // the build's language, Italian

// Writes the demo folder into `folder` (made when missing). On failure returns
// false and names the file that could not be written in `failed`.
bool WriteDemoFolder(const std::string& folder, std::string* failed = nullptr);

}  // namespace datakit
