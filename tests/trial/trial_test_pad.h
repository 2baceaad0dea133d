#pragma once
// Scripted pad input for the trial's tests: pad 0 with the frame's buttons
// and left stick, read by a PadInputManager of the test's own.
#include <cstdint>

#include "media/pad.h"
#include "media/pad_input_manager.h"
#include "platform/input_device.h"
#include "save/save_skills.h"

namespace q7test {

// The input options of the game: the rapid-fire skills come from the save.
class SaveSkillOptions final : public GameInputOptions {
 public:
  int32_t IsSkillEquipped(const char* label) const override { return SaveSkills::IsSkillEquipped(label); }
};

class TrialTestPad {
 public:
  // Pad buttons the debates read.
  static constexpr uint32_t kSilencer = 0x20;  // decide
  static constexpr uint32_t kFire = 0x10;      // triangle
  static constexpr uint32_t kFast = 0x40;      // cancel
  static constexpr uint32_t kList = 0x100;     // L1
  static constexpr uint32_t kConcentrate = 0x200;  // R1
  static constexpr uint32_t kSkill = 0x800000;  // back

  TrialTestPad() {
    pad_.SetConnected(1);
    input_.SetPad(&pad_);
    input_.SetOptions(&options_);
  }
  // The next frame's buttons held and the left stick (-1..1).
  void Set(uint32_t buttons, float stick_x = 0.0f, float stick_y = 0.0f) {
    platform::PadPoll poll;
    poll.connected = 1;
    poll.buttons = buttons;
    poll.axes[0] = stick_x;
    poll.axes[1] = stick_y;
    pad_.Update(1, poll);
  }
  const PadInputManager& input() const { return input_; }

 private:
  KtPad pad_{0};
  SaveSkillOptions options_;
  PadInputManager input_;
};

}  // namespace q7test
