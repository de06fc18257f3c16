// Helpers shared by every test executable.
//
// Each test case runs in its own process (CTest runs them in parallel), and
// the test main puts that process in a fresh temporary folder that serves as
// its game folder. Nothing a test writes outlives the run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

// The temporary game folder of this test process (the working directory).
const std::string& GameFolder();

// Reads a whole file of the game folder (or any path); empty when missing.
std::vector<uint8_t> ReadFileBytes(const std::string& path);
bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);
bool FileExists(const std::string& path);

// Makes a fresh empty sub-folder of the game folder and returns its path.
std::string MakeSubFolder(const std::string& name);

// Writes the data kit's minimal level under every name a game start may open
// without a mission level ("Levels\Miami_01.lev", "iview.lev", "train.lev",
// "flat.lev"); true when all were written.
bool WriteMinimalLevels();

// The built game and data-kit programs, for whole-program tests.
const char* GameBinary();
const char* DatakitBinary();
// The source checkout (for its scripts).
const char* SourceFolder();

struct ProcessResult {
  int exit_status = -1;  // the exit code, or -1 when the process did not exit normally
  int signal = 0;        // the signal that ended it, 0 when it exited
  std::string out;       // standard output
  std::string err;       // standard error
};

// Runs a program in `folder` with extra environment variables ("NAME=value")
// added to this process's environment (a bare "NAME" removes that variable),
// and waits for it.
ProcessResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::string& folder, const std::vector<std::string>& env);

}  // namespace testing_support
