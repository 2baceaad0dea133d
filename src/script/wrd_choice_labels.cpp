// The choice block's scans: the choice-label scan, the pick's jump and the
// stage preload of exploration. Every scan reads only inside the code and
// the parameter table, stops at the code's end and holds at most the 200
// entries of the interpreter's lists; a nested choice is followed through
// its sub-label at most that many times, so no script makes a scan run away.
#include <cstdio>
#include <cstring>

#include "script/wrd_interpreter.h"
#include "script/wrd_opcodes.h"
#include "script/wrd_script_file.h"

namespace {

constexpr uint16_t OpWord(uint8_t op) { return static_cast<uint16_t>(kWrdOpcodeHigh | op); }

uint16_t ReadWord(const uint8_t* code, uint32_t position) {
  return static_cast<uint16_t>(code[position] << 8 | code[position + 1]);
}

bool Equal(const char* a, const char* b) { return a != nullptr && std::strcmp(a, b) == 0; }

// The parameter text of the argument word at `position` (null when the word
// lies past the code or its index past the table).
const char* ParamAt(const WrdScriptFile* script, const uint8_t* code, uint32_t length, uint32_t position) {
  if (script == nullptr || uint64_t{position} + 2 > length) return nullptr;
  return script->GetParamName(ReadWord(code, position));
}

}  // namespace

int32_t WrdInterpreter::ScanChoiceLabels(uint32_t position) {
  for (int i = 0; i < kTableEntries; ++i) {
    choice_label_names[i] = nullptr;
    choice_label_positions[i] = 0;
  }
  const uint8_t* code = code_;
  const uint32_t length = code_length_;
  if (code == nullptr || script_ == nullptr || code != script_->GetCode()) return 0;
  int32_t count = 0;
  int32_t nested = 0;
  uint32_t p = position;
  while (count < kTableEntries && uint64_t{p} + 2 <= length) {
    const uint16_t word = ReadWord(code, p);
    if (word == OpWord(kWrdHUM) || word == OpWord(kWrdChk)) {
      const char* label = ParamAt(script_, code, length, p + 2);
      if (label == nullptr) break;
      choice_label_names[count] = label;
      choice_label_positions[count] = p + 4;
      ++count;
      if (Equal(label, "ChkEnd")) break;
      p += 4;
      continue;
    }
    if (word == OpWord(kWrdMOD)) {
      const char* mode = ParamAt(script_, code, length, p + 2);
      const char* second = ParamAt(script_, code, length, p + 4);
      const bool ends = second != nullptr && second[0] != '\0' && Equal(second, "modEnd");
      if (Equal(mode, "modChoice") && !ends) {
        // A nested choice: its answers lie at the sub-label named by the
        // first argument of the command after the MOD.
        bool found = false;
        if (uint64_t{p} + 14 > length || ++nested > kTableEntries) break;
        const uint16_t target = script_->FindSubLabel(ReadWord(code, p + 12), &found);
        if (!found) break;
        p = target;
        continue;
      }
    }
    uint32_t next = 0;
    if (!WrdSkipCommand(code, length, p, &next)) break;
    p = next;
  }
  return count;
}

uint16_t WrdInterpreter::JumpToChoiceLabel(uint16_t* pc, const char* name) {
  if (pc == nullptr) return 0;
  pc_ = *pc;
  choice_block_end = *pc;
  const int32_t count = ScanChoiceLabels(*pc);
  for (int32_t i = 0; i < count; ++i) {
    const char* label = choice_label_names[i];
    if (Equal(label, name != nullptr ? name : "") || Equal(label, "ChkEls") || Equal(label, "ChkEnd")) {
      uint32_t target = choice_label_positions[i];
      // A window's answer branch starts after the line of its answer text.
      if (name != nullptr && std::strstr(name, "Choice") != nullptr) target += 4;
      if (target <= code_length_) *pc = static_cast<uint16_t>(target);
      break;
    }
  }
  pc_ = *pc;
  return *pc;
}

const char* WrdInterpreter::PreloadChoiceMap(int32_t object, uint16_t pc) {
  char wanted[16];
  std::snprintf(wanted, sizeof(wanted), "%d", object + 100);
  const int32_t count = ScanChoiceLabels(pc);
  uint32_t p = 0;
  bool found = false;
  for (int32_t i = 0; i < count && !found; ++i) {
    const char* label = choice_label_names[i];
    if (Equal(label, "ChkEls") || Equal(label, "ChkEnd")) return nullptr;
    if (Equal(label, wanted)) {
      p = choice_label_positions[i];
      found = true;
    }
  }
  if (!found) return nullptr;
  const uint8_t* code = code_;
  const uint32_t length = code_length_;
  while (uint64_t{p} + 2 <= length) {
    const uint16_t word = ReadWord(code, p);
    if (word == OpWord(kWrdChk)) return nullptr;
    if (word == OpWord(kWrdMAP) && Equal(ParamAt(script_, code, length, p + 6), "mapModePreload")) {
      return ParamAt(script_, code, length, p + 2);
    }
    uint32_t next = 0;
    if (!WrdSkipCommand(code, length, p, &next)) break;
    p = next;
  }
  return nullptr;
}
