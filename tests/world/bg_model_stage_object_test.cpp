// The stage's objects on the logic thread: object n of a loaded stage
// package gets its model, its texture (its own, or the stage's
// "model_texture.srd" when its model file has none), its animations and its
// placement from the settings' background object of its number; its
// animation state moves by its speed; its placement goes to the stage
// model only when it changed, shown only while the stage is.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "files/package_index.h"
#include "model/kt2_model_animation.h"
#include "resource/model_data.h"
#include "resource/resource_file.h"
#include "resource/resource_install.h"
#include "support/job_server_fixture.h"
#include "support/loaded_packages.h"
#include "support/package_fixture.h"
#include "tables/data_table.h"
#include "world/stage/bg_model.h"
#include "world/stage/bg_model_stage_object.h"
#include "world/stage/bg_stage_model.h"
#include "world/stage/stage_settings.h"
#include "writers/dat_writer.h"
#include "writers/ktc_writer.h"
#include "writers/srd_model_writer.h"

namespace {

using q7test::KtcFile;

// A ".san" moving NODE along x from 0 to `reach` over `frames` frames.
std::vector<uint8_t> DoorSlideSan(const char* node, float frames, float reach) {
  SrdModelAnimation desc;
  desc.duration = frames;
  SrdModelAnimation::Track slide;
  slide.name = node;
  slide.times[0] = {0.0f, frames};
  slide.translations = {{0, 0, 0, 1}, {reach, 0, 0, 1}};
  desc.tracks[1] = {slide};
  std::vector<uint8_t> file;
  std::string error;
  EXPECT_TRUE(SrdModelWriter::WriteAnimationFile(SrdInfo("slide"), desc, &file, &error)) << error;
  return file;
}

const char* const kStageObjectTableHead =
    "種類:ASCII\tNo.:ASCII\tint1:s16\tfloat1:f32\tfloat2:f32\tfloat3:f32\tfloat4:f32\tfloat5:f32\tfloat6:f32\t"
    "float7:f32\tfloat8:f32\tascii:ASCII\n";

class BgModelStageObjectTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(EnsureTestJobServer(), nullptr);
    KtResourceInstall();
  }
  void TearDown() override {
    settings_.Clear();
    stage_.Release();  // before the packages whose resource files its models use
    packages_.Release();
    KtResourceUninstall();
  }

  // Object 7 of a hall: a door, its in-animation (10 frames) and its
  // numbered animations 1 and 2 (30 frames each); the settings place it.
  PackageIndex* LoadHall() {
    KtcNode root;
    root.directory = true;
    q7test::LoadedPackages::AddModel(&root, "model", "mesh paving plane 8 8\ntree floor\nnode floor_root mesh paving\n");
    q7test::LoadedPackages::AddModel(&root, "obj007_model", "mesh door box 1 2 0.1\ntree obj007\nnode door mesh door\n");
    root.children.push_back(KtcFile("obj007_in.san", DoorSlideSan("door", 10.0f, 10.0f), KtcStorage::kStored));
    root.children.push_back(
        KtcFile("obj007_anime001.san", DoorSlideSan("door", 30.0f, 30.0f), KtcStorage::kStored));
    root.children.push_back(
        KtcFile("obj007_anime002.san", DoorSlideSan("door", 30.0f, -30.0f), KtcStorage::kStored));
    return packages_.Load(root, "model/bg/HALL.KTC");
  }

  void BuildSettings(const std::string& rows) {
    std::string error;
    ASSERT_TRUE(DatBuildFromText(kStageObjectTableHead + rows, &table_image_, &error)) << error;
    ASSERT_TRUE(table_.Parse(table_image_.data(), table_image_.size()));
    settings_.Build(table_);
  }

  // A loaded hall's object 7, at the background object No.7.
  BgModelStageObject* SetUpDoor() {
    PackageIndex* package = LoadHall();
    if (package == nullptr) return nullptr;
    BuildSettings("背景オブジェクト\tNo.7\t0\t-200\t0\t300\t1\t2\t45\t0\t0\t-\n");
    if (!stage_.Make(*package)) return nullptr;
    door_.Setup(package, settings_, stage_);
    return &door_;
  }

  const BgModelObjTask& Side(int32_t n) const { return *stage_.GetObject(n); }

  BgStageModel stage_;
  BgModelStageObject door_{7};
  StageSettings settings_;
  std::vector<uint8_t> table_image_;
  DataTable table_;
  q7test::LoadedPackages packages_;
};

