// The character commands' shared pieces and their handler list.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kernel/log.h"
#include "script/wrd_chara_commands.h"
#include "script/wrd_handler_table.h"
#include "script_vm/wrd_opcodes.h"
#include "world/characters/chara_model_manager.h"

namespace wrd_chara {

namespace {

using wrd_command::Mnemonic;

// The program-world camera words sit at fixed offsets inside this block.
static_assert(offsetof(WrdScriptState, pworld_camera) == 33248);

// The AI records inside walking_steps: each column of 44 words in turn.
constexpr int32_t kAiSlots = kWrdAiEntryCount * kWrdAiRecordCount;
enum : int32_t {
  kColumnKind = 0,
  kColumnStep = kAiSlots,
  kColumnValue = 2 * kAiSlots,
  kColumnTime = 3 * kAiSlots,
  kColumnPosition = 4 * kAiSlots,  // three words a record
  kColumnPoint = 7 * kAiSlots,
};
static_assert(kColumnPoint + kAiSlots == sizeof(WrdScriptState::walking_steps) / sizeof(uint32_t));

}  // namespace

bool Begin(WrdInterpreter* in, Command* command) {
  WrdCommandContext* cx = wrd_command::Context(in);
  if (cx == nullptr) return false;
  WrdScriptManager* manager = &cx->manager;
  *command = Command{in, manager, &cx->state, &cx->runtime, &cx->world};
  return true;
}

std::optional<int32_t> Chara(const Command& command, const char* word) {
  const std::optional<WrdLabel> label = wrd_command::Need(command.in, command.manager, kWrdLabelChara, word, "character");
  if (!label) return std::nullopt;
  return label->number;
}

uint16_t Number(const Command& command, int32_t kind, const char* word) {
  return wrd_command::LabelOrNumber(command.manager, kind, word).value_or(kNone);
}

int32_t Slot(const Command& command, int32_t chara) {
  const int32_t slot = command.manager->FindCharaSlot(chara);
  if (slot < 0) {
    KtLog(KtLogLevel::kWarning, "%s at %04X: every character slot holds another character; character %d is left out",
          Mnemonic(command.in), command.in->GetCommandPosition(), chara);
  }
  return slot;
}

namespace {

// Model `which` (0 loading, 1 active) of the slot.
CharaModel* SlotModel(const WrdWorld& managers, const WrdRuntimeState* runtime, int32_t slot, int32_t which) {
  CharaModelManager* models = managers.CharaModels();
  if (runtime == nullptr || models == nullptr || slot < 0 || slot >= kWrdCharaSlotCount) return nullptr;
  return models->GetCharaModel(runtime->chara_model[slot][which]);
}

}  // namespace

CharaModel* ActiveModel(const Command& command, int32_t slot) { return SlotModel(*command.world, command.runtime, slot, 1); }

CharaModel* LoadingModel(const Command& command, int32_t slot) { return SlotModel(*command.world, command.runtime, slot, 0); }

CharaModel* ShownModel(const WrdWorld& managers, const WrdRuntimeState* runtime, int32_t slot) {
  const bool active = runtime != nullptr && slot >= 0 && slot < kWrdCharaSlotCount && runtime->chara_model[slot][1] >= 0;
  return SlotModel(managers, runtime, slot, active ? 1 : 0);
}

int32_t NextOp(const Command& command) {
  const uint32_t op = command.in->OpcodeAt(uint32_t{command.in->GetPc()} + command.in->GetArgumentBytes());
  return op < kWrdOpcodeCount ? static_cast<int32_t>(op) : -1;
}

int32_t AnimVariant(const WrdScriptState& state, int32_t chara, int32_t anim) {
  if (anim < 100 && ((chara == 0 && !state.GetFlag(147)) || (chara == 7 && state.GetFlag(120)))) return anim + 300;
  return anim;
}

void SetCameraWord(WrdScriptState& state, int32_t offset, int32_t value) {
  std::memcpy(state.pworld_camera + offset, &value, sizeof(value));
}
void SetCameraFloat(WrdScriptState& state, int32_t offset, float value) {
  std::memcpy(state.pworld_camera + offset, &value, sizeof(value));
}
int32_t GetCameraWord(const WrdScriptState& state, int32_t offset) {
  int32_t value;
  std::memcpy(&value, state.pworld_camera + offset, sizeof(value));
  return value;
}
float GetCameraFloat(const WrdScriptState& state, int32_t offset) {
  float value;
  std::memcpy(&value, state.pworld_camera + offset, sizeof(value));
  return value;
}

}  // namespace wrd_chara

std::optional<WrdAiRecord> WrdGetAiRecord(const WrdScriptState& state, int32_t entry, int32_t record) {
  using namespace wrd_chara;
  if (entry < 0 || entry >= kWrdAiEntryCount || record < 0 || record >= kWrdAiRecordCount) return std::nullopt;
  const int32_t i = entry * kWrdAiRecordCount + record;
  auto word = [&](int32_t index) { return static_cast<int32_t>(state.walking_steps[index]); };
  auto real = [&](int32_t index) {
    float value;
    std::memcpy(&value, &state.walking_steps[index], sizeof(value));
    return value;
  };
  WrdAiRecord r{};
  r.kind = word(kColumnKind + i);
  r.step = word(kColumnStep + i);
  r.value = word(kColumnValue + i);
  r.time = word(kColumnTime + i);
  for (int32_t k = 0; k < 3; ++k) r.position[k] = real(kColumnPosition + 3 * i + k);
  r.point = word(kColumnPoint + i);
  return r;
}

// Written by EAI (wrd_chara_position_commands.cpp).
void WrdSetAiRecord(WrdScriptState& state, int32_t entry, int32_t record, const WrdAiRecord& r) {
  using namespace wrd_chara;
  if (entry < 0 || entry >= kWrdAiEntryCount || record < 0 || record >= kWrdAiRecordCount) return;
  const int32_t i = entry * kWrdAiRecordCount + record;
  state.walking_steps[kColumnKind + i] = static_cast<uint32_t>(r.kind);
  state.walking_steps[kColumnStep + i] = static_cast<uint32_t>(r.step);
  state.walking_steps[kColumnValue + i] = static_cast<uint32_t>(r.value);
  state.walking_steps[kColumnTime + i] = static_cast<uint32_t>(r.time);
  for (int32_t k = 0; k < 3; ++k) std::memcpy(&state.walking_steps[kColumnPosition + 3 * i + k], &r.position[k], 4);
  state.walking_steps[kColumnPoint + i] = static_cast<uint32_t>(r.point);
}

WrdHandlerList WrdCharaCommandHandlers() {
  using namespace wrd_chara;
  static constexpr WrdHandlerEntry kEntries[] = {
      {kWrdCHR, RunChr}, {kWrdPOS, RunPos}, {kWrdEAI, RunEai}, {kWrdICO, RunIco}, {kWrdADF, RunAdf},
      {kWrdSZM, RunSzm}, {kWrdSPT, RunSpt}, {kWrdSPW, RunSpw}, {kWrdHUM, RunHum},
  };
  return {kEntries, sizeof(kEntries) / sizeof(kEntries[0])};
}
