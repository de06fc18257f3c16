// Fuzz target: the path resolver every game name goes through. Whatever the
// name, a path it gives lies inside the folder it resolved under (no "..", no
// absolute name, no drive letter gets out, and the folder it names really is
// inside it on the disk); a path for reading names an entry that is there, a
// path for writing one whose folder is there.
#include <sys/stat.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "driver/fuzz_support.h"
#include "platform/files/paths.h"

using fuzz_support::Check;

namespace {

// A small game folder with a file beside it, outside it.
const std::string& GameRoot() {
  static const std::string root = [] {
    const std::string scratch = fuzz_support::EnterScratchFolder();
    std::filesystem::create_directories(scratch + "/game/Levels");
    std::filesystem::create_directories(scratch + "/game/SCRIPTS/Flyby");
    for (const char* file : {"/game/Levels/MIAMI_01.LEV", "/game/SCRIPTS/Flyby/Mission1.fbd", "/game/config.dat",
                             "/outside.txt"})
      Check(fuzz_support::WriteScratchFile((scratch + file).c_str(), reinterpret_cast<const uint8_t*>("x"), 1));
    return scratch + "/game";
  }();
  return root;
}

bool Exists(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0;
}

bool IsFolder(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The real path of `path` lies inside the real path of the root.
bool RealInside(const std::string& path, const std::string& root) {
  char real[PATH_MAX], real_root[PATH_MAX];
  if (::realpath(path.c_str(), real) == nullptr || ::realpath(root.c_str(), real_root) == nullptr) return false;
  const std::string r = real, base = real_root;
  return r == base || r.rfind(base + "/", 0) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 1024) return 0;
  const std::string& root = GameRoot();
  const bool for_write = (data[0] & 1) != 0;
  const std::string name(reinterpret_cast<const char*>(data + 1), size - 1);  // up to its first zero byte
  std::string out;
  if (!ResolvePathUnder(root, name.c_str(), out, for_write)) return 0;
  Check(out.rfind(root + "/", 0) == 0);
  // Every component after the root is a plain name.
  const std::string rest = out.substr(root.size() + 1);
  size_t start = 0;
  while (start <= rest.size()) {
    size_t end = rest.find('/', start);
    if (end == std::string::npos) end = rest.size();
    const std::string part = rest.substr(start, end - start);
    Check(!part.empty() && part != "." && part != ".." && part.find('\\') == std::string::npos);
    start = end + 1;
  }
  if (for_write) {
    const std::string folder = out.substr(0, out.rfind('/'));
    Check(IsFolder(folder) && RealInside(folder, root));
  } else {
    Check(Exists(out) && RealInside(out, root));
  }
  return 0;
}

// Seeds: the names the game uses, in their own letter case and in others, and
// the names that must not get out. The first byte chooses reading (even) or writing.
extern "C" void TavrenFuzzSeeds(void (*add)(const uint8_t* data, size_t size)) {
  const std::vector<std::string> names = {
      "\0Levels\\MIAMI_01.LEV", "\0levels/miami_01.lev", "\0SCRIPTS\\FLYBY\\MISSION1.FBD", "\x01" "config.dat",
      "\x01" "Levels\\new.sav",  "\0..\\outside.txt",      "\0/etc/passwd",                  "\0C:\\config.dat",
      "\0Levels\\..\\config.dat", "\0.\\CONFIG.DAT",        "\x01" "NoSuchFolder\\x",        "\0Levels\\MIAMI_01.LEV\\x"};
  for (const std::string& n : names) add(reinterpret_cast<const uint8_t*>(n.data()), n.size());
}
