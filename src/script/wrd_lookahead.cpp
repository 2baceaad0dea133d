#include "script/wrd_lookahead.h"

#include <cstring>
#include <optional>

#include "script/wrd_chara_commands.h"
#include "script/wrd_command_support.h"
#include "script/wrd_script_manager.h"
#include "script_vm/wrd_interpreter.h"
#include "script_vm/wrd_opcodes.h"
#include "script_vm/wrd_runtime_state.h"
#include "script_vm/wrd_script_file.h"

namespace {

using wrd_command::Equal;

using wrd_command::Contains;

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
  // KNM names a character or an object (any table); CHR only a character.
  const std::optional<uint16_t> chara =
      wrd_command::LabelOrNumber(manager, op == kWrdCHR ? kWrdLabelChara : -1, chara_word);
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
  return WrdFindFirstAhead(in, position, wanted, wanted, also_stops);
}

int64_t WrdFindFirstAhead(const WrdInterpreter* in, uint32_t position, uint32_t wanted, uint32_t also_wanted,
                          uint32_t also_stops) {
  if (in == nullptr) return -1;
  int64_t found = -1;
  in->WalkBlock(position, [&](uint32_t p, uint32_t op) {
    if (op == wanted || op == also_wanted) {
      found = p;
      return WrdInterpreter::kWalkStop;
    }
    if (op < kWrdOpcodeCount && (WrdEndsLookahead(op) || op == also_stops)) return WrdInterpreter::kWalkStop;
    return WrdInterpreter::kWalkNext;
  });
  return found;
}

const char* WrdArgumentAhead(const WrdInterpreter* in, uint32_t position, int32_t index) {
  if (in == nullptr || index < 0) return nullptr;
  const uint64_t at = uint64_t{position} + 2 + 2 * static_cast<uint64_t>(index);
  return at > UINT32_MAX ? nullptr : in->ParamTextAt(static_cast<uint32_t>(at));
}

void WrdPrepareEventFlashAhead(const WrdInterpreter* in, WrdScriptManager* manager, uint32_t position) {
  if (manager == nullptr) return;
  const int64_t found = WrdFindAhead(in, position, kWrdFLS, kWrdOpcodeCount);
  if (found < 0) return;
  const uint32_t at = static_cast<uint32_t>(found);
  const char* label = WrdArgumentAhead(in, at, 1);
  if (!Contains(label, "_in")) return;
  char name[WrdFlashServices::kFlashNameLength + 1];
  if (!WrdFlashServices::MakeFlashName(WrdArgumentAhead(in, at, 0), manager->GetLanguageWord(), name, sizeof(name))) {
    return;
  }
  const std::optional<uint16_t> flash = wrd_command::LabelOrNumber(manager, kWrdLabelFlash, WrdArgumentAhead(in, at, 2));
  const std::optional<uint16_t> view = wrd_command::LabelOrNumber(manager, kWrdLabelCamera, WrdArgumentAhead(in, at, 3));
  manager->Flash().ShowEventFlash(name, "fl_stop", flash ? static_cast<int16_t>(*flash) : 0,
                                  view ? static_cast<int16_t>(*view) : 0);
}

void WrdPreloadAnimationsAhead(const WrdInterpreter* in, WrdScriptManager* manager, uint32_t position) {
  if (manager == nullptr || manager->GetWorkingState() == nullptr || manager->GetRuntimeState() == nullptr) return;
  const int64_t first = WrdFindFirstAhead(in, position, kWrdKNM, kWrdCHR, kWrdMAP);
  if (first < 0) return;
  WrdScriptState* state = manager->GetWorkingState();
  WrdRuntimeState* runtime = manager->GetRuntimeState();
  // The first KNM or CHR and the run of them right after it.
  in->WalkBlock(static_cast<uint32_t>(first), [&](uint32_t at, uint32_t op) {
    if (op != kWrdKNM && op != kWrdCHR) return WrdInterpreter::kWalkStop;
    if (const std::optional<AnimationAhead> next = AnimationOf(in, manager, op, at)) {
      if (manager->IsCharaReady(next->chara) == 0) return WrdInterpreter::kWalkStop;
      const int32_t anim = wrd_chara::AnimVariant(*state, next->chara, next->anim);
      const int32_t slot = manager->FindCharaSlot(next->chara);
      if (slot >= 0 && state->chara_id[slot] == next->chara && runtime->chara_slot_state[slot] == kWrdSlotReady) {
        state->chara_anim[slot][0] = anim;
        runtime->chara_preload_hold[slot] = 1;
      }
    }
    return WrdInterpreter::kWalkNext;
  });
}
