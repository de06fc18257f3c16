// Runs a fuzz target without a fuzzing engine: over the files named on the
// command line, or else over the target's seeds and a fixed number of
// mutations of them (bytes overwritten, cut, repeated), from a fixed seed so a
// failure comes back the same way. Built with libFuzzer, the target keeps its
// entry and this driver is left out.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" void TavrenFuzzSeeds(void (*add)(const uint8_t* data, size_t size)) __attribute__((weak));

static std::vector<std::vector<uint8_t>> Seeds;

static void AddSeed(const uint8_t* data, size_t size) { Seeds.emplace_back(data, data + size); }

int main(int argc, char** argv) {
  if (argc > 1) {
    for (int i = 1; i < argc; i++) {
      std::ifstream file(argv[i], std::ios::binary);
      std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
      LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    }
    std::printf("%d passed, 0 failed\n", argc - 1);
    return 0;
  }
  if (TavrenFuzzSeeds) TavrenFuzzSeeds(AddSeed);
  Seeds.push_back({});
  std::mt19937 random(20240613u);
  int runs = 0;
  for (const std::vector<uint8_t>& seed : Seeds) {
    LLVMFuzzerTestOneInput(seed.data(), seed.size());
    runs++;
  }
  constexpr int MUTATIONS = 20000;
  for (int i = 0; i < MUTATIONS; i++) {
    std::vector<uint8_t> input = Seeds[random() % Seeds.size()];
    const int edits = 1 + static_cast<int>(random() % 8);
    for (int e = 0; e < edits; e++) {
      const uint32_t how = random() % 4;
      if (input.empty() || how == 3) {
        input.push_back(static_cast<uint8_t>(random()));
      } else if (how == 0) {
        input[random() % input.size()] = static_cast<uint8_t>(random());
      } else if (how == 1) {
        input[random() % input.size()] ^= static_cast<uint8_t>(1u << (random() % 8));
      } else {
        input.resize(random() % input.size());
      }
    }
    LLVMFuzzerTestOneInput(input.data(), input.size());
    runs++;
  }
  std::printf("%d passed, 0 failed\n", runs);
  return 0;
}
