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

// The items of a byte array read alike wherever they lie among the others:
// single digits (most of a dump) next to longer numbers, spaces, signs and
// faults at every place of four.
TEST(SaveDumpForm, ByteArraysReadAlikeWhereverTheItemsLie) {
  std::string zeros;
  for (int i = 0; i < 32; ++i) zeros += i > 0 ? ",0" : "0";
  const std::string kField = "\"character_spe\": [" + zeros + "]";
  auto Items = [](std::vector<std::string> items) {
    std::string text;
    for (size_t i = 0; i < items.size(); ++i) text += (i > 0 ? "," : "") + items[i];
    return text;
  };
  for (size_t place = 0; place < 9; ++place) {
    SCOPED_TRACE(place);
    std::vector<std::string> items(32, "7");
    std::vector<std::string> written(32, "7");
    // A number of three digits, one with a sign and zeros, and a space, at `place` on.
    items[place] = "255";
    written[place] = "255";
    items[place + 5] = "+09";
    written[place + 5] = "9";
    items[place + 10] = " 3";
    written[place + 10] = "3";
    std::vector<uint8_t> built;
    std::string error;
    ASSERT_TRUE(SaveBuildFromForm(Edited(kField, "\"character_spe\": [" + Items(items) + "]"), &built, &error))
        << error;
    EXPECT_NE(DumpOf(built).find("\"character_spe\": [" + Items(written) + "]"), std::string::npos);
    const struct {
      std::string item;
      std::string error;
    } faults[] = {
        {"256", "\"256\" is no whole number from 0 to 255"},
        {"-1", "\"-1\" is no whole number from 0 to 255"},
        {"1x", "\"1x\" is no whole number from 0 to 255"},
        {"[]", "a number expected"},
    };
    for (const auto& fault : faults) {
      SCOPED_TRACE(fault.item);
      std::vector<std::string> bad(32, "0");
      bad[place] = fault.item;
      EXPECT_FALSE(SaveBuildFromForm(Edited(kField, "\"character_spe\": [" + Items(bad) + "]"), &built, &error));
      EXPECT_EQ(error, "image.character_spe[" + std::to_string(place) + "]: " + fault.error) << error;
    }
    std::vector<std::string> more(32 + place + 1, "0");
    EXPECT_FALSE(SaveBuildFromForm(Edited(kField, "\"character_spe\": [" + Items(more) + "]"), &built, &error));
    EXPECT_EQ(error, "image.character_spe: " + std::to_string(more.size()) + " values, the field has 32");
  }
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


// A file with spare bytes, a text's odd bytes and numbers of every width.
std::vector<uint8_t> OddFile(unsigned seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> file(kSaveFileSize);
  for (uint8_t& byte : file) byte = uint8_t(random() % 3 == 0 ? random() : 0);
  return file;
}

// Spaces, lines and the order of members are the JSON's own: a form laid out
// otherwise, its parts and members in any order, builds the same file.
TEST(SaveDumpForm, MembersInAnyOrderBuildTheSameFile) {
  const std::vector<uint8_t> file = OddFile(7);
  const std::string text = DumpOf(file);
  const size_t image = text.find("\n  \"image\": ");
  const size_t spare = text.find(",\n  \"spare\": ");
  ASSERT_NE(image, std::string::npos);
  ASSERT_NE(spare, std::string::npos);
  // "header": ... and the rest, each without its separating comma.
  const std::string header_part = text.substr(2, image - 1 - 2);
  const std::string image_part = text.substr(image + 1, spare - image - 1);
  const std::string spare_part = text.substr(spare + 2, text.rfind('}') - spare - 2);
  std::string one_line;
  for (char c : text) {
    if (c != '\n') one_line += c;
  }
  // The first phase record's members the other way round.
  std::string record = text;
  const std::string kFirst = "{\"kind\":";
  const size_t at = record.find(kFirst);
  const size_t end = record.find('}', at);
  ASSERT_NE(at, std::string::npos);
  std::string members = record.substr(at + 1, end - at - 1);
  std::string reversed;
  for (size_t stop = members.size(); stop != std::string::npos && stop > 0;) {
    const size_t comma = members.rfind(',', stop - 1);
    const size_t from = comma == std::string::npos ? 0 : comma + 1;
    reversed += (reversed.empty() ? "" : ",") + members.substr(from, stop - from);
    stop = comma;
  }
  record.replace(at + 1, end - at - 1, reversed);
  // The header's first two fields swapped.
  std::string fields = text;
  const size_t title = fields.find("\"title\"");
  const size_t location = fields.find("\"location\"");
  const size_t summary = fields.find("\"summary\"");
  const std::string title_line = fields.substr(title, location - title);
  const std::string location_line = fields.substr(location, summary - location);
  fields.replace(title, summary - title, location_line + title_line);
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"parts reversed", "{" + spare_part + ",\n" + image_part + ",\n" + header_part + "}"},
      {"image first", "{" + image_part + "," + header_part + "," + spare_part + "}\n"},
      {"one line", one_line},
      {"record reversed", record},
      {"fields swapped", fields},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> built;
    std::string error;
    ASSERT_TRUE(SaveBuildFromForm(c.text, &built, &error)) << error;
    EXPECT_EQ(built, file);
  }
  // Without its spare runs the form gives the file its fields alone give.
  const std::vector<uint8_t> zero(kSaveFileSize, 0);
  const std::string zero_text = DumpOf(zero);
  const size_t zero_spare = zero_text.find(",\n  \"spare\": ");
  std::vector<uint8_t> built;
  std::string error;
  ASSERT_TRUE(SaveBuildFromForm(zero_text.substr(0, zero_spare) + "\n}", &built, &error)) << error;
  EXPECT_EQ(built, zero);
}

