#include "save/save_dump_form.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "save/save_slot_header.h"
#include "save/save_slot_manager.h"

namespace {

std::string DumpOf(const std::vector<uint8_t>& file) {
  std::string text, error;
  EXPECT_TRUE(SaveDumpForm(file.data(), file.size(), &text, &error)) << error;
  return text;
}

// The dump of a zeroed save with the first `from` in it replaced by `to`.
std::string Edited(const std::string& from, const std::string& to) {
  std::string text = DumpOf(std::vector<uint8_t>(kSaveFileSize, 0));
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// Numbers in arrays are read as each field's type reads them: plain digits,
// a sign, leading zeros and values past 31 bits alike; anything else is
// refused with the item named.
TEST(SaveDumpForm, ArraysOfNumbersAreReadAsTheirFields) {
  const std::string kBits = "\"route_bits\": [0,0,0,0,0,0]";
  const struct {
    std::string from, to;
    std::string error;  // empty: built
  } cases[] = {
      {kBits, "\"route_bits\": [+7, 007,\n 4294967295 ,0,1,2]", ""},
      {kBits, "\"route_bits\": [0,0,0,0,0,-0]", "image.route_bits[5]: \"-0\" is no whole number from 0 to 4294967295"},
      {kBits, "\"route_bits\": [0,4294967296,0,0,0,0]", "image.route_bits[1]: \"4294967296\" is no whole number"},
      {kBits, "\"route_bits\": [0,0,0x10,0,0,0]", "image.route_bits[2]: \"0x10\" is no whole number"},
      {kBits, "\"route_bits\": [0,{\"a\":1},0,0,0,0]", "image.route_bits[1]: a number expected"},
      {kBits, "\"route_bits\": [0,0,0,0,0,0,0]", "image.route_bits: 7 values, the field has 6"},
      {kBits, "\"route_bits\": [0,0,0,0,0,]", "line "},
      {kBits, "\"route_bits\": [0,0,0,0,0,0", "line "},
      {"\"reserved_position\": [0,0]", "\"reserved_position\": [nan,-inf]", ""},
      {"\"reserved_position\": [0,0]", "\"reserved_position\": [1,1e39]",
       "image.reserved_position[1]: \"1e39\" is no float"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.to);
    std::vector<uint8_t> built;
    std::string error;
    EXPECT_EQ(SaveBuildFromForm(Edited(c.from, c.to), &built, &error), c.error.empty()) << error;
    if (!c.error.empty()) {
      EXPECT_EQ(error.find(c.error), 0u) << error;
    }
  }
  std::vector<uint8_t> built;
  std::string error;
  ASSERT_TRUE(SaveBuildFromForm(Edited(kBits, cases[0].to), &built, &error)) << error;
  std::string dump = DumpOf(built);
  EXPECT_NE(dump.find("\"route_bits\": [7,7,4294967295,0,1,2]"), std::string::npos);
  // Numbers where records or spare runs belong are refused as any item that is not one.
  std::string phases = "\"phases\":[";
  for (int i = 0; i < 50; ++i) phases += i > 0 ? ",1" : "1";
  const std::string kPhase =
      "{\"kind\":0,\"time_tenths\":0,\"value\":0,\"time_frames\":0,\"first_difficulty\":0,"
      "\"second_difficulty\":0,\"route_flag\":0,\"reserved\":0}";
  std::string records = "\"phases\":[";
  for (int i = 0; i < 50; ++i) records += (i > 0 ? "," : "") + kPhase;
  dump = DumpOf(std::vector<uint8_t>(kSaveFileSize, 0));
  dump.replace(dump.find(records), records.size(), phases);
  EXPECT_FALSE(SaveBuildFromForm(dump, &built, &error));
  EXPECT_EQ(error, "image.current_trial.phases[0]: an object expected");
  EXPECT_FALSE(SaveBuildFromForm(Edited("\"spare\": []", "\"spare\": [5]"), &built, &error));
  EXPECT_EQ(error, "spare[0]: an object expected");
}

// Any bytes at all dump to a form that builds them again: texts with bytes
// after their end, floats of every bit pattern, padding, the tail past the
// image; and a dump of the same file is the same text.
TEST(SaveDumpForm, RandomFilesBuildBackByteForByte) {
  std::mt19937 random(81);
  for (int round = 0; round < 3; ++round) {
    std::vector<uint8_t> file(kSaveFileSize);
    for (uint8_t& byte : file) byte = uint8_t(random() % 4 == 0 ? random() : 0);
    const std::string text = DumpOf(file);
    std::vector<uint8_t> built;
    std::string error;
    ASSERT_TRUE(SaveBuildFromForm(text, &built, &error)) << error;
    EXPECT_EQ(built, file);
    EXPECT_EQ(DumpOf(built), text);
  }
}

}  // namespace
