#pragma once
// Story scripts for the tests, written as assembler text
// (writers/wrd_assembler.h describes the form). Links q7_writers and q7_script_vm.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script_vm/wrd_opcodes.h"
#include "support/sample_data.h"
#include "writers/wrd_assembler.h"

namespace q7test {

// The image of `text`; an assembler error fails the calling test with the
// assembler's message (and an empty image comes back).
inline Bytes AssembleWrd(const char* text) {
  Bytes image;
  std::string error;
  if (!WrdAssemble(text, "test.wrd.txt", &image, &error)) {
    ADD_FAILURE() << "the script does not assemble: " << error;
    image.clear();
  }
  return image;
}

// A script with every command, arguments of every kind, and strings.
inline std::string EveryOpcodeScript() {
  std::string text = "string \"first\"\n";
  for (int op = 0; op < kWrdOpcodeCount; ++op) {
    const WrdOpcodeInfo* info = WrdGetOpcodeInfo(op);
    if (op == kWrdLAB) {
      text += "label lab_Every\n";
    } else if (op == kWrdLBN) {
      text += "sublabel 65535\n";
    } else if (op == kWrdIFF) {
      text += "IFF flgA == on && flgB != off || \"flg C\" == on\n";
    } else if (op == kWrdIFW) {
      text += "IFW wkA B_ -32768 && wkA S= 28744 || wkB == 65535\n";
    } else if (op == kWrdJMP) {
      text += "JMP lab_Every\nJMP lab_Top\n";
    } else if (op == kWrdJMN) {
      text += "JMN 65535\n";
    } else {
      text += info->mnemonic;
      for (int i = 0; i < info->words; ++i) {
        if ((info->number_mask >> i & 1) != 0) {
          text += ' ';
          text += std::to_string(op * 811 + i);
        } else {
          text += " arg";
          text += std::to_string((op + i) % 17);
        }
      }
      text += "\n";
    }
  }
  text += "CHN \"\\t;\\\\\"\nCHN 日本語\nstring \"\"\nstring \"二行\\n目 \\uDC00\\u0001\"\n";
  return text;
}

// A script laid out as another writer might: a label name twice, references
// to nothing, any-byte names, tables out of order with bytes between them.
inline constexpr char kWrdLaidOutScript[] =
    "layout\nunread 7\nlabel @1\n    JMP lab_X\n    JMN 9\n    CHN \"\\x01\\\"\"\nlabel lab_Y\n"
    "sublabels\n    3 0\nbytes\n    AA\nparams\n    lab_X\n    \"\\x01\\\"\" prefix 2\n"
    "labels\n    lab_X\n    lab_X\n    lab_Y\npositions\n    0\n    4\n    14\nstrings\n    \"s\" odd 0x41\n"
    "bytes\n    00 FF\n";

}  // namespace q7test
