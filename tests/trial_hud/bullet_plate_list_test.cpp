// The rebuttal's sword list: the list centred by its count, the sheath's
// least length, every sword lit with no highlight, the swords' arrival one
// after another with their sounds, the slide out of the sheath, and entries
// outside the ten that are left alone.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "trial_hud/bullet_plate_list.h"

namespace {

class FakePlateHost : public BulletPlateHost {
 public:
  int32_t next_sprite = 0, next_name = 100;
  std::set<int32_t> sprites, names;
  std::set<std::string> packages;
  std::map<int32_t, BulletPlateSprite> drawn;
  std::map<int32_t, BulletPlateName> drawn_names;
  std::vector<std::string> sounds;
  int32_t menu_page = -2;
  float name_width = 200.0f;

  void RequestPackage(const char* name) override { packages.insert(name); }
  bool IsPackageLoaded(const char* name) const override { return packages.count(name) != 0; }
  bool IsPackageRequested(const char* name) const override { return packages.count(name) != 0; }
  void ReleasePackage(const char* name) override { packages.erase(name); }
  int32_t CreateSprite(int32_t /*k*/) override {
    sprites.insert(next_sprite);
    return next_sprite++;
  }
  void DrawSprite(int32_t sprite, const BulletPlateSprite& look) override { drawn[sprite] = look; }
  void ReleaseSprite(int32_t sprite) override { sprites.erase(sprite); }
  int32_t CreateNameSprite(const char16_t* /*text*/, float* width) override {
    *width = name_width;
    names.insert(next_name);
    return next_name++;
  }
  void DrawName(int32_t sprite, const BulletPlateName& look) override { drawn_names[sprite] = look; }
  void ReleaseNameSprite(int32_t sprite) override { names.erase(sprite); }
  const char16_t* BulletName(int32_t /*line*/) const override { return u"Sword name"; }
  void PlaySe(const char* cue) override { sounds.push_back(cue); }
  void SetDebateMenuPage(int32_t page) override { menu_page = page; }
};

class BulletPlateListTest : public ::testing::Test {
 protected:
  // Ready, with n entries at places 0 .. n-1 holding bullets 10, 11, ...
  void Fill(int32_t n) {
    list_.Update();
    list_.Update();
    ASSERT_TRUE(list_.IsReady());
    for (int32_t i = 0; i < n; ++i) list_.SetEntry(i, 10 + i, i);
    list_.SetCount(n);
  }
  FakePlateHost host_;
  BulletPlateList list_{host_};
};

TEST_F(BulletPlateListTest, ListOffsetCentresTheSwords) {
  const struct {
    int32_t count;
    float base_y;
  } cases[] = {{1, 400}, {2, 350}, {3, 300}, {4, 250}, {5, 200}, {6, 150},
               {7, 100}, {8, 50},  {9, 0},   {10, 0},  {0, 450}, {100, 0}};
  for (const auto& c : cases) {
    list_.SetCount(c.count);
    EXPECT_FLOAT_EQ(list_.GetBaseY(), c.base_y) << c.count;
    EXPECT_FLOAT_EQ(list_.GetBaseX(), 0.0f) << c.count;
    EXPECT_LE(list_.GetCount(), BulletPlateList::kEntries);
  }
  // The fan-out places each sword 100 apart below the offset.
  Fill(5);
  list_.state = 16;
  list_.Update();
  EXPECT_EQ(list_.state, 17);
  for (int32_t i = 0; i < 5; ++i) {
    EXPECT_FLOAT_EQ(list_.Entry(i).x, 55.0f) << i;
    EXPECT_FLOAT_EQ(list_.Entry(i).y, 100.0f * i + 162.0f + 200.0f) << i;
  }
}

TEST_F(BulletPlateListTest, SheathLengthFollowsTheName) {
  const struct {
    float text_width, width;
  } cases[] = {{0.0f, 17.0f}, {90.0f, 17.0f}, {100.0f, 17.0f}, {200.0f, 102.0f}, {1000.0f, 782.0f}};
  for (const auto& c : cases) {
    host_.name_width = c.text_width;
    list_.SetEntry(0, 1, 0);
    list_.SetEntry(0, 2, 0);  // another bullet: made again
    EXPECT_FLOAT_EQ(list_.Entry(0).target_width, c.width) << c.text_width;
  }
}

TEST_F(BulletPlateListTest, NoHighlightLightsAndBlinksEverySword) {
  Fill(3);
  list_.SetHighlight(-1);
  EXPECT_EQ(host_.menu_page, -1);
  list_.state = 16;
  for (int32_t f = 0; f < 7; ++f) list_.Update();
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(list_.Entry(i).lit, 1);
    // The effect pieces (layers 2 and 5) blink; the sheath's "off" look is hidden.
    const BulletPlateSprite& effect = host_.drawn.at(list_.Entry(i).sprites[6]);
    EXPECT_GT(effect.color[3], 0.0f);
    EXPECT_FALSE(host_.drawn.at(list_.Entry(i).sprites[3]).visible);
    EXPECT_TRUE(host_.drawn.at(list_.Entry(i).sprites[0]).visible);
    EXPECT_EQ(host_.drawn_names.at(list_.Entry(i).text).style, 34);
  }
  list_.SetHighlight(1);
  EXPECT_EQ(list_.Entry(0).lit, 0);
  EXPECT_EQ(list_.Entry(1).lit, 1);
  list_.Update();
  EXPECT_FLOAT_EQ(host_.drawn.at(list_.Entry(0).sprites[6]).color[3], 0.0f);
  EXPECT_EQ(host_.drawn_names.at(list_.Entry(0).text).style, 35);
}

