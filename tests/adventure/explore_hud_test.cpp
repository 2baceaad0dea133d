// The exploration HUD (slots 0-16) against recording links: loading, the
// target modes, the camera arrows and their corner marks, medal digits, the
// guide line, and the minimap (Y toggle, both rotation options, rooms).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "adventure/adv_field_hud.h"
#include "adventure/adv_field_hud_map_table.h"
#include "adventure/adv_ui_manager.h"
#include "explore_hud_recorder.h"

namespace {

using Strings = std::vector<std::string>;

class ExploreHudTest : public ::testing::Test {
 protected:
  // Two frames: the packages are asked for, then set up.
  void Load() {
    hud_.Update();
    hud_.Update();
  }
  int32_t F(int32_t hud_slot) const { return hud_.GetFlashSlot(hud_slot); }
  std::pair<float, float> Position(int32_t hud_slot) const { return flash_.Positions().at(F(hud_slot)); }
  int32_t ChildShown(int32_t hud_slot, const char* part) const {
    const auto shown = flash_.ChildVisible();
    const auto it = shown.find({F(hud_slot), part});
    return it != shown.end() ? it->second : -1;
  }
  void Target(int32_t mode, float x, float y, int32_t focus, int32_t kind = 1, int32_t id = 3) {
    hud_.SetTargetInfo(mode, x, y, focus, kind, id);
    hud_.Update();
  }

