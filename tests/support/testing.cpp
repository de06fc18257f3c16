/*
 * Runs the test program inside a temporary game folder and gives the tests their file and process
 * helpers. main creates the folder, stores its path and makes it the working directory before any
 * test runs, so relative file names land there and GameFolder is meaningful only from then on.
 * RunProgram starts a child with a prepared environment, sends its two output streams to temporary
 * files, waits for it and reads them back.
 */
#include "support/testing.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "datakit/level.h"

extern char** environ;

namespace testing_support {

static std::string g_game_folder;

const std::string& GameFolder() { return g_game_folder; }

// A missing file and an empty one both give an empty vector; use FileExists to tell them apart.
std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

// True for folders as well as files, and false for any failure of stat, such as an unreadable
// parent folder.
bool FileExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

// Whatever an earlier test left under this name is deleted first, so the folder starts empty.
// These filesystem overloads throw on failure.
std::string MakeSubFolder(const std::string& name) {
  std::string path = g_game_folder + "/" + name;
  std::filesystem::remove_all(path);
  std::filesystem::create_directories(path);
  return path;
}

bool WriteMinimalLevels() {
  std::error_code error;
  // The error is not examined: if the folder can't be made, the first level file fails to write
  // and the function returns false.
  std::filesystem::create_directories(g_game_folder + "/Levels", error);
  for (const char* name : {"Miami_01.lev", "iview.lev", "train.lev", "flat.lev"})
    if (!datakit::WriteLevelFile(g_game_folder + "/Levels/" + name, datakit::MinimalLevel())) return false;
  return true;
}

const char* GameBinary() { return TAVREN_GAME_BINARY; }
const char* DatakitBinary() { return TAVREN_DATAKIT_BINARY; }
const char* SourceFolder() { return TAVREN_SOURCE_FOLDER; }

// Reads to the end of the file. An interrupted read is retried, while another error ends the loop
// and returns what has arrived so far.
static std::string ReadAllFromFd(int fd) {
  std::string s;
  char buf[4096];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n > 0) {
      s.append(buf, static_cast<size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;
    }
  }
  return s;
}

// This process's environment with `extra` ("NAME=value") laid over it: an extra
// entry replaces the inherited one of the same name, and a bare "NAME" removes it.
static std::vector<std::string> ChildEnvironment(const std::vector<std::string>& extra) {
  std::vector<std::string> entries;
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) entries.emplace_back(*e);
  for (const std::string& x : extra) {
    const std::string::size_type eq = x.find('=');
    if (eq == std::string::npos) {
      // The "=" belongs to the prefix so that removing "HOME" takes out "HOME=/root" but spares
      // "HOMEPAGE=x".
      const std::string prefix = x + "=";
      std::erase_if(entries, [&](const std::string& e) { return e.compare(0, prefix.size(), prefix) == 0; });
      continue;
    }
    const std::string prefix = x.substr(0, eq + 1);
    bool replaced = false;
    for (std::string& e : entries) {
      if (e.compare(0, prefix.size(), prefix) == 0) {
        e = x;
        replaced = true;
      }
    }
    // Extras apply in order, so with "A=1" then "A=2" the second finds the first and replaces it.
    // "A=" sets an empty value rather than removing the name.
    if (!replaced) entries.push_back(x);
  }
  return entries;
}

// The temporary file of one output stream: closed and removed whatever happens.
struct ChildOutput {
  std::string path;
  int fd = -1;
  // mkstemp writes the chosen name over the X's in path itself, so path afterwards names the real
  // file for unlink.
  explicit ChildOutput(const char* stem) : path(g_game_folder + stem) { fd = ::mkstemp(path.data()); }
  ~ChildOutput() {
    if (fd < 0) return;
    ::close(fd);
    ::unlink(path.c_str());
  }
  ChildOutput(const ChildOutput&) = delete;
  ChildOutput& operator=(const ChildOutput&) = delete;
  std::string ReadAll() const {
    // The child's descriptors are duplicates that share this file offset, so its writes leave it
    // at the end; without the rewind nothing would be read.
    if (::lseek(fd, 0, SEEK_SET) != 0) return {};
    return ReadAllFromFd(fd);
  }
};

ProcessResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::string& folder, const std::vector<std::string>& env) {
  ProcessResult result;
  // Output goes through files, not pipes, so that a chatty child never blocks.
  ChildOutput out(".child_out_XXXXXX"), err(".child_err_XXXXXX");
  if (out.fd < 0 || err.fd < 0) return result;

  // Everything the child needs is built here: after the fork it only calls what
  // is safe there (no allocation, no environment changes).
  std::vector<std::string> environment = ChildEnvironment(env);
  // The pointers aim into the strings of environment, which must not change or go away before the
  // exec. Both arrays end with the null that execve requires.
  std::vector<char*> envp;
  for (std::string& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  const pid_t pid = ::fork();
  if (pid < 0) return result;  // nothing ran: the result stays a failure
  if (pid == 0) {
    // _exit skips the exit handlers and stdio flushing copied from the parent, which would
    // otherwise run twice. A failed setup or exec shows up as exit status 127. As chdir comes
    // first, a relative program path is resolved from folder.
    if (::dup2(out.fd, 1) < 0 || ::dup2(err.fd, 2) < 0 || ::chdir(folder.c_str()) != 0) ::_exit(127);
    ::execve(program.c_str(), argv.data(), envp.data());
    ::_exit(127);
  }
  int status = 0;
  pid_t waited;
  // A signal can interrupt the wait while the child still runs, so it is repeated. There is no
  // time limit: a child that hangs holds up the test.
  while ((waited = ::waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
  }
  if (waited != pid) return result;
  // A child either exits or is killed, so one of the two fields is set and the other keeps its
  // default.
  if (WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  result.out = out.ReadAll();
  result.err = err.ReadAll();
  return result;
}

}  // namespace testing_support

// The test main: a fresh temporary game folder per process, removed at the end
// unless TAVREN_KEEP_TEST_FOLDER is set (handy when a test fails).
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::setenv("TAVREN_HEADLESS", "1", 1);

  std::string base = std::filesystem::temp_directory_path().string() + "/tavren-test-XXXXXX";
  if (::mkdtemp(base.data()) == nullptr) {
    std::perror("mkdtemp");
    return 2;
  }
  testing_support::g_game_folder = base;
  if (::chdir(base.c_str()) != 0) {
    std::perror("chdir");
    return 2;
  }
  int rc = RUN_ALL_TESTS();
  // Leaves the folder before deleting it, and the error code overload doesn't throw, so a failed
  // cleanup can't change the test result in rc.
  if (::chdir("/") == 0 && std::getenv("TAVREN_KEEP_TEST_FOLDER") == nullptr) {
    std::error_code ec;
    std::filesystem::remove_all(base, ec);
  }
  return rc;
}
