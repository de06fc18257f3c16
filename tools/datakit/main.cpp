// tavren-datakit: writes the game's data files.
//
//   tavren-datakit demo DIR     the demo game folder
//   tavren-datakit level FILE   the demo's level file alone
#include <cstdio>
#include <cstring>
#include <string>

#include "datakit/demo.h"
#include "datakit/level.h"

static int Usage() {
  std::fprintf(stderr, "usage: tavren-datakit demo DIR\n       tavren-datakit level FILE\n");
  return 2;
}

int main(int argc, char** argv) {
  if (argc != 3) return Usage();
  if (std::strcmp(argv[1], "demo") == 0) {
    std::string failed;
    if (!datakit::WriteDemoFolder(argv[2], &failed)) {
      std::fprintf(stderr, "tavren-datakit: cannot write %s\n", failed.c_str());
      return 1;
    }
    return 0;
  }
  if (std::strcmp(argv[1], "level") == 0) {
    if (!datakit::WriteLevelFile(argv[2], datakit::MinimalLevel())) {
      std::fprintf(stderr, "tavren-datakit: cannot write %s\n", argv[2]);
      return 1;
    }
    return 0;
  }
  return Usage();
}
