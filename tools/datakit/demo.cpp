/*
 * Builds a game folder from one table that pairs each file name with the function that writes it.
 * The full write and the update both go through WriteFiles, which makes the folders, then walks
 * the table in order and asks the caller's test about each file. The full write accepts
 * everything; the update goes by presence, age and the settings flag.
 */
#include "datakit/demo.h"

#include <functional>
#include <system_error>

#include "datakit/cars.h"
#include "datakit/city.h"
#include "datakit/config.h"
#include "datakit/frustum.h"
#include "datakit/langtext.h"
#include "datakit/level.h"
#include "datakit/sine.h"

namespace datakit {

namespace {

struct DemoFile {
  std::string name;
  bool settings;  // the player's once the game has saved them
  std::function<bool(const std::string&)> write;
};

const std::vector<DemoFile>& DemoFiles() {
  static const std::vector<DemoFile> files = {
      {"config.dat", true, [](const std::string& p) { return WriteConfigFile(p, HeadlessConfigFields()); }},
      {LanguageFileName(kDemoLanguage), false,
       [](const std::string& p) { return WriteTextFile(p, DemoLanguageLines()); }},
      {MissionFileName(kDemoLanguage), false,
       [](const std::string& p) { return WriteTextFile(p, DemoMissionLines()); }},
      {"FSIN.DAT", false, [](const std::string& p) { return WriteSineTable(p); }},
      {kDemoLevelFile, false, [](const std::string& p) { return WriteLevelFile(p, DemoCityLevel()); }},
      {"FRUSTRUM.DAT", false, [](const std::string& p) { return WriteFrustumFile(p); }},
      {kDemoPagePaletteList, false,
       [](const std::string& p) { return WritePagePaletteList(p, MinimalPagePaletteList()); }},
      {kDemoCosmeticsFile, false, [](const std::string& p) { return WriteCosmeticsFile(p); }},
      {kDemoDentFile, false, [](const std::string& p) { return WriteDentFile(p); }},
  };
  return files;
}

// Writes the files `wanted` picks; stops at the first that cannot be written.
bool WriteFiles(const std::string& folder, const std::function<bool(const DemoFile&, const std::string&)>& wanted,
                std::vector<std::string>* written, std::string* failed) {
  // The folders must exist before the loop, as table names such as Levels/MIAMI_01.LEV already
  // hold the level folder. On failure here `failed` gets the folder's name, not a file's.
  if (!PrepareDemoFolder(folder)) {
    if (failed) *failed = folder;
    return false;
  }
  for (const DemoFile& file : DemoFiles()) {
    const std::string path = folder + "/" + file.name;
    if (!wanted(file, path)) continue;
    if (!file.write(path)) {
      if (failed) *failed = path;
      return false;
    }
    // The table's name, not the full path. After a later failure the list still holds what was
    // written before it.
    if (written) written->push_back(file.name);
  }
  return true;
}

}  // namespace

bool PrepareDemoFolder(const std::string& folder, std::string* why) {
  // Without this check an empty name would turn into "/Levels", at the root of the file system.
  if (folder.empty()) {
    if (why) *why = "an empty name is no folder";
    return false;
  }
  std::error_code error;
  std::filesystem::create_directories(folder + "/" + kDemoLevelFolder, error);
  // create_directories also returns false when the folder is already there, so the outcome is
  // judged by looking at the folder itself.
  if (!std::filesystem::is_directory(folder + "/" + kDemoLevelFolder)) {
    if (why) *why = error ? error.message() : std::string("not a folder");
    return false;
  }
  return true;
}

bool WriteDemoFolder(const std::string& folder, std::string* failed) {
  // This test accepts config.dat too, even when the game has saved it.
  return WriteFiles(folder, [](const DemoFile&, const std::string&) { return true; }, nullptr, failed);
}

bool UpdateDemoFolder(const std::string& folder, std::filesystem::file_time_type kit_time,
                      std::vector<std::string>* written, std::string* failed) {
  auto wanted = [kit_time](const DemoFile& file, const std::string& path) {
    std::error_code error;
    const std::filesystem::file_time_type time = std::filesystem::last_write_time(path, error);
    if (error) return true;  // missing
    // Equal times count as up to date: with a kit time of 10:00 a data file from 09:59 is
    // rewritten, one from 10:00 is kept.
    return !file.settings && time < kit_time;
  };
  return WriteFiles(folder, wanted, written, failed);
}

}  // namespace datakit
