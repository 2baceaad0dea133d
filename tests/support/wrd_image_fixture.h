#pragma once
// Story scripts laid out word by word for the interpreter tests and the
// wrd_interpreter_fuzz seeds: opcode words, code bytes, an image of code and
// names.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "script_vm/wrd_interpreter.h"
#include "kernel/byte_order.h"
#include "script/wrd_handler_table.h"
#include "script_vm/wrd_opcodes.h"
#include "script_vm/wrd_script_file.h"

namespace wrd_image_fixture {



constexpr uint16_t Op(WrdOp op) { return static_cast<uint16_t>(kWrdOpcodeHigh | op); }

constexpr uint16_t kClose = kWrdConditionEnd;

inline void AppendNames(std::vector<uint8_t>* out, const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    out->push_back(static_cast<uint8_t>(name.size()));  // names in these tests stay below 128 bytes
    out->insert(out->end(), name.begin(), name.end());
    out->push_back(0);
  }
}

// A .wrd image: header, the code bytes, no sub-labels, label positions (all
// 0), label names, parameter names, no strings.
inline std::vector<uint8_t> BuildImage(const std::vector<uint8_t>& code, const std::vector<std::string>& params,
                                const std::vector<std::string>& labels) {
  std::vector<uint8_t> image(32 + code.size(), 0);
  std::copy(code.begin(), code.end(), image.begin() + 32);
  WriteLe16(image.data() + 2, static_cast<uint16_t>(labels.size()));
  WriteLe16(image.data() + 4, static_cast<uint16_t>(params.size()));
  WriteLe32(image.data() + 12, static_cast<uint32_t>(image.size()));
  WriteLe32(image.data() + 16, static_cast<uint32_t>(image.size()));
  image.resize(image.size() + 2 * labels.size(), 0);
  WriteLe32(image.data() + 20, static_cast<uint32_t>(image.size()));
  AppendNames(&image, labels);
  WriteLe32(image.data() + 24, static_cast<uint32_t>(image.size()));
  AppendNames(&image, params);
  WriteLe32(image.data() + 28, static_cast<uint32_t>(image.size()));
  return image;
}

inline std::vector<uint8_t> CodeBytes(const std::vector<uint16_t>& words) {
  std::vector<uint8_t> code;
  for (uint16_t w : words) {
    code.push_back(static_cast<uint8_t>(w >> 8));
    code.push_back(static_cast<uint8_t>(w));
  }
  return code;
}

}  // namespace wrd_image_fixture
