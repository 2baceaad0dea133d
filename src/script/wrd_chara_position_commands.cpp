// POS (positions, rotations and speeds of characters; the program world's
// objects, camera limits and camera moves), EAI (the steps of a character's
// AI, recorded for a continued game) and ICO (icons over program-world
// characters).
#include "kernel/log.h"
#include "script/wrd_chara_commands.h"
#include "trial/trial_controller.h"
#include "world/characters/chara_model_manager.h"
#include "world/prog_world/prog_world_manager.h"

namespace wrd_chara {

namespace {

constexpr int32_t kFirstHeadingChara = 35;
constexpr int32_t kLastHeadingChara = 39;
constexpr int32_t kTrialMoveFramesBase = 53;

void Copy3(float (&to)[3], float x, float y, float z) {
  to[0] = x;
  to[1] = y;
  to[2] = z;
}

// Scene kinds 1 and 3: the stage characters, recorded for the restore.
int32_t PosAdventure(const Command& c, const char* t, const char* k, float x, float y, float z) {
  const std::optional<int32_t> chara = Chara(c, t);
  if (!chara) return 0;
  const int32_t slot = Slot(c, *chara);
  CharaModel* model = ActiveModel(c, slot);
  if (model == nullptr || k == nullptr) return 1;
  WrdScriptState& st = *c.state;
  if (Contains(k, "swSpeedSet")) {
    model->SetMoveSpeed(x, y, z);
    Copy3(st.chara_speed[slot], x, y, z);
  } else if (Contains(k, "swCharaPosSet")) {
    if (!ModelsReady(c)) return c.in->Wait();
    Copy3(model->position, x, y, z);
    Copy3(st.chara_position[slot], x, y, z);
  } else if (Contains(k, "swCharaRotSet")) {
    Copy3(model->rotation, x, y, z);
    if (*chara >= kFirstHeadingChara && *chara <= kLastHeadingChara) model->SetHeading(y);
    Copy3(st.chara_rotation[slot], x, y, z);
  }
  return 1;
}

// Scene kind 2: the class trial moves its figures itself; nothing recorded.
int32_t PosTrial(const Command& c, const char* t, const char* k, float x, float y, float z) {
  if (!ModelsReady(c)) return c.in->Wait();
  const std::optional<int32_t> chara = Chara(c, t);
  if (!chara) return 0;
  CharaModel* model = ActiveModel(c, Slot(c, *chara));
  if (model == nullptr) return 1;
  if (Contains(k, "swCharaPosSet")) {
    if (*chara != kRobotChara) {
      Copy3(model->position, x, y, z);
    } else if (TrialController* trial = c.manager->Scene().GetTrialController()) {
      if (trial->IsIdle() == 0) return c.in->Wait();
      trial->RequestCharaMove(x, y, z, *chara + kTrialMoveFramesBase);
    }
  } else if (Contains(k, "swCharaRotSet")) {
    Copy3(model->rotation, x, y, z);
  }
  return 1;
}

// Scene kind 4: the program world.
int32_t PosProgramWorld(const Command& c, const char* t, const char* k, float x, float y) {
  const WrdWorld& managers = *c.world;
  WrdScriptState& st = *c.state;
  WrdInterpreter* in = c.in;
  ProgWorldManager* world = managers.ProgramWorld();
  if (Contains(t, "ObjPos")) {
    const uint16_t object = Number(c, kWrdLabelParam, t);
    ProgWorldObject* target = world != nullptr ? world->FindObject(object) : nullptr;
    if (target == nullptr) return 1;
    if (!target->IsIdle()) return in->Wait();
    target->MoveTo(x, y, static_cast<float>(Any(c, k)));
    return 1;
  }
  if (Contains(t, "LimitLu")) {
    SetCameraFloat(st, kCameraLimitLeft, x);
    SetCameraFloat(st, kCameraLimitTop, y);
    return 1;
  }
  if (Contains(t, "LimitRd")) {
    SetCameraFloat(st, kCameraLimitRight, x);
    SetCameraFloat(st, kCameraLimitBottom, y);
    if (world != nullptr) {
      world->SetCameraLimits(GetCameraFloat(st, kCameraLimitLeft), GetCameraFloat(st, kCameraLimitTop), x, y);
    }
    SetCameraWord(st, kCameraLimitsSet, 1);
    return 1;
  }
  if (Contains(t, "CameraMove")) {
    const uint16_t frames = Number(c, kWrdLabelParam, k);
    SetCameraFloat(st, kCameraTargetX, x);
    SetCameraFloat(st, kCameraTargetY, y);
    SetCameraWord(st, kCameraMove, 1);
    if (world != nullptr) world->SetCameraTargetPoint(x, y, frames);
    return 1;
  }
  const std::optional<int32_t> chara = Chara(c, t);
  if (!chara) return 0;
  const int32_t slot = Slot(c, *chara);
  if (slot < 0) return 1;
  ProgWorldChara* pw = nullptr;
  if (world != nullptr) {
    pw = world->FindChara(*chara);
    if (pw == nullptr) {
      world->AddChara(*chara);
      pw = world->FindChara(*chara);
    }
  }
  st.chara_id[slot] = *chara;
  if (pw == nullptr) return 1;
  if (!pw->IsIdle()) return in->Wait();
  const char* z = in->GetText(4);
  if (Contains(k, "swCharaPosSet")) {
    const int32_t f = Any(c, z);
    pw->x = x;
    pw->y = y;
    for (int32_t& flag : pw->display) flag = f;
    st.chara_visible[slot] = f;
    st.pworld_chara_placed[slot] = 1;
    st.pworld_chara_position[slot][0] = x;
    st.pworld_chara_position[slot][1] = y;
    st.pworld_chara_shown[slot] = f;
    st.pworld_chara_shown2[slot] = f;
  } else if (Contains(k, "ANIME_TYPE")) {
    const uint16_t number = Any(c, k);
    pw->PlayAnimFacePoint(number, x, y, 0);
    st.pworld_look_mode[slot] = ProgWorldChara::kActionFacePoint;
    st.pworld_look_arg[slot] = number;
    st.pworld_look_target[slot][0] = x;
    st.pworld_look_target[slot][1] = y;
  } else {
    const uint16_t number = Any(c, k);
    pw->WalkTo(x, y, static_cast<float>(number), Contains(z, "swCharaPosSetAnimOff") ? 0 : 1);
    st.pworld_look_arg[slot] = number;
    st.pworld_chara_placed[slot] = 1;
    st.pworld_chara_position[slot][0] = x;
    st.pworld_chara_position[slot][1] = y;
    st.pworld_look_mode[slot] = ProgWorldChara::kActionWalk;
  }
  return 1;
}

// The AI entry of the character: the first of the four that holds it or is
// free (a free one taken starts with no records); -1 when all four hold
// others. Only an entry that holds it already when `existing`.
int32_t AiEntry(WrdScriptState& st, int32_t chara, bool existing) {
  for (int32_t e = 0; e < kWrdAiEntryCount; ++e) {
    if (st.walking_chara[e] == chara) return e;
    if (!existing && st.walking_chara[e] == -1) {
      st.walking_chara[e] = chara;
      st.walking_step_count[e] = 0;
      return e;
    }
  }
  return -1;
}

// Appends a record for the character; an entry already holding eleven
// records (ten steps and the start) takes no more.
void RecordAiStep(const Command& c, int32_t chara, const WrdAiRecord& record, bool existing) {
  WrdScriptState& st = *c.state;
  const int32_t entry = AiEntry(st, chara, existing);
  if (entry < 0) return;
  const int32_t count = st.walking_step_count[entry];
  if (count < 0 || count >= kWrdAiRecordCount) {
    KtLog(KtLogLevel::kWarning, "EAI at %04X: character %d already has %d AI records; this one is not recorded",
          c.in->GetCommandPosition(), chara, kWrdAiRecordCount);
    return;
  }
  WrdSetAiRecord(st, entry, count, record);
  st.walking_step_count[entry] = count + 1;
}

}  // namespace

int32_t RunPos(WrdInterpreter* in) {
  Command c;
  if (!Begin(in, &c)) return 0;
  const char* t = in->GetText(0);
  const char* k = in->GetText(1);
  const float x = Float(in->GetText(2));
  const float y = Float(in->GetText(3));
  const float z = Float(in->GetText(4));
  switch (c.state->GetWork(WrdScriptManager::kWorkMode)) {
    case 1:
    case 3:
      return PosAdventure(c, t, k, x, y, z);
    case 2:
      return PosTrial(c, t, k, x, y, z);
    case 4:
      return PosProgramWorld(c, t, k, x, y);
    default:
      return 1;
  }
}

int32_t RunEai(WrdInterpreter* in) {
  Command c;
  if (!Begin(in, &c)) return 0;
  const char* k = in->GetText(0);
  const int32_t chara = Any(c, in->GetText(1));
  const int32_t step = Any(c, in->GetText(2));
  const int32_t value = Any(c, in->GetText(3));
  auto n = [&](int32_t i) { return static_cast<int32_t>(Any(c, in->GetText(i))); };
  auto f = [&](int32_t i) { return Float(in->GetText(i)); };
  if (!ModelsReady(c)) return in->Wait();
  const int32_t slot = Slot(c, chara);
  CharaModel* model = ActiveModel(c, slot);
  CharaMotion* ai = model != nullptr ? model->GetMotion() : nullptr;
  if (ai == nullptr) return Equal(k, "AiDataWait") || Equal(k, "AiDataWaitPos") || Equal(k, "AiDataMove") ||
                                 Equal(k, "AiDataMovePos") || Equal(k, "AiStartAi")
                             ? 0
                             : 1;

  if (Equal(k, "AiDataWait")) {
    const int32_t time = Integer(in->GetText(8));
    ai->QueueWaitStep(step, value, time, f(4), f(5), f(6));
    RecordAiStep(c, chara, WrdAiRecord{0, step, value, time, {f(4), f(5), f(6)}, 0}, false);
    return 0;
  }
  if (Equal(k, "AiDataWaitPos")) {
    const int32_t time = n(4);
    ai->QueueWaitStepAtKey(step, value, time, n(5));
    RecordAiStep(c, chara, WrdAiRecord{1, step, value, time, {}, n(5)}, false);
    return 0;
  }
  if (Equal(k, "AiDataMove")) {
    ai->QueueMoveStep(step, value, f(4), f(5), f(6));
    RecordAiStep(c, chara, WrdAiRecord{2, step, value, 0, {f(4), f(5), f(6)}, 0}, false);
    return 0;
  }
  if (Equal(k, "AiDataMovePos")) {
    ai->QueueMoveStepToKey(step, value, n(5));
    RecordAiStep(c, chara, WrdAiRecord{3, step, value, 0, {}, n(5)}, false);
    return 0;
  }
  if (Equal(k, "AiStartAi")) {
    ai->StartQueue();
    RecordAiStep(c, chara, WrdAiRecord{4, 0, 0, 0, {}, 0}, true);
    return 0;
  }
  if (Equal(k, "AiStop")) {
    ai->SetStop(step);
  } else if (Equal(k, "AiMove")) {
    ai->SetMove(n(5), n(7));
  } else if (Equal(k, "AiSearch")) {
    ai->SetSearch(step, n(4), value);
  } else if (Equal(k, "AiSearchMove") || Equal(k, "AiSearchMoveToS")) {
    const bool walk = Equal(k, "AiSearchMove");
    // The run takes the route words in another order than the walk.
    const int32_t values[CharaMotion::kValueCount] = {step, value, n(4), n(5),
                                                      walk ? n(6) : n(7), walk ? n(7) : n(8),
                                                      walk ? n(8) : n(6), n(9)};
    if (walk) {
      ai->SetWalk(values);
    } else {
      ai->SetRun(values);
    }
    if (slot >= 0) {
      int32_t* record = c.state->chara_walk_params[slot];
      record[0] = n(9) + (walk ? 1 : 3);
      for (int32_t i = 0; i < 7; ++i) record[i + 1] = values[i];
    }
  }
  return 1;
}

int32_t RunIco(WrdInterpreter* in) {
  Command c;
  if (!Begin(in, &c)) return 0;
  const WrdWorld& managers = *c.world;
  const int32_t chara = Any(c, in->GetText(0));
  const int32_t kind = Any(c, in->GetText(1));
  const int32_t number = Any(c, in->GetText(2));
  const char* k = in->GetText(3);
  const int32_t slot = Slot(c, chara);
  if (slot < 0) return 0;
  WrdScriptState& st = *c.state;
  st.icon_kind[slot] = kind;
  st.icon_flag[slot] = 0;
  ProgWorldManager* world = managers.ProgramWorld();
  if (Equal(k, "swStartAnim")) {
    if (number == 0) st.icon_flag[slot] = 1;
    if (world != nullptr) world->SetCharaIcon(kind, chara, static_cast<float>(number));
  } else if (Equal(k, "swAnimEnd")) {
    if (world != nullptr) world->RemoveCharaIcon(kind, chara);
  }
  return 0;
}

}  // namespace wrd_chara
