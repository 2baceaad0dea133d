// ADF (a brightness flash on a character), SZM (a character's courtroom
// seat), SPT (the trial's character tint), SPW (a special work word) and
// HUM (control back to free exploration).
#include "adventure/adv_ui_manager.h"
#include "kernel/log.h"
#include "script/wrd_chara_commands.h"
#include "world/characters/chara_model_manager.h"

namespace wrd_chara {

namespace {

constexpr int32_t kKinemaPositions = 3;
constexpr int16_t kExploreMode = 2;

// A frame count at the story's speed.
using wrd_command::ScaledCount;
int32_t Scaled(int32_t count, float factor) { return ScaledCount(count, factor, count != 0 ? 1 : 0); }

}  // namespace

int32_t RunAdf(WrdInterpreter* in) {
  Command c;
  if (!Begin(in, &c)) return 0;
  const std::optional<int32_t> chara = Chara(c, in->GetText(0));
  if (!chara) return 0;
  const int32_t amount = static_cast<int16_t>(Number(c, kWrdLabelParam, in->GetText(1)));
  const float factor = c.manager->Story().speed_factor;
  const int32_t rise = Scaled(Number(c, kWrdLabelParam, in->GetText(2)), factor);
  const int32_t hold = Scaled(Number(c, kWrdLabelParam, in->GetText(3)), factor);
  const int32_t fall = Scaled(Number(c, kWrdLabelParam, in->GetText(4)), factor);
  const int32_t slot = Slot(c, *chara);
  if (slot < 0) return 0;
  WrdScriptState& st = *c.state;
  st.chara_brightness_flash[slot] = amount;
  int32_t* flash = c.runtime->chara_flash[slot];
  flash[0] = rise;
  flash[1] = hold;
  flash[2] = fall;
  flash[3] = 0;
  flash[4] = fall;
  if (st.GetFlag(WrdScriptManager::kFlagKinema)) {
    if (AdvUiManager* ui = c.manager->Scene().GetAdvUi()) {
      for (int32_t j = 0; j < kKinemaPositions; ++j) {
        if (st.kinema_kind[j] == 0 && st.kinema_chara[j] == *chara) ui->ShowKinemaPosition(j, 1, rise + hold + fall);
      }
    }
  }
  return 0;
}

int32_t RunSzm(WrdInterpreter* in) {
  Command c;
  if (!Begin(in, &c)) return 0;
  const std::optional<int32_t> chara = Chara(c, in->GetText(0));
  if (!chara) return 0;
  const int32_t slot = Slot(c, *chara);
  if (slot < 0) return 1;
  c.state->chara_seat[slot][0] = Float(in->GetText(1));
  c.state->chara_seat[slot][1] = Float(in->GetText(2));
  // (The courtroom moves the seat over Integer(word 3) frames once its seat
  // manager comes; the state already holds where it goes.)
  return 1;
}

int32_t RunSpt(WrdInterpreter* in) {
  Command c;
  if (!Begin(in, &c)) return 0;
  c.state->trial_tint = static_cast<int8_t>(Any(c, in->GetText(0)) & 0xFF);
  return 1;
}

int32_t RunSpw(WrdInterpreter* in) {
  Command c;
  if (!Begin(in, &c)) return 0;
  const uint16_t index = Number(c, kWrdLabelSpecialWork, in->GetText(0));
  if (index >= kWrdSpecialWorkCount) {
    KtLog(KtLogLevel::kWarning, "SPW at %04X: \"%.60s\" names no special work (0-%d); nothing written",
          in->GetCommandPosition(), in->GetText(0) != nullptr ? in->GetText(0) : "", kWrdSpecialWorkCount - 1);
    return 0;
  }
  c.runtime->special_work[index] = static_cast<int16_t>(in->GetNumber(1));
  return 0;
}

int32_t RunHum(WrdInterpreter* in) {
  Command c;
  if (!Begin(in, &c)) return 0;
  const WrdWorld& managers = *c.world;
  if (c.manager->IsNoCharaFadingOut() == 0) return in->Wait();
  WrdScriptState& st = *c.state;
  const uint16_t start = st.mode_start_position;
  if (start > in->GetCodeLength()) return wrd_command::FaultFormat(c.in, WrdFault::kCommand, "the scene mode's start %u lies past the code's end",
                                                                    start);
  st.mode_record[0] = kExploreMode;
  // The choice jump scans the scene's block from its start when the player
  // next picks a character or an object.
  in->choice_block_end = start;
  in->choice_block_start = static_cast<uint16_t>(st.mode_start_value);
  in->JumpTo(start);
  st.interpreter_hold = 1;
  c.manager->SetPlayerControl(1);
  const int32_t kind = st.GetWork(WrdScriptManager::kWorkMode);
  if (kind == 1 || kind == 3) {
    // (The adventure-scene controller's state and the start of free
    // exploration join here with them.)
    if (CharaModelManager* models = managers.CharaModels()) models->SetMotionEffectsEnabled(1);
  }
  if (kind == 4) c.manager->Scene().HandProgWorldBack();
  return 0;
}

}  // namespace wrd_chara
