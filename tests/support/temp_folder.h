#pragma once
// A folder of its own for each test under the system's temporary folder, named
// after the process and the running test so that parallel runs never share one;
// and writing a whole file into it. A test that works inside the folder (the
// whole game in a test makes it the working folder) is taken back to the
// working folder it started in before the folder goes: the next test of the
// same process would otherwise run in a folder that no longer exists.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

namespace q7test {

class TempFolder {
 public:
  // Makes "<prefix>_<pid>_<test name>", emptied first.
  explicit TempFolder(const std::string& prefix) {
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = test != nullptr ? test->name() : "outside_a_test";
    for (char& c : name)
      if (c == '/') c = '_';  // parameterised tests: one folder, not a tree
    path_ = std::filesystem::temp_directory_path() / (prefix + "_" + std::to_string(::getpid()) + "_" + name);
    std::error_code error;
    std::filesystem::remove_all(path_, error);
    std::filesystem::create_directories(path_, error);
    if (error) ADD_FAILURE() << "cannot make " << path_ << ": " << error.message();
    text_ = path_.string();
    working_ = std::filesystem::current_path(error);
  }
  ~TempFolder() {
    std::error_code ignored;
    const std::filesystem::path now = std::filesystem::current_path(ignored);
    const std::filesystem::path real = std::filesystem::canonical(path_, ignored);
    const auto inside = !real.empty() && std::mismatch(real.begin(), real.end(), now.begin(), now.end()).first == real.end();
    if (!working_.empty() && !now.empty() && inside) std::filesystem::current_path(working_, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // The path as text, alive as long as the folder (for settings that keep a c_str()).
  const std::string& text() const { return text_; }

 private:
  std::filesystem::path path_;
  std::string text_;
  std::filesystem::path working_;
};

// Writes `bytes` as the whole file at `path`, making its parent folders.
inline void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::error_code ignored;
  std::filesystem::create_directories(path.parent_path(), ignored);
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) ADD_FAILURE() << "cannot write " << path;
}

}  // namespace q7test
