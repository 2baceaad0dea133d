// The pad's reading of its device record (dead zones, direction bits, the
// frame's words, repeat, held frames) and the pad server's hand-over (device
// records, rescan, the inactive window).
#include <gtest/gtest.h>

#include <vector>

#include "media/media_install.h"
#include "media/pad.h"
#include "media/pad_server.h"
#include "platform/input_device.h"

namespace {

platform::PadPoll Reading(uint32_t buttons, float lx = 0, float ly = 0, float rx = 0, float ry = 0, float lt = 0,
                          float rt = 0) {
  platform::PadPoll poll;
  poll.connected = 1;
  poll.buttons = buttons;
  const float axes[] = {lx, ly, rx, ry, lt, rt};
  for (int32_t i = 0; i < platform::kPadRawAxisCount; ++i) poll.axes[i] = axes[i];
  return poll;
}

TEST(KtPadTest, SticksKeepTheirDirectionOutsideTheDeadZone) {
  const struct {
    const char* name;
    float x, y;           // raw left stick
    float out_x, out_y;   // processed
    float magnitude;
    uint32_t bits;
  } cases[] = {
      {"at rest", 0, 0, 0, 0, 0, 0},
      {"inside the dead zone", 0.25f, 0, 0, 0, 0, 0},
      {"diagonal inside", 0.17f, -0.17f, 0, 0, 0, 0},
      {"fully right", 1, 0, 1, 0, 1, 0x8000},
      {"fully up", 0, -1, 0, -1, 1, 0x1000},
      {"beyond the circle", 2, 0, 1, 0, 1, 0x8000},
      // 0.5 processed needs more than 0.625 raw.
      {"just short of the threshold", 0.625f, 0, 0.5f, 0, 0.5f, 0},
      {"just past it", 0.7f, 0, 0.6f, 0, 0.6f, 0x8000},
      {"down left", -0.8f, 0.6f, -0.8f, 0.6f, 1, 0x4000 | 0x2000},
      {"down left, short", -0.4f, 0.3f, -0.266667f, 0.2f, 0.333333f, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KtPad pad(0);
    pad.Update(1, Reading(0, c.x, c.y));
    EXPECT_NEAR(pad.GetAxis(kKtPadAxisLeftX), c.out_x, 1e-5);
    EXPECT_NEAR(pad.GetAxis(kKtPadAxisLeftY), c.out_y, 1e-5);
    EXPECT_NEAR(pad.GetAxis(kKtPadAxisLeftMagnitude), c.magnitude, 1e-5);
    EXPECT_EQ(pad.GetHeld(), c.bits);
    // The right stick follows the same rule with its own bits.
    KtPad right(0);
    right.Update(1, Reading(0, 0, 0, c.x, c.y));
    EXPECT_NEAR(right.GetAxis(kKtPadAxisRightX), c.out_x, 1e-5);
    EXPECT_NEAR(right.GetAxis(kKtPadAxisRightMagnitude), c.magnitude, 1e-5);
    EXPECT_EQ(right.GetHeld(), c.bits << 4);
  }
}

TEST(KtPadTest, TriggersAboveTheirDeadZoneSetL2AndR2) {
  const struct {
    float raw;
    float value;
    uint32_t bits;
  } cases[] = {{0, 0, 0}, {0.2f, 0, 0}, {0.21f, 0.0125f, 0xC00}, {0.6f, 0.5f, 0xC00}, {1, 1, 0xC00}};
  for (const auto& c : cases) {
    KtPad pad(0);
    pad.Update(1, Reading(0, 0, 0, 0, 0, c.raw, c.raw));
    EXPECT_NEAR(pad.GetAxis(kKtPadAxisLeftTrigger), c.value, 1e-5) << c.raw;
    EXPECT_NEAR(pad.GetAxis(kKtPadAxisRightTrigger), c.value, 1e-5) << c.raw;
    EXPECT_EQ(pad.GetHeld(), c.bits) << c.raw;
  }
  // A dead zone of 1 or more turns the axes off; a higher threshold keeps the bit back.
  KtPad pad(0);
  pad.SetTriggerDeadZone(1.0f);
  pad.SetStickDeadZone(1.0f);
  pad.Update(1, Reading(0, 1, 1, 1, 1, 1, 1));
  EXPECT_EQ(pad.GetHeld(), 0u);
  KtPad firm(0);
  firm.SetTriggerThreshold(0.5f);
  firm.Update(1, Reading(0, 0, 0, 0, 0, 0.5f, 0.7f));
  EXPECT_EQ(firm.GetHeld(), 0x800u);
}

// Frames on which a held mask shows in the repeat word: `presses` gives the
// held mask from each frame on.
std::vector<int32_t> RepeatFrames(KtPad& pad, const std::vector<std::pair<int32_t, uint32_t>>& presses, uint32_t mask,
                                  int32_t frames) {
  std::vector<int32_t> out;
  uint32_t held = 0;
  size_t next = 0;
  for (int32_t frame = 0; frame < frames; ++frame) {
    while (next < presses.size() && presses[next].first == frame) held = presses[next++].second;
    pad.Update(1, Reading(held));
    if (pad.IsRepeat(mask)) out.push_back(frame);
  }
  return out;
}

TEST(KtPadTest, RepeatShowsANewPressThenTheHeldMaskAfterTheDelay) {
  const struct {
    const char* name;
    int32_t delay, interval;  // 0: the pad's own
    std::vector<std::pair<int32_t, uint32_t>> presses;
    uint32_t mask;
    std::vector<int32_t> frames;
  } cases[] = {
      {"the game's pad 0", 30, 4, {{0, 0x40}}, 0x40, {0, 30, 34, 38, 42, 46, 50}},
      {"the other pads", 0, 0, {{0, 0x40}}, 0x40, {0, 15, 17, 19, 21, 23, 25, 27, 29, 31, 33, 35, 37, 39, 41, 43, 45, 47, 49, 51, 53}},
      // The second press shows alone on its frame, and restarts the delay for the pair.
      {"a second button (first)", 30, 4, {{0, 0x40}, {10, 0x42}}, 0x40, {0, 40, 44, 48, 52}},
      {"a second button (second)", 30, 4, {{0, 0x40}, {10, 0x42}}, 0x2, {10, 40, 44, 48, 52}},
      // Letting one go restarts the delay too, without a press.
      {"one let go", 30, 4, {{0, 0x42}, {20, 0x40}}, 0x40, {0, 50}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KtPad pad(1);
    if (c.delay != 0) pad.SetRepeat(c.delay, c.interval);
    EXPECT_EQ(RepeatFrames(pad, c.presses, c.mask, 54), c.frames);
  }
}

TEST(KtPadTest, FrameWordsAndHeldFramesFollowTheMask) {
  KtPad pad(0);
  pad.SetDecideMask(0x40);
  pad.SetCancelMask(0x20);
  const uint32_t masks[] = {0x40, 0x60, 0x60, 0x20, 0};
  const struct {
    uint32_t trigger, release;
    int32_t frames_40, frames_20;
    bool combo;
  } want[] = {{0x40, 0, 1, 0, false}, {0x20, 0, 2, 1, true}, {0, 0, 3, 2, false}, {0, 0x40, 0, 3, false},
              {0, 0x20, 0, 0, false}};
  for (int32_t frame = 0; frame < 5; ++frame) {
    SCOPED_TRACE(frame);
    pad.Update(1, Reading(masks[frame]));
    EXPECT_EQ(pad.GetTrigger(), want[frame].trigger);
    EXPECT_EQ(pad.GetRelease(), want[frame].release);
    EXPECT_EQ(pad.GetHeldFrames(6), want[frame].frames_40);
    EXPECT_EQ(pad.GetHeldFrames(5), want[frame].frames_20);
    EXPECT_EQ(pad.IsComboTrigger(0x60), want[frame].combo);
    EXPECT_EQ(pad.IsDecideHeld(), (masks[frame] & 0x40) != 0);
    EXPECT_EQ(pad.IsCancelHeld(), (masks[frame] & 0x20) != 0);
  }
  EXPECT_EQ(pad.GetHeldFrames(25), 0);
  // Not connected: everything at rest.
  EXPECT_EQ(pad.Update(0, Reading(0x40, 1, 1)), 0);
  EXPECT_EQ(pad.GetHeld(), 0u);
  EXPECT_EQ(pad.GetAxis(kKtPadAxisLeftMagnitude), 0.0f);
}

// A device whose four records the test sets.
class RecordDevice : public platform::NullInputDevice {
 public:
  void PollPads(platform::PadPoll (&pads)[platform::kPadRecordCount]) override {
    for (int32_t i = 0; i < platform::kPadRecordCount; ++i) pads[i] = records[i];
  }
  bool RescanPads() override {
    ++rescans;
    return rescan_answer;
  }
  int32_t GetPadKind(int32_t record) override { return kinds[record]; }
  platform::PadPoll records[platform::kPadRecordCount];
  int32_t kinds[platform::kPadRecordCount] = {};
  bool rescan_answer = true;
  int32_t rescans = 0;
};

class PadServerDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KtMediaSetInputDevice(&device_);
    for (int32_t i = 0; i < kKtPadCount; ++i) server_.SetPad(i, &pads_[i]);
  }
  void TearDown() override { KtMediaSetInputDevice(nullptr); }
  RecordDevice device_;
  KtPadServer server_;
  KtPad pads_[kKtPadCount] = {KtPad(0), KtPad(1), KtPad(2), KtPad(3)};
};

TEST_F(PadServerDeviceTest, EachPadReadsTheRecordOfItsIndex) {
  device_.records[1] = Reading(0x10);
  device_.records[3] = Reading(0x80, 0, 0, 0, 0, 1, 0);
  device_.kinds[1] = platform::kPadKindDualShock4;
  device_.kinds[3] = platform::kPadKindXInput;
  server_.Update();  // the first update looks for the pads
  EXPECT_EQ(device_.rescans, 1);
  const struct {
    int32_t connected, kind;
    uint32_t held;
  } want[] = {{0, 0, 0}, {1, 3, 0x10}, {0, 0, 0}, {1, 1, 0x480}};
  for (int32_t i = 0; i < kKtPadCount; ++i) {
    EXPECT_EQ(pads_[i].IsConnected(), want[i].connected) << i;
    EXPECT_EQ(pads_[i].GetKind(), want[i].kind) << i;
    EXPECT_EQ(pads_[i].GetHeld(), want[i].held) << i;
  }
}

TEST_F(PadServerDeviceTest, AFailedRescanStaysRequestedUntilOneSucceeds) {
  device_.rescan_answer = false;
  server_.Update();
  server_.Update();
  EXPECT_EQ(device_.rescans, 2);
  EXPECT_EQ(server_.rescan_requested(), 1);
  EXPECT_EQ(server_.rescan_failed(), 1);
  device_.rescan_answer = true;
  device_.kinds[0] = platform::kPadKindOther;
  server_.Update();
  EXPECT_EQ(server_.rescan_requested(), 0);
  EXPECT_EQ(server_.rescan_failed(), 0);
  EXPECT_EQ(pads_[0].GetKind(), platform::kPadKindOther);
  server_.Update();  // nothing asked: no rescan
  EXPECT_EQ(device_.rescans, 3);
  server_.RequestRescan();  // a device came or went
  server_.Update();
  EXPECT_EQ(device_.rescans, 4);
}

// While the window is inactive pads read connected and at rest; a button held
// across the activation arrives as a press on the first active frame.
TEST_F(PadServerDeviceTest, AnInactiveWindowNeutralisesThePads) {
  device_.records[0] = Reading(0x40, 1, 0);
  const struct {
    int32_t focus;
    int32_t connected, suppressed;
    uint32_t held, trigger;
  } frames[] = {
      {1, 1, 0, 0x40 | 0x8000, 0x40 | 0x8000},
      {0, 1, 1, 0, 0},
      {0, 1, 1, 0, 0},
      {1, 1, 0, 0x40 | 0x8000, 0x40 | 0x8000},
      {1, 1, 0, 0x40 | 0x8000, 0},
  };
  int32_t frame = 0;
  for (const auto& f : frames) {
    SCOPED_TRACE(frame++);
    server_.SetFocus(f.focus);
    server_.Update();
    EXPECT_EQ(pads_[0].IsConnected(), f.connected);
    EXPECT_EQ(pads_[0].suppressed(), f.suppressed);
    EXPECT_EQ(pads_[0].GetHeld(), f.held);
    EXPECT_EQ(pads_[0].GetTrigger(), f.trigger);
    EXPECT_EQ(pads_[0].GetAxis(kKtPadAxisLeftX), f.held != 0 ? 1.0f : 0.0f);
  }
}

}  // namespace
