#pragma once
// What the seed writers share: the seeds of one fuzz target collected by name,
// then written as <corpus>/<target>/<name>; a failure is one line on standard
// error and a non-zero exit status.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

class SeedWriter {
 public:
  // `tool` prefixes the error lines.
  explicit SeedWriter(const char* tool) : tool_(tool) {}

  void Add(const std::string& target, const std::string& name, std::vector<uint8_t> bytes) {
    seeds_.push_back({target, name, std::move(bytes)});
  }
  // Records a failed step (a writer's refusal); nothing is written then.
  void Fail(const std::string& what) {
    std::fprintf(stderr, "%s: %s\n", tool_, what.c_str());
    failed_ = true;
  }
  // Checks `ok`, naming `what` and the writer's `error` when it is false.
  bool Check(bool ok, const char* what, const std::string& error) {
    if (!ok) Fail(std::string(what) + (error.empty() ? "" : ": " + error));
    return ok;
  }

  // The exit status of main(): 2 for a wrong command line, 1 for any failure.
  int Run(int argc, char** argv) {
    if (argc != 2) {
      std::fprintf(stderr, "usage: %s CORPUS_FOLDER  (fuzz/corpus)\n", tool_);
      return 2;
    }
    if (failed_) return 1;
    for (const Seed& seed : seeds_) {
      const std::filesystem::path path = std::filesystem::path(argv[1]) / seed.target / seed.name;
      std::error_code error;
      std::filesystem::create_directories(path.parent_path(), error);
      std::ofstream out(path, std::ios::binary);
      out.write(reinterpret_cast<const char*>(seed.bytes.data()), static_cast<std::streamsize>(seed.bytes.size()));
      out.close();
      if (!out) {
        Fail("cannot write " + path.string());
        return 1;
      }
    }
    std::printf("%s: %zu seeds written under %s\n", tool_, seeds_.size(), argv[1]);
    return 0;
  }

 private:
  struct Seed {
    std::string target, name;
    std::vector<uint8_t> bytes;
  };
  const char* tool_;
  std::vector<Seed> seeds_;
  bool failed_ = false;
};
