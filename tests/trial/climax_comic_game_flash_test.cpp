// The comic's slots on the game's flash slots: its slot numbers reach the
// players its loads got, a 3D slot is set up to draw in the scene, the 3D
// animation's end and the page projection follow what the flash slots
// publish, and the pictures outside the slots' own lists go to their links.
#include "trial/climax_comic_game_flash.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/recording_flash_slots.h"

namespace {

class RecordingComicPictures : public ClimaxComicPictures {
 public:
  explicit RecordingComicPictures(std::vector<std::string>* lines) : lines_(lines) {}
  bool RequestPackage(const char* package) override {
    lines_->push_back(std::string("request ") + package);
    return true;
  }
  bool IsPackageLoaded(const char*) override { return true; }
  bool IsPackageFailed(const char*) override { return false; }
  void ReleasePackage(const char* package) override { lines_->push_back(std::string("release ") + package); }
  void SetGlyph(int32_t slot, const char* part, int32_t glyph) override {
    lines_->push_back("glyph " + std::to_string(slot) + " " + part + " " + std::to_string(glyph));
  }
  void SetPackagePicture(int32_t slot, const char* part, const char* package, const char* file) override {
    lines_->push_back("picture " + std::to_string(slot) + " " + part + " " + package + " " + file);
  }

 private:
  std::vector<std::string>* lines_;
};

struct ComicSlotsOnFlashSlots : ::testing::Test {
  ComicSlotsOnFlashSlots() { flash.next_slot = 40; }
  RecordingFlashSlots flash;
  std::vector<std::string> pictures;
  GameClimaxComicFlash comic{flash, std::make_unique<RecordingComicPictures>(&pictures)};
};

TEST_F(ComicSlotsOnFlashSlots, ComicSlotNumbersReachThePlayersTheirLoadsGot) {
  comic.Load(16, "flash/climax/climax_01_00.ktc");
  comic.Load(11, "flash/climax/climax_cursor.ktc");
  comic.CreateCopy(26, 16, "eFLASH_ANIM_PAGE1_COPY");
  EXPECT_TRUE(flash.HasCall("Load flash/climax/climax_01_00.ktc 6 -1"));
  EXPECT_TRUE(flash.HasCall("CreateInstance 40 eFLASH_ANIM_PAGE1_COPY -1"));
  EXPECT_EQ(comic.GetLiveSlot(16), 40);
  EXPECT_EQ(comic.GetLiveSlot(11), 41);
  EXPECT_EQ(comic.GetLiveSlot(26), 42);
  EXPECT_EQ(comic.GetLiveSlot(3), -1);  // never asked for

  // A page slot drawn in the scene; the cursor a 2D player with clip masks.
  comic.SetUp(16, 1130, 1, 0);
  comic.SetUp(11, 1300, 0, 1);
  for (const char* line : {"SetLayer 40 0", "SetPriority 40 1130", "SetDraw3D 40 1", "SetDepthTest 40 0",
                           "SetNo3DRotation 40 1", "SetLayer 41 -1", "SetClipMaskMode 41 1"})
    EXPECT_TRUE(flash.HasCall(line)) << line;
  EXPECT_FALSE(flash.HasCall("SetDraw3D 41 1"));

  comic.Play(11, "fl_focus_in");
  comic.SetText(9, "climax_hukidasi", u"nobody");  // slot 9 was never loaded: nothing
  EXPECT_TRUE(flash.HasCall("GotoLabelName 41 fl_focus_in 1"));
  EXPECT_EQ(flash.CountCalls("SetDictionaryText"), 0);

  comic.Release(16);
  EXPECT_TRUE(flash.HasCall("Release 40"));
  EXPECT_EQ(comic.GetLiveSlot(16), -1);
}

TEST_F(ComicSlotsOnFlashSlots, TheThreeDAnimationAndTheProjectionFollowWhatTheSlotsPublish) {
  comic.Load(17, "flash/climax/climax_01_01.ktc");
  flash.playing_3d.insert(40);
  EXPECT_EQ(comic.Is3DEnd(17), 0);
  flash.playing_3d.clear();
  EXPECT_EQ(comic.Is3DEnd(17), 1);

  // Through the camera the comic resets: a page placed in front of it shows
  // its own coordinates, and moves on the screen with its published
  // placement; a slot not loaded has no projection.
  float at[2];
  flash.placements[40] = FlashPlacement{{-9.6f, 5.4f, 16.6277f}, {0.0f, 0.0f, 0.0f}, {1.0f, 1.0f}};
  ASSERT_TRUE(comic.Project(17, 850.0f, 250.0f, at));
  EXPECT_NEAR(at[0], 850.0f, 0.5f);
  EXPECT_NEAR(at[1], 250.0f, 0.5f);
  flash.placements[40].position[0] += 1.0f;  // a world unit: 100 flash units
  ASSERT_TRUE(comic.Project(17, 850.0f, 250.0f, at));
  EXPECT_NEAR(at[0], 950.0f, 0.5f);
  flash.pending.insert(40);
  EXPECT_FALSE(comic.Project(17, 850.0f, 250.0f, at));
}

TEST_F(ComicSlotsOnFlashSlots, PicturesOutsideTheSlotsOwnListsGoToTheirLinks) {
  comic.Load(5, "flash/climax/climax_page_01.ktc");
  comic.Load(3, "flash/climax/climax_koma_choise_US.ktc");
  comic.LoadPieces("flash/climax/ktcpack/climax_koma_01.ktc", 1, 4);
  comic.SetPartGlyph(5, "p_l1", 6);
  comic.SetPartPiece(3, "p_koma_00", 2);
  comic.SetPartPiece(3, "p_koma_01", -1);
  comic.SetPartPicture(3, "p_rock_00", "lock_no_2.png");
  comic.ReleasePieces();
  const std::vector<std::string> expected = {
      "request flash/climax/ktcpack/climax_koma_01.ktc", "glyph 40 p_l1 6",
      "picture 41 p_koma_00 flash/climax/ktcpack/climax_koma_01.ktc koma_01_02.srd",
      "picture 41 p_koma_01 flash/climax/ktcpack/climax_koma_01.ktc koma_999.srd",
      "release flash/climax/ktcpack/climax_koma_01.ktc"};
  EXPECT_EQ(pictures, expected);
  // The slot's own pictures are found by name on the flash slots.
  EXPECT_TRUE(flash.HasCall("SetChildTextureByName 41 p_rock_00 lock_no_2.png"));
}

}  // namespace
