// The story's picture layers against recorded flash calls and picture
// packages: backgrounds (a program picture, view 0's capture, none), the two
// cut-ins sharing one flash, the truth bullet, the album's cross-fade, the
// change effect, and what holds the story or ends it.
#include "adventure/adv_picture_layers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "adventure/adv_pictures.h"
#include "adventure/adv_program_layers.h"
#include "support/recording_flash_slots.h"

namespace {

class PictureLayersPictures : public AdvPictures {
 public:
  std::vector<std::string> requests, shown, released;
  std::set<std::string> missing, loading;
  int32_t Request(const char* path) override {
    requests.push_back(path);
    return static_cast<int32_t>(requests.size()) - 1;
  }
  int32_t GetState(int32_t handle) const override {
    const std::string& path = requests[static_cast<size_t>(handle)];
    return missing.count(path) != 0 ? kMissing : loading.count(path) != 0 ? kLoading : kLoaded;
  }
  void ShowOnChild(int32_t handle, const char*, int32_t slot, const char* child) override {
    shown.push_back(std::to_string(slot) + " " + child + " " + requests[static_cast<size_t>(handle)]);
  }
  void ShowAsTexture(int32_t handle, int32_t slot, int32_t index) override {
    shown.push_back(std::to_string(slot) + " #" + std::to_string(index) + " " + requests[static_cast<size_t>(handle)]);
  }
  void Release(int32_t handle) override { released.push_back(requests[static_cast<size_t>(handle)]); }
  bool Shows(const std::string& line) const {
    for (const std::string& s : shown)
      if (s == line) return true;
    return false;
  }
};

class PictureLayersStory : public AdvProgramStory {
 public:
  std::map<int32_t, std::string> names[3];
  bool capture = true;
  int32_t album = -1, album_layer = 2;
  std::vector<std::string> sounds;
  const char* PictureName(int32_t kind, int32_t id) const override {
    const auto found = names[kind].find(id);
    return found != names[kind].end() ? found->second.c_str() : nullptr;
  }
  bool HasViewCapture() const override { return capture; }
  void PlaySe(const char* cue, float) override { sounds.push_back(cue); }
  int32_t AlbumPicture() const override { return album; }
  int32_t AlbumLayer() const override { return album_layer; }
};

class PictureLayersTest : public ::testing::Test {
 protected:
  void Frames(int32_t n) {
    for (int32_t i = 0; i < n; ++i) layers.Update();
  }
  RecordingFlashSlots flash;
  PictureLayersPictures pictures;
  PictureLayersStory story;
  AdvPictureLayers layers{flash, pictures, story};
};

TEST_F(PictureLayersTest, ABackgroundShowsItsPictureOrTheCaptureOrNothing) {
  struct Case {
    int32_t id;
    const char* name;     // its "BG" row
    const char* package;  // the picture requested, "" none
    const char* texture;  // the call that puts it on the layer
  } const cases[] = {
      {7, "bg_270", "flash/common/program/bg_data/bg_270_US.ktc", ""},     // listed: the language variant
      {8, "bg_270_01", "flash/common/program/bg_data/bg_270_01.ktc", ""},  // only an exact name is
      {1000, "", "", "SetTextureRemap 0 0 4 -1"},
      {1001, "", "", "SetTextureRemap 0 0 1 0"},
  };
  for (const Case& c : cases) {
    RecordingFlashSlots slots;
    PictureLayersPictures packages;
    PictureLayersStory s;
    s.names[AdvProgramStory::kBackgroundName][c.id] = c.name;
    AdvPictureLayers l(slots, packages, s);
    l.SetBackground(1, "fl_in", c.id, 450, 2);
    EXPECT_FALSE(l.IsIdle());
    for (int32_t i = 0; i < 3; ++i) l.Update();
    EXPECT_TRUE(slots.HasCall("Load flash/common/common_bg.ktc 5 -1")) << c.id;
    if (c.package[0] != '\0') {
      ASSERT_EQ(packages.requests.size(), 1u) << c.id;
      EXPECT_EQ(packages.requests[0], c.package);
      EXPECT_TRUE(packages.Shows(std::string("0 #0 ") + c.package)) << c.id;
      EXPECT_TRUE(slots.HasCall("SetLayer 0 2")) << c.id;
    } else {
      EXPECT_TRUE(packages.requests.empty()) << c.id;
      EXPECT_TRUE(slots.HasCall(c.texture)) << c.id;
    }
    for (const char* line : {"SetPriority 0 450", "SetActive 0 1", "GotoLabelName 0 fl_in 1", "SetPosition 0 0 -4"})
      EXPECT_TRUE(slots.HasCall(line)) << c.id << ": " << line;
    l.Update();
    EXPECT_TRUE(l.AreBackgroundsDone()) << c.id;
    EXPECT_TRUE(l.IsIdle()) << c.id;
  }
}

TEST_F(PictureLayersTest, TheCaptureBackgroundWaitsForViewZerosCapture) {
  story.capture = false;
  layers.SetBackground(0, "fl_in", 1000, 400, 0);
  Frames(5);
  EXPECT_FALSE(layers.IsIdle());
  EXPECT_EQ(flash.CountCalls("SetTextureRemap"), 0);
  story.capture = true;
  Frames(2);
  EXPECT_TRUE(flash.HasCall("SetTextureRemap 0 0 4 -1"));
}

TEST_F(PictureLayersTest, ABackgroundGoesOutAndGivesItsFlashAndPictureBack) {
  story.names[AdvProgramStory::kBackgroundName][3] = "bg_dorm";
  layers.SetBackground(0, "fl_in", 3, 400, 0);
  Frames(4);
  flash.playing = {0};
  layers.SetBackground(0, "fl_out", 3, 400, 0);
  EXPECT_TRUE(flash.HasCall("GotoLabelName 0 fl_out 1"));
  Frames(2);
  EXPECT_FALSE(flash.HasCall("Release 0"));
  flash.playing.clear();
  Frames(2);
  EXPECT_TRUE(flash.HasCall("Release 0"));
  EXPECT_EQ(pictures.released, std::vector<std::string>{"flash/common/program/bg_data/bg_dorm.ktc"});
  EXPECT_EQ(layers.GetBackground(0).id, -1);
}

TEST_F(PictureLayersTest, CutInsComeInByTheirEntryAndGoOutOnlyOnceIn) {
  story.names[AdvProgramStory::kCutInName][4] = "cut_5_14_gull";
  EXPECT_EQ(layers.SetCutIn(0, 4, "fl_in_r"), 1);
  EXPECT_EQ(layers.SetCutIn(0, 4, "fl_out"), 0);  // not in yet: the story waits
  EXPECT_EQ(layers.SetCutIn(0, 4, "fl_load"), 1);
  Frames(3);
  EXPECT_EQ(pictures.requests[0], "flash/common/program/cutin/cut_5_14_gull_US.ktc");  // the key anywhere
  EXPECT_TRUE(pictures.Shows("0 #0 flash/common/program/cutin/cut_5_14_gull_US.ktc"));
  EXPECT_TRUE(flash.HasCall("GotoLabelName 0 fl_in_r 1"));
  EXPECT_TRUE(flash.HasCall("SetPriority 0 3500"));
  const size_t calls = flash.Calls().size();
  EXPECT_EQ(layers.SetCutIn(0, 4, "fl_in"), 1);  // the same one again changes nothing
  EXPECT_EQ(flash.Calls().size(), calls);
  EXPECT_EQ(layers.SetCutIn(0, 4, "fl_out"), 1);
  EXPECT_EQ(layers.GetLayer(AdvPictureLayers::kCutIn0).state, AdvPictureLayers::kOut);
  Frames(2);
  EXPECT_TRUE(flash.HasCall("Release 0"));
  EXPECT_EQ(layers.GetCutIn(0).id, -1);
}

TEST_F(PictureLayersTest, TheSecondCutInDrawsOnACopyOfTheFirstOnesFlash) {
  story.names[AdvProgramStory::kCutInName][1] = "cut_a";
  story.names[AdvProgramStory::kCutInName][2] = "cut_b";
  layers.SetCutIn(0, 1, "fl_in");
  layers.SetCutIn(1, 2, "fl_in_up");
  Frames(4);
  EXPECT_TRUE(flash.HasCall("CreateInstance 0 CUTIN_1_COPY -1"));
  EXPECT_TRUE(pictures.Shows("1 #0 flash/common/program/cutin/cut_b.ktc"));
  EXPECT_TRUE(flash.HasCall("GotoLabelName 1 fl_in_up 1"));
  // The first goes out while the second is in: its flash stays for the copy.
  layers.SetCutIn(0, 1, "fl_out");
  Frames(2);
  EXPECT_FALSE(flash.HasCall("Release 0"));
  layers.SetCutIn(1, 2, "fl_out");
  Frames(2);
  const std::vector<std::string> calls = flash.Calls();
  const auto copy = std::find(calls.begin(), calls.end(), "Release 1");
  ASSERT_NE(copy, calls.end());
  EXPECT_NE(std::find(copy, calls.end(), "Release 0"), calls.end());  // the copy first, then its source
}

TEST_F(PictureLayersTest, TheTruthBulletTakesTheLanguageWordIntoItsOneFormat) {
  story.names[AdvProgramStory::kKotodamaName][30] = "kotodama_1_%s_03";
  EXPECT_EQ(layers.SetKotodama(30, "fl_in"), 1);
  Frames(3);
  EXPECT_TRUE(flash.HasCall("Load flash/adv/adv_kotodama_US.ktc 5 -1"));
  EXPECT_TRUE(pictures.Shows("0 #3 flash/common/program/kotodama/kotodama_1_US_03.ktc"));
  // A row whose text has another conversion is no name: the story ends on it.
  story.names[AdvProgramStory::kKotodamaName][31] = "kotodama_%d";
  layers.SetKotodama(31, "fl_in");
  Frames(2);
  EXPECT_STREQ(layers.GetFailed(), "truth bullet 31");
  EXPECT_FALSE(layers.IsIdle());
}

TEST_F(PictureLayersTest, WhatCannotLoadEndsTheStoryAndWhatIsNotNamedShowsNothing) {
  story.names[AdvProgramStory::kCutInName][5] = "cut_gone";
  pictures.missing = {"flash/common/program/cutin/cut_gone.ktc"};
  layers.SetCutIn(0, 5, "fl_in");
  Frames(3);
  EXPECT_STREQ(layers.GetFailed(), "cut-in 5");
  EXPECT_FALSE(layers.IsIdle());

  RecordingFlashSlots slots;
  PictureLayersPictures none;
  PictureLayersStory s;
  AdvPictureLayers l(slots, none, s);
  l.SetCutIn(0, 9, "fl_in");  // no "CUT" row 9
  for (int32_t i = 0; i < 3; ++i) l.Update();
  EXPECT_TRUE(none.requests.empty());
  EXPECT_EQ(l.GetFailed(), nullptr);
  EXPECT_TRUE(l.IsIdle());

  slots.refused_paths = {"flash/common/common_bg.ktc"};
  l.SetBackground(0, "fl_in", 1001, 400, 0);
  l.Update();
  EXPECT_STREQ(l.GetFailed(), "background 1001");
}

TEST_F(PictureLayersTest, TheAlbumCrossFadesToANewPictureAndGoesOutOnMinusOne) {
  story.album = 3;
  Frames(4);
  EXPECT_TRUE(flash.HasCall("Load flash/adv/adv_hurro_al_fla.ktc 5 -1"));
  EXPECT_TRUE(flash.HasCall("SetLayer 0 2"));
  EXPECT_TRUE(flash.HasCall("GotoLabelName 0 fl_in 1"));
  EXPECT_TRUE(pictures.Shows("0 p_chara_00 flash/adv/program/adv_hurro_al/date_03.ktc"));
  story.album = 4;
  flash.playing = {0};
  Frames(3);
  EXPECT_TRUE(flash.HasCall("GotoLabelName 0 fl_change 1"));
  EXPECT_TRUE(pictures.Shows("0 p_chara_00 flash/adv/program/adv_hurro_al/date_04.ktc"));
  EXPECT_TRUE(pictures.Shows("0 p_chara_01 flash/adv/program/adv_hurro_al/date_03.ktc"));
  flash.playing.clear();
  Frames(2);
  EXPECT_EQ(layers.GetAlbumBuffer(), 1);
  EXPECT_EQ(pictures.released, std::vector<std::string>{"flash/adv/program/adv_hurro_al/date_03.ktc"});
  story.album = -1;
  Frames(1);
  EXPECT_EQ(flash.LastCall("GotoLabelName 0 "), "fl_out 1");
  Frames(2);
  EXPECT_TRUE(flash.HasCall("Release 0"));
  EXPECT_EQ(pictures.released.back(), "flash/adv/program/adv_hurro_al/date_04.ktc");
}

TEST_F(PictureLayersTest, TheChangeEffectLoadsHiddenThenPlaysInWithItsSound) {
  layers.SetChangeEffect(1);  // not loaded: nothing
  layers.SetChangeEffect(0);
  Frames(2);
  EXPECT_TRUE(flash.HasCall("Load flash/event/t_emberlis_ef_change.ktc 5 -1"));
  EXPECT_TRUE(flash.HasCall("SetVisible 0 0"));
  EXPECT_TRUE(story.sounds.empty());
  layers.SetChangeEffect(1);
  for (const char* line : {"SetActive 0 1", "SetVisible 0 1", "SetPriority 0 0", "GotoLabelName 0 fl_in 1"})
    EXPECT_TRUE(flash.HasCall(line)) << line;
  EXPECT_EQ(story.sounds, std::vector<std::string>{"Q7_SE_855"});
  layers.SetChangeEffect(2);
  Frames(1);
  EXPECT_TRUE(flash.HasCall("Release 0"));
  EXPECT_TRUE(layers.IsIdle());  // the change effect never holds the story's pictures
}

TEST(ProgramLayersPicturesTest, TheProgramLayersStepTheirPicturesAndSayWhichSlotShows) {
  RecordingFlashSlots flash;
  PictureLayersPictures pictures;
  PictureLayersStory story;
  story.names[AdvProgramStory::kCutInName][1] = "cut_a";
  AdvProgramLayers layers(flash, story, pictures);
  layers.Pictures().SetCutIn(0, 1, "fl_in");
  EXPECT_FALSE(layers.IsLayerShowing(0));
  for (int32_t i = 0; i < 3; ++i) layers.Update();
  EXPECT_TRUE(layers.IsLayerShowing(0));
  layers.ReleaseAll();
  EXPECT_TRUE(flash.HasCall("Release 0"));
}

}  // namespace
