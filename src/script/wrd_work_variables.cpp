#include "script/wrd_work_variables.h"

#include <cstdio>
#include <cstring>

#include "kernel/log.h"
#include "save/save_data.h"
#include "script/wrd_script_manager.h"
#include "script_vm/wrd_interpreter.h"
#include "script_vm/wrd_opcodes.h"
#include "shell/trophy_manager.h"

namespace {

constexpr int32_t kWorkCasinoCoins = 31;
constexpr int32_t kSsbCount = 32;

bool Is(const char* kind, const char* text) { return std::strcmp(kind, text) == 0; }

void CharaLabel(char (&out)[16], int32_t number) { std::snprintf(out, sizeof(out), "char%03d", number); }

// The player character is "char015" outside the second story line's scene:
// the second set of values and lists.
bool IsSecondHero(const WrdScriptState& state) {
  const char* hero = SaveData::GetPlayerCharaLabel();
  return hero != nullptr && std::strcmp(hero, "char015") == 0 && state.GetWork(WrdScriptManager::kWorkMode) != 3;
}

// LOV and SSB: the operator applied inside the resolver.
int32_t Combine(const WrdInterpreter* interpreter, const WrdLabel& label, int32_t current, uint16_t value,
                WrdOperator op) {
  int32_t result = current;
  if (!WrdApplyOperator(op, &result, static_cast<int16_t>(value))) WrdLogDivisionByZero(interpreter, label.name);
  return result;
}

void RefreshSpecialWork(int16_t* special, int32_t n) {
  switch (n) {
    case 3:
      special[n] = static_cast<int16_t>(SaveData::GetFirstDifficulty());
      break;
    case 4:
      special[n] = static_cast<int16_t>(SaveData::GetSecondDifficulty());
      break;
    case 5:
      special[n] = static_cast<int16_t>(SaveData::GetExperience());
      break;
    case 6:
      special[n] = static_cast<int16_t>(SaveData::GetLevel());
      break;
    case 7:
    case 30:
      special[n] = static_cast<int16_t>(SaveData::GetVoice());
      break;
    case 9:
      special[n] = static_cast<int16_t>(SaveData::GetVoiceLanguage());
      break;
    default:
      break;
  }
}

}  // namespace

WrdOperator WrdParseOperator(const char* text) {
  if (text == nullptr) return WrdOperator::kNone;
  if (text[0] == '=' && text[1] == '\0') return WrdOperator::kAssign;
  if (text[0] == '\0' || text[1] != '=' || text[2] != '\0') return WrdOperator::kNone;
  switch (text[0]) {
    case '+':
      return WrdOperator::kAdd;
    case '-':
      return WrdOperator::kSubtract;
    case '*':
      return WrdOperator::kMultiply;
    case '/':
      return WrdOperator::kDivide;
    default:
      return WrdOperator::kNone;
  }
}

bool WrdApplyOperator(WrdOperator op, int32_t* target, int32_t value) {
  switch (op) {
    case WrdOperator::kAssign:
      *target = value;
      break;
    case WrdOperator::kAdd:
      *target += value;
      break;
    case WrdOperator::kSubtract:
      *target -= value;
      break;
    case WrdOperator::kMultiply:
      *target *= value;
      break;
    case WrdOperator::kDivide:
      if (value == 0) return false;
      *target /= value;
      break;
    case WrdOperator::kNone:
      break;
  }
  return true;
}

void WrdLogDivisionByZero(const WrdInterpreter* interpreter, const char* name) {
  const WrdOpcodeInfo* info = WrdGetOpcodeInfo(interpreter->GetOp());
  KtLog(KtLogLevel::kWarning, "story: %s at %u: \"%.60s\" divided by zero; the variable keeps its value",
        info != nullptr ? info->mnemonic : "?", interpreter->GetCommandPosition(), name != nullptr ? name : "");
}

