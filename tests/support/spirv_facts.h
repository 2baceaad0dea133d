#pragma once
// What the shader tests look at in a SPIR-V module, read independently of the
// GPU layer's own reader: names, extensions, decorations by id, variables'
// storage classes; and spirv-val's verdict when the build found it
// (Q7_SPIRV_VAL, defined by the tests that use it).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace q7test {

struct SpirvFacts {
  bool well_formed = false;
  std::vector<std::string> extensions;
  std::map<uint32_t, std::string> names;  // OpName
  std::map<uint32_t, uint32_t> sets, bindings, locations, built_ins;
  std::map<uint32_t, uint32_t> storage;  // OpVariable: id -> storage class
  std::vector<uint32_t> entry_models;
  int decorate_strings = 0;  // OpDecorateString and OpMemberDecorateString

  // The id named `name` (OpName), 0 when none.
  uint32_t Id(const std::string& name) const {
    for (const auto& [id, text] : names)
      if (text == name) return id;
    return 0;
  }
};

inline std::string SpirvString(const uint32_t* w, uint32_t count, uint32_t at) {
  if (at >= count) return {};
  const char* bytes = reinterpret_cast<const char*>(w + at);
  return std::string(bytes, strnlen(bytes, size_t(count - at) * 4));
}

inline SpirvFacts ReadSpirvFacts(const std::vector<uint32_t>& words) {
  SpirvFacts facts;
  if (words.size() < 5 || words[0] != 0x07230203u) return facts;
  size_t at = 5;
  while (at < words.size()) {
    const uint32_t* w = &words[at];
    const uint32_t count = w[0] >> 16, op = w[0] & 0xFFFF;
    if (count == 0 || count > words.size() - at) return facts;
    if (op == 10) facts.extensions.push_back(SpirvString(w, count, 1));
    if (op == 5 && count >= 3) facts.names[w[1]] = SpirvString(w, count, 2);
    if (op == 15 && count >= 2) facts.entry_models.push_back(w[1]);
    if (op == 59 && count >= 4) facts.storage[w[2]] = w[3];
    if (op == 71 && count >= 4) {
      if (w[2] == 34) facts.sets[w[1]] = w[3];
      if (w[2] == 33) facts.bindings[w[1]] = w[3];
      if (w[2] == 30) facts.locations[w[1]] = w[3];
      if (w[2] == 11) facts.built_ins[w[1]] = w[3];
    }
    if (op == 5632 || op == 5633) ++facts.decorate_strings;
    at += count;
  }
  facts.well_formed = true;
  return facts;
}

// "" when spirv-val accepts the module for Vulkan 1.0 (or is not installed),
// else its output.
inline std::string ValidateSpirv(const std::vector<uint32_t>& words) {
#ifdef Q7_SPIRV_VAL
  TempFolder folder("q7_spirv_val");
  const std::filesystem::path file = folder.path() / "module.spv";
  std::vector<uint8_t> bytes(words.size() * 4);
  if (!words.empty()) std::memcpy(bytes.data(), words.data(), bytes.size());
  WriteFile(file, bytes);
  const std::string command = std::string(Q7_SPIRV_VAL) + " --target-env vulkan1.0 '" + file.string() + "' 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return "cannot run spirv-val";
  std::string output;
  char buffer[512];
  while (std::fgets(buffer, sizeof(buffer), pipe) != nullptr) output += buffer;
  const int status = ::pclose(pipe);
  if (status != 0) return output.empty() ? "spirv-val failed" : output;
  return {};
#else
  (void)words;
  return {};
#endif
}

}  // namespace q7test
