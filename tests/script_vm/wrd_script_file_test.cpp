// The checked reader of story-script images: its lookups on images made by our
// assembler, and the damaged images Open refuses.
#include "script_vm/wrd_script_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "support/wrd_fixture.h"
#include "kernel/byte_order.h"

namespace {

using q7test::AssembleWrd;
using q7test::Bytes;

TEST(WrdScriptFile, NoLabelsAndNoParametersOpen) {
  const Bytes image = AssembleWrd("CLR\nRTS\n");
  WrdScriptFile file;
  std::string reason;
  ASSERT_TRUE(file.Open(image.data(), image.size(), &reason)) << reason;
  EXPECT_EQ(file.GetLabelCount(), 0);
  EXPECT_EQ(file.GetParamCount(), 0);
  EXPECT_EQ(file.GetCodeLength(), 4u);
  bool found = true;
  EXPECT_EQ(file.FindLabel("lab_Start", &found), 0);
  EXPECT_FALSE(found);
  EXPECT_EQ(file.FindLabel(nullptr, &found), 0);
  EXPECT_FALSE(found);
  EXPECT_EQ(file.FindLabel("lab_Top", &found), 0);
  EXPECT_TRUE(found);
  EXPECT_EQ(file.GetLabelName(0), nullptr);
  EXPECT_EQ(file.GetParamName(0), nullptr);
  EXPECT_EQ(file.GetString(0), nullptr);
  EXPECT_EQ(file.FindSubLabel(0, &found), 0);
  EXPECT_FALSE(found);
}

TEST(WrdScriptFile, LabelsResolveToTheCommandAfterTheirMarker) {
  // LOG (2 bytes), then LAB lab_Top (4): its table entry is 6, yet "lab_Top"
  // always means the start of the code.
  const Bytes image = AssembleWrd(
      "LOG\n"
      "label lab_Top\n"
      "label lab_Next\n"
      "CHN speaker\n"
      "sublabel 9\n"
      "JMP lab_Next\n");
  WrdScriptFile file;
  ASSERT_TRUE(file.Open(image.data(), image.size()));
  EXPECT_EQ(file.GetLabelPosition(0), 6);
  EXPECT_EQ(file.FindLabel("lab_Top"), 0);
  EXPECT_EQ(file.FindLabel("lab_Next"), 10);
  EXPECT_STREQ(file.GetLabelName(1), "lab_Next");
  bool found = false;
  EXPECT_EQ(file.FindSubLabel(9, &found), 18);
  EXPECT_TRUE(found);
  EXPECT_EQ(file.FindSubLabel(8, &found), 0);
  EXPECT_FALSE(found);
  EXPECT_STREQ(file.GetParamName(0), "speaker");
  EXPECT_STREQ(file.GetParamName(1), "lab_Next");
  EXPECT_EQ(file.GetParamName(2), nullptr);
  // The code ends where the sub-label table begins; a program counter at the
  // code length is the script's end.
  EXPECT_EQ(file.GetCodeLength(), 22u);
  EXPECT_EQ(file.GetCode() + file.GetCodeLength(), image.data() + ReadLe32(image.data() + 12));
}

TEST(WrdScriptFile, TheFirstOfTwoEqualLabelsWins) {
  Bytes image = AssembleWrd("label lab_A\nLOG\nlabel lab_B\n");
  // Rename the second label to the first's name.
  const size_t second = ReadLe32(image.data() + 20) + 7 + 1;  // past the first entry and the second's prefix
  ASSERT_EQ(image[second + 4], 'B');
  image[second + 4] = 'A';
  WrdScriptFile file;
  ASSERT_TRUE(file.Open(image.data(), image.size()));
  EXPECT_STREQ(file.GetLabelName(1), "lab_A");
  EXPECT_EQ(file.GetLabelPosition(1), 10);
  EXPECT_EQ(file.FindLabel("lab_A"), 4);
}

TEST(WrdScriptFile, LengthPrefixesTakeSevenBitsAByte) {
  const struct {
    size_t length;
    std::vector<uint8_t> prefix;
  } cases[] = {{1, {0x01}}, {127, {0x7F}}, {128, {0x80, 0x01}}, {16383, {0xFF, 0x7F}}, {16384, {0x80, 0x80, 0x01}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    const std::string name(c.length, 'n');
    const Bytes image = AssembleWrd(("CHN " + name + "\n").c_str());
    const uint32_t at = ReadLe32(image.data() + 24);
    ASSERT_EQ(image.size(), at + c.prefix.size() + c.length + 1);
    EXPECT_EQ(Bytes(image.begin() + at, image.begin() + at + c.prefix.size()), c.prefix);
    WrdScriptFile file;
    ASSERT_TRUE(file.Open(image.data(), image.size()));
    ASSERT_NE(file.GetParamName(0), nullptr);
    EXPECT_EQ(std::strlen(file.GetParamName(0)), c.length);
  }
}

TEST(WrdScriptFile, StringsAreSixteenBitTextWithATwoByteTerminator) {
  const Bytes image = AssembleWrd("string \"abc\"\nstring \"\"\nstring \"語\"\n");
  WrdScriptFile file;
  ASSERT_TRUE(file.Open(image.data(), image.size()));
  ASSERT_EQ(file.GetStringCount(), 3);
  // prefix + 6 bytes of text + 2, then prefix + 0 + 2, then prefix + 2 + 2.
  EXPECT_EQ(image.size() - ReadLe32(image.data() + 28), size_t(9 + 3 + 5));
  uint32_t length = 99;
  const uint8_t* text = file.GetString(0, &length);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(length, 6u);
  EXPECT_EQ(Bytes(text, text + 8), (Bytes{'a', 0, 'b', 0, 'c', 0, 0, 0}));
  text = file.GetString(1, &length);
  EXPECT_EQ(length, 0u);
  text = file.GetString(2, &length);
  EXPECT_EQ(length, 2u);
  EXPECT_EQ(Bytes(text, text + 2), (Bytes{0x9E, 0x8A}));  // U+8A9E
  EXPECT_EQ(file.GetString(3), nullptr);
}

// A valid image with every table, for the damage below: code, 1 sub-label,
// 1 label, 2 parameters and 1 string.
Bytes WholeImage() { return AssembleWrd("label lab_A\nsublabel 1\nWRK wkX\t=\t1\nJMN 1\nstring \"s\"\n"); }

TEST(WrdScriptFile, OpenRefusesDamagedImages) {
  const struct {
    const char* name;
    std::function<void(Bytes*)> damage;
    const char* reason;
  } cases[] = {
      {"shorter than the header", [](Bytes* b) { b->resize(31); }, "shorter than its 32-byte header"},
      {"code end past the file", [](Bytes* b) { WriteLe32(b->data() + 12, uint32_t(b->size() + 2)); }, "lies outside the file"},
      {"code end inside the header", [](Bytes* b) { WriteLe32(b->data() + 12, 30); }, "lies outside the file"},
      {"code of odd length", [](Bytes* b) { WriteLe32(b->data() + 12, 33); }, "the code's length 1 is odd"},
      {"sub-label count past the file", [](Bytes* b) { WriteLe16(b->data() + 6, 500); }, "sub-label table runs past"},
      {"label positions past the file", [](Bytes* b) { WriteLe32(b->data() + 16, uint32_t(b->size() - 1)); },
       "label position table runs past"},
      {"label names past the file", [](Bytes* b) { WriteLe32(b->data() + 20, uint32_t(b->size())); },
       "label name table: entry 0 runs past the file"},
      {"parameter count past the table", [](Bytes* b) { WriteLe16(b->data() + 4, 40); }, "parameter name table: entry"},
      {"string count past the table", [](Bytes* b) { WriteLe16(b->data() + 0, 2); }, "string table: entry 1 runs past"},
      {"a four-byte prefix",
       [](Bytes* b) {
         const uint32_t at = ReadLe32(b->data() + 24);
         (*b)[at] = (*b)[at + 1] = (*b)[at + 2] = 0x80;
       },
       "length prefix of more than three bytes"},
      {"a name without its terminator",
       [](Bytes* b) {
         const uint32_t at = ReadLe32(b->data() + 24);
         (*b)[at + 1 + (*b)[at]] = 'x';
       },
       "parameter name table: entry 0 is not terminated"},
      {"a string without its terminator", [](Bytes* b) { b->back() = 1; }, "string table: entry 0 is not terminated"},
      {"a string cut short", [](Bytes* b) { b->pop_back(); }, "string table: entry 0 runs past the file"},
      {"more than 65535 bytes of code",
       [](Bytes* b) {
         b->assign(32 + 65536 + 4, 0);
         WriteLe32(b->data() + 12, 32 + 65536);
       },
       "more than 65535 bytes of code"},
  };
  {
    const Bytes whole = WholeImage();
    WrdScriptFile file;
    ASSERT_TRUE(file.Open(whole.data(), whole.size()));
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes image = WholeImage();
    c.damage(&image);
    WrdScriptFile file;
    std::string reason;
    EXPECT_FALSE(file.Open(image.data(), image.size(), &reason));
    EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.GetCode(), nullptr);
    EXPECT_EQ(file.GetParamName(0), nullptr);
    EXPECT_EQ(file.FindLabel("lab_A"), 0);
  }
}

TEST(WrdScriptFile, EveryCutOfAnImageIsRefused) {
  const Bytes whole = WholeImage();
  for (size_t size = 0; size < whole.size(); ++size) {
    const Bytes cut(whole.begin(), whole.begin() + size);
    WrdScriptFile file;
    EXPECT_FALSE(file.Open(cut.empty() ? nullptr : cut.data(), cut.size())) << size;
  }
  WrdScriptFile file;
  EXPECT_FALSE(file.Open(nullptr, 100));
}

}  // namespace