TEST_F(BgModelStageObjectTest, ALoadedObjectHasItsModelAnimationsAndPlacementAndStartsHidden) {
  door_.visible = 1;
  door_.rotation[0] = 5.0f;
  door_.scale[2] = 3.0f;
  ASSERT_NE(SetUpDoor(), nullptr);
  EXPECT_TRUE(door_.HasModel());
  EXPECT_EQ(door_.IsReady(), 1);
  EXPECT_NE(Side(7).GetModel(), nullptr) << "the stage model holds the object's model";
  EXPECT_EQ(door_.visible, 0) << "objects start hidden after every load";
  const int32_t present[BgModelStageObject::kAnimeKindCount] = {1, 0, 0, 1, 1, 0};
  for (int32_t kind = 0; kind < BgModelStageObject::kAnimeKindCount; ++kind) {
    SCOPED_TRACE(kind);
    EXPECT_EQ(door_.HasAnime(kind), present[kind]);
  }
  EXPECT_EQ(door_.GetAnimeData(3), door_.GetPackage()->GetAnimation("obj007_anime001.san"));
  // The background object No.7 in world units: x mirrored, the turn too;
  // turn x and scale z keep their values.
  EXPECT_FLOAT_EQ(door_.position[0], 2.0f);
  EXPECT_FLOAT_EQ(door_.position[2], 3.0f);
  EXPECT_FLOAT_EQ(door_.rotation[1], -45.0f);
  EXPECT_FLOAT_EQ(door_.rotation[0], 5.0f);
  EXPECT_FLOAT_EQ(door_.scale[0], 1.0f);
  EXPECT_FLOAT_EQ(door_.scale[1], 2.0f);
  EXPECT_FLOAT_EQ(door_.scale[2], 3.0f);

  // Released with the stage: empty, at the origin, and its model gone.
  door_.PlayAnime(3, 0, 0.0f);
  door_.Release(stage_);
  EXPECT_FALSE(door_.HasModel());
  EXPECT_EQ(door_.GetPackage(), nullptr);
  EXPECT_EQ(Side(7).GetModel(), nullptr);
  EXPECT_FALSE(door_.IsPlaying());
  EXPECT_EQ(door_.GetAnimeKind(), -1);
  EXPECT_EQ(door_.HasAnime(0), 0);
  EXPECT_FLOAT_EQ(door_.position[0], 0.0f);
  EXPECT_FLOAT_EQ(door_.rotation[0], 0.0f);
  EXPECT_FLOAT_EQ(door_.scale[2], 1.0f);
  EXPECT_FLOAT_EQ(door_.speed, 1.0f);
}

TEST_F(BgModelStageObjectTest, AnObjectTheStageHasNoModelForDoesNothingAndCountsAsReadyAndFinished) {
  PackageIndex* package = LoadHall();
  ASSERT_NE(package, nullptr);
  BuildSettings("背景オブジェクト\tNo.8\t0\t-200\t0\t300\t1\t1\t0\t0\t0\t-\n");
  BgModelStageObject other(8);
  other.position[1] = 7.0f;
  other.Setup(package, settings_, stage_);
  EXPECT_FALSE(other.HasModel());
  EXPECT_EQ(other.IsReady(), 1);
  EXPECT_FLOAT_EQ(other.position[1], 7.0f) << "placed only when it has a model";
  other.PlayAnime(0, 0, 0.0f);
  EXPECT_FALSE(other.IsPlaying());
  EXPECT_EQ(other.IsAnimeFinished(), 1);
  EXPECT_EQ(BgModelStageObject(3).IsReady(), 1) << "nothing loaded";
}

