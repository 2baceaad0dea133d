#include "script/wrd_lookahead.h"

#include <cstring>
#include <optional>

#include "script/wrd_chara_commands.h"
#include "script/wrd_command_support.h"
#include "script/wrd_interpreter.h"
#include "script/wrd_opcodes.h"
#include "script/wrd_runtime_state.h"
#include "script/wrd_script_file.h"
#include "script/wrd_script_manager.h"

namespace {

using wrd_command::Equal;

uint16_t ReadWord(const uint8_t* code, uint32_t position) {
  return static_cast<uint16_t>(code[position] << 8 | code[position + 1]);
}

// The opcode low byte at `position`; kWrdOpcodeCount when none is there.
uint32_t OpAt(const WrdInterpreter* in, uint32_t position) {
  if (in->GetCode() == nullptr || uint64_t{position} + 2 > in->GetCodeLength()) return kWrdOpcodeCount;
  const uint32_t op = static_cast<uint16_t>(ReadWord(in->GetCode(), position) - kWrdOpcodeHigh);
  return op < kWrdOpcodeCount ? op : kWrdOpcodeCount;
}

bool Contains(const char* text, const char* part) { return text != nullptr && std::strstr(text, part) != nullptr; }

// One KNM or CHR of the animation lookahead: the character and animation it
// names, when it names one.
struct AnimationAhead {
  int32_t chara;
  int32_t anim;
};

std::optional<AnimationAhead> AnimationOf(const WrdInterpreter* in, const WrdScriptManager* manager, uint32_t op,
                                          uint32_t position) {
  const char* chara_word = nullptr;
  const char* anim_word = nullptr;
  if (op == kWrdKNM) {
    anim_word = WrdArgumentAhead(in, position, 3);
    if (!Contains(anim_word, "anim")) return std::nullopt;
    chara_word = WrdArgumentAhead(in, position, 2);
  } else {
    // CHR (world, character, animation, value, keyword): the keyword is the
    // word the story's scripts put "swPreload" and "swAnimChange" in.
    const char* keyword = WrdArgumentAhead(in, position, 4);
    if (!Equal(WrdArgumentAhead(in, position, 0), "3d") ||
        !(Equal(keyword, "swPreload") || Equal(keyword, "swAnimChange"))) {
      return std::nullopt;
    }
    chara_word = WrdArgumentAhead(in, position, 1);
    anim_word = WrdArgumentAhead(in, position, 2);
  }
  const std::optional<uint16_t> chara = wrd_command::LabelOrNumber(manager, -1, chara_word);
  const std::optional<uint16_t> anim = wrd_command::LabelOrNumber(manager, -1, anim_word);
  if (!chara || !anim) return std::nullopt;
  // CHR preloads only the story's own cast.
  if (op == kWrdCHR && *chara >= 35) return std::nullopt;
  return AnimationAhead{*chara, *anim};
}

}  // namespace

bool WrdEndsLookahead(uint32_t op) {
  switch (op) {
    case kWrdIFF:
    case kWrdIFW:
    case kWrdSWI:
    case kWrdCAS:
    case kWrdMOD:
    case kWrdHUM:
    case kWrdChk:
    case kWrdFIL:
    case kWrdEND:
    case kWrdSUB:
    case kWrdRTS:
    case kWrdJMP:
    case kWrdMOV:
    case kWrdJMN:
      return true;
    default:
      return false;
  }
}

int64_t WrdFindAhead(const WrdInterpreter* in, uint32_t position, uint32_t wanted, uint32_t also_stops) {
  if (in == nullptr || in->GetCode() == nullptr) return -1;
  const uint8_t* code = in->GetCode();
  const uint32_t length = in->GetCodeLength();
  while (uint64_t{position} + 2 <= length) {
    const uint32_t op = OpAt(in, position);
    if (op == wanted) return position;
    if (op < kWrdOpcodeCount && (WrdEndsLookahead(op) || op == also_stops)) return -1;
    uint32_t next = 0;
    if (!WrdSkipCommand(code, length, position, &next)) return -1;
    position = next;
  }
  return -1;
}

const char* WrdArgumentAhead(const WrdInterpreter* in, uint32_t position, int32_t index) {
  const WrdScriptFile* script = in != nullptr ? in->GetScript() : nullptr;
  if (script == nullptr || in->GetCode() == nullptr || index < 0) return nullptr;
  const uint64_t at = uint64_t{position} + 2 + 2 * static_cast<uint64_t>(index);
  if (at + 2 > in->GetCodeLength()) return nullptr;
  return script->GetParamName(ReadWord(in->GetCode(), static_cast<uint32_t>(at)));
}

void WrdPrepareEventFlashAhead(const WrdInterpreter* in, WrdScriptManager* manager, uint32_t position) {
  if (manager == nullptr) return;
  const int64_t found = WrdFindAhead(in, position, kWrdFLS, kWrdOpcodeCount);
  if (found < 0) return;
  const uint32_t at = static_cast<uint32_t>(found);
  const char* label = WrdArgumentAhead(in, at, 1);
  if (!Contains(label, "_in")) return;
  char name[WrdScriptManager::kFlashNameLength + 1];
  if (!WrdScriptManager::MakeFlashName(WrdArgumentAhead(in, at, 0), manager->GetLanguageWord(), name, sizeof(name))) {
    return;
  }
  const std::optional<uint16_t> flash = wrd_command::LabelOrNumber(manager, kWrdLabelFlash, WrdArgumentAhead(in, at, 2));
  const std::optional<uint16_t> view = wrd_command::LabelOrNumber(manager, kWrdLabelCamera, WrdArgumentAhead(in, at, 3));
  manager->ShowEventFlash(name, "fl_stop", flash ? static_cast<int16_t>(*flash) : 0,
                          view ? static_cast<int16_t>(*view) : 0);
}

void WrdPreloadAnimationsAhead(const WrdInterpreter* in, WrdScriptManager* manager, uint32_t position) {
  if (manager == nullptr || manager->GetWorkingState() == nullptr || manager->GetRuntimeState() == nullptr) return;
  const int64_t knm = WrdFindAhead(in, position, kWrdKNM, kWrdMAP);
  const int64_t chr = WrdFindAhead(in, position, kWrdCHR, kWrdMAP);
  if (knm < 0 && chr < 0) return;
  uint32_t at = static_cast<uint32_t>(knm < 0 ? chr : chr < 0 ? knm : (knm < chr ? knm : chr));
  WrdScriptState* state = manager->GetWorkingState();
  WrdRuntimeState* runtime = manager->GetRuntimeState();
  for (uint32_t op = OpAt(in, at); op == kWrdKNM || op == kWrdCHR; op = OpAt(in, at)) {
    if (const std::optional<AnimationAhead> next = AnimationOf(in, manager, op, at)) {
      if (manager->IsCharaReady(next->chara) == 0) return;
      const int32_t anim = wrd_chara::AnimVariant(*state, next->chara, next->anim);
      const int32_t slot = manager->FindCharaSlot(next->chara);
      if (slot >= 0 && state->chara_id[slot] == next->chara && runtime->chara_slot_state[slot] == kWrdSlotReady) {
        state->chara_anim[slot][0] = anim;
        runtime->chara_preload_hold[slot] = 1;
      }
    }
    uint32_t following = 0;
    if (!WrdSkipCommand(in->GetCode(), in->GetCodeLength(), at, &following)) return;
    at = following;
  }
}
