#include "script/wrd_message_tables.h"

#include <cstring>

#include "script/wrd_command_support.h"

namespace {

struct SkippedLine {
  const char* part;
  uint16_t line;
};
constexpr SkippedLine kSkipped[] = {
    {"a00_112_704", 6},   {"c02_104_257", 63},  {"c04_104_265", 56},  {"c05_104_269", 44},  {"c01_000_019", 16},
    {"c01_019_019", 16},  {"c01_020_019", 16},  {"c01_028_019", 16},  {"c01_029_019", 16},  {"c03_705_054", 1},
    {"c03_713_050", 2},   {"c03_714_053", 2},   {"c03_714_054", 1},   {"c04_705_052", 2},   {"c04_705_054", 3},
    {"c04_714_050", 1},   {"c06_225_000", 34},  {"c06_225_000", 39},  {"a00_100_001", 46},  {"a00_101_701", 47},
    {"a00_109_704", 24},  {"a00_110_701", 2},   {"a00_105_704", 21},  {"c00_008_250", 78},  {"c01_010_116", 2},
    {"c02_101_009", 215}, {"c02_101_009", 220}, {"c02_101_009", 426}, {"c02_101_009", 428}, {"c02_102_133", 14},
    {"c05_103_219", 66},  {"c05_103_220", 15},  {"c05_103_287", 27},  {"c06_105_032", 43},  {"c06_104_135", 177},
    {"c00_008_251", 55},  {"c00_008_251", 59},  {"c00_008_251", 63},  {"c06_001_270", 70},  {"c02_702_052", 3},
    {"c05_213_000", 83},  {"c05_213_000", 88},  {"c05_213_000", 93},  {"a00_105_110", 13},  {"c05_701_052", 3},
};

struct Substitution {
  const char* part;
  uint16_t line;
  uint16_t replacement;
};
constexpr Substitution kSubstitutions[] = {
    {"t01_001_017", 142, 148}, {"t01_002_001", 239, 245}, {"t01_273_000", 13, 22}, {"c00_002_018", 55, 61},
    {"c01_004_353", 391, 399}, {"c01_276_000", 28, 36},   {"c01_278_000", 32, 36}, {"c01_279_000", 19, 26},
    {"c01_279_000", 24, 27},   {"c02_272_000", 13, 22},
};

constexpr int16_t kPortraits[37] = {300, 305, 308, 310, 312, 314, 316, 319, 322, 325, 328, 331, 334,
                                    336, 338, 341, 0,   0,   0,   0,   356, 359, 363, 365, 368, 370,
                                    373, 375, 377, 379, 381, 383, 386, 389, 393, 395, 397};

using wrd_command::Contains;

}  // namespace

bool WrdIsSkippedMessage(const char* script_name, uint16_t n) {
  for (const SkippedLine& entry : kSkipped) {
    if (entry.line == n && Contains(script_name, entry.part)) return true;
  }
  return false;
}

uint16_t WrdSubstituteMessage(const char* script_name, uint16_t n) {
  for (const Substitution& entry : kSubstitutions) {
    if (entry.line == n && Contains(script_name, entry.part)) return entry.replacement;
  }
  return n;
}

int32_t WrdSpeakerPortraitCode(int32_t speaker) {
  return speaker >= 100 && speaker <= 136 ? kPortraits[speaker - 100] : -1;
}
