#include "script/wrd_explore_pointer.h"

#include <algorithm>

#include "adventure/adv_ui_manager.h"
#include "world/characters/camera_manager.h"
#include "world/objects/obj_model.h"
#include "world/exploration/tansaku_manager.h"

namespace {

constexpr int32_t kKindObject = 2;
// The camera starts at its highest pitch: it can turn down, left and right.
constexpr int32_t kArrowsUp = 0, kArrowsDown = 1, kArrowsLeft = 1, kArrowsRight = 1;
// A HUD whose packages cannot load never ends its decided marks; the
// investigation goes on after this many frames rather than hold exploration.
constexpr int32_t kMarkFrames = 180;
// The cursor with nothing to point at: the screen's middle.
constexpr float kMiddle[2] = {960.0f, 540.0f};

}  // namespace

void WrdExplorePointer::_Gather(ObjModelManager& objects, const TansakuManager& tansaku, const GameCamera& camera) {
  count_ = 0;
  for (int32_t slot = 0; slot < ObjModelManager::kSlotCount && count_ < kMaxObjects; ++slot) {
    const ObjModel* model = objects.GetSlot(slot);
    if (model == nullptr || !model->IsActive() || model->IsReleasing() || model->shown == 0) continue;
    Seen seen{model->GetObjectId(), 0.0f, 0.0f};
    if (!tansaku.ProjectObject(seen.id, camera, &seen.x, &seen.y)) continue;
    objects_[count_++] = seen;
  }
  // Left and right move the cursor the way they read on the screen.
  std::stable_sort(objects_, objects_ + count_, [](const Seen& a, const Seen& b) {
    return a.x != b.x ? a.x < b.x : a.id < b.id;
  });
  cursor_ = 0;
  spot_[0] = count_ > 0 ? objects_[0].x : kMiddle[0];
  spot_[1] = count_ > 0 ? objects_[0].y : kMiddle[1];
}

void WrdExplorePointer::_Follow(const TansakuManager& tansaku, const GameCamera& camera) {
  if (count_ <= 0) return;
  Seen& seen = objects_[cursor_];
  if (tansaku.ProjectObject(seen.id, camera, &seen.x, &seen.y)) {
    spot_[0] = seen.x;
    spot_[1] = seen.y;
  }
}

void WrdExplorePointer::_Point(AdvUiManager& hud, TansakuManager& tansaku) const {
  const int32_t object = GetPointedObject();
  hud.SetTargetInfo(AdvFieldHud::kSearching, spot_[0], spot_[1], object >= 0 ? 1 : 0, kKindObject, object);
  tansaku.SetPointed(object >= 0 ? TansakuManager::kEventObject : -1, object);
}

WrdExplorePointer::Step WrdExplorePointer::Update(const Input& input, AdvUiManager& hud, TansakuManager& tansaku,
                                                  ObjModelManager& objects, const GameCamera& camera) {
  switch (phase_) {
    case kGather:
      _Gather(objects, tansaku, camera);
      // The line before exploration leaves with its window; the guide line comes in.
      if (hud.GetMessageWindow().IsOpen()) hud.PlayMessageWindowLabel("fl_out");
      hud.ShowGuide(1);
      hud.SetCameraArrows(1, kArrowsUp, kArrowsDown, kArrowsLeft, kArrowsRight);
      _Point(hud, tansaku);
      phase_ = kPointing;
      return count_ > 0 ? kPointed : kNothing;
    case kPointing:
      // Nothing was in sight: the camera may have brought something in since.
      if (count_ == 0) {
        _Gather(objects, tansaku, camera);
        if (count_ > 0) {
          _Point(hud, tansaku);
          return kPointed;
        }
      }
      if ((input.left || input.right) && count_ > 1) {
        cursor_ = input.left ? (cursor_ + count_ - 1) % count_ : (cursor_ + 1) % count_;
        _Follow(tansaku, camera);
        _Point(hud, tansaku);
        return kPointed;
      }
      _Follow(tansaku, camera);
      if (input.decide && count_ > 0) {
        const int32_t object = GetPointedObject();
        medals_found_ = hud.ShowMedalGet(object, spot_[0], spot_[1]);
        hud.SetTargetInfo(AdvFieldHud::kDecided, spot_[0], spot_[1], 1, kKindObject, object);
        mark_frames_ = 0;
        phase_ = kDeciding;
        return kInvestigated;
      }
      _Point(hud, tansaku);
      return kNothing;
    default: {
      const bool medal_shown = hud.GetFieldHud().GetSlotState(AdvFieldHud::kSlotMedalGet) == AdvFieldHud::kOneShot;
      if ((hud.IsTargetBusy() != 0 || medal_shown) && ++mark_frames_ < kMarkFrames) return kNothing;
      hud.ShowGuide(0);
      tansaku.PostEvent(TansakuManager::kEventObject, GetPointedObject(), 0);
      phase_ = kGather;
      return kPosted;
    }
  }
}
