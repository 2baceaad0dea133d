// The story-script assembler and disassembler (writers/wrd_assembler.h): the
// bytes of a small script, the printed form, round trips over every command,
// the error messages and foreign images.
#include "writers/wrd_assembler.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>

#include "script_vm/wrd_opcodes.h"
#include "script_vm/wrd_script_file.h"
#include "support/sample_data.h"
#include "support/temp_folder.h"
#include "support/wrd_fixture.h"

namespace {

using q7test::AssembleWrd;
using q7test::EveryOpcodeScript;
using q7test::kWrdLaidOutScript;
using q7test::Bytes;

std::string Dump(const Bytes& image) {
  std::string text, error;
  EXPECT_TRUE(WrdDisassemble(image.data(), image.size(), &text, &error)) << error;
  return text;
}

Bytes Build(const std::string& text) {
  Bytes image;
  std::string error;
  EXPECT_TRUE(WrdAssemble(text, "dump", &image, &error)) << error << "\n" << text;
  return image;
}

TEST(WrdAssembler, WritesTheHeaderCodeAndTables) {
  const Bytes image = AssembleWrd(
      "label lab_A        ; LAB with label-name index 0\n"
      "FLG on flgX\n"
      "JMP lab_A\n"
      "string \"A\"\n");
  const Bytes expected = {
      1, 0, 1, 0, 3, 0, 0, 0,  // strings, labels, parameters, sub-labels
      0, 0, 0, 0,              // unread
      46, 0, 0, 0,             // sub-label table: the code's end
      46, 0, 0, 0,             // label positions
      48, 0, 0, 0,             // label names
      55, 0, 0, 0,             // parameter names
      72, 0, 0, 0,             // strings
      0x70, 0x14, 0, 0,        // LAB 0
      0x70, 0x00, 0, 0, 0, 1,  // FLG "on" "flgX"
      0x70, 0x15, 0, 2,        // JMP "lab_A"
      4, 0,                    // lab_A is the command after its LAB
      5, 'l', 'a', 'b', '_', 'A', 0,
      2, 'o', 'n', 0, 4, 'f', 'l', 'g', 'X', 0, 5, 'l', 'a', 'b', '_', 'A', 0,
      2, 'A', 0, 0, 0,
  };
  EXPECT_EQ(image, expected);
}

TEST(WrdAssembler, ConditionListsAndRawNumbers) {
  const Bytes image = AssembleWrd(
      "IFW wkA B_ -1 || wkA == 3\n"
      "sublabel 0x102\n"
      "IFF flgA != off\n"
      "JMN 258\n"
      "LOC 65535\n");
  const Bytes code(image.begin() + 32, image.begin() + 32 + 40);
  const Bytes expected = {
      0x70, 0x03, 0, 0, 0, 1, 0xFF, 0xFF, 0, 2, 0, 0, 0, 3, 0, 3, 0x70, 0x49,  // IFW ... CED
      0x70, 0x4A, 0x01, 0x02,                                                // LBN 258
      0x70, 0x01, 0, 4, 0, 5, 0, 6, 0x70, 0x49,                              // IFF ... CED
      0x70, 0x4B, 0x01, 0x02,                                                // JMN 258
      0x70, 0x46, 0xFF, 0xFF,                                                // LOC 65535
  };
  EXPECT_EQ(code, expected);
  WrdScriptFile file;
  ASSERT_TRUE(file.Open(image.data(), image.size()));
  EXPECT_EQ(file.GetCodeLength(), 40u);
  EXPECT_EQ(file.FindSubLabel(258), 22);
  EXPECT_STREQ(file.GetParamName(3), "==");
}

TEST(WrdAssembler, DumpPrintsTheTextForm) {
  const Bytes image = AssembleWrd(
      "; the first scene\r\n"
      "label lab_Start\r\n"
      "  FLG on flgTexWindow\n"
      "  IFF flgMet == on && flgDay2 != off\n"
      "  JMN 1\n"
      "\tWRK wkCount\t+=  1   ; one more\n"
      "  IFW wkCount B_ -1\n"
      "  JMP lab_Start\n"
      "sublabel 1\n"
      "  LOC 12\n"
      "  SUB \"c01/c01_000\" lab_Top\n"
      "  CHN \"a name; with \\\"quotes\\\"\\x01\"\n"
      "string \"最初の行\\n\\\"二\\\" 😀 \\uD800\"\n");
  EXPECT_EQ(Dump(image),
            "label lab_Start\n"
            "    FLG on flgTexWindow\n"
            "    IFF flgMet == on && flgDay2 != off\n"
            "    JMN 1\n"
            "    WRK wkCount += 1\n"
            "    IFW wkCount B_ -1\n"
            "    JMP lab_Start\n"
            "sublabel 1\n"
            "    LOC 12\n"
            "    SUB c01/c01_000 lab_Top\n"
            "    CHN \"a name; with \\\"quotes\\\"\\x01\"\n"
            "string \"最初の行\\n\\\"二\\\" 😀 \\uD800\"\n");
}

TEST(WrdAssembler, DumpThenBuildGivesTheSameBytes) {
  const std::string sources[] = {
      "",
      "CLR\n",
      "string \"only a string\"\n",
      "label lab_Top\nlabel \"x y\"\nJMP \"x y\"\n",
      EveryOpcodeScript(),
  };
  for (const std::string& source : sources) {
    SCOPED_TRACE(source);
    const Bytes image = AssembleWrd(source.c_str());
    ASSERT_FALSE(image.empty());
    const std::string text = Dump(image);
    EXPECT_EQ(Build(text), image) << text;
    EXPECT_EQ(Dump(Build(text)), text);
  }
  // The every-command script really holds every opcode.
  const Bytes image = AssembleWrd(EveryOpcodeScript().c_str());
  const std::string text = Dump(image);
  std::set<std::string> heads;
  std::istringstream lines(text);
  for (std::string head, line; std::getline(lines, line);) {
    std::istringstream(line) >> head;
    heads.insert(head);
  }
  for (int op = 0; op < kWrdOpcodeCount; ++op) {
    const std::string mnemonic = op == kWrdLAB ? "label" : op == kWrdLBN ? "sublabel" : WrdGetOpcodeInfo(op)->mnemonic;
    EXPECT_EQ(heads.count(mnemonic), 1u) << mnemonic;
  }
}

TEST(WrdAssembler, ReportsFaultsWithFileAndLine) {
  const std::string too_long = [] {
    std::string text;
    for (int i = 0; i < 32768; ++i) text += "CLR\n";
    return text;
  }();
  const struct {
    std::string text;
    const char* message;
  } cases[] = {
      {"CLR\nFOO x\n", "s.txt:2: unknown mnemonic \"FOO\""},
      {"clr\n", "s.txt:1: unknown mnemonic \"clr\""},
      {"\"CLR\"\n", "s.txt:1: a line starts with a mnemonic or a directive, not a string"},
      {"CHN\n", "s.txt:1: CHN takes 1 argument, not 0"},
      {"FLG on flgA off\n", "s.txt:1: FLG takes 2 arguments, not 3"},
      {"LOG x\n", "s.txt:1: LOG takes 0 arguments, not 1"},
      {"IFF flgA ==\n", "s.txt:1: IFF takes conditions of three arguments joined by connectives, not 2 arguments"},
      {"IFF flgA == on &&\n", "IFF takes conditions of three arguments joined by connectives, not 4 arguments"},
      {"IFF\n", "IFF takes conditions of three arguments joined by connectives, not 0 arguments"},
      {"label\n", "s.txt:1: label takes 1 argument, not 0"},
      {"LOC twelve\n", "s.txt:1: argument 1 takes a number from -32768 to 65535, not \"twelve\""},
      {"LOC \"12\"\n", "s.txt:1: argument 1 takes a number from -32768 to 65535, not a string"},
      {"LOC 65536\n", "argument 1 takes a number from -32768 to 65535, not \"65536\""},
      {"LOC -32769\n", "argument 1 takes a number from -32768 to 65535, not \"-32769\""},
      {"KNS a 1 2 3 x4\n", "s.txt:1: argument 5 takes a number"},
      {"IFW wkA == on\n", "s.txt:1: argument 3 takes a number"},
      {"IFW wkA == 28745\n", "s.txt:1: the number 28745 inside a condition list reads as its end"},
      {"sublabel one\n", "s.txt:1: a sub-label key is a number from 0 to 65535"},
      {"LOG\nJMP lab_Nowhere\nLOG\n", "s.txt:2: undefined label \"lab_Nowhere\""},
      {"JMN 7\nsublabel 8\n", "s.txt:1: undefined sub-label 7"},
      {"label a\nLOG\nlabel a\n", "s.txt:3: label \"a\" is already defined on line 1"},
      {"sublabel 3\nLBN 3\n", "s.txt:2: sub-label 3 is already defined on line 1"},
      {"label \"\"\n", "s.txt:1: an empty name"},
      {"CHN \"\"\n", "s.txt:1: an empty parameter text"},
      {"CHN \"abc\n", "s.txt:1: unterminated string"},
      {"string \"abc\\\"\n", "s.txt:1: unterminated string"},
      {"CHN a\"b\n", "s.txt:1: a quote inside a word"},
      {"CHN \"a\"b\n", "s.txt:1: a blank must follow a quoted string"},
      {"CHN \"\\q\"\n", "s.txt:1: unknown escape \\q"},
      {"CHN \"\\x00\"\n", "s.txt:1: \\x takes two hexadecimal digits, not 00"},
      {std::string("CHN a\0b\n", 8), "s.txt:1: a NUL byte in a name"},
      {std::string("CHN \"a\0\"\n", 9), "s.txt:1: a NUL byte in a name"},
      {"string abc\n", "s.txt:1: string takes a quoted string"},
      {"string \"\\u12\"\n", "s.txt:1: \\u takes four hexadecimal digits"},
      {"string \"\xFF\"\n", "s.txt:1: not valid UTF-8"},
      {"word 0x10000\n", "s.txt:1: word takes a number from -32768 to 65535"},
      {too_long, "s.txt:32768: more than 65535 bytes of code"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 60));
    Bytes image;
    std::string error;
    EXPECT_FALSE(WrdAssemble(c.text, "s.txt", &image, &error));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

TEST(WrdAssembler, ForeignImagesPrintAsFarAsTheyDecode) {
  // Parameters used out of table order print by their texts, the table as it
  // stands in the file.
  Bytes image = AssembleWrd("CHN first\nCHN second\n");
  std::swap(image[32 + 3], image[32 + 7]);
  EXPECT_EQ(Dump(image),
            "layout\n    CHN second\n    CHN first\n"
            "sublabels\npositions\nlabels\nparams\n    first\n    second\nstrings\n");
  EXPECT_EQ(Build(Dump(image)), image);
  // An index past the parameter table prints as the index; a word that is no
  // opcode and an IFF whose list runs off the code print as raw words.
  image = AssembleWrd("CHN a\nword 0x1234\nCLR\nIFF a == a\n");
  image[32 + 3] = 9;                                           // CHN's index
  image.erase(image.begin() + 32 + 14, image.begin() + 32 + 18);  // IFF loses its last two words
  for (int at : {12, 16, 20, 24, 28}) {
    const uint32_t moved = image[at] + (uint32_t(image[at + 1]) << 8) - 4;
    image[at] = uint8_t(moved);
    image[at + 1] = uint8_t(moved >> 8);
  }
  EXPECT_EQ(Dump(image),
            "layout\n    CHN @9\n    word 0x1234\n    CLR\n"
            "    word 0x7001\n    word 0x0000\n    word 0x0001\n"
            "sublabels\npositions\nlabels\nparams\n    a\n    ==\nstrings\n");
  EXPECT_EQ(Build(Dump(image)), image);
  // A refused image gives the reader's reason.
  std::string text, error;
  image.resize(20);
  EXPECT_FALSE(WrdDisassemble(image.data(), image.size(), &text, &error));
  EXPECT_EQ(error, "shorter than its 32-byte header");
}

}  // namespace