TEST_F(BulletPlateListTest, SwordsArriveOneAfterAnotherWithTheirSounds) {
  Fill(4);
  list_.state = 19;
  std::vector<int32_t> sound_frames;
  std::vector<int32_t> arrived_frames(4, -1);
  for (int32_t f = 1; f <= 120; ++f) {
    const size_t before = host_.sounds.size();
    list_.Update();
    if (host_.sounds.size() != before) sound_frames.push_back(f);
    for (int32_t i = 0; i < 4; ++i)
      if (arrived_frames[i] < 0 && list_.IsArrived(i)) arrived_frames[i] = f;
  }
  EXPECT_EQ(sound_frames, (std::vector<int32_t>{14, 34, 54, 74}));
  for (const std::string& s : host_.sounds) EXPECT_EQ(s, "Q7_SE_377");
  for (int32_t i = 0; i < 4; ++i) EXPECT_GT(arrived_frames[i], sound_frames[i]) << i;
  EXPECT_LT(arrived_frames[0], arrived_frames[1]);
  list_.ClearArrived(0);
  EXPECT_FALSE(list_.IsArrived(0));
  // Positions read back once the counter is above 0, with the kick.
  float x, y, angle;
  int32_t counter;
  EXPECT_TRUE(list_.GetEntryPoint(0, &x, &y, &angle, &counter));
  EXPECT_FLOAT_EQ(x, 55.0f + list_.Entry(0).kick);
  EXPECT_FALSE(list_.GetEntryPoint(5, &x, &y, &angle));  // empty
}

TEST_F(BulletPlateListTest, TheChosenSwordSlidesOutAndTheListHides) {
  Fill(3);
  list_.SetHighlight(2);
  list_.state = 8;
  list_.Update();
  EXPECT_EQ(list_.Entry(2).shown, 1);
  EXPECT_EQ(list_.Entry(0).shown, 0);
  list_.slide_speed = 500.0f;
  list_.state = 12;
  int32_t frames = 0;
  while (list_.state != 15 && frames < 20) {
    list_.Update();
    ++frames;
  }
  EXPECT_EQ(list_.state, 15);
  EXPECT_EQ(frames, 5);  // 4 frames of 500 to 2000, then the list hides
  EXPECT_EQ(list_.GetLengthPercent(), 0);
  EXPECT_FALSE(list_.IsMoving());
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(list_.Entry(i).shown, 0);
  // With no speed given the slide still ends.
  list_.slide_speed = 0.0f;
  list_.state = 12;
  for (frames = 0; list_.state != 15 && frames < 20; ++frames) list_.Update();
  EXPECT_EQ(list_.state, 15);
}

TEST_F(BulletPlateListTest, FindBulletMarksOnlyTheEntriesInUse) {
  Fill(3);
  list_.state = 16;
  list_.Update();
  float x = -1.0f, y = -1.0f;
  EXPECT_TRUE(list_.FindBullet(11, &x, &y));
  EXPECT_FLOAT_EQ(x, 355.0f);
  EXPECT_FLOAT_EQ(y, 100.0f + 162.0f + 300.0f);
  EXPECT_EQ(list_.Entry(1).marked, 1);
  EXPECT_EQ(list_.Entry(0).marked, 0);
  list_.Update();
  EXPECT_FLOAT_EQ(host_.drawn.at(list_.Entry(1).sprites[6]).color[1], 43.0f / 255.0f);
  x = y = -1.0f;
  EXPECT_FALSE(list_.FindBullet(99, &x, &y));
  EXPECT_FLOAT_EQ(x, -1.0f);
  EXPECT_EQ(list_.Entry(1).marked, 0);
}

TEST_F(BulletPlateListTest, EntriesOutsideTheTenAreLeftAlone) {
  Fill(2);
  const size_t sprites = host_.sprites.size();
  for (int32_t index : {-1, 10, 99, 100}) list_.SetEntry(index, 5, 0);
  EXPECT_EQ(host_.sprites.size(), sprites);
  list_.SetEntry(0, 10, 0);  // the bullet it already shows
  EXPECT_EQ(host_.sprites.size(), sprites);
  EXPECT_FALSE(list_.IsArrived(10));
  list_.ClearArrived(-1);
  list_.ReleaseEntry(10);
  // Release gives back every sprite, name and the package.
  list_.Release();
  EXPECT_TRUE(host_.sprites.empty());
  EXPECT_TRUE(host_.names.empty());
  EXPECT_TRUE(host_.packages.empty());
  EXPECT_EQ(list_.state, 0);
}

}  // namespace
