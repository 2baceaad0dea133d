#pragma once
// What the character commands share (wrd_chara_*.cpp): the decoded words of
// a command turned into numbers, the slot of a character with its "no slot"
// answer, the models of a slot, and the script-state words that have no
// field name of their own.
#include <cstdint>
#include <optional>

#include "script/wrd_command_support.h"
#include "script/wrd_script_manager.h"
#include "script_vm/wrd_interpreter.h"
#include "script_vm/wrd_runtime_state.h"
#include "script_vm/wrd_script_state.h"

class CharaModel;
class WrdWorld;

namespace wrd_chara {

inline constexpr uint16_t kNone = 0xFFFF;
// The robot character: its motions, battle animations (200, 201) and trial
// moves go their own way.
inline constexpr int32_t kRobotChara = 7;

// The run a command works on.
struct Command {
  WrdInterpreter* in;
  WrdScriptManager* manager;
  WrdScriptState* state;
  WrdRuntimeState* runtime;
  const WrdWorld* world;  // the context's world managers (set by Begin)
};

// False (a fault recorded: the story ends) without a manager or a run.
bool Begin(WrdInterpreter* in, Command* command);

// The character id of a name in the character table; a missing name is a
// fault of the script (nothing).
std::optional<int32_t> Chara(const Command& command, const char* word);
// The number of a word in one label table, or in the first that holds it
// (kind -1). A word no table holds counts as written when it is a decimal
// number, else as "none" (kNone).
uint16_t Number(const Command& command, int32_t kind, const char* word);
inline uint16_t Any(const Command& command, const char* word) { return Number(command, -1, word); }
// A word read as a decimal float or integer (0 when it is none).
using wrd_command::Equal;
using wrd_command::Float;
using wrd_command::Integer;
using wrd_command::Contains;

// Whether every character model has loaded (the commands that show or move
// one wait for it).
inline bool ModelsReady(const Command& c) { return c.manager->AreCharaModelsReady() != 0; }

// The character's slot (FindCharaSlot); -1 with a warning naming the command
// when every slot holds another character: the command then goes on without it.
int32_t Slot(const Command& command, int32_t chara);
// The slot's active model and the model it is loading; null when none.
CharaModel* ActiveModel(const Command& command, int32_t slot);
CharaModel* LoadingModel(const Command& command, int32_t slot);
// The model a slot shows: its active model, else the one loading; null when
// none (or no runtime, or a slot outside 0-31).
CharaModel* ShownModel(const WrdWorld& managers, const WrdRuntimeState* runtime, int32_t slot);
// Pause N: the next N frames pass without a run (Pause(c.state, n)).
using wrd_command::Pause;
// The opcode low byte of the command right after this one (-1 when none).
int32_t NextOp(const Command& command);

// The animation of a character as it shows: for character 0 an animation
// below 100 is raised by 300 while flag 147 is off, for character 7 while
// flag 120 is on.
int32_t AnimVariant(const WrdScriptState& state, int32_t chara, int32_t anim);

// The program-world camera words (byte offsets inside its 48-byte block).
enum : int32_t {
  kCameraLimitsSet = 12,
  kCameraLimitLeft = 16,
  kCameraLimitTop = 20,
  kCameraLimitRight = 24,
  kCameraLimitBottom = 28,
  kCameraMove = 32,
  kCameraTargetX = 40,
  kCameraTargetY = 44,
};
void SetCameraWord(WrdScriptState& state, int32_t offset, int32_t value);
void SetCameraFloat(WrdScriptState& state, int32_t offset, float value);
int32_t GetCameraWord(const WrdScriptState& state, int32_t offset);
float GetCameraFloat(const WrdScriptState& state, int32_t offset);

// The handlers (registered by WrdCharaCommandHandlers).
int32_t RunChr(WrdInterpreter* in);
int32_t RunPos(WrdInterpreter* in);
int32_t RunEai(WrdInterpreter* in);
int32_t RunIco(WrdInterpreter* in);
int32_t RunAdf(WrdInterpreter* in);
int32_t RunSzm(WrdInterpreter* in);
int32_t RunSpt(WrdInterpreter* in);
int32_t RunSpw(WrdInterpreter* in);
int32_t RunHum(WrdInterpreter* in);

}  // namespace wrd_chara

// The costume group of an animation of the character whose costume changes
// with it (wrd_chara_slots.cpp).
int32_t WrdCharaCostumeGroup(int32_t animation);

// The AI step records of EAI: four characters, eleven records each.
struct WrdAiRecord {
  int32_t kind;  // 0 wait, 1 wait at a point, 2 move, 3 move to a point, 4 start
  int32_t step;
  int32_t value;
  int32_t time;
  float position[3];
  int32_t point;
};
inline constexpr int32_t kWrdAiEntryCount = 4;
inline constexpr int32_t kWrdAiRecordCount = 11;
// Record r of AI entry e (nothing outside); the writer checks its bounds.
std::optional<WrdAiRecord> WrdGetAiRecord(const WrdScriptState& state, int32_t entry, int32_t record);
void WrdSetAiRecord(WrdScriptState& state, int32_t entry, int32_t record, const WrdAiRecord& r);