// The Part's animation cases on object 7, in order: each step acts, then
// one logic frame runs; the frame the object keeps and what the stage model
// was handed follow.
TEST_F(BgModelStageObjectTest, AnimationsPlayByKindMoveByTheSpeedAndHoldAtSpeedZero) {
  ASSERT_NE(SetUpDoor(), nullptr);
  const Kt2ModelAnimationData* anime001 = door_.GetAnimeData(3);
  const Kt2ModelAnimationData* in = door_.GetAnimeData(0);
  ASSERT_NE(anime001, nullptr);
  ASSERT_NE(in, nullptr);
  struct Step {
    const char* what;
    std::function<void(BgModelStageObject&)> act;
    float frame;  // after the frame's update
    bool finished;
    const Kt2ModelAnimationData* handed;  // what the stage model plays now
    int32_t mode;
  };
  const Step steps[] = {
      {"kind 3 plays obj007_anime001.san once", [](BgModelStageObject& o) { o.PlayAnime(3, 0, 0.0f); }, 1.0f, false,
       anime001, Kt2ModelAnimation::kOnce},
      {"a frame on", [](BgModelStageObject&) {}, 2.0f, false, anime001, Kt2ModelAnimation::kOnce},
      {"speed 0 holds", [](BgModelStageObject& o) { o.speed = 0.0f; }, 2.0f, false, anime001,
       Kt2ModelAnimation::kOnce},
      {"still held", [](BgModelStageObject&) {}, 2.0f, false, anime001, Kt2ModelAnimation::kOnce},
      {"SetAnimeFrame moves it", [](BgModelStageObject& o) { o.SetAnimeFrame(25.0f); }, 25.0f, false, anime001,
       Kt2ModelAnimation::kOnce},
      {"played to its end, held there", [](BgModelStageObject& o) { o.speed = 4.0f; }, 29.0f, false, anime001,
       Kt2ModelAnimation::kOnce},
      {"at the end: finished", [](BgModelStageObject&) {}, 30.0f, true, anime001, Kt2ModelAnimation::kOnce},
      {"kind 6 only resets the frames", [](BgModelStageObject& o) { o.PlayAnime(6, 0, 3.0f); }, 0.0f, true,
       anime001, Kt2ModelAnimation::kOnce},
      {"the in-animation looping from frame 4", [](BgModelStageObject& o) { o.PlayAnime(0, 1, 4.0f); }, 8.0f, true,
       in, Kt2ModelAnimation::kLoop},
      {"a loop wraps at its length", [](BgModelStageObject&) {}, 2.0f, true, in, Kt2ModelAnimation::kLoop},
      {"stopped: finished, nothing plays", [](BgModelStageObject& o) { o.StopAnime(); }, 0.0f, true, nullptr, 0},
      {"a kind the object lacks plays nothing", [](BgModelStageObject& o) { o.PlayAnime(2, 0, 0.0f); }, 0.0f, true,
       nullptr, 0},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.act(door_);
    door_.Update(true, stage_);
    EXPECT_FLOAT_EQ(door_.frame, s.frame);
    EXPECT_EQ(door_.IsAnimeFinished(), s.finished ? 1 : 0);
    const BgModelObjTask& side = Side(7);
    const BgModelObjAnime& handed = side.has_anime_pending ? side.anime_pending : side.anime;
    EXPECT_EQ(handed.animation, s.handed);
    if (s.handed == nullptr) continue;
    EXPECT_EQ(handed.play_mode, s.mode);
    EXPECT_FLOAT_EQ(handed.frame, s.frame);
  }
  EXPECT_EQ(door_.GetAnimeKind(), 0) << "a kind it lacks keeps the kind last started";
}

TEST_F(BgModelStageObjectTest, APlacementIsHandedOverOnceAndHiddenWithTheStage) {
  ASSERT_NE(SetUpDoor(), nullptr);
  door_.Update(true, stage_);
  ASSERT_EQ(door_.GetPlacementPostCount(), 1u) << "the placement from the settings, hidden";
  EXPECT_EQ(Side(7).pending.visible, 0);
  EXPECT_FLOAT_EQ(Side(7).pending.rotation[1], -45.0f);
  struct Step {
    const char* what;
    int32_t visible;
    bool stage_visible;
    float x;
    uint32_t posts;  // blocks handed over so far
    int32_t shown;   // in the last block
  };
  const Step steps[] = {
      {"shown", 1, true, 2.0f, 2, 1},
      {"the same placement every frame: one block", 1, true, 2.0f, 2, 1},
      {"and again", 1, true, 2.0f, 2, 1},
      {"the stage hidden: the object too", 1, false, 2.0f, 3, 0},
      {"still hidden with the stage", 1, false, 2.0f, 3, 0},
      {"the stage back: the object back", 1, true, 2.0f, 4, 1},
      {"moved", 1, true, 5.0f, 5, 1},
      {"hidden", 0, true, 5.0f, 6, 0},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    door_.visible = s.visible;
    door_.position[0] = s.x;
    door_.Update(s.stage_visible, stage_);
    EXPECT_EQ(door_.GetPlacementPostCount(), s.posts);
    EXPECT_EQ(Side(7).pending.visible, s.shown);
    EXPECT_FLOAT_EQ(Side(7).pending.position[0], s.x);
  }
}

