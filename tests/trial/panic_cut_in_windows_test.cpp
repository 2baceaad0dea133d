// The panic debate's cut-in windows: one package and two copies, each
// window's in-label, text and voice, the quiet second counted only while no
// voice plays, then the out-labels and the release.
#include "trial/panic_cut_in_windows.h"

#include <gtest/gtest.h>

#include "support/recording_flash_slots.h"
#include "trial/trial_sound_calls.h"

namespace {

class PanicWindowVoices final : public TrialSoundCalls {
 public:
  int32_t PlayVoice(const char*, float) override { return ++played; }
  bool IsVoicePlaying() const override { return playing; }
  int32_t played = 0;
  bool playing = false;
};

struct PanicWindowRig {
  const float positions[3][2] = {{100, 200}, {900, 300}, {1500, 700}};
  const char16_t* texts[3] = {u"one", u"two", u"three"};
  const char* ins[3] = {"fl_in_1", "fl_in_2", "fl_in_3"};
  const char* outs[3] = {"fl_out_1", "fl_out_2", "fl_out_3"};
  const char* voices[3] = {"V_A", "V_B", "V_C"};
  PanicCutInWindows windows;
  RecordingFlashSlots flash;
  PanicWindowVoices sound;
  void Start() { windows.Start({positions, texts, ins, outs, voices}); }
  int32_t FramesToState(int32_t state) {
    for (int32_t i = 1; i <= 200; ++i) {
      windows.Update(flash, sound);
      if (windows.GetState() == state) return i;
    }
    return -1;
  }
};

TEST(PanicCutInWindowsTest, ThreeWindowsFromOnePackageSpeakAndLeave) {
  PanicWindowRig rig;
  rig.Start();
  EXPECT_EQ(rig.windows.IsFinished(), 0);
  ASSERT_GT(rig.FramesToState(2), 0);
  EXPECT_EQ(rig.flash.CountCalls("Load flash/trial/t_panic_in_window.ktc"), 1);
  EXPECT_EQ(rig.flash.CountCalls("CreateInstance 0 eFLASH_WINDOW1_COPY"), 2);
  EXPECT_EQ(rig.flash.CountCalls("SetDictionaryText"), 3);
  EXPECT_EQ(rig.sound.played, 3);
  EXPECT_EQ(rig.FramesToState(3), 60);
  EXPECT_EQ(rig.flash.CountCalls("GotoLabelName 2 fl_out_3"), 1);
  EXPECT_EQ(rig.FramesToState(0), 1);
  EXPECT_EQ(rig.windows.IsFinished(), 1);
  EXPECT_EQ(rig.flash.CountCalls("Release"), 3);
}

TEST(PanicCutInWindowsTest, AVoiceThatStartsLateHoldsTheQuietSecond) {
  PanicWindowRig rig;
  rig.Start();
  ASSERT_GT(rig.FramesToState(2), 0);
  for (int32_t i = 0; i < 30; ++i) rig.windows.Update(rig.flash, rig.sound);
  rig.sound.playing = true;
  for (int32_t i = 0; i < 100; ++i) rig.windows.Update(rig.flash, rig.sound);
  EXPECT_EQ(rig.windows.GetState(), 2);
  rig.sound.playing = false;
  EXPECT_EQ(rig.FramesToState(3), 30) << "counting resumes where it stopped";
}

TEST(PanicCutInWindowsTest, EveryWindowAppearsWithTheSameLabel) {
  PanicWindowRig rig;
  rig.ins[1] = rig.ins[2] = "fl_in";
  rig.Start();
  ASSERT_GT(rig.FramesToState(2), 0);
  EXPECT_EQ(rig.flash.CountCalls("GotoLabelName"), 3);
  EXPECT_EQ(rig.flash.CountCalls("SetDictionaryText"), 1) << "a plain in-label leaves the window without text";
}

}  // namespace
