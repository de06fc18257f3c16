// tavren-datakit: writes the game's data files.
//
//   tavren-datakit demo DIR     the demo game folder
#include <cstdio>
#include <cstring>
#include <string>

#include "datakit/demo.h"

static int Usage() {
  std::fprintf(stderr, "usage: tavren-datakit demo DIR\n");
  return 2;
}

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "demo") == 0) {
    std::string failed;
    if (!datakit::WriteDemoFolder(argv[2], &failed)) {
      std::fprintf(stderr, "tavren-datakit: cannot write %s\n", failed.c_str());
      return 1;
    }
    return 0;
  }
  return Usage();
}
