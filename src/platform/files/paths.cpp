#include "platform/files/paths.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

// Splits a game name into its components; false when the name must not be
// used (it could reach outside the root).
static bool SplitGameName(const char* name, std::vector<std::string>& parts) {
  parts.clear();
  if (name == nullptr || name[0] == '\0') return false;
  if (name[0] == '/' || name[0] == '\\') return false;
  std::string part;
  for (const char* p = name;; ++p) {
    char c = *p;
    if (c == '\0' || c == '/' || c == '\\') {
      if (part == "..") return false;
      if (!part.empty() && part != ".") parts.push_back(part);
      part.clear();
      if (c == '\0') break;
      continue;
    }
    if (c == ':') return false;  // a drive letter or a stream name
    part.push_back(c);
  }
  return !parts.empty();
}

static bool EntryExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

static bool IsFolder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Finds `part` inside `folder`: the exact name first, then any entry whose
// name matches it regardless of letter case.
static bool FindEntry(const std::string& folder, const std::string& part, std::string& found) {
  std::string exact = folder + "/" + part;
  if (EntryExists(exact)) {
    found = exact;
    return true;
  }
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return false;
  bool ok = false;
  while (dirent* e = ::readdir(dir)) {
    if (::strcasecmp(e->d_name, part.c_str()) == 0) {
      found = folder + "/" + e->d_name;
      ok = true;
      break;
    }
  }
  ::closedir(dir);
  return ok;
}

bool ResolvePathUnder(const std::string& root, const char* name, std::string& out, bool for_write) {
  std::vector<std::string> parts;
  if (!SplitGameName(name, parts)) return false;
  std::string path = root.empty() ? std::string(".") : root;
  for (size_t i = 0; i < parts.size(); ++i) {
    bool last = i + 1 == parts.size();
    std::string found;
    if (FindEntry(path, parts[i], found)) {
      if (!last && !IsFolder(found)) return false;
      path = found;
      continue;
    }
    if (last && for_write) {
      path += "/" + parts[i];
      continue;
    }
    return false;
  }
  // Results under the game folder read as relative names ("Levels/x.lev").
  if (path.rfind("./", 0) == 0) path.erase(0, 2);
  out = path;
  return true;
}

bool ResolveGamePath(const char* name, std::string& out, bool for_write) {
  return ResolvePathUnder(".", name, out, for_write);
}

FILE* OpenGameFile(const char* name, const char* mode) {
  if (mode == nullptr) return nullptr;
  std::string path;
  if (!ResolveGamePath(name, path, mode[0] != 'r')) return nullptr;
  return std::fopen(path.c_str(), mode);
}

int DeleteGameFile(const char* name) {
  std::string path;
  if (!ResolveGamePath(name, path, true)) {
    // A refused name is an error; a missing folder means the file is not there.
    std::vector<std::string> parts;
    return SplitGameName(name, parts) ? 1 : 0;
  }
  if (::unlink(path.c_str()) == 0 || errno == ENOENT) return 1;
  return 0;
}
