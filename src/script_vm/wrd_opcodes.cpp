#include "script_vm/wrd_opcodes.h"

namespace {

constexpr WrdRun C = WrdRun::kContinues;
constexpr WrdRun E = WrdRun::kEnds;
constexpr WrdRun X = WrdRun::kEither;

// In opcode order 0x00-0x4B.
constexpr WrdOpcodeInfo kOpcodes[kWrdOpcodeCount] = {
    {"FLG", 2, 0, E, true, true},       {"IFF", 0, 0, C, false, true},     {"WRK", 3, 0, X, true, true},
    {"IFW", 0, 0, C, false, true},      {"SWI", 1, 0, C, false, true},     {"CAS", 1, 0x1, E, false, true},
    {"MPF", 3, 0, C, false, true},      {"SPW", 2, 0x2, E, false, true},   {"MOD", 4, 0, X, true, true},
    {"HUM", 1, 0, E, true, true},       {"Chk", 1, 0, X, true, true},      {"KTD", 2, 0, X, true, true},
    {"CLR", 0, 0, E, false, true},      {"RET", 0, 0, E, false, true},     {"KNM", 5, 0, X, true, true},
    {"CAP", 2, 0, E, false, true},      {"FIL", 2, 0, E, false, true},     {"END", 0, 0, E, false, true},
    {"SUB", 2, 0, E, false, true},      {"RTS", 0, 0, E, false, false},    {"LAB", 1, 0, E, false, true},
    {"JMP", 1, 0, C, false, true},      {"MOV", 2, 0, E, false, true},     {"FLS", 4, 0, E, true, true},
    {"FLM", 6, 0, C, false, true},      {"VOI", 2, 0, X, false, true},     {"BGM", 3, 0, X, false, true},
    {"SE", 2, 0, E, false, true},       {"JIN", 2, 0, E, false, true},     {"CHN", 1, 0, C, false, true},
    {"VIB", 3, 0, E, true, true},       {"FDS", 3, 0, X, true, true},      {"FLA", 5, 0, E, false, true},
    {"LIG", 3, 0x2, E, false, true},    {"CHR", 5, 0, X, true, true},      {"BGD", 4, 0, E, true, true},
    {"CUT", 2, 0, E, true, true},       {"ADF", 5, 0, E, false, true},     {"PAL", 4, 0, E, false, true},
    {"MAP", 3, 0, E, true, true},       {"OBJ", 3, 0, X, true, true},      {"BUL", 8, 0, E, false, true},
    {"CRF", 7, 0, E, true, true},       {"CAM", 5, 0, X, false, true},     {"KWM", 1, 0, E, false, true},
    {"ARE", 3, 0, X, true, true},       {"KEY", 2, 0, C, false, true},     {"WIN", 4, 0, E, true, true},
    {"MSC", 1, 0, E, false, true},      {"CSM", 11, 0, E, false, true},    {"PST", 5, 0, X, true, true},
    {"KNS", 5, 0x1E, E, false, true},   {"FON", 2, 0x3, C, false, true},   {"BGO", 5, 0, X, true, true},
    {"LOG", 0, 0, C, false, true},      {"SPT", 1, 0, C, false, true},     {"CDV", 10, 0, C, false, true},
    {"SZM", 4, 0, C, false, true},      {"PVI", 1, 0, C, false, true},     {"EXP", 1, 0, C, false, true},
    {"MTA", 1, 0, C, false, true},      {"MVP", 3, 0, C, false, true},     {"POS", 5, 0, X, true, true},
    {"ICO", 4, 0, E, false, true},      {"EAI", 10, 0, X, true, true},     {"COL", 3, 0, C, false, true},
    {"CFP", 9, 0, C, false, true},      {"X43", 1, 0, E, false, false},    {"X44", 2, 0, E, false, false},
    {"X45", 1, 0, E, false, false},     {"LOC", 1, 0x1, C, true, true},    {"BTN", 0, 0, E, false, true},
    {"ENT", 0, 0, E, false, true},      {"CED", 0, 0, C, false, true},     {"LBN", 1, 0x1, C, false, true},
    {"JMN", 1, 0x1, C, false, true},
};

constexpr bool TableMatchesByteCounts() {
  for (int i = 0; i < kWrdOpcodeCount; ++i) {
    if (kOpcodes[i].words * 2 != kWrdArgumentBytes[i]) return false;
  }
  return true;
}
static_assert(TableMatchesByteCounts(), "argument words and byte counts disagree");

}  // namespace

const WrdOpcodeInfo* WrdGetOpcodeInfo(uint32_t op) { return op < kWrdOpcodeCount ? &kOpcodes[op] : nullptr; }

int WrdFindOpcode(std::string_view mnemonic) {
  for (int i = 0; i < kWrdOpcodeCount; ++i) {
    if (mnemonic == kOpcodes[i].mnemonic) return i;
  }
  return -1;
}