  RecordingHudFlash flash_;
  FakeHudWorld world_;
  AdvFieldHud hud_{flash_, world_};
};

TEST_F(ExploreHudTest, LoadsItsFirstTenPackagesAndPlacesThem) {
  hud_.Update();
  EXPECT_EQ(hud_.IsAllLoaded(), 0);
  ASSERT_EQ(flash_.Paths().size(), 10u);
  EXPECT_EQ(flash_.Paths()[0], "flash/adv/adv_search_name.ktc");
  EXPECT_EQ(flash_.Paths()[9], "flash/adv/adv_medal_get_s_US.ktc");
  hud_.Update();
  EXPECT_EQ(hud_.IsAllLoaded(), 1);
  EXPECT_EQ(flash_.Ints("SetPriority").at(F(2)), 1010);
  EXPECT_EQ(Position(2), std::make_pair(960.0f, 540.0f));
  EXPECT_EQ(flash_.Ints("SetVisible").at(F(7)), 1);  // exploring: shown
  world_.flags.clear();
  hud_.Update();
  EXPECT_EQ(flash_.Ints("SetVisible").at(F(7)), 0);
}

TEST_F(ExploreHudTest, APackageThatFailsCountsAsAbsent) {
  flash_.failing.insert("flash/adv/adv_camera.ktc");
  Load();
  EXPECT_EQ(hud_.GetSlotState(7), AdvFieldHud::kNone);
  EXPECT_EQ(hud_.IsAllLoaded(), 1);
  hud_.SetCameraArrows(1, 1, 1, 1, 1);  // nothing to play on: no crash, no label
  EXPECT_TRUE(flash_.LabelsOf(F(7)).empty());
}

TEST_F(ExploreHudTest, SearchingFocusingDecidingAndHiding) {
  Load();
  hud_.SetMap(1);
  Load();
  Target(AdvFieldHud::kSearching, 500, 400, 0, 0, -1);
  EXPECT_EQ(flash_.LabelsOf(F(1)), Strings({"fl_in"}));
  EXPECT_EQ(flash_.LabelsOf(F(2)), Strings({"fl_in", "fl_move"}));
  EXPECT_EQ(flash_.LastLabel(F(11)), "fl_minimap_in");
  EXPECT_EQ(hud_.IsHudShown(), 1);
  EXPECT_EQ(world_.cut_in_center, std::make_pair(500.0f, 400.0f));
  EXPECT_EQ(Position(4), std::make_pair(-460.0f, -140.0f));

  // The pointer comes onto character 3: its name, the focus animations.
  Target(AdvFieldHud::kSearching, 500, 400, 1);
  EXPECT_EQ(flash_.Text(F(0), "adv_search_name"), u"Reiko");
  EXPECT_EQ(flash_.LastLabel(F(1)), "fl_focus_in");
  EXPECT_EQ(flash_.LastLabel(F(2)), "fl_focus");
  EXPECT_EQ(flash_.LastLabel(F(0)), "fl_in");
  EXPECT_EQ(ChildShown(2, "p_tex_mark_talk"), 1);
  EXPECT_EQ(ChildShown(2, "p_tex_mark_sarch"), 0);

  // Decided: the question mark and line, busy until the mark's "fl_ok" has played.
  Target(AdvFieldHud::kDecided, 500, 400, 1);
  EXPECT_EQ(flash_.LastLabel(F(1)), "fl_ok");
  EXPECT_EQ(flash_.LastLabel(F(3)), "fl_in");
  EXPECT_EQ(flash_.LastLabel(F(4)), "fl_in");
  EXPECT_EQ(flash_.LastLabel(F(0)), "fl_out");
  EXPECT_EQ(hud_.IsTargetBusy(), 1);
  flash_.EndAll();
  hud_.Update();
  EXPECT_EQ(flash_.LastLabel(F(2)), "fl_ok");
  EXPECT_EQ(hud_.IsTargetBusy(), 0);  // the frame "fl_ok" starts
  hud_.Update();
  EXPECT_EQ(hud_.IsTargetBusy(), 1);
  flash_.EndAll();
  hud_.Update();
  EXPECT_EQ(hud_.GetTargetMode(), AdvFieldHud::kIdle);
  EXPECT_EQ(hud_.IsTargetBusy(), 0);

  // From searching to hidden: the cursor, the mark and the map go out.
  Target(AdvFieldHud::kSearching, 500, 400, 0);
  Target(AdvFieldHud::kHidden, 500, 400, 0);
  EXPECT_EQ(flash_.LastLabel(F(1)), "fl_out");
  EXPECT_EQ(flash_.LastLabel(F(2)), "fl_out");
  EXPECT_EQ(flash_.LastLabel(F(12)), "fl_minimap_out");
  EXPECT_EQ(hud_.IsHudShown(), 0);
}

TEST_F(ExploreHudTest, HidingFromIdleChangesNothing) {
  Load();
  Target(AdvFieldHud::kHidden, 960, 540, 0);
  EXPECT_TRUE(flash_.LabelsOf(F(1)).empty());
  EXPECT_NE(flash_.LastLabel(F(2)), "fl_out");
  EXPECT_EQ(hud_.GetTargetMode(), AdvFieldHud::kIdle);
}

TEST_F(ExploreHudTest, ObjectNamesComeFromTheObjectTable) {
  Load();
  Target(AdvFieldHud::kSearching, 100, 100, 1, 2, 8);
  EXPECT_EQ(flash_.Text(F(0), "adv_search_name"), u"Locker");
  EXPECT_EQ(ChildShown(2, "p_tex_mark_sarch"), 1);
}

TEST_F(ExploreHudTest, ActionAngleStaysDefinedAtTheScreensFoot) {
  struct Case {
    float x, y, angle;
  } cases[] = {
      {1280, 540, 0.0f},
      {1820, 540, 45.0f},
      {740, 540, -45.0f},
      {1380, 1080, 90.0f},  // the pointer on the foot line: no division by zero
  };
  Load();
  for (const Case& c : cases) {
    Target(AdvFieldHud::kActionFirst, c.x, c.y, 1, 2, 8);
    EXPECT_NEAR(hud_.GetActionAngle(), c.angle, 1e-3) << c.x << "," << c.y;
    EXPECT_NEAR(flash_.Floats("SetRotation").at(F(5)), c.angle, 1e-3);
    Target(AdvFieldHud::kIdle, c.x, c.y, 0, 2, 8);
  }
}

TEST_F(ExploreHudTest, FirstKindActionHitsThenTheSecondKindEnds) {
  Load();
  Target(AdvFieldHud::kActionFirst, 1280, 540, 1, 2, 8);
  EXPECT_EQ(hud_.IsTargetBusy(), 1);
  EXPECT_EQ(hud_.IsActionHit(), 0);
  flash_.EndAll();
  hud_.Update();
  EXPECT_EQ(hud_.IsActionHit(), 1);
  Target(AdvFieldHud::kActionSecond, 1280, 540, 1, 2, 8);
  EXPECT_EQ(flash_.LastLabel(F(6)), "fl_in");
  EXPECT_EQ(hud_.IsTargetBusy(), 1);
  flash_.EndAll();
  hud_.Update();
  EXPECT_EQ(hud_.IsActionHit(), 0);
  EXPECT_EQ(hud_.IsTargetBusy(), 0);
  EXPECT_EQ(hud_.GetTargetMode(), AdvFieldHud::kIdle);
}

TEST_F(ExploreHudTest, CameraArrowsAndCornerMarks) {
  struct Case {
    int32_t up, down, left, right;
    Strings shown, hidden;
  } cases[] = {
      {1, 1, 1, 1, {"p_icon_up", "p_icon_r"}, {"p_up", "p_left", "p_left_up", "p_right_down"}},
      {0, 1, 0, 1, {"p_left_up", "p_icon_down"}, {"p_left", "p_up", "p_left_down", "p_icon_up"}},
      {1, 0, 0, 1, {"p_left_down"}, {"p_left", "p_down", "p_left_up"}},
      {1, 1, 0, 1, {"p_left"}, {"p_left_up", "p_left_down"}},
      {0, 1, 1, 0, {"p_right_up"}, {"p_right", "p_up", "p_right_down", "p_left_up"}},
      {1, 1, 1, 0, {"p_right", "p_icon_l"}, {"p_right_up", "p_right_down", "p_icon_r"}},
  };
  Load();
  hud_.SetCameraArrows(1, 1, 1, 1, 1);
  EXPECT_EQ(flash_.LastLabel(F(7)), "fl_in");
  EXPECT_EQ(flash_.LastLabel(F(8)), "fl_in");
  for (const Case& c : cases) {
    flash_.Forget();
    hud_.SetCameraArrows(1, c.up, c.down, c.left, c.right);
    hud_.Update();
    const std::string name = std::to_string(c.up) + std::to_string(c.down) + std::to_string(c.left) +
                             std::to_string(c.right);
    for (const std::string& part : c.shown) {
      const int32_t slot = part.rfind("p_icon", 0) == 0 ? 7 : 8;
      EXPECT_EQ(ChildShown(slot, part.c_str()), 1) << name << " " << part;
    }
    for (const std::string& part : c.hidden) {
      const int32_t slot = part.rfind("p_icon", 0) == 0 ? 7 : 8;
      EXPECT_EQ(ChildShown(slot, part.c_str()), 0) << name << " " << part;
    }
  }
  hud_.SetCameraArrows(0, 1, 1, 1, 1);
  EXPECT_EQ(flash_.LastLabel(F(8)), "fl_out");
}

TEST_F(ExploreHudTest, MedalsFoundShowTwoDigitsCappedAt99) {
  struct Case {
    int32_t amount;
    const char* label;
    const char* low;
    const char* high;
  } cases[] = {
      {5, "fl_in_1", "number_005.png", "number_000.png"},
      {12, "fl_in_2", "number_002.png", "number_001.png"},
      {150, "fl_in_2", "number_009.png", "number_009.png"},
  };
  Load();
  for (const Case& c : cases) {
    world_.medals[4] = c.amount;
    EXPECT_EQ(hud_.ShowMedalGet(4, 300, 200), c.amount);
    EXPECT_EQ(world_.medals[4], 0);
    EXPECT_EQ(flash_.LastLabel(F(9)), c.label);
    EXPECT_EQ(Position(9), std::make_pair(300.0f, 200.0f));
    EXPECT_EQ(flash_.ChildTextures().at({F(9), "p_medal_number_000"}), c.low) << c.amount;
    EXPECT_EQ(flash_.ChildTextures().at({F(9), "p_medal_number_001"}), c.high) << c.amount;
    flash_.EndAll();
    hud_.Update();
    EXPECT_EQ(hud_.GetSlotState(9), AdvFieldHud::kReady);
    EXPECT_EQ(flash_.Ints("SetActive").at(F(9)), 0);
  }
  // Nothing left at the object: nothing shown.
  const size_t before = flash_.Labels().size();
  EXPECT_EQ(hud_.ShowMedalGet(4, 300, 200), 0);
  EXPECT_EQ(flash_.Labels().size(), before);
}

TEST_F(ExploreHudTest, MedalTotalCountsUpWithThreeDigitsAndFreesTheStory) {
  struct Case {
    int32_t total;
    const char* digits[3];
  } cases[] = {
      {7, {"number_007.png", "number_000.png", "number_000.png"}},
      {345, {"number_005.png", "number_004.png", "number_003.png"}},
      {1234, {"number_009.png", "number_009.png", "number_009.png"}},
  };
  Load();
  for (const Case& c : cases) {
    hud_.ShowMedalTotal(c.total);
    EXPECT_EQ(world_.ui_wait, 1);
    Load();
    hud_.Update();
    ASSERT_EQ(hud_.GetSlotState(10), AdvFieldHud::kCountUp);
    const int32_t slot = F(10);
    EXPECT_EQ(flash_.LastLabel(slot), "fl_in");
    const char* parts[3] = {"p_number_000", "p_number_001", "p_number_002"};
    for (int32_t k = 0; k < 3; ++k) EXPECT_EQ(flash_.ChildTextures().at({slot, parts[k]}), c.digits[k]) << c.total;
    EXPECT_EQ(flash_.Ints("SetVisible").count(slot), 0u);  // the visibility pass leaves the count-up alone
    flash_.EndAll();
    hud_.Update();
    EXPECT_EQ(hud_.GetSlotState(10), AdvFieldHud::kNone);
    EXPECT_EQ(flash_.Released().count(slot), 1u);
    EXPECT_EQ(world_.ui_wait, 0);
  }
}

TEST_F(ExploreHudTest, GuideLinesByPadHelpAndMoveControl) {
  struct Case {
    int32_t pad_help, move_control;
    std::u16string third;
    std::u16string first;
  } cases[] = {
      {1, 0, u"pad17", u"pad15"},
      {2, 1, u"pad17", u"pad15"},
      {0, 0, u"keys10", u"keys7"},
      {0, 1, u"keys9", u"keys7"},
      {0, 2, u"", u"keys7"},
  };
  world_.adventure_lines = {{7, u"keys7"}, {8, u"keys8"}, {9, u"keys9"}, {10, u"keys10"},
                            {15, u"pad15"}, {16, u"pad16"}, {17, u"pad17"}};
  Load();
  for (const Case& c : cases) {
    world_.pad_help = c.pad_help;
    world_.move_control = c.move_control;
    hud_.ShowGuide(1);
    Load();
    const int32_t slot = F(16);
    EXPECT_EQ(flash_.Text(slot, "pro_guide_00"), c.first);
    EXPECT_EQ(flash_.Text(slot, "pro_guide_02"), c.third) << c.pad_help << "," << c.move_control;
    EXPECT_EQ(flash_.LastLabel(slot), "fl_in");
    hud_.ShowGuide(0);
    EXPECT_EQ(flash_.LastLabel(slot), "fl_out");
    flash_.EndAll();
    hud_.Update();
    EXPECT_EQ(hud_.GetSlotState(16), AdvFieldHud::kNone);
  }
}

class ExploreHudMapTest : public ExploreHudTest {
 protected:
  void SetUp() override {
    Load();
    hud_.SetMap(1);
    Load();
    Target(AdvFieldHud::kSearching, 960, 540, 0);
    world_.camera_x = 10.0f;
    world_.camera_z = 5.0f;
    world_.camera_yaw = 30.0f;
    world_.dots = {{3, 2.0f, -3.0f}};
  }
  void ExpectAt(int32_t hud_slot, float x, float y) const {
    const auto [px, py] = Position(hud_slot);
    EXPECT_NEAR(px, x, 0.01f) << hud_slot;
    EXPECT_NEAR(py, y, 0.01f) << hud_slot;
  }
  void ExpectChildAt(int32_t hud_slot, const char* part, float x, float y) const {
    const auto [px, py] = flash_.ChildPositions().at({F(hud_slot), part});
    EXPECT_NEAR(px, x, 0.01f) << part;
    EXPECT_NEAR(py, y, 0.01f) << part;
  }
  void PressY() {
    world_.y_pressed = true;
    hud_.Update();
    world_.y_pressed = false;
  }
};

TEST_F(ExploreHudMapTest, TheTableHasFortyMapsAndTheirPictures) {
  EXPECT_EQ(AdvFieldHudMapTable::Find(1), hud_.GetMapIndex());
  EXPECT_EQ(flash_.Paths().back(), "flash/adv/adv_map_waku.ktc");
  EXPECT_EQ(std::string(AdvFieldHudMapTable::GetPackage(hud_.GetMapIndex())), "adv/adv_map_000");
  EXPECT_EQ(AdvFieldHudMapTable::GetRecord(AdvFieldHudMapTable::Find(42))->floor_mode, 1.0f);
  EXPECT_EQ(AdvFieldHudMapTable::GetRecord(AdvFieldHudMapTable::Find(266))->offset_x, 64.0f);
  EXPECT_EQ(AdvFieldHudMapTable::GetRecord(AdvFieldHudMapTable::Find(248))->floor_mode, 4.0f);
  EXPECT_EQ(AdvFieldHudMapTable::Find(7), -1);
  EXPECT_EQ(AdvFieldHudMapTable::GetRecord(AdvFieldHudMapTable::kRecordCount), nullptr);
}

TEST_F(ExploreHudMapTest, YTogglesTheLargeMapThroughACountdown) {
  hud_.Update();
  EXPECT_EQ(hud_.GetMapMode(), 0);
  PressY();
  EXPECT_EQ(hud_.GetMapMode(), 1);
  EXPECT_EQ(flash_.Ints("SetVisible").at(F(11)), 0);  // hidden while the countdown runs
  PressY();  // ignored meanwhile
  EXPECT_EQ(hud_.GetMapMode(), 1);
  EXPECT_EQ(flash_.LastLabel(F(11)), "fl_in");
  EXPECT_EQ(flash_.Floats("SetAlpha").at(F(13)), 0.5f);
  hud_.Update();
  EXPECT_EQ(flash_.Ints("SetVisible").at(F(11)), 0);
  hud_.Update();
  EXPECT_EQ(flash_.Ints("SetVisible").at(F(11)), 1);
  PressY();
  EXPECT_EQ(hud_.GetMapMode(), 0);
  hud_.Update();
  EXPECT_EQ(flash_.LastLabel(F(11)), "fl_minimap_in");
  EXPECT_EQ(flash_.Floats("SetAlpha").at(F(13)), 1.0f);
}

// What the player sees change is reported once each: the name pointed at
// (again only for another object), the medals found, the map's size by Y.
TEST_F(ExploreHudMapTest, TheChangesThePlayerSeesAreReported) {
  world_.reports.clear();
  world_.medals[4] = 12;
  Target(AdvFieldHud::kSearching, 960, 540, 1, 2, 8);
  Target(AdvFieldHud::kSearching, 980, 540, 1, 2, 8);
  hud_.ShowMedalGet(4, 300, 200);
  hud_.ShowMedalGet(4, 300, 200);  // nothing left: no report
  PressY();
  for (int i = 0; i < 4; ++i) hud_.Update();
  PressY();
  const Strings expected = {"exploration HUD: target named \"Locker\"", "exploration HUD: 12 medals found at object 4",
                            "exploration HUD: map large", "exploration HUD: map small"};
  EXPECT_EQ(world_.reports, expected);
}

TEST_F(ExploreHudMapTest, NorthUpMovesTheArrowOverAStillMap) {
  world_.map_rotation = 0;
  hud_.Update();  // small map
  ExpectAt(12, 1773.154f, 889.423f);
  ExpectAt(14, 1736.0f, 902.0f);
  EXPECT_NEAR(flash_.Floats("SetRotation").at(F(12)), 0.0f, 1e-4);
  EXPECT_NEAR(flash_.Floats("SetRotation").at(F(14)), 210.0f, 1e-4);
  ExpectChildAt(12, "i_mask", -37.154f, 20.577f);
  ExpectChildAt(15, "p_chara_000", 29.724f, -29.724f);
  EXPECT_EQ(ChildShown(15, "p_chara_000"), 1);
  EXPECT_EQ(ChildShown(15, "p_chara_001"), 0);
  PressY();
  hud_.Update();  // large map
  ExpectAt(12, 1048.0f, 907.0f);
  ExpectAt(14, 955.114f, 953.443f);
  ExpectChildAt(15, "p_chara_000", 69.423f, 339.134f);
}

TEST_F(ExploreHudMapTest, TurningMapKeepsTheArrowUpright) {
  world_.map_rotation = 1;
  world_.camera_x = -10.0f;
  world_.camera_z = 0.0f;
  world_.camera_yaw = 0.0f;
  PressY();
  hud_.Update();  // large map
  ExpectAt(12, 1052.886f, 720.148f);
  ExpectAt(14, 960.0f, 720.0f);
  EXPECT_NEAR(flash_.Floats("SetRotation").at(F(12)), 180.0f, 1e-4);
  EXPECT_NEAR(flash_.Floats("SetRotation").at(F(14)), 0.0f, 1e-4);
  // The camera on the map's centre: angle 0, the map under the arrow.
  world_.camera_x = 0.0f;
  world_.camera_yaw = 30.0f;
  hud_.Update();
  ExpectAt(12, 960.0f, 720.0f);
  EXPECT_NEAR(flash_.Floats("SetRotation").at(F(13)), 150.0f, 1e-4);
  EXPECT_NEAR(flash_.ChildRotations().at({F(12), "i_mask"}), -150.0f, 1e-4);
  const auto [dot_x, dot_y] = flash_.ChildPositions().at({F(15), "p_chara_000"});
  EXPECT_FALSE(std::isnan(dot_x) || std::isnan(dot_y));
}

TEST_F(ExploreHudMapTest, RoomsLightByTheirFlags) {
  // Map 1: flag word 16 + 1, floor mode 2, three rooms.
  world_.flag_words[17] = (1u << 16) | (1u << 18);
  hud_.Update();
  EXPECT_EQ(ChildShown(12, "p_shadow_up"), 1);
  EXPECT_EQ(ChildShown(12, "p_001_shadow"), 1);
  EXPECT_EQ(ChildShown(12, "p_002_shadow"), 0);
  EXPECT_EQ(ChildShown(12, "p_000_001"), 1);
  EXPECT_EQ(ChildShown(12, "p_000_002"), 0);
  EXPECT_EQ(ChildShown(12, "p_000_003"), 1);
  EXPECT_EQ(ChildShown(12, "p_000_004"), -1);
}

TEST_F(ExploreHudMapTest, NoMapFlagAndUnknownIdsLeaveTheMapOff) {
  const int32_t old_map = F(12);
  world_.flags.insert(AdvFieldHudWorld::kFlagNoMap);
  hud_.SetMap(1);
  EXPECT_EQ(hud_.GetMapIndex(), -1);
  EXPECT_EQ(flash_.Released().count(old_map), 1u);
  world_.flags.erase(AdvFieldHudWorld::kFlagNoMap);
  hud_.SetMap(999);
  EXPECT_EQ(hud_.GetMapIndex(), -1);
  EXPECT_EQ(hud_.GetSlotState(11), AdvFieldHud::kNone);
}

TEST(ExploreHudFacade, TheAdventureKindsStepTheDisplayAndPassTheirCallsOn) {
  for (int32_t kind = 0; kind < AdvUiManager::kKindCount; ++kind) {
    RecordingHudFlash flash;
    FakeHudWorld world;
    AdvUiManager ui(kind);
    ui.SetFieldHudLinks(flash, world);
    ui.Update();
    ui.Update();
    ui.SetMap(1);
    ui.Update();
    const bool served = kind <= AdvUiManager::kKindVodeza;
    EXPECT_EQ(flash.Paths().size(), served ? 15u : 0u) << kind;
    ui.SetTargetInfo(AdvFieldHud::kDecided, 960, 540, 1, 1, 3);
    EXPECT_EQ(ui.IsTargetBusy(), served ? 1 : 0) << kind;
  }
}

TEST(ExploreHudCounting, CharactersOnTheMap) {
  struct Case {
    int32_t id, player, extra, scene_mode;
    bool counts;
  } cases[] = {
      {3, 0, 0, 1, true},   {0, 0, 0, 1, false}, {16, 0, 0, 1, false}, {100, 0, 0, 1, true},
      {120, 0, 0, 1, true}, {20, 0, 15, 1, true}, {20, 0, 0, 3, true},  {20, 0, 0, 1, false},
  };
  for (const Case& c : cases) EXPECT_EQ(AdvFieldHudCountsOnMap(c.id, c.player, c.extra, c.scene_mode), c.counts) << c.id;
}

}  // namespace

