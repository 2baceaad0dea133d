#pragma once
// The panel of the second story line's top menu: a task under the task root
// that draws the three entries in its phase-3 hook (the cursor's entry white,
// the others grey). Its fields change only through the commands the menu posts.
#include <cstdint>
#include <vector>

#include "kernel/task.h"

class VodezaTopMenuPanel : public KtTask {
 public:
  static constexpr const char* kLabels[3] = {"New game", "Continue", "Back to the title"};
  static constexpr float kFirstRowY = 620.0f;
  static constexpr float kRowPitch = 64.0f;
  static constexpr float kRowHeight = 44.0f;

  struct Line {
    const char* text;
    float y;
    uint32_t color;
  };

  explicit VodezaTopMenuPanel(KtTask* parent) : KtTask(parent, "VodezaTopMenuTask") {}

  int32_t visible = 0;
  int32_t cursor = 0;

  // What the panel shows now (none while hidden).
  std::vector<Line> Lines() const;

  using KtTask::PrePhase3;
  void PrePhase3() override;
};

// Window thread: the panel the menu posted (null before its creation and after its removal).
VodezaTopMenuPanel* GetVodezaTopMenuPanel();
