#include "script/wrd_explore_pointer.h"

#include <algorithm>

#include "adventure/adv_ui_manager.h"
#include "world/obj_model.h"
#include "world/tansaku_manager.h"

namespace {

constexpr int32_t kKindObject = 2;
// The camera starts at its highest pitch: it can turn down, left and right.
constexpr int32_t kArrowsUp = 0, kArrowsDown = 1, kArrowsLeft = 1, kArrowsRight = 1;
// A HUD whose packages cannot load never ends its decided marks; the
// investigation goes on after this many frames rather than hold exploration.
constexpr int32_t kMarkFrames = 180;

}  // namespace

float WrdExplorePointer::GetSpotX() const {
  if (count_ <= 0) return kScreenWidth / 2;
  return kScreenWidth * static_cast<float>(cursor_ + 1) / static_cast<float>(count_ + 1);
}

void WrdExplorePointer::_Gather(ObjModelManager& objects) {
  count_ = 0;
  for (int32_t slot = 0; slot < ObjModelManager::kSlotCount && count_ < kMaxObjects; ++slot) {
    const ObjModel* model = objects.GetSlot(slot);
    if (model == nullptr || !model->IsActive() || model->IsReleasing() || model->shown == 0) continue;
    objects_[count_++] = model->GetObjectId();
  }
  std::sort(objects_, objects_ + count_);
  cursor_ = 0;
}

void WrdExplorePointer::_Point(AdvUiManager& hud, TansakuManager& tansaku) const {
  const int32_t object = GetPointedObject();
  hud.SetTargetInfo(AdvFieldHud::kSearching, GetSpotX(), kSpotY, object >= 0 ? 1 : 0, kKindObject, object);
  tansaku.SetPointed(object >= 0 ? TansakuManager::kEventObject : -1, object);
}

WrdExplorePointer::Step WrdExplorePointer::Update(const Input& input, AdvUiManager& hud, TansakuManager& tansaku,
                                                  ObjModelManager& objects) {
  switch (phase_) {
    case kGather:
      _Gather(objects);
      // The line before exploration leaves with its window; the guide line comes in.
      if (hud.GetMessageWindow().IsOpen()) hud.PlayMessageWindowLabel("fl_out");
      hud.ShowGuide(1);
      hud.SetCameraArrows(1, kArrowsUp, kArrowsDown, kArrowsLeft, kArrowsRight);
      _Point(hud, tansaku);
      phase_ = kPointing;
      return count_ > 0 ? kPointed : kNothing;
    case kPointing:
      if ((input.left || input.right) && count_ > 1) {
        cursor_ = input.left ? (cursor_ + count_ - 1) % count_ : (cursor_ + 1) % count_;
        _Point(hud, tansaku);
        return kPointed;
      }
      if (input.decide && count_ > 0) {
        const int32_t object = GetPointedObject();
        medals_found_ = hud.ShowMedalGet(object, GetSpotX(), kSpotY);
        hud.SetTargetInfo(AdvFieldHud::kDecided, GetSpotX(), kSpotY, 1, kKindObject, object);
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
