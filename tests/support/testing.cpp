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

extern char** environ;

namespace testing_support {

static std::string g_game_folder;

const std::string& GameFolder() { return g_game_folder; }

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

bool FileExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

std::string MakeSubFolder(const std::string& name) {
  std::string path = g_game_folder + "/" + name;
  std::filesystem::remove_all(path);
  std::filesystem::create_directories(path);
  return path;
}

const char* GameBinary() { return TAVREN_GAME_BINARY; }
const char* DatakitBinary() { return TAVREN_DATAKIT_BINARY; }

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

ProcessResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::string& folder, const std::vector<std::string>& env) {
  ProcessResult result;
  // Output goes through files, not pipes, so that a chatty child never blocks.
  std::string out_path = g_game_folder + "/.child_out_XXXXXX";
  std::string err_path = g_game_folder + "/.child_err_XXXXXX";
  int out_fd = ::mkstemp(out_path.data());
  int err_fd = ::mkstemp(err_path.data());
  if (out_fd < 0 || err_fd < 0) return result;

  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out_fd, 1);
    ::dup2(err_fd, 2);
    if (::chdir(folder.c_str()) != 0) ::_exit(127);
    for (const std::string& e : env) {
      std::string::size_type eq = e.find('=');
      if (eq == std::string::npos) continue;
      ::setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execve(program.c_str(), argv.data(), environ);
    ::_exit(127);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  ::lseek(out_fd, 0, SEEK_SET);
  ::lseek(err_fd, 0, SEEK_SET);
  result.out = ReadAllFromFd(out_fd);
  result.err = ReadAllFromFd(err_fd);
  ::close(out_fd);
  ::close(err_fd);
  ::unlink(out_path.c_str());
  ::unlink(err_path.c_str());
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
  if (::chdir("/") == 0 && std::getenv("TAVREN_KEEP_TEST_FOLDER") == nullptr) {
    std::error_code ec;
    std::filesystem::remove_all(base, ec);
  }
  return rc;
}
