// Runs a fuzz target without a fuzzing engine:
//   <target>                    over the target's seeds and a fixed number of mutations
//                               of them (bytes overwritten, cut, repeated), from a fixed
//                               seed so a failure comes back the same way (the test fuzz.<target>)
//   <target> FILE...            over the files named (a crash input of `make fuzz`, or
//                               the <target>-failed-input a failed replay keeps)
//   <target> --write-seeds DIR  writes the target's seeds into DIR, one file each: the
//                               seed corpus `make fuzz` starts from
// Built with libFuzzer, the target keeps its entry and this driver is left out.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" void TavrenFuzzSeeds(void (*add)(const uint8_t* data, size_t size)) __attribute__((weak));
// Present in a sanitizer build: what it calls before it ends the process.
extern "C" void __sanitizer_set_death_callback(void (*callback)()) __attribute__((weak));

static std::vector<std::vector<uint8_t>> Seeds;

// The input under way, for the report of a run that dies on it.
static const std::vector<uint8_t>* g_current = nullptr;
static char g_failed_name[256];

static void WriteAll(int fd, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = ::write(fd, p, size);
    if (n <= 0) return;
    p += n;
    size -= static_cast<size_t>(n);
  }
}

// A run that dies keeps its input beside it, to be replayed as `<target> FILE`.
static void KeepFailedInput() {
  if (g_current != nullptr) {
    int fd = ::open(g_failed_name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
      WriteAll(fd, g_current->data(), g_current->size());
      ::close(fd);
    }
    static const char kNote[] = "replay: the input that failed is kept as ";
    WriteAll(2, kNote, sizeof kNote - 1);
    WriteAll(2, g_failed_name, std::strlen(g_failed_name));
    WriteAll(2, "\n", 1);
    g_current = nullptr;
  }
}

static void OnFatalSignal(int sig) {
  KeepFailedInput();
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

// A run that dies on an input keeps it: on a fatal signal (a failed check
// aborts), and before a sanitizer ends the process.
static void KeepFailedInputs(const char* program) {
  // In the folder the driver started in: a target may move to a scratch folder of its own.
  const char* slash = std::strrchr(program, '/');
  std::error_code error;
  const std::string here = std::filesystem::current_path(error).string();
  std::snprintf(g_failed_name, sizeof g_failed_name, "%s/%s-failed-input", here.c_str(),
                slash != nullptr ? slash + 1 : program);
  for (int sig : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL}) ::signal(sig, OnFatalSignal);
  if (__sanitizer_set_death_callback) __sanitizer_set_death_callback(KeepFailedInput);
}

static void Run(const std::vector<uint8_t>& input) {
  g_current = &input;
  LLVMFuzzerTestOneInput(input.data(), input.size());
  g_current = nullptr;
}

static void AddSeed(const uint8_t* data, size_t size) { Seeds.emplace_back(data, data + size); }

static int WriteSeeds(const std::string& folder) {
  if (TavrenFuzzSeeds) TavrenFuzzSeeds(AddSeed);
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  for (size_t i = 0; i < Seeds.size(); i++) {
    char name[32];
    std::snprintf(name, sizeof name, "/seed-%04zu", i);
    std::ofstream out(folder + name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(Seeds[i].data()), static_cast<std::streamsize>(Seeds[i].size()));
    if (!out) {
      std::fprintf(stderr, "cannot write %s%s\n", folder.c_str(), name);
      return 1;
    }
  }
  std::printf("%zu seeds written to %s\n", Seeds.size(), folder.c_str());
  return 0;
}

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--write-seeds") == 0) return WriteSeeds(argv[2]);
  if (argc > 1) {
    for (int i = 1; i < argc; i++) {
      std::ifstream file(argv[i], std::ios::binary);
      std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
      LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    }
    std::printf("%d passed, 0 failed\n", argc - 1);
    return 0;
  }
  KeepFailedInputs(argv[0]);
  if (TavrenFuzzSeeds) TavrenFuzzSeeds(AddSeed);
  Seeds.push_back({});
  std::mt19937 random(20240613u);
  int runs = 0;
  for (const std::vector<uint8_t>& seed : Seeds) {
    Run(seed);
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
    Run(input);
    runs++;
  }
  std::printf("%d passed, 0 failed\n", runs);
  return 0;
}
