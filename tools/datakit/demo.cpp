#include "datakit/demo.h"

#include <filesystem>
#include <functional>
#include <system_error>
#include <vector>

#include "datakit/config.h"
#include "datakit/langtext.h"
#include "datakit/level.h"
#include "datakit/sine.h"

namespace datakit {

bool WriteDemoFolder(const std::string& folder, std::string* failed) {
  std::error_code error;
  std::filesystem::create_directories(folder + "/" + kDemoLevelFolder, error);
  const std::string base = folder + "/";

  struct DemoFile {
    std::string name;
    std::function<bool(const std::string&)> write;
  };
  const std::vector<DemoFile> files = {
      {"config.dat", [](const std::string& p) { return WriteConfigFile(p, HeadlessConfigFields()); }},
      {LanguageFileName(kDemoLanguage), [](const std::string& p) { return WriteTextFile(p, DemoLanguageLines()); }},
      {MissionFileName(kDemoLanguage), [](const std::string& p) { return WriteTextFile(p, DemoMissionLines()); }},
      {"FSIN.DAT", [](const std::string& p) { return WriteSineTable(p); }},
      {kDemoLevelFile, [](const std::string& p) { return WriteLevelFile(p, MinimalLevel()); }},
      {kDemoPagePaletteList, [](const std::string& p) { return WritePagePaletteList(p, MinimalPagePaletteList()); }},
  };
  for (const DemoFile& file : files) {
    if (!file.write(base + file.name)) {
      if (failed) *failed = base + file.name;
      return false;
    }
  }
  return true;
}

}  // namespace datakit
