// tavren-datakit: writes the game's data files.
//
//   tavren-datakit demo DIR          the demo game folder
//   tavren-datakit demo-update DIR   the demo folder's data files that are missing or older than
//                                    the kit, keeping everything the game wrote there
//   tavren-datakit level FILE        the demo's level file alone (the demo city)
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "datakit/city.h"
#include "datakit/demo.h"
#include "datakit/level.h"

static int Usage() {
  std::fprintf(stderr,
               "usage: tavren-datakit demo DIR\n"
               "       tavren-datakit demo-update DIR\n"
               "       tavren-datakit level FILE\n");
  return 2;
}

// The kit's own time: a data file older than the program that writes it may
// be out of date.
static std::filesystem::file_time_type KitTime() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return std::filesystem::file_time_type::max();
  const std::filesystem::file_time_type time = std::filesystem::last_write_time(self, error);
  return error ? std::filesystem::file_time_type::max() : time;
}

int main(int argc, char** argv) {
  if (argc != 3 || argv[2][0] == '\0') return Usage();
  const std::string command = argv[1];
  const std::string target = argv[2];
  if (command == "demo" || command == "demo-update") {
    std::string why;
    if (!datakit::PrepareDemoFolder(target, &why)) {
      std::fprintf(stderr, "tavren-datakit: %s cannot be the demo folder: %s\n", target.c_str(), why.c_str());
      return 2;
    }
    std::string failed;
    const bool written = command == "demo" ? datakit::WriteDemoFolder(target, &failed)
                                           : datakit::UpdateDemoFolder(target, KitTime(), nullptr, &failed);
    if (!written) {
      std::fprintf(stderr, "tavren-datakit: cannot write %s\n", failed.c_str());
      return 1;
    }
    return 0;
  }
  if (command == "level") {
    if (!datakit::WriteLevelFile(target, datakit::DemoCityLevel())) {
      std::fprintf(stderr, "tavren-datakit: cannot write %s\n", target.c_str());
      return 1;
    }
    return 0;
  }
  return Usage();
}
