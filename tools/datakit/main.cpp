// tavren-datakit: writes the game's data files.
#include <cstdio>
int main() {
  std::fprintf(stderr, "usage: tavren-datakit demo DIR\n");
  return 2;
}