namespace {

// A slow load: the pointer takes its target while the name, the search
// cursor, the mark and the north mark still load. Each joins the target's
// slots, plays the label asked of it, takes the name and stands at the
// pointer once it is in, rather than staying out or empty.
TEST_F(ExploreHudTest, PartsLoadedAfterThePointerTookItsTargetStillPlayTheirLabels) {
  hud_.SetMap(1);
  hud_.Update();  // every package asked for
  const int32_t late[] = {0, 1, 2, 13};
  for (int32_t s : late) flash_.pending.insert(F(s));
  hud_.Update();  // the others are in
  Target(AdvFieldHud::kSearching, 500, 400, 1);
  for (int32_t s : late) {
    EXPECT_TRUE(flash_.LabelsOf(F(s)).empty()) << s;
    EXPECT_EQ(hud_.GetSlotState(s), AdvFieldHud::kLoading) << s;
  }
  flash_.Forget();  // what went to the slots while they loaded is lost
  flash_.pending.clear();
  hud_.Update();
  EXPECT_EQ(flash_.LabelsOf(F(0)), Strings({"fl_in"}));
  EXPECT_EQ(flash_.Text(F(0), "adv_search_name"), u"Reiko") << "the name set while its slot loaded";
  EXPECT_EQ(flash_.LabelsOf(F(1)), Strings({"fl_focus_in"}));
  EXPECT_EQ(flash_.LabelsOf(F(2)), Strings({"fl_focus"})) << "the last label asked wins";
  EXPECT_EQ(flash_.LabelsOf(F(13)), Strings({"fl_minimap_in"}));
  EXPECT_EQ(Position(2), std::make_pair(500.0f, 400.0f)) << "the mark stands at the pointer, not its loaded place";
  for (int32_t s : late) {
    EXPECT_EQ(hud_.GetSlotState(s), AdvFieldHud::kTarget) << s;
    EXPECT_EQ(flash_.Ints("SetActive").at(F(s)), 1) << s;
  }
  hud_.Update();
  EXPECT_EQ(flash_.LabelsOf(F(1)).size(), 1u) << "played once";
}

}  // namespace