int16_t* WrdResolveWorkVariable(WrdScriptManager* manager, WrdInterpreter* interpreter, const WrdLabel& label,
                                uint16_t value, WrdOperator op) {
  int16_t* scratch = reinterpret_cast<int16_t*>(&interpreter->resolver_values[1]);
  WrdScriptState* state = manager != nullptr ? manager->GetWorkingState() : nullptr;
  WrdRuntimeState* runtime = manager != nullptr ? manager->GetRuntimeState() : nullptr;
  if (state == nullptr || runtime == nullptr) return scratch;
  const char* kind = label.kind;
  const int32_t number = label.number;
  // The common kind first: the run loop of a script is mostly WAK.
  if (Is(kind, "WAK")) {
    if (number >= kWrdWorkCount) return scratch;
    if (number == kWorkCasinoCoins) state->work[number] = static_cast<int16_t>(SaveData::GetCasinoCoins());
    return &state->work[number];
  }
  if (Is(kind, "SPW")) {
    if (number >= kWrdSpecialWorkCount) return scratch;
    RefreshSpecialWork(runtime->special_work, number);
    return &runtime->special_work[number];
  }
  char chara[16];
  if (Is(kind, "ITEM")) {
    if (op == WrdOperator::kSubtract) {
      SaveData::RemoveItem(label.name);
    } else if (op == WrdOperator::kAssign && value == 1) {
      SaveData::AddItem(label.name);
    } else if (op == WrdOperator::kAssign && value == 2) {
      SaveData::OfferItemInExchange(label.name);
    }
    *scratch = static_cast<int16_t>(SaveData::GetItemCount(label.name));
    return scratch;
  }
  if (Is(kind, "SKIL")) {
    int16_t* skill = reinterpret_cast<int16_t*>(&interpreter->resolver_values[0]);
    if (op == WrdOperator::kAssign && value == 1) SaveData::AddSkill(label.name);
    if (op == WrdOperator::kAssign && value == 2) SaveData::OfferSkillInExchange(label.name);
    *skill = static_cast<int16_t>(SaveData::IsSkillEquipped(label.name));
    return skill;
  }
  if (Is(kind, "KSK")) {
    if (op == WrdOperator::kAssign && value == 1) SaveData::SetCostumeOwned(label.name);
    if (op == WrdOperator::kAssign && value == 2) SaveData::OfferCostumeInExchange(label.name);
    *scratch = static_cast<int16_t>(SaveData::IsCostumeOwned(label.name));
    return scratch;
  }
  if (Is(kind, "SPE")) {
    CharaLabel(chara, number);
    if (value != kWrdNoValue) SaveData::SetCharaSpe(chara, static_cast<uint8_t>(value));
    *scratch = static_cast<int16_t>(SaveData::GetCharaSpe(chara));
    return scratch;
  }
  if (Is(kind, "RUL")) {
    if (value != kWrdNoValue) {
      SaveData::SetSchoolRule(label.name, value != 0 ? 1 : 0);
      if (std::strcmp(label.name, "kousokuLast") == 0) SaveData::SetLastSchoolRule(value != 0 ? 1 : 0);
    }
    *scratch = static_cast<int16_t>(SaveData::IsSchoolRuleSet(label.name));
    return scratch;
  }
  if (Is(kind, "LOV")) {
    CharaLabel(chara, number);
    const int32_t lov = Combine(interpreter, label, SaveData::GetCharaLov(chara), value, op);
    SaveData::SetCharaLov(chara, lov);
    *scratch = static_cast<int16_t>(SaveData::GetCharaLov(chara));
    return scratch;
  }
  if (Is(kind, "SIN")) {
    CharaLabel(chara, number);
    const int32_t list = IsSecondHero(*state) ? 0 : 1;
    const bool counted = list == 1 ? number != 0 : number != 15;
    if (op == WrdOperator::kAssign && counted && value != kWrdNoValue) {
      const int32_t level = SaveData::GetCharaCounter(list, chara);
      if (level < value) {
        SaveData::AddFriendshipLevel(list, chara, value - level);
        SaveData::AddFriendshipPoints(value - level);
        if (value >= 2) {
          char event[32];
          std::snprintf(event, sizeof(event), "shinmitsu_%01d_%02d_%01d", list, number, value - 2);
          SaveData::UnlockShinmitsuEvent(event);
        }
      }
    }
    *scratch = static_cast<int16_t>(SaveData::GetCharaCounter(list, chara));
    return scratch;
  }
  if (Is(kind, "SSB")) {
    const int32_t index = IsSecondHero(*state) ? number : number + 16;
    if (index >= kSsbCount) return scratch;
    const int32_t result = Combine(interpreter, label, state->ssb_values[index], value, op);
    state->ssb_values[index] = static_cast<int16_t>(result < 0 ? 0 : result);
    *scratch = state->ssb_values[index];
    return scratch;
  }
  if (Is(kind, "TRP")) {
    if (TrophyManager* trophies = TrophyManager::GetInstance()) trophies->Unlock(number);
    return scratch;
  }
  return &runtime->special_work[0];
}
