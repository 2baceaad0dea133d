// Every input check against one table of inputs: pad words, keys, mouse
// buttons and wheel; fresh or not, window inactive, confirm/cancel swapped.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "media/pad.h"
#include "media/pad_input_manager.h"
#include "platform/input_device.h"
#include "input_fakes.h"

namespace {

enum class Src { kPadPress, kPadHold, kPadRelease, kPadRepeat, kKeyPress, kKeyHold, kKeyRelease, kKeyRepeat,
                 kMousePress, kMouseHold, kMouseRelease, kWheel, kMoveX, kMoveY };

struct Input {
  Src src;
  int64_t value;  // a pad mask, a key number, mouse buttons or wheel notches
};

struct Frame {
  std::vector<Input> inputs;
  int32_t fresh = 1;
  int32_t active = 1;
  int32_t swap = 1;  // decide 0x40, cancel 0x20
  int32_t scheme = 1;
  const char* skill = nullptr;
};

// A plain function: the checks capture nothing, and a std::function per
// lambda made this table the costliest test file to compile.
using Check = int32_t (*)(const PadInputManager&);

struct Case {
  const char* check;
  Check run;
  Frame frame;
  int32_t expected;
};

#define CHECK0(name) #name, [](const PadInputManager& m) { return m.name(); }
#define CHECK1(name, arg) #name "(" #arg ")", [](const PadInputManager& m) { return m.name(arg); }

// Builds one frame's devices and asks the check.
int32_t Ask(const Case& c) {
  PadInputManager input;
  FakeMouse mouse;
  FakeOptions options;
  input.SetMouse(&mouse);
  input.SetOptions(&options);
  KtPad pad(0);
  pad.SetDecideMask(c.frame.swap != 0 ? 0x40 : 0x20);
  pad.SetCancelMask(c.frame.swap != 0 ? 0x20 : 0x40);
  options.move_control_type = c.frame.scheme;
  if (c.frame.skill != nullptr) options.skill = c.frame.skill;
  input.SetPad(&pad);
  uint32_t pad_before = 0, pad_now = 0;
  KtKeySet keys_before, keys_now;
  bool repeat = false, key_repeat = false;
  for (const Input& in : c.frame.inputs) {
    const uint32_t v = static_cast<uint32_t>(in.value);
    switch (in.src) {
      case Src::kPadRepeat: repeat = true; [[fallthrough]];
      case Src::kPadHold: pad_before |= v; pad_now |= v; break;
      case Src::kPadPress: pad_now |= v; break;
      case Src::kPadRelease: pad_before |= v; break;
      case Src::kKeyRepeat: key_repeat = true; [[fallthrough]];
      case Src::kKeyHold: keys_before.Set(v); keys_now.Set(v); break;
      case Src::kKeyPress: keys_now.Set(v); break;
      case Src::kKeyRelease: keys_before.Set(v); break;
      case Src::kMouseHold: mouse.held |= v; break;
      case Src::kMousePress: mouse.held |= v; mouse.pressed |= v; break;
      case Src::kMouseRelease: mouse.released |= v; break;
      case Src::kWheel: mouse.wheel = static_cast<int32_t>(in.value); break;
      case Src::kMoveX: mouse.delta_x = static_cast<float>(in.value); break;
      case Src::kMoveY: mouse.delta_y = static_cast<float>(in.value); break;
    }
  }
  // A repeat shows on the second frame of an unchanged hold.
  pad.SetRepeat(repeat ? 1 : 30, repeat ? 1 : 4);
  input.keyboard().SetRepeat(key_repeat ? 0 : 15, 2);
  platform::PadPoll poll;
  poll.connected = 1;
  poll.buttons = pad_before;
  pad.Update(1, poll);
  poll.buttons = pad_now;
  pad.Update(1, poll);
  // The frame before is read by a logic frame of its own.
  input.keyboard().Update(keys_before);
  input.MarkWindowFrameBegun();
  input.TakeWindowFrameFlag();
  input.keyboard().Update(keys_now);
  if (c.frame.fresh != 0) input.MarkWindowFrameBegun();
  input.TakeWindowFrameFlag();
  input.SetWindowFocusState(c.frame.active, 0);
  input.UpdateMouse(1'000'000);  // the mouse's motion of the frame (the first frame: as it came)
  return c.run(input);
}

Input PadPress(uint32_t m) { return {Src::kPadPress, m}; }
Input PadHold(uint32_t m) { return {Src::kPadHold, m}; }
Input PadRelease(uint32_t m) { return {Src::kPadRelease, m}; }
Input PadRepeat(uint32_t m) { return {Src::kPadRepeat, m}; }
Input KeyPress(int32_t k) { return {Src::kKeyPress, k}; }
Input KeyHold(int32_t k) { return {Src::kKeyHold, k}; }
Input KeyRelease(int32_t k) { return {Src::kKeyRelease, k}; }
Input KeyRepeat(int32_t k) { return {Src::kKeyRepeat, k}; }
Input MousePress(uint32_t b) { return {Src::kMousePress, b}; }
Input MouseHold(uint32_t b) { return {Src::kMouseHold, b}; }
Input MouseRelease(uint32_t b) { return {Src::kMouseRelease, b}; }
Input Wheel(int32_t n) { return {Src::kWheel, n}; }
Input MoveX(int32_t d) { return {Src::kMoveX, d}; }
Input MoveY(int32_t d) { return {Src::kMoveY, d}; }

Frame F(std::vector<Input> inputs) { return Frame{std::move(inputs)}; }
Frame Stale(std::vector<Input> inputs) { return Frame{std::move(inputs), 0}; }
Frame Inactive(std::vector<Input> inputs) { return Frame{std::move(inputs), 1, 0}; }
Frame Unswapped(std::vector<Input> inputs) { return Frame{std::move(inputs), 1, 1, 0}; }
Frame Scheme(int32_t scheme, std::vector<Input> inputs) { return Frame{std::move(inputs), 1, 1, 1, scheme}; }
Frame Skill(const char* skill, std::vector<Input> inputs) {
  return Frame{std::move(inputs), 1, 1, 1, 1, skill};
}

constexpr uint32_t L = kGameMouseLeft, R = kGameMouseRight, M = kGameMouseMiddle;
constexpr int32_t kKeyF = 16, kKeyHome = 106;

// clang-format off
const Case kCases[] = {
    // Decide: the mouse, then the keys of action 10 (or 34), then the pad's decide button.
    {CHECK1(IsDecideTrigger, 0), F({MousePress(L)}), 1},
    {CHECK1(IsDecideTrigger, 0), Stale({MousePress(L)}), 0},
    {CHECK1(IsDecideTrigger, 0), F({KeyPress(kGameKeyZ)}), 1},
    {CHECK1(IsDecideTrigger, 0), F({KeyPress(kGameKeyReturn)}), 0},
    {CHECK1(IsDecideTrigger, 1), F({KeyPress(kGameKeyReturn)}), 1},
    {CHECK1(IsDecideTrigger, 0), Stale({KeyPress(kGameKeyZ)}), 0},
    {CHECK1(IsDecideTrigger, 0), Inactive({KeyPress(kGameKeyZ)}), 0},
    {CHECK1(IsDecideTrigger, 0), Inactive({MousePress(L)}), 0},
    {CHECK1(IsDecideTrigger, 0), F({PadPress(0x40)}), 1},
    {CHECK1(IsDecideTrigger, 0), F({PadPress(0x20)}), 0},
    {CHECK1(IsDecideTrigger, 0), Unswapped({PadPress(0x20)}), 1},
    {CHECK1(IsDecideTrigger, 0), Unswapped({PadPress(0x40)}), 0},
    {CHECK1(IsDecideTrigger, 0), Unswapped({KeyPress(kGameKeyZ)}), 1},  // keys keep their meaning
    {CHECK1(IsDecideTrigger, 0), Stale({PadPress(0x40)}), 1},  // the pad is the logic thread's own
    {CHECK1(IsDecideTrigger, 0), Inactive({PadPress(0x40)}), 1},
    {CHECK1(IsDecideTrigger, 0), F({PadHold(0x40)}), 0},
    {CHECK0(IsAdvDecideTrigger), F({KeyPress(kGameKeyZ)}), 1},
    {CHECK0(IsAdvDecideTrigger), F({MousePress(L)}), 1},
    {CHECK0(IsAdvDecideTrigger), F({PadPress(0x40)}), 1},
    {CHECK0(IsAdvDecideHeld), Stale({MouseHold(L)}), 1},
    {CHECK0(IsAdvDecideHeld), Stale({KeyHold(kGameKeyReturn)}), 1},
    {CHECK0(IsAdvDecideHeld), Inactive({KeyHold(kGameKeyReturn)}), 0},
    {CHECK0(IsAdvDecideHeld), F({PadHold(0x40)}), 1},
    // Cancel.
    {CHECK0(IsCancelTrigger), F({KeyPress(kGameKeyEscape)}), 1},
    {CHECK0(IsCancelTrigger), F({KeyPress(kGameKeyR)}), 1},
    {CHECK0(IsCancelTrigger), F({MousePress(R)}), 0},
    {CHECK0(IsCancelTrigger), F({PadPress(0x20)}), 1},
    {CHECK0(IsCancelTrigger), Unswapped({PadPress(0x40)}), 1},
    {CHECK0(IsCancelHeld), F({KeyHold(kGameKeyLeftCtrl)}), 1},
    {CHECK0(IsCancelHeld), F({KeyHold(kGameKeyR)}), 0},  // circle's key is no message skip
    {CHECK0(IsCancelHeld), F({PadHold(0x20)}), 1},
    // Auto: R1, unless cancel or message skip is held.
    {CHECK0(IsAdvAutoTrigger), F({KeyPress(kGameKeyE)}), 1},
    {CHECK0(IsAdvAutoTrigger), F({PadPress(0x200)}), 1},
    {CHECK0(IsAdvAutoTrigger), F({PadPress(0x200), KeyHold(kGameKeyLeftCtrl)}), 0},
    {CHECK0(IsAdvAutoTrigger), F({PadPress(0x200), PadHold(0x20)}), 0},
    {CHECK0(IsAdvShowUiTrigger), Stale({MouseHold(L)}), 1},
    {CHECK0(IsAdvShowUiTrigger), F({PadPress(0x10)}), 1},
    {CHECK0(IsAdvShowUiTrigger), F({KeyPress(kGameKeyQ)}), 1},
    {CHECK0(IsAdvShowUiTrigger), F({PadPress(0x80)}), 0},
    {CHECK0(IsAdvHideUiTrigger), F({PadPress(0x100)}), 1},
    {CHECK0(IsSkipComboHeld), F({KeyHold(kGameKeyE), PadHold(0x20)}), 1},
    {CHECK0(IsSkipComboHeld), F({PadHold(0x200 | 0x20)}), 1},
    {CHECK0(IsSkipComboHeld), F({KeyHold(kGameKeyE), KeyHold(kGameKeyEscape)}), 0},  // cancel by pad only
    // Decide as a button: the keys of the decide button's action follow the swap.
    {CHECK0(IsDecideButtonTrigger), F({KeyPress(kGameKeyZ)}), 1},
    {CHECK0(IsDecideButtonTrigger), Unswapped({KeyPress(kGameKeyEscape)}), 1},
    {CHECK0(IsDecideButtonTrigger), Unswapped({KeyPress(kGameKeyZ)}), 0},
    {CHECK0(IsDecideButtonHeld), F({MouseHold(L)}), 1},
    {CHECK0(IsDecideButtonHeld), F({PadHold(0x40)}), 1},
    {CHECK0(IsReactionDecideTrigger), F({PadPress(0x10)}), 1},
    {CHECK0(IsReactionDecideTrigger), F({KeyPress(kGameKeyReturn)}), 1},  // triangle's key
    {CHECK0(IsReactionDecideTrigger), Stale({MouseHold(L)}), 1},
    {CHECK0(IsCancelButtonTrigger), F({KeyPress(kGameKeyX)}), 1},
    {CHECK0(IsCancelButtonTrigger), Unswapped({KeyPress(kGameKeyZ)}), 1},
    {CHECK0(IsRscCancelHeld), F({PadHold(0x20)}), 1},
    {CHECK0(IsDebateFastHeld), F({KeyHold(kGameKeyEscape)}), 1},
    {CHECK0(IsCancelOrWheelDownStreak), F({PadPress(0x20)}), 1},
    {CHECK0(IsUpOrCancelHeld), F({KeyHold(kGameKeyW)}), 1},
    {CHECK0(IsUpOrCancelHeld), F({PadHold(0x1)}), 0},  // up by key only
    {CHECK0(IsUpOrCancelTrigger), F({KeyPress(kGameKeyUpArrow)}), 1},
    {CHECK0(IsUpOrCancelTrigger), F({PadPress(0x20)}), 1},
    // Any key: any keyboard key, but only in a fresh frame and with input allowed.
    {CHECK0(IsAnyKeyTrigger), F({KeyPress(kKeyF)}), 1},
    {CHECK0(IsAnyKeyTrigger), Stale({KeyPress(kKeyF)}), 0},
    {CHECK0(IsAnyKeyTrigger), Inactive({KeyPress(kKeyF), PadPress(0x40)}), 0},
    {CHECK0(IsAnyKeyTrigger), F({MousePress(M)}), 1},
    {CHECK0(IsAnyKeyTrigger), Stale({MousePress(L)}), 0},
    {CHECK0(IsAnyKeyTrigger), F({PadPress(0x400000)}), 1},
    {CHECK0(IsAnyKeyTrigger), F({PadPress(0x1)}), 0},  // directions are no "any key"
    {CHECK0(IsAnyKeyTrigger), F({PadPress(0x100000)}), 0},
    // Triangle and square.
    {CHECK0(IsButtonYTrigger), F({MousePress(R)}), 1},
    {CHECK0(IsButtonYTrigger), F({KeyPress(kGameKeyReturn)}), 1},
    {CHECK0(IsRscButtonYTrigger), F({PadPress(0x10)}), 1},
    {CHECK0(IsRebuttalThrustTrigger), F({PadPress(0x80)}), 0},
    {CHECK0(IsButtonYOrWheelUpStreak), F({PadPress(0x10)}), 1},
    {CHECK0(IsButtonXTrigger), F({KeyPress(kGameKeyF1)}), 1},
    {CHECK0(IsRscButtonXTrigger), F({PadPress(0x80)}), 1},
    {CHECK0(IsButtonXHeld), F({PadHold(0x80)}), 1},
    {CHECK0(IsFireHeld), F({MouseHold(R)}), 1},
    {CHECK0(IsFireHeld), F({PadHold(0x10)}), 1},
    {CHECK0(IsFireRelease), F({MouseRelease(R)}), 1},
    {CHECK0(IsFireRelease), Stale({MouseRelease(R)}), 0},
    {CHECK0(IsFireRelease), F({KeyRelease(kGameKeyReturn)}), 1},
    {CHECK0(IsFireRelease), F({PadRelease(0x10)}), 1},
    // Silencer: held with a rapid-fire skill, pressed without.
    {CHECK0(IsSilencerInput), F({PadHold(0x40)}), 0},
    {CHECK0(IsSilencerInput), Skill("MACHINE_GUN", {PadHold(0x40)}), 1},
    {CHECK0(IsSilencerInput), Skill("GRENADE", {MouseHold(L)}), 1},
    {CHECK0(IsSilencerInput), F({MousePress(L)}), 1},
    // Shoulders, pages and lists.
    {CHECK0(IsPagePrevTrigger), F({KeyPress(kGameKeyQ)}), 1},
    {CHECK0(IsRscPagePrevTrigger), F({PadPress(0x100)}), 1},
    {CHECK0(IsPageNextTrigger), F({KeyPress(kGameKeySpace)}), 1},
    {CHECK0(IsRscPageNextTrigger), F({PadPress(0x200)}), 1},
    {CHECK0(IsPagePrevRepeat), F({PadRepeat(0x100)}), 1},
    {CHECK0(IsPageNextRepeat), F({PadRepeat(0x200)}), 1},
    {CHECK0(IsPageNextRepeat), F({PadHold(0x200)}), 0},
    {CHECK0(IsPagePrevRepeat), F({KeyRepeat(kGameKeyQ)}), 1},
    {CHECK0(IsListDownRepeat), F({KeyRepeat(kGameKeyS)}), 1},
    {CHECK0(IsDpadDownRepeat), Inactive({KeyRepeat(kGameKeyS)}), 0},
    {CHECK0(IsBulletListHeld), F({PadHold(0x100)}), 1},
    {CHECK0(IsBladeListHeld), F({KeyHold(kGameKeyQ)}), 1},
    {CHECK0(IsConcentrationHeld), F({KeyHold(kGameKeySpace)}), 1},
    {CHECK0(IsShouldersHeld), F({PadHold(0x100)}), 1},
    {CHECK0(IsShouldersHeld), F({KeyHold(kGameKeyE)}), 1},
    {CHECK0(IsMiddleOrR1Held), F({MouseHold(M)}), 1},
    {CHECK0(IsMiddleOrR1Held), F({PadHold(0x200)}), 1},
    {CHECK0(IsPauseTrigger), F({KeyPress(kGameKeyF3)}), 1},
    {CHECK0(IsPauseTrigger), F({PadPress(0x400000)}), 1},
    {CHECK0(IsHelpTrigger), F({PadPress(0x800000)}), 1},
    {CHECK0(IsDebateSkillTrigger), F({PadPress(0x1000000)}), 1},
    {CHECK0(IsBacklogTrigger), F({KeyPress(kGameKeyF2)}), 1},
    // Directions: D-pad and left stick; the wheel only when asked for.
    {CHECK1(IsUpTrigger, 0), F({PadPress(0x1000)}), 1},
    {CHECK1(IsUpTrigger, 0), F({KeyPress(kGameKeyW)}), 1},
    {CHECK1(IsUpTrigger, 0), F({Wheel(1)}), 0},
    {CHECK1(IsUpTrigger, 1), F({Wheel(1)}), 1},
    {CHECK1(IsUpTrigger, 1), Stale({Wheel(1)}), 0},
    {CHECK1(IsUpTrigger, 1), Inactive({Wheel(1)}), 0},
    {CHECK1(IsDownTrigger, 1), F({Wheel(-1)}), 1},
    {CHECK1(IsDownTrigger, 1), F({Wheel(1)}), 0},
    {CHECK1(IsDownTrigger, 0), F({PadPress(0x2)}), 1},
    {CHECK1(IsLeftTrigger, 1), F({Wheel(2)}), 1},
    {CHECK1(IsLeftTrigger, 0), F({KeyPress(kGameKeyLeftArrow)}), 1},
    {CHECK1(IsRightTrigger, 1), F({Wheel(-1)}), 1},
    {CHECK1(IsRightTrigger, 0), F({PadPress(0x8000)}), 1},
    {CHECK1(IsUpRepeat, 1), F({Wheel(1)}), 1},
    {CHECK1(IsUpRepeat, 0), F({PadRepeat(0x1)}), 1},
    {CHECK1(IsDownRepeat, 0), F({PadRepeat(0x2000)}), 1},
    {CHECK1(IsLeftRepeat, 0), F({PadRepeat(0x4)}), 1},
    {CHECK1(IsRightRepeat, 1), F({Wheel(-3)}), 1},
    {CHECK1(IsRightRepeat, 0), F({PadHold(0x8)}), 0},
    {CHECK1(IsRightRepeat, 0), F({KeyRepeat(kGameKeyD)}), 1},
    {CHECK1(IsRightRepeat, 0), Stale({KeyRepeat(kGameKeyD)}), 0},
    {CHECK1(IsRightRepeat, 0), F({KeyHold(kGameKeyD)}), 0},
    {CHECK1(IsUpRepeat, 0), F({KeyRepeat(kGameKeyUpArrow)}), 1},
    {CHECK0(IsUpHeld), F({KeyHold(kGameKeyUpArrow)}), 1},
    {CHECK0(IsDownHeld), F({PadHold(0x2000)}), 1},
    {CHECK0(IsRscLeftHeld), F({KeyHold(kGameKeyA)}), 1},
    {CHECK0(IsRscRightHeld), F({PadHold(0x8)}), 1},
    {CHECK0(IsDpadUpRepeat), F({PadRepeat(0x1)}), 1},
    {CHECK0(IsDpadUpRepeat), F({PadRepeat(0x1000)}), 0},  // the D-pad alone
    {CHECK0(IsDpadDownRepeat), F({PadRepeat(0x2)}), 1},
    {CHECK0(IsRightRepeatWheelUp), F({Wheel(1)}), 1},
    {CHECK0(IsRightRepeatWheelUp), F({PadRepeat(0x8)}), 1},
    {CHECK0(IsLeftRepeatWheelDown), F({Wheel(-1)}), 1},
    {CHECK0(IsDebateNextRepeat), F({Wheel(-1)}), 1},
    {CHECK0(IsRebuttalNextRepeat), F({PadRepeat(0x2)}), 1},
    {CHECK0(IsDebatePrevRepeat), F({Wheel(1)}), 1},
    {CHECK0(IsRebuttalPrevRepeat), F({PadRepeat(0x1)}), 1},
    {CHECK0(IsBulletListNextRepeat), F({PadRepeat(0x2000)}), 1},
    {CHECK0(IsBladeListNextRepeat), F({Wheel(-1)}), 1},
    {CHECK0(IsBulletListPrevRepeat), F({PadRepeat(0x1000)}), 1},
    {CHECK0(IsBladeListPrevRepeat), F({Wheel(1)}), 1},
    {CHECK0(IsListDownRepeat), F({PadRepeat(0x20000)}), 1},
    {CHECK0(IsListUpRepeat), F({PadRepeat(0x10000)}), 1},
    {CHECK0(IsListUpRepeat), F({Wheel(-1)}), 0},
    {CHECK0(IsScrollDownHeld), Stale({Wheel(-1)}), 1},  // no fresh needed
    {CHECK0(IsScrollUpHeld), F({PadHold(0x1)}), 1},
    {CHECK0(IsTriangleDownRepeat), F({PadRepeat(0x2)}), 0},
    {CHECK0(IsTriangleDownRepeat), F({PadHold(0x10), Wheel(-1)}), 1},
    {CHECK0(IsTriangleUpRepeat), F({MouseHold(R), Wheel(1)}), 1},
    {CHECK0(IsTriangleUpRepeat), F({KeyHold(kGameKeyReturn), PadRepeat(0x1)}), 1},
    {CHECK0(IsDragDownHeld), F({PadHold(0x2)}), 1},
    {CHECK0(IsDragUpHeld), F({KeyHold(kGameKeyW)}), 1},
    {CHECK0(IsDragLeftHeld), F({PadHold(0x4000)}), 1},
    {CHECK0(IsDragRightHeld), F({MouseHold(R)}), 0},  // held, but not moved
    {CHECK0(IsViewDownHeld), F({PadHold(0x20000)}), 1},
    {CHECK0(IsViewUpHeld), F({PadHold(0x1000)}), 0},  // the right stick only
    {CHECK0(IsDragDownHeld), F({MouseHold(L), MoveY(5)}), 1},
    {CHECK0(IsDragDownHeld), F({MouseHold(R), MoveY(4)}), 0},
    {CHECK0(IsDragUpHeld), F({MouseHold(R), MoveY(-5)}), 1},
    {CHECK0(IsDragLeftHeld), F({MouseHold(L), MoveX(-6)}), 1},
    {CHECK0(IsDragRightHeld), F({MouseHold(M), MoveX(9)}), 0},
    {CHECK0(IsDragRightHeld), F({MouseHold(R), MoveX(5)}), 1},
    {CHECK0(IsViewDownHeld), F({MouseHold(R), MoveY(5)}), 1},
    {CHECK0(IsViewUpHeld), Inactive({MouseHold(R), MoveY(-9)}), 0},
    {CHECK0(IsUpOrDecideHeld), F({PadHold(0x1)}), 1},
    {CHECK0(IsUpOrDecideHeld), F({KeyHold(kGameKeyZ)}), 1},
    {CHECK0(IsUpOrDecideTrigger), F({MousePress(L)}), 1},
    {CHECK0(IsUpOrDecideTrigger), F({PadPress(0x40)}), 1},
    // Exploration: dash and examine by movement scheme.
    {CHECK0(IsDashHeld), F({KeyHold(kGameKeyLeftShift)}), 1},
    {CHECK0(IsDashHeld), F({PadHold(0x100000)}), 1},
    {CHECK0(IsDashHeld), F({PadHold(0x20)}), 1},
    {CHECK0(IsMoveDashHeld), Scheme(0, {PadHold(0x100)}), 0},
    {CHECK0(IsMoveDashHeld), Scheme(1, {PadHold(0x100)}), 1},
    {CHECK0(IsMoveDashHeld), Scheme(2, {PadHold(0x100000)}), 0},
    {CHECK0(IsMoveDashHeld), Scheme(2, {KeyHold(kGameKeyLeftShift)}), 1},
    {CHECK0(IsExamineHeld), Scheme(0, {PadHold(0x200)}), 0},
    {CHECK0(IsExamineHeld), Scheme(1, {PadHold(0x200)}), 1},
    {CHECK0(IsExamineHeld), Scheme(2, {MouseHold(L)}), 1},
    {CHECK0(IsExamineTrigger), Scheme(0, {PadPress(0x40)}), 1},
    {CHECK0(IsExamineTrigger), Scheme(2, {PadPress(0x40)}), 0},
    // Push: W, S, A, D keys and triangle, square, cross, circle.
    {CHECK0(IsPushWTrigger), F({KeyPress(kGameKeyW)}), 1},
    {CHECK0(IsPushWTrigger), F({PadPress(0x10)}), 1},
    {CHECK0(IsPushSTrigger), F({PadPress(0x80)}), 1},
    {CHECK0(IsPushATrigger), F({PadPress(0x40)}), 1},
    {CHECK0(IsPushDTrigger), F({KeyPress(kGameKeyD)}), 1},
    {CHECK0(IsPushDTrigger), F({PadPress(0x40)}), 0},
    {CHECK0(IsAnyPushTrigger), F({PadPress(0x20)}), 1},
    {CHECK0(IsAnyPushTrigger), F({PadPress(0x1)}), 0},
    {CHECK0(IsPushWRelease), F({PadRelease(0x10)}), 1},
    {CHECK0(IsPushSRelease), F({PadRelease(0x80)}), 1},
    {CHECK0(IsPushARelease), F({PadRelease(0x40)}), 1},
    {CHECK0(IsPushDRelease), F({PadRelease(0x20)}), 1},
    {CHECK0(IsAnyPushRelease), F({KeyRelease(kGameKeyS)}), 1},
    // Stick turns: the shortcut keys.
    {CHECK0(IsLeftStickTurnCcw), F({KeyPress(kGameKeyW)}), 1},
    {CHECK0(IsLeftStickTurnCw), F({KeyPress(kGameKeyS)}), 1},
    {CHECK0(IsRightStickTurnCcw), F({KeyPress(kGameKeyA)}), 1},
    {CHECK0(IsRightStickTurnCw), F({KeyPress(kGameKeyD)}), 1},
    {CHECK0(IsRightStickTurnCw), F({PadPress(0x80000)}), 0},  // nothing settled
    // Wheel reads.
    {CHECK0(IsWheelDown), F({Wheel(-1)}), 1},
    {CHECK0(IsWheelDown), Stale({Wheel(-1)}), 0},
    {CHECK0(IsWheelUp), F({Wheel(1)}), 1},
    {CHECK0(IsWheelDownNow), Stale({Wheel(-1)}), 1},
    {CHECK0(IsWheelUpNow), Inactive({Wheel(1)}), 0},
    {CHECK0(GetMouseWheel), F({Wheel(-2)}), -2},
    {CHECK0(GetMouseWheel), Stale({Wheel(-2)}), 0},
    {CHECK0(GetWheelValue), Stale({Wheel(3)}), 3},
    // The generic forms.
    {"IsPadHeld(keys)", [](const PadInputManager& m) { return m.IsPadHeld(0x40, 1); }, F({KeyHold(kGameKeyZ)}), 1},
    {"IsPadHeld", [](const PadInputManager& m) { return m.IsPadHeld(0x40, 0); }, F({KeyHold(kGameKeyZ)}), 0},
    {"IsPadHeld(keys)", [](const PadInputManager& m) { return m.IsPadHeld(~0u, 1); }, F({KeyHold(kKeyHome)}), 0},
    {"IsPadTrigger", [](const PadInputManager& m) { return m.IsPadTrigger(0x4000, 0); }, F({PadPress(0x4000)}), 1},
    {"IsPadRelease(keys)", [](const PadInputManager& m) { return m.IsPadRelease(0x8, 1); },
     F({KeyRelease(kGameKeyRightArrow)}), 1},
    {"IsPadRepeat", [](const PadInputManager& m) { return m.IsPadRepeat(0x100, 0); }, F({PadRepeat(0x100)}), 1},
    {CHECK1(IsKeyActionHeld, 34), F({KeyHold(kGameKeyZ)}), 1},
    {CHECK1(IsKeyActionHeld, 35), F({KeyHold(kGameKeyZ)}), 0},  // no action past the table
    {CHECK1(IsKeyActionTrigger, -1), F({KeyPress(kGameKeyZ)}), 0},
    {CHECK1(IsKeyActionRelease, 13), F({KeyRelease(kGameKeyReturn)}), 1},
    {CHECK1(IsKeyActionRepeat, 36), F({KeyRepeat(kGameKeyZ)}), 0},
    {CHECK1(IsMousePressed, R), F({MousePress(R)}), 1},
    {CHECK1(IsMouseReleased, M), Stale({MouseRelease(M)}), 0},
    {"GetDecideMask", [](const PadInputManager& m) { return static_cast<int32_t>(m.GetDecideMask()); }, F({}), 0x40},
    {"GetCancelMask", [](const PadInputManager& m) { return static_cast<int32_t>(m.GetCancelMask()); },
     Unswapped({}), 0x40},
};
// clang-format on

TEST(PadInputChecksTest, EveryCheckAgainstOneTableOfInputs) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.check) + " case " + std::to_string(&c - kCases));
    EXPECT_EQ(Ask(c), c.expected);
  }
}

}  // namespace
