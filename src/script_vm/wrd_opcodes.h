#pragma once
// The story bytecode's command set: 76 commands, each an opcode word 0x70NN
// (big-endian) followed by a fixed number of 16-bit argument words, except IFF
// and IFW, whose condition lists run up to the word of CED (0x7049). An
// argument word is an index into the script's parameter-name table (LAB's into
// the label-name table) unless the command marks that position as a raw number.
//
// One table, indexed by the opcode's low byte, serves the interpreter, the
// forward scans that skip commands, the assembler and the disassembler.
#include <cstdint>
#include <string_view>

enum class WrdRun : uint8_t {
  kContinues,  // the handler always returns 1
  kEnds,       // the handler always returns 0
  kEither,     // depends on the case
};

enum WrdOp : uint8_t {
  kWrdFLG = 0x00, kWrdIFF = 0x01, kWrdWRK = 0x02, kWrdIFW = 0x03, kWrdSWI = 0x04, kWrdCAS = 0x05,
  kWrdMPF = 0x06, kWrdSPW = 0x07, kWrdMOD = 0x08, kWrdHUM = 0x09, kWrdChk = 0x0A, kWrdKTD = 0x0B,
  kWrdCLR = 0x0C, kWrdRET = 0x0D, kWrdKNM = 0x0E, kWrdCAP = 0x0F, kWrdFIL = 0x10, kWrdEND = 0x11,
  kWrdSUB = 0x12, kWrdRTS = 0x13, kWrdLAB = 0x14, kWrdJMP = 0x15, kWrdMOV = 0x16, kWrdFLS = 0x17,
  kWrdFLM = 0x18, kWrdVOI = 0x19, kWrdBGM = 0x1A, kWrdSE = 0x1B, kWrdJIN = 0x1C, kWrdCHN = 0x1D,
  kWrdVIB = 0x1E, kWrdFDS = 0x1F, kWrdFLA = 0x20, kWrdLIG = 0x21, kWrdCHR = 0x22, kWrdBGD = 0x23,
  kWrdCUT = 0x24, kWrdADF = 0x25, kWrdPAL = 0x26, kWrdMAP = 0x27, kWrdOBJ = 0x28, kWrdBUL = 0x29,
  kWrdCRF = 0x2A, kWrdCAM = 0x2B, kWrdKWM = 0x2C, kWrdARE = 0x2D, kWrdKEY = 0x2E, kWrdWIN = 0x2F,
  kWrdMSC = 0x30, kWrdCSM = 0x31, kWrdPST = 0x32, kWrdKNS = 0x33, kWrdFON = 0x34, kWrdBGO = 0x35,
  kWrdLOG = 0x36, kWrdSPT = 0x37, kWrdCDV = 0x38, kWrdSZM = 0x39, kWrdPVI = 0x3A, kWrdEXP = 0x3B,
  kWrdMTA = 0x3C, kWrdMVP = 0x3D, kWrdPOS = 0x3E, kWrdICO = 0x3F, kWrdEAI = 0x40, kWrdCOL = 0x41,
  kWrdCFP = 0x42, kWrdX43 = 0x43, kWrdX44 = 0x44, kWrdX45 = 0x45, kWrdLOC = 0x46, kWrdBTN = 0x47,
  kWrdENT = 0x48, kWrdCED = 0x49, kWrdLBN = 0x4A, kWrdJMN = 0x4B,
};

inline constexpr int kWrdOpcodeCount = 76;
inline constexpr uint16_t kWrdOpcodeHigh = 0x7000;
// The word that closes the condition list of IFF and IFW (the opcode word of CED).
inline constexpr uint16_t kWrdConditionEnd = 0x7049;

struct WrdOpcodeInfo {
  // The assembler's name. The commands without a name of their own in the game
  // get ours: "RTS" (0x13, the return from a sub-script) and "X43", "X44",
  // "X45" (markers that skip their words).
  const char* mnemonic;
  // Argument words; 0 for IFF and IFW, whose condition lists are variable.
  uint8_t words;
  // Bit i set: argument i is a raw 16-bit number, not a parameter index.
  uint16_t number_mask;
  WrdRun run;
  bool waits;      // the command can poll (stay on its own opcode word)
  bool has_trace;  // the command writes a trace line
};

// The entry of opcode low byte `op`; null when op >= 76.
const WrdOpcodeInfo* WrdGetOpcodeInfo(uint32_t op);
// The argument byte count of opcode low byte `op` (0 when op >= 76).
inline constexpr uint8_t kWrdArgumentBytes[kWrdOpcodeCount] = {
    4, 0, 6, 0, 2, 2, 6, 4, 8, 2, 2, 4, 0, 0, 10, 4, 4, 0, 4, 0, 2, 2, 4, 8, 12, 4, 6, 4, 4, 2, 6, 6, 10, 6, 10, 8, 4, 10, 8, 6, 6, 16, 14, 10, 2, 6, 4, 8, 2, 22, 10, 10, 4, 10, 0, 2, 20, 8, 2, 2, 2, 6, 10, 8, 20, 6, 18, 2, 4, 2, 2, 0, 0, 0, 2, 2};
// The opcode low byte of a mnemonic (case-sensitive: "Chk"); -1 when unknown.
int WrdFindOpcode(std::string_view mnemonic);
// Whether a word is an opcode word the interpreter runs a handler for
// (0x7000-0x704B, except 0x7043-0x7045, which only skip their words).
inline bool WrdIsHandledOpcodeWord(uint16_t word) {
  uint16_t op = static_cast<uint16_t>(word - kWrdOpcodeHigh);
  return op < kWrdOpcodeCount && op != kWrdX43 && op != kWrdX44 && op != kWrdX45;
}
