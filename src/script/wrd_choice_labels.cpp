// The choice block's scans: the choice-label scan, the pick's jump and the
// stage preload of exploration. Every scan is a block walk (the machine's
// WrdInterpreter::WalkBlock): it reads only inside the code and the parameter
// table, stops at the code's end and holds at most the 200 entries of the
// interpreter's lists; a nested choice is followed through its sub-label at
// most that many times, so no script makes a scan run away.
#include <cstdio>
#include <cstring>

#include "script/wrd_block_scans.h"
#include "script/wrd_command_support.h"
#include "script_vm/wrd_interpreter.h"
#include "script_vm/wrd_opcodes.h"
#include "script_vm/wrd_script_file.h"

using wrd_command::Equal;

namespace {

constexpr int32_t kTableEntries = WrdInterpreter::kTableEntries;
constexpr WrdInterpreter::WalkStep kWalkNext = WrdInterpreter::kWalkNext;
constexpr WrdInterpreter::WalkStep kWalkStop = WrdInterpreter::kWalkStop;

}  // namespace

int32_t WrdScanChoiceLabels(WrdInterpreter& in, uint32_t position) {
  for (int i = 0; i < kTableEntries; ++i) {
    in.choice_label_names[i] = nullptr;
    in.choice_label_positions[i] = 0;
  }
  int32_t count = 0;
  in.WalkBlock(position, [&](uint32_t p, uint32_t op) {
    if (op == kWrdHUM || op == kWrdChk) {
      const char* label = in.ParamTextAt(p + 2);
      if (label == nullptr) return kWalkStop;
      in.choice_label_names[count] = label;
      in.choice_label_positions[count] = p + 4;
      ++count;
      return Equal(label, "ChkEnd") || count == kTableEntries ? kWalkStop : kWalkNext;
    }
    if (op == kWrdMOD && Equal(in.ParamTextAt(p + 2), "modChoice") && !Equal(in.ParamTextAt(p + 4), "modEnd")) {
      // A nested choice: its answers lie at the sub-label named by the first
      // argument of the command after the MOD.
      if (uint64_t{p} + 14 > in.GetCodeLength()) return kWalkStop;
      bool found = false;
      const uint16_t target = in.GetScript()->FindSubLabel(in.CodeWordAt(p + 12), &found);
      return found ? WrdInterpreter::WalkStep{WrdInterpreter::WalkStep::kJump, target} : kWalkStop;
    }
    return kWalkNext;
  });
  return count;
}

uint16_t WrdJumpToChoiceLabel(WrdInterpreter& in, uint16_t* pc, const char* name) {
  if (pc == nullptr) return 0;
  in.SetPc(*pc);
  in.choice_block_end = *pc;
  const int32_t count = WrdScanChoiceLabels(in, *pc);
  for (int32_t i = 0; i < count; ++i) {
    const char* label = in.choice_label_names[i];
    if (Equal(label, name != nullptr ? name : "") || Equal(label, "ChkEls") || Equal(label, "ChkEnd")) {
      uint32_t target = in.choice_label_positions[i];
      // A window's answer branch starts after the line of its answer text.
      if (name != nullptr && std::strstr(name, "Choice") != nullptr) target += 4;
      if (target <= in.GetCodeLength()) *pc = static_cast<uint16_t>(target);
      break;
    }
  }
  in.SetPc(*pc);
  return *pc;
}

const char* WrdPreloadChoiceMap(WrdInterpreter& in, int32_t object, uint16_t pc) {
  char wanted[16];
  std::snprintf(wanted, sizeof(wanted), "%d", object + 100);
  const int32_t count = WrdScanChoiceLabels(in, pc);
  int32_t branch = -1;
  for (int32_t i = 0; i < count && branch < 0; ++i) {
    const char* label = in.choice_label_names[i];
    if (Equal(label, "ChkEls") || Equal(label, "ChkEnd")) return nullptr;
    if (Equal(label, wanted)) branch = i;
  }
  if (branch < 0) return nullptr;
  const char* stage = nullptr;
  in.WalkBlock(in.choice_label_positions[branch], [&](uint32_t p, uint32_t op) {
    if (op == kWrdChk) return kWalkStop;
    if (op == kWrdMAP && Equal(in.ParamTextAt(p + 6), "mapModePreload")) {
      stage = in.ParamTextAt(p + 2);
      return kWalkStop;
    }
    return kWalkNext;
  });
  return stage;
}
