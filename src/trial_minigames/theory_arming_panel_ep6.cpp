#include "trial_minigames/theory_arming_panel_ep6.h"

#include <cstdio>

#include "trial_minigames/theory_arming_flash_set.h"
#include "trial_minigames/theory_arming_host.h"
#include "trial_minigames/theory_arming_tables.h"

namespace {
enum Column : int32_t { kGroup = 1, kX = 2, kY = 3, kZ = 4, kRotX = 5, kRotY = 6, kRotZ = 7, kScaleX = 8,
                        kScaleY = 9, kScaleZ = 10 };
}  // namespace

TheoryArmingPanelEp6::~TheoryArmingPanelEp6() { Release(); }

void TheoryArmingPanelEp6::Update(const TheoryPanelEp6Table& table) {
  switch (state_) {
    case kLoading:
      if (library_ < 0) library_ = flash_.Load(kLibrary, -1, kPriority);
      // A library that cannot be had leaves the panels undrawn.
      if (library_ < 0 || flash_.IsLoaded(library_)) state_ = kCreating;
      break;
    case kCreating:
      for (int32_t i = 0; i < kPanels; ++i) {
        Panel& panel = panels_[i];
        char label[16];
        std::snprintf(label, sizeof(label), "PANEL%03d", i);
        const DataTableRow row = table.FindRow(label);
        panel.group = row.GetS16(kGroup);
        panel.position[0] = row.GetF32(kX);
        panel.position[1] = row.GetF32(kY);
        panel.position[2] = row.GetF32(kZ);
        panel.rotation[0] = row.GetF32(kRotX);
        panel.rotation[1] = row.GetF32(kRotY);
        panel.rotation[2] = row.GetF32(kRotZ);
        // A panel without its row keeps the size of 1 rather than vanishing at 0.
        panel.scale[0] = row.IsValid() ? row.GetF32(kScaleX) : 1.0f;
        panel.scale[1] = row.IsValid() ? row.GetF32(kScaleY) : 1.0f;
        panel.scale[2] = row.IsValid() ? row.GetF32(kScaleZ) : 1.0f;
        if (library_ >= 0 && panel.instance < 0) {
          panel.instance = flash_.CreateInstance(library_, kInstanceLayer, kPriority);
        }
        if (panel.instance >= 0) flash_.Place3d(panel.instance, panel.position, panel.rotation, panel.scale);
      }
      state_ = kReady;
      break;
    default:
      break;
  }
}

void TheoryArmingPanelEp6::Show() {
  if (state_ != kReady) return;
  _PlayAll("fl_in");
  state_ = kShown;
}

void TheoryArmingPanelEp6::Break(int32_t section) {
  const char* const kLabels[] = {"fl_in_1", "fl_in_2", "fl_in_3", "fl_in_4"};
  host_.PlaySe("Q7_SE_554");
  _PlayAll(section >= 0 && section < 4 ? kLabels[section] : kLabels[3]);
}

void TheoryArmingPanelEp6::Final() {
  host_.PlaySe("Q7_SE_555");
  _PlayAll("fl_in_4");
}

void TheoryArmingPanelEp6::Release() {
  for (Panel& panel : panels_) {
    if (panel.instance >= 0) flash_.Release(panel.instance);
    panel.instance = -1;
  }
  if (library_ >= 0) flash_.Release(library_);
  library_ = -1;
  if (state_ != kIdle) state_ = kReleased;
}

void TheoryArmingPanelEp6::_PlayAll(const char* label) {
  for (const Panel& panel : panels_) {
    if (panel.instance >= 0) flash_.Play(panel.instance, label);
  }
}