TEST_F(BgModelStageObjectTest, AnObjectWithoutTexturesOfItsOwnReadsTheStagesTextureFile) {
  const char* const kBare = "mesh rail box 1 0.5 0.1\ntree rail\nnode rail_root mesh rail\n";
  const char* const kPainted =
      "material paint color 1 1 1\nsampler paint colorMap color 1 0 0\n"
      "mesh rail box 1 0.5 0.1 material paint\ntree rail\nnode rail_root mesh rail\n";
  KtcNode root;
  root.directory = true;
  q7test::LoadedPackages::AddModel(&root, "model", "mesh paving plane 8 8\ntree floor\nnode floor_root mesh paving\n");
  q7test::LoadedPackages::AddModel(&root, "model_texture", kPainted);
  q7test::LoadedPackages::AddModel(&root, "obj018_model", kBare);     // reads the stage's textures
  q7test::LoadedPackages::AddModel(&root, "obj020_model", kPainted);  // has its own in the model file
  q7test::LoadedPackages::AddModel(&root, "obj022_model", kBare);     // has its own texture file
  q7test::LoadedPackages::AddModel(&root, "obj022_texture", kPainted);
  PackageIndex* stage = packages_.Load(root, "model/bg/COURT.KTC");
  ASSERT_NE(stage, nullptr);
  KtcNode plain;
  plain.directory = true;
  q7test::LoadedPackages::AddModel(&plain, "model", "mesh paving plane 8 8\ntree floor\nnode floor_root mesh paving\n");
  q7test::LoadedPackages::AddModel(&plain, "obj018_model", kBare);
  PackageIndex* bare_stage = packages_.Load(plain, "model/bg/PLAIN.KTC");
  ASSERT_NE(bare_stage, nullptr);

  const Kt2ResourceFile* stage_texture = stage->GetResourceFile("model_texture.srd");
  ASSERT_NE(stage_texture, nullptr);
  ASSERT_GT(stage_texture->GetTextureCount(), 0);
  ASSERT_EQ(stage->GetResourceFile("obj018_model.srd")->GetTextureCount(), 0);
  struct Case {
    const char* what;
    const PackageIndex* package;
    int32_t n;
    const Kt2ResourceFile* texture;
  };
  const Case cases[] = {
      {"no textures, no texture file: the stage's model_texture.srd", stage, 18, stage_texture},
      {"textures in its model file: none more", stage, 20, nullptr},
      {"its own texture file", stage, 22, stage->GetResourceFile("obj022_texture.srd")},
      {"no such object", stage, 19, nullptr},
      {"a stage without model_texture.srd: none", bare_stage, 18, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(BgModelStageObject::FindTexture(*c.package, c.n), c.texture);
  }

  // The loaded object's model is made with the stage's texture file.
  ASSERT_TRUE(stage_.Make(*stage));
  BuildSettings("");
  BgModelStageObject object(18);
  object.Setup(stage, settings_, stage_);
  ASSERT_EQ(object.IsReady(), 1);
  const Op::Model* model = Side(18).GetModel();
  ASSERT_NE(model, nullptr);
  EXPECT_TRUE(model->HasResourceFile(stage_texture));
  EXPECT_GT(model->GetTextureCount(), 0u);
}

// The stage model's 30 records live as long as it does, numbered 0-29; the
// visible switch of interactive objects reaches only those.
TEST(BgModelStageObjectRecords, ThirtyRecordsNumberedZeroToTwentyNineForTheWholeRun) {
  ASSERT_NE(EnsureTestJobServer(), nullptr);
  BgModel* stage = BgModel::GetInstance();
  struct Case {
    int32_t n;
    bool present;
  };
  for (const Case& c : {Case{-1, false}, Case{0, true}, Case{7, true}, Case{29, true}, Case{30, false}}) {
    SCOPED_TRACE(c.n);
    BgModelStageObject* object = stage->GetStageObject(c.n);
    ASSERT_EQ(object != nullptr, c.present);
    stage->SetStageObjectVisible(c.n, 1);
    if (object == nullptr) continue;
    EXPECT_EQ(object->GetNumber(), c.n);
    EXPECT_FALSE(object->HasModel()) << "no stage loaded";
    EXPECT_EQ(object->visible, 1);
    stage->SetStageObjectVisible(c.n, 0);
    EXPECT_EQ(object->visible, 0);
  }
  BgModelStageObject* first = stage->GetStageObject(3);
  stage->Load("NO_SUCH_MAP");  // a map without data: an empty stage, loaded
  stage->Update();
  EXPECT_EQ(stage->GetStageObject(3), first) << "the same record across loads";
  BgModel::Destroy();
}

}  // namespace
