#include "trial_minigames/theory_arming_resource.h"

#include <cstdio>

#include "trial_minigames/theory_arming_host.h"

void TheoryArmingResource::RequestStage(int32_t stage_index) {
  stage_index_ = stage_index;
  _Request(kStage);
}

void TheoryArmingResource::_Request(int32_t package) {
  if (package < 0 || package >= kPackages) return;
  char* path = paths_[package];
  const char* word = host_.GetLanguageWord();
  switch (package) {
    case kFont19:
      std::snprintf(path, sizeof(paths_[0]), "trial_font/game_font19_%s.ktc", word);
      break;
    case kFont18:
      std::snprintf(path, sizeof(paths_[0]), "trial_font/game_font18_%s.ktc", word);
      break;
    case kFont29:
      std::snprintf(path, sizeof(paths_[0]), "trial_font/game_font29_%s.ktc", word);
      break;
    default:
      std::snprintf(path, sizeof(paths_[0]), "flash/trial/program/riron_stage%d/riron_stage%d.ktc", stage_index_ + 1,
                    stage_index_ + 1);
      break;
  }
  states_[package] = 1;
}

void TheoryArmingResource::Step() {
  for (int32_t p = 0; p < kPackages; ++p) {
    switch (states_[p]) {
      case 1:
        states_[p] = 2;
        break;
      case 2:
        if (!sent_[p]) host_.RequestPackage(paths_[p]);
        sent_[p] = true;
        states_[p] = 3;
        break;
      case 3:
        if (host_.IsPackageLoaded(paths_[p])) states_[p] = 4;
        break;
      case 4:
        states_[p] = 5;
        break;
      default:
        break;
    }
  }
}

bool TheoryArmingResource::IsReady(int32_t package) const {
  return package >= 0 && package < kPackages && states_[package] >= 4;
}

bool TheoryArmingResource::HasFailed() const {
  for (int32_t p = 0; p < kPackages; ++p) {
    if (sent_[p] && states_[p] == 3 && host_.IsPackageFailed(paths_[p])) return true;
  }
  return false;
}

const char* TheoryArmingResource::GetPath(int32_t package) const {
  return package >= 0 && package < kPackages ? paths_[package] : "";
}

void TheoryArmingResource::Release() {
  for (int32_t p = 0; p < kPackages; ++p) {
    if (sent_[p]) host_.ReleasePackage(paths_[p]);
    sent_[p] = false;
    states_[p] = 0;
  }
}
