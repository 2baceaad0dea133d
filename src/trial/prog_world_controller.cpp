#include "trial/prog_world_controller.h"

#include "kernel/random.h"
#include "world/prog_world/prog_world_chara.h"
#include "world/prog_world/prog_world_manager.h"

namespace {

constexpr int32_t kPlayerChara = 0;
constexpr int32_t kLabelSelectionQuit = 99;

// Labels of a finished turn by its result kind (the field's: 2 examining an
// object, 100 and its id as the adventure's objects; 3 talking to a
// character, which needs the pad released first; 4 the menu).
int32_t TurnLabel(int32_t kind, int32_t id, bool* pad_trigger) {
  *pad_trigger = false;
  switch (kind) {
    case 2:
      return id + 100;
    case 3:
      *pad_trigger = true;
      return id + 200;
    case 4:
      return 300;
    default:
      return id;
  }
}

}  // namespace

void ProgWorldController::GetLookDirections(int32_t chara, int32_t out[2]) {
  struct Look {
    int32_t chara, a, b;
  };
  static constexpr Look kLooks[] = {{1, 4, 2}, {4, 6, 4}, {7, 7, 7}, {10, 1, 1}, {12, 4, 6}, {14, 3, 7}};
  out[0] = out[1] = 0;
  for (const Look& look : kLooks) {
    if (look.chara == chara) {
      out[0] = look.a;
      out[1] = look.b;
    }
  }
}

void ProgWorldController::Clear() {
  state = go = ambient_state = ambient_timer = skip_control = 0;
  // Zero would name script slot 0: a turn ending before the first ambient
  // wait would set that slot's character back to its pose for nothing.
  ambient_chara = -1;
}

int32_t ProgWorldController::_Random(int32_t n) {
  return random_ != nullptr ? RandomSignedInt(random_, n) : RandomSignedInt(n);
}

void ProgWorldController::Step(ProgWorldManager& world, ProgWorldStory& story) {
  switch (state) {
    case kStateWaitField:
      if (world.IsFieldReady()) {
        story.ClearWaitMark();
        state = kStateWaitScript;
      }
      break;
    case kStateWaitScript:
      if (go == 1) state = kStateGiveControl;
      go = 0;
      break;
    case kStateGiveControl:
      if (skip_control == 0 && !world.IsBusy()) {
        if (ProgWorldChara* player = world.FindChara(kPlayerChara)) {
          player->StartPlayerControl();
          story.SetPadTrigger(1);
        }
      }
      skip_control = 0;
      state = kStatePlayer;
      break;
    case kStatePlayer:
      if (!world.IsBusy()) {
        const int32_t selection = world.GetSelection();
        int32_t kind = 0, id = 0;
        ProgWorldChara* player = nullptr;
        if (story.GetFlag(kSelectionFlag) != 0 && selection != -1) {
          story.SetPadTrigger(1);
          story.JumpToNumberedLabel(selection == kLabelSelectionQuit ? kLabelSelectionQuit : selection + 200);
          state = kStateWaitScript;
          ambient_state = kAmbientCancel;
        } else if ((player = world.FindChara(kPlayerChara)) != nullptr && player->TakeTurnResult(&kind, &id) != 0) {
          bool pad_trigger = false;
          const int32_t label = TurnLabel(kind, id, &pad_trigger);
          if (pad_trigger) story.SetPadTrigger(1);
          story.JumpToNumberedLabel(label);
          state = kStateWaitScript;
          ambient_state = kAmbientCancel;
        }
      }
      StepAmbient(world, story);
      break;
    default:
      break;
  }
}

void ProgWorldController::_ReturnToPose(ProgWorldManager& world, ProgWorldChara& chara,
                                        const ProgWorldStory::Pose& pose) {
  (void)world;
  switch (pose.mode) {
    case ProgWorldChara::kActionDirection:
      chara.PlayAnimDir(pose.animation, pose.target, 0);
      break;
    case ProgWorldChara::kActionFaceObject:
      chara.PlayAnimFaceObject(pose.animation, pose.target, 0);
      break;
    case ProgWorldChara::kActionFaceChara:
      chara.PlayAnimFaceChara(pose.animation, pose.target, 0);
      break;
    default:
      break;
  }
}

void ProgWorldController::StepAmbient(ProgWorldManager& world, ProgWorldStory& story) {
  auto field_chara = [&](int32_t slot) -> ProgWorldChara* {
    if (slot < 0 || slot >= kSlotCount) return nullptr;
    return world.FindChara(story.GetSlotChara(slot));
  };
  switch (ambient_state) {
    case kAmbientStart:
      ambient_timer = (_Random(3) + 2) * 60;
      ambient_chara = -1;
      ambient_state = kAmbientWait;
      break;
    case kAmbientWait: {
      if (--ambient_timer > 0) break;
      int32_t candidates[kSlotCount];
      int32_t count = 0;
      for (int32_t slot = 0; slot < kSlotCount; ++slot) {
        const int32_t chara = story.GetSlotChara(slot);
        if (chara < 1 || chara > 15) continue;
        if (story.GetSlotPose(slot).animation == kStillAnimation) continue;
        candidates[count++] = slot;
      }
      if (count == 0) {
        ambient_state = kAmbientStart;
        break;
      }
      ambient_chara = candidates[_Random(count - 1)];
      if (ProgWorldChara* chara = field_chara(ambient_chara)) {
        ambient_timer = (_Random(3) + 2) * 60;
        const int32_t action = story.GetSceneValue() == 0 ? _Random(3) : _Random(2);
        switch (action) {
          case 0:
            chara->PlayAnimDir(2, _Random(4), 0);
            break;
          case 1:
            chara->PlayAnimDir(3, _Random(4), 0);
            ambient_timer = 120;
            break;
          case 2: {
            int32_t looks[2];
            GetLookDirections(story.GetSlotChara(ambient_chara), looks);
            chara->PlayAnimDir(5, looks[_Random(1)], 0);
            break;
          }
          default:
            chara->PlayAnimDir(4, _Random(4), 0);
            break;
        }
      }
      ambient_state = kAmbientActing;
      break;
    }
    case kAmbientActing:
      if (--ambient_timer > 0) break;
      if (ProgWorldChara* chara = field_chara(ambient_chara)) {
        _ReturnToPose(world, *chara, story.GetSlotPose(ambient_chara));
      }
      ambient_state = kAmbientStart;
      break;
    case kAmbientCancel:
      if (ProgWorldChara* chara = field_chara(ambient_chara)) {
        const ProgWorldStory::Pose pose = story.GetSlotPose(ambient_chara);
        chara->PlayAnimDir(pose.animation, pose.target, 0);
      }
      ambient_state = kAmbientStart;
      break;
    default:
      break;
  }
}
