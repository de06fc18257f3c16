#include "platform/glide/glidelib.h"
#include "platform/glide/glidelib_testing.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <glob.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/env/switches.h"
#include "platform/glide/elfcheck.h"

static const GlideLibraryLoader* g_loader = nullptr;
static std::string g_problem;

const char* GlideLibraryName() {
  const char* name = SwitchText("TAVREN_GLIDE_LIBRARY");
  return name != nullptr ? name : "libglide2x.so";
}

const char* GlideLibraryProblem() { return g_problem.empty() ? nullptr : g_problem.c_str(); }

// --- the search for a bare name -----------------------------------------------------

// The words of a line, up to its comment.
static std::vector<std::string> Words(const char* line) {
  std::vector<std::string> words;
  std::string word;
  for (const char* p = line;; ++p) {
    if (*p == '\0' || *p == '#' || *p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') {
      if (!word.empty()) words.push_back(word);
      word.clear();
      if (*p == '\0' || *p == '#') return words;
    } else {
      word.push_back(*p);
    }
  }
}

// The folders of a loader configuration file, following its includes (which
// may be patterns, relative to the file's folder), at most a few deep.
static void AddConfiguredFolders(const std::string& path, int depth, std::vector<std::string>& folders) {
  if (depth > 4) return;
  FILE* file = std::fopen(path.c_str(), "r");
  if (file == nullptr) return;
  std::vector<std::vector<std::string>> lines;
  char line[4096];
  while (std::fgets(line, sizeof line, file) != nullptr) lines.push_back(Words(line));
  std::fclose(file);
  const std::string here = path.substr(0, path.rfind('/') + 1);
  for (const std::vector<std::string>& words : lines) {
    if (words.empty()) continue;
    if (words[0] != "include") {
      if (words[0][0] == '/') folders.push_back(words[0]);
      continue;
    }
    for (size_t i = 1; i < words.size(); ++i) {
      const std::string pattern = words[i][0] == '/' ? words[i] : here + words[i];
      glob_t found{};
      if (::glob(pattern.c_str(), 0, nullptr, &found) == 0) {
        for (size_t k = 0; k < found.gl_pathc; ++k) AddConfiguredFolders(found.gl_pathv[k], depth + 1, folders);
      }
      ::globfree(&found);
    }
  }
}

static bool IsFile(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Where the system's library search would find a bare name: the folders of
// LD_LIBRARY_PATH, then those the loader is configured with, then the
// standard ones. Empty when none holds it.
static std::string FindLibraryFile(const char* name) {
  std::vector<std::string> folders = SplitFolderList(std::getenv("LD_LIBRARY_PATH"));
  AddConfiguredFolders("/etc/ld.so.conf", 0, folders);
  for (const char* standard : {"/lib", "/usr/lib", "/lib64", "/usr/lib64"}) folders.emplace_back(standard);
  for (const std::string& folder : folders) {
    std::string path = folder + "/" + name;
    if (IsFile(path)) return path;
  }
  return "";
}

// --- the look before the load --------------------------------------------------------

// Null when the file may be handed to the system's loader, else why not.
static const char* LibraryFileProblem(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "cannot be opened";
  struct stat st{};
  const char* problem = nullptr;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    problem = "not a file";
  } else {
    const uint64_t file_size = static_cast<uint64_t>(st.st_size);
    std::vector<uint8_t> head(file_size < ELF_CHECK_HEAD_BYTES ? file_size : ELF_CHECK_HEAD_BYTES);
    size_t got = 0;
    while (got < head.size()) {
      ssize_t n = ::pread(fd, head.data() + got, head.size() - got, static_cast<off_t>(got));
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    problem = got == head.size() ? ElfLibraryProblem(head.data(), head.size(), file_size) : "cannot be read";
  }
  ::close(fd);
  return problem;
}

GlideLibrary OpenGlideLibrary(const char* name) {
  g_problem.clear();
  if (name == nullptr || name[0] == '\0') return nullptr;
  if (g_loader != nullptr) return g_loader->open(name);
  // The file that is checked is the file that is loaded: a bare name is
  // searched for here and loaded by its path.
  std::string path = std::strchr(name, '/') != nullptr ? std::string(name) : FindLibraryFile(name);
  if (path.empty() || !IsFile(path)) return nullptr;  // not there: no library, nothing to say
  if (const char* problem = LibraryFileProblem(path)) {
    g_problem = path + " is " + problem;
    return nullptr;
  }
  // Local symbols: the library's names must not stand in for ours, nor ours for its.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* error = dlerror();
    g_problem = path + " does not load: " + (error != nullptr ? error : "no reason given");
  }
  return static_cast<GlideLibrary>(handle);
}

void* FindGlideExport(GlideLibrary library, const char* name) {
  if (library == nullptr || name == nullptr) return nullptr;
  if (g_loader != nullptr) return g_loader->find(library, name);
  return dlsym(static_cast<void*>(library), name);
}

void CloseGlideLibrary(GlideLibrary library) {
  if (library == nullptr) return;
  if (g_loader != nullptr) g_loader->close(library);
  else dlclose(static_cast<void*>(library));
}

void SetGlideLibraryLoader(const GlideLibraryLoader* loader) { g_loader = loader; }