// The first fault is named whatever the order it is met in: a text that is
// no JSON before any field, a wrong count before a wrong item, the first
// field in the fields' order, wherever the member lies.
TEST(SaveDumpForm, TheFirstFaultIsNamed) {
  const std::string base = DumpOf(std::vector<uint8_t>(kSaveFileSize, 0));
  auto Edit = [&](std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
  };
  const std::string kLevel = "\"level\": 0";
  const std::string kBits = "\"route_bits\": [0,0,0,0,0,0]";
  const std::string kKind = "{\"kind\":0,\"time_tenths\":0";
  const struct {
    const char* name;
    std::string text;
    std::string error;
  } cases[] = {
      {"a field, then a cut", Edit(base, kLevel, "\"level\": 70000").substr(0, base.size() - 3), "line "},
      {"a field, then a bad escape", Edit(Edit(base, kLevel, "\"level\": -1"), "\"reserved_tail\"", "\"\\q\""),
       "line "},
      {"a field, then text after the end", Edit(base, kLevel, "\"level\": x") + "}", "line "},
      {"an item and the count", Edit(base, kBits, "\"route_bits\": [0,x,0,0,0,0,0]"),
       "image.route_bits: 7 values, the field has 6"},
      {"an item of the right count", Edit(base, kBits, "\"route_bits\": [0,0,\"x\",0,0,0]"),
       "image.route_bits[2]: a number expected"},
      {"two fields", Edit(Edit(base, kLevel, "\"level\": -1"), "\"chapter\": 0", "\"chapter\": -1"),
       "image.level: \"-1\" is no whole number"},
      {"a record's members reordered", Edit(base, kKind, "{\"time_tenths\":0,\"kind\":256"),
       "image.current_trial.phases[0].kind: \"256\" is no whole number"},
      {"a member named twice out of order", Edit(base, kKind, "{\"time_tenths\":0,\"kind\":1,\"kind\":0"),
       "image.current_trial.phases[0].kind: named twice"},
      {"an unknown member at the end", Edit(base, kKind + ",", kKind + ",\"colour\":1,"),
       "image.current_trial.phases[0].colour: no such field"},
      {"a part of no name", Edit(base, "{\n  \"header\"", "{\"extra\": [], \"header\""),
       "extra: no such part of a save dump"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> built = {1, 2, 3};
    std::string error;
    EXPECT_FALSE(SaveBuildFromForm(c.text, &built, &error));
    EXPECT_EQ(error.find(c.error), 0u) << error;
    EXPECT_EQ(built, std::vector<uint8_t>({1, 2, 3}));
  }
}

// One SaveForm for many files: each dump and build is that of the file
// alone, nothing kept of the one before, and a failed build leaves the bytes
// it was given as they were.
TEST(SaveForm, EachCallIsThatOfItsFileAlone) {
  SaveForm form;
  std::string text;
  std::string error;
  std::vector<uint8_t> built;
  for (unsigned seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    const std::vector<uint8_t> file = seed == 2 ? std::vector<uint8_t>(kSaveFileSize, 0) : OddFile(seed);
    ASSERT_TRUE(form.Dump(file.data(), file.size(), &text, &error)) << error;
    EXPECT_EQ(text, DumpOf(file));
    ASSERT_TRUE(form.Build(text, &built, &error)) << error;
    EXPECT_EQ(built, file);
    const std::vector<uint8_t> before = built;
    EXPECT_FALSE(form.Build(text.substr(0, text.size() / 2), &built, &error));
    EXPECT_EQ(error.find("line "), 0u) << error;
    EXPECT_FALSE(form.Build(Edited("\"level\": 0", "\"level\": -1"), &built, &error));
    EXPECT_EQ(error.find("image.level: "), 0u) << error;
    EXPECT_EQ(built, before);
  }
  EXPECT_FALSE(form.Dump(built.data(), built.size() - 1, &text, &error));
}

}  // namespace
