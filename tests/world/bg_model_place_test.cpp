// The stage's setting table as placement reads it: stage units (centimetres,
// x and turns mirrored) to world units, ids from the "No." digits, the
// stage-wide field of view standing in for a start point's missing one, and
// exploration placing camera 0 from a start point of a read table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/log_capture.h"
#include "world/stage/bg_model_place.h"
#include "world/characters/camera_manager.h"
#include "world/exploration/tansaku_manager.h"
#include "writers/dat_writer.h"

namespace {

const char* const kHeader =
    "種類:ASCII\tNo.:ASCII\tint1:s16\tfloat1:f32\tfloat2:f32\tfloat3:f32\tfloat4:f32\tfloat5:f32\tfloat6:f32\t"
    "float7:f32\tfloat8:f32\tascii:ASCII\n";

std::vector<uint8_t> Table(const std::string& rows) {
  std::vector<uint8_t> image;
  std::string error;
  EXPECT_TRUE(DatBuildFromText(std::string(kHeader) + rows, &image, &error)) << error;
  return image;
}

TEST(BgModelPlaceTest, StartAndLookAtPointsInWorldUnits) {
  const std::vector<uint8_t> image = Table(
      "操作\t0\t1\t0\t0\t0\t0\t0\t0\t0\t0\t-\n"
      "画角\t0\t0\t50\t0\t0\t0\t0\t0\t0\t0\t-\n"
      "開始位置\tNo.0\t0\t100\t70\t-900\t30\t10\t0\t0\t0\t-\n"
      "開始位置\tNo.12\t0\t0\t0\t0\t0\t0\t35\t0\t0\t-\n"
      "注視点座標\tNo.3\t0\t-200\t10\t100\t800\t0\t360\t0\t0\t-\n"
      "キャラ\t0\t0\t1\t2\t3\t0\t0\t0\t0\t0\t-\n"
      "背景オブジェクト\tNo.18\t0\t150\t0\t-250\t2\t0.5\t30\t0\t0\t-\n"
      "背景オブジェクト\tNo.18\t0\t0\t0\t0\t1\t1\t0\t0\t0\t-\n");
  BgModelPlace place;
  ASSERT_TRUE(place.ReadTable(image.data(), image.size()));
  EXPECT_EQ(place.GetStartPointCount(), 2u);
  EXPECT_EQ(place.GetLookAtPointCount(), 1u);

  TansakuManager::ControlRecord control;
  ASSERT_TRUE(place.GetControlRecord(&control));
  EXPECT_EQ(control.control_mode, 1);
  EXPECT_FLOAT_EQ(control.fov, 50.0f);

  struct StartCase {
    int32_t id;
    float x, y, z, yaw, pitch, fov;
  };
  // Row 0 gives its own field of view 0: the stage's 50 stands in.
  for (const StartCase& c : {StartCase{0, -1.0f, 0.7f, -9.0f, -30.0f, 10.0f, 50.0f},
                             StartCase{12, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 35.0f}}) {
    SCOPED_TRACE(c.id);
    TansakuManager::StartPoint point;
    ASSERT_TRUE(place.GetStartPoint(c.id, &point));
    EXPECT_FLOAT_EQ(point.position[0], c.x);
    EXPECT_FLOAT_EQ(point.position[1], c.y);
    EXPECT_FLOAT_EQ(point.position[2], c.z);
    EXPECT_FLOAT_EQ(point.yaw, c.yaw);
    EXPECT_FLOAT_EQ(point.pitch, c.pitch);
    EXPECT_FLOAT_EQ(point.fov, c.fov);
  }
  TansakuManager::StartPoint missing;
  EXPECT_FALSE(place.GetStartPoint(1, &missing));
  TansakuManager::LookAtPoint look;
  ASSERT_TRUE(place.GetLookAtPoint(3, &look));
  EXPECT_FLOAT_EQ(look.position[0], 2.0f);
  EXPECT_FLOAT_EQ(look.position[1], 0.1f);
  EXPECT_FLOAT_EQ(look.position[2], 1.0f);
  EXPECT_FLOAT_EQ(look.distance, 8.0f);

  // The character point: character 0 stands there (a scale of 0 reads as 1).
  ASSERT_EQ(place.GetCharaPoints().size(), 1u);
  const BgModelPlace::CharaPoint& chara = place.GetCharaPoints()[0];
  EXPECT_EQ(chara.id, 0);
  EXPECT_FLOAT_EQ(chara.position[0], -0.01f);
  EXPECT_FLOAT_EQ(chara.position[1], 0.02f);
  EXPECT_FLOAT_EQ(chara.position[2], 0.03f);
  EXPECT_FLOAT_EQ(chara.scale, 1.0f);

  // The background object of stage object 18: the first record of the id
  // counts; its scale is taken as written, its yaw mirrored.
  EXPECT_EQ(place.GetBackgroundObjectCount(), 2u);
  const BgModelPlace::BackgroundObject* object = place.FindBackgroundObject(18);
  ASSERT_NE(object, nullptr);
  EXPECT_FLOAT_EQ(object->position[0], -1.5f);
  EXPECT_FLOAT_EQ(object->position[1], 0.0f);
  EXPECT_FLOAT_EQ(object->position[2], -2.5f);
  EXPECT_FLOAT_EQ(object->scale[0], 2.0f);
  EXPECT_FLOAT_EQ(object->scale[1], 0.5f);
  EXPECT_FLOAT_EQ(object->yaw, -30.0f);
  EXPECT_EQ(place.FindBackgroundObject(0), nullptr);

  place.Clear();
  EXPECT_EQ(place.FindBackgroundObject(18), nullptr);
  EXPECT_FALSE(place.GetControlRecord(&control));
  EXPECT_TRUE(place.GetCharaPoints().empty());
  EXPECT_FALSE(place.GetLookAtPoint(3, &look));
}

// The objects' rows: where each marker stands in world units (x mirrored),
// its marker kind from int1 (the approach and no-display flags ride on the
// same number; others a circle); the first row of an id counts.
TEST(BgModelPlaceTest, ObjectRowsPlaceTheMarkersInWorldUnits) {
  const std::vector<uint8_t> image = Table(
      "オブジェクト\tNo.0\t0\t160\t185\t346\t0\t0\t0\t0\t0\tboard\n"
      "オブジェクト\tNo.7\t13\t-50\t0\t20\t0\t0\t0\t0\t0\tdoor\n"
      "オブジェクト\tNo.8\t15\t0\t0\t0\t0\t0\t0\t0\t0\t-\n"
      "オブジェクト\tNo.0\t1\t0\t0\t0\t0\t0\t0\t0\t0\t-\n");
  BgModelPlace place;
  ASSERT_TRUE(place.ReadTable(image.data(), image.size()));
  EXPECT_EQ(place.GetObjectCount(), 4u);
  struct Case {
    int32_t id, marker_kind;
    float position[3];
  };
  const Case cases[] = {{0, 0, {-1.6f, 1.85f, 3.46f}}, {7, 4, {0.5f, 0.0f, 0.2f}}, {8, 0, {0.0f, 0.0f, 0.0f}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    TansakuManager::StageObject entry;
    ASSERT_TRUE(place.GetObject(c.id, &entry));
    EXPECT_EQ(entry.marker_kind, c.marker_kind);
    for (int32_t i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(entry.position[i], c.position[i]);
  }
  TansakuManager::StageObject entry;
  EXPECT_FALSE(place.GetObject(1, &entry));
  place.Clear();
  EXPECT_FALSE(place.GetObject(0, &entry));
}

// The lens flares: every row in order (repeats kept), the number from int1,
// the light in world units and its size as a length.
TEST(BgModelPlaceTest, LensFlareRowsInRowOrder) {
  const std::vector<uint8_t> image = Table(
      "レンズフレア\tNo.4\t2\t100\t250\t-30\t50\t0\t0\t0\t0\t-\n"
      "オブジェクト\tNo.0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t-\n"
      "レンズフレア\tNo.4\t0\t0\t0\t0\t0\t0\t0\t0\t0\t-\n");
  BgModelPlace place;
  ASSERT_TRUE(place.ReadTable(image.data(), image.size()));
  const std::vector<LensFlareStageRecord>& flares = place.GetLensFlares();
  ASSERT_EQ(flares.size(), 2u);
  EXPECT_EQ(flares[0].id, 4);
  EXPECT_EQ(flares[0].number, 2);
  EXPECT_FLOAT_EQ(flares[0].position.x, -1.0f);
  EXPECT_FLOAT_EQ(flares[0].position.y, 2.5f);
  EXPECT_FLOAT_EQ(flares[0].position.z, -0.3f);
  EXPECT_FLOAT_EQ(flares[0].position.w, 1.0f);
  EXPECT_FLOAT_EQ(flares[0].size, 0.5f);
  EXPECT_EQ(flares[1].number, 0);
  place.Clear();
  EXPECT_TRUE(place.GetLensFlares().empty());
}

// The water record: each group from its Windows key when the table has one,
// else from its plain key, the first row of a key counting; any group turns
// the record on; lengths in world units and the direction's x mirrored; what
// no group gives keeps the sea's creation value. No rows: no record.
TEST(BgModelPlaceTest, TheWaterRecordTakesTheWindowsKeysFirstInWorldUnits) {
  const std::vector<uint8_t> image = Table(
      "水面1：設定1\tNo.0\t0\t0.1\t900\t0.2\t50\t4000\t3000\t0\t0\t-\n"
      "水面Windows1：設定1\tNo.0\t0\t0.4\t-20\t0.03\t70\t20000\t10000\t0\t0\t-\n"
      "水面Windows1：設定1\tNo.1\t0\t0.9\t0\t0\t0\t0\t0\t0\t0\t-\n"
      "水面2：設定2\tNo.0\t0\t0.2\t0.3\t0.9\t0.01\t0.02\t0.25\t3\t0\t-\n"
      "水面Windows4：法線マップ2\tNo.0\t0\t200\t210\t-0.001\t0.002\t0\t0\t0\t0\t-\n"
      "水面5：色\tNo.0\t0\t0.5\t0.6\t0.7\t0.1\t0.2\t0.3\t0\t0\t-\n"
      "水面Windows6：水面板\tNo.0\t0\t1\t0\t0\t0\t0\t0\t0\t0\t-\n");
  BgModelPlace place;
  ASSERT_TRUE(place.ReadTable(image.data(), image.size()));
  const BgModelPlace::Water* water = place.GetWater();
  ASSERT_NE(water, nullptr);
  EXPECT_EQ(water->plate, 1);
  const MapSeaParams& p = water->params;
  EXPECT_FLOAT_EQ(p.blend, 0.4f);
  EXPECT_FLOAT_EQ(p.height, -0.2f);
  EXPECT_FLOAT_EQ(p.distortion_strength, 0.03f);
  EXPECT_FLOAT_EQ(p.specular_power, 70.0f);
  EXPECT_FLOAT_EQ(p.width, 200.0f);
  EXPECT_FLOAT_EQ(p.depth, 100.0f);
  EXPECT_FLOAT_EQ(p.specular_direction[0], -0.2f);
  EXPECT_FLOAT_EQ(p.specular_direction[2], 0.9f);
  EXPECT_FLOAT_EQ(p.copy_offset[1], 0.02f);
  EXPECT_FLOAT_EQ(p.reflect_amount, 0.25f);
  EXPECT_FLOAT_EQ(p.fresnel_power, 3.0f);
  EXPECT_FLOAT_EQ(p.tiling2[1], 210.0f);
  EXPECT_FLOAT_EQ(p.animation_speed2[0], -0.001f);
  EXPECT_FLOAT_EQ(p.water_color[2], 0.7f);
  EXPECT_FLOAT_EQ(p.specular_color[0], 0.1f);
  // Normal map 1 has no row: the creation values.
  const MapSeaParams defaults = MapSeaDefaultParams();
  EXPECT_FLOAT_EQ(p.tiling[0], defaults.tiling[0]);
  EXPECT_FLOAT_EQ(p.animation_speed1[1], defaults.animation_speed1[1]);

  const std::vector<uint8_t> bare = Table("水面\tNo.0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t-\n");
  ASSERT_TRUE(place.ReadTable(bare.data(), bare.size()));
  ASSERT_NE(place.GetWater(), nullptr);
  EXPECT_EQ(place.GetWater()->plate, 0);
  EXPECT_FLOAT_EQ(place.GetWater()->params.width, defaults.width);
  const std::vector<uint8_t> dry = Table("操作\t0\t1\t0\t0\t0\t0\t0\t0\t0\t0\t-\n");
  ASSERT_TRUE(place.ReadTable(dry.data(), dry.size()));
  EXPECT_EQ(place.GetWater(), nullptr);
  // A value that is not a number would reach the sea's shaders: no sea, one line.
  const std::vector<uint8_t> broken = Table("水面5：色\tNo.0\t0\tnan\t1\t1\t1\t1\t1\t0\t0\t-\n");
  const std::string log = q7test::CaptureLog(KtLogLevel::kWarning, [&] {
    EXPECT_TRUE(place.ReadTable(broken.data(), broken.size()));
  });
  EXPECT_EQ(place.GetWater(), nullptr);
  EXPECT_NE(log.find("not a number"), std::string::npos) << log;
  EXPECT_EQ(log.find('\n'), log.rfind('\n')) << "one line: " << log;
}

TEST(BgModelPlaceTest, ATableWithoutTheKindColumnOrBrokenReadsAsNoEntries) {
  std::vector<uint8_t> image;
  std::string error;
  ASSERT_TRUE(DatBuildFromText("name:ASCII\tfloat1:f32\n開始位置\t1\n", &image, &error)) << error;
  BgModelPlace place;
  EXPECT_FALSE(place.ReadTable(image.data(), image.size()));
  EXPECT_EQ(place.GetStartPointCount(), 0u);
  const std::vector<uint8_t> good = Table("開始位置\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t-\n");
  EXPECT_FALSE(place.ReadTable(good.data(), good.size() / 2));
  EXPECT_EQ(place.GetStartPointCount(), 0u);
}

// Exploration's placement from a read table: camera 0 stands at the start
// point with the walk eye height, looking along its yaw and pitch.
TEST(BgModelPlaceTest, PlacementAimsCameraZeroFromTheStartPoint) {
  const std::vector<uint8_t> image = Table(
      "操作\t0\t1\t0\t0\t0\t0\t0\t0\t0\t0\t-\n"
      "開始位置\t0\t0\t0\t70\t-900\t0\t0\t50\t0\t0\t-\n");
  BgModelPlace place;
  ASSERT_TRUE(place.ReadTable(image.data(), image.size()));
  CameraManager* cameras = CameraManager::Create();
  ASSERT_NE(cameras, nullptr);
  TansakuManager* explore = TansakuManager::GetInstance();
  ASSERT_NE(explore, nullptr);
  explore->SetStageSettings(place);
  explore->PlacePlayer(0, 0, 0, 0.0f, 0.0f, 0.0f, 0);
  KtCameraLookAt* look = cameras->GetCamera(0)->GetLookAt();
  const KtVector eye = look->GetEye(), target = look->GetTarget();
  EXPECT_FLOAT_EQ(eye.x, 0.0f);
  EXPECT_FLOAT_EQ(eye.y, 2.2f);
  EXPECT_FLOAT_EQ(eye.z, -9.0f);
  EXPECT_NEAR(target.z - eye.z, 1.0f, 1e-5f);
  EXPECT_FLOAT_EQ(cameras->GetCamera(0)->GetFov(), 50.0f);
  explore->ClearStageSettings(place);
  CameraManager::Destroy();
}

// The story's character and object cameras from the stage's entries: a
// character's standing point or where the world shows it (from in front, at
// the talk distance and height), and an object with its fixed camera or from
// the player's side. A target the stage does not have leaves the camera.
TEST(BgModelPlaceTest, TheStorysCharacterAndObjectCamerasStandWhereTheyShowTheirTarget) {
  const std::vector<uint8_t> image = Table(
      "キャラ\tNo.4\t0\t-100\t0\t200\t0\t1\t-90\t0\t0\t-\n"
      "オブジェクト\tNo.3\t0\t-400\t300\t300\t0\t0\t0\t0\t0\tlantern\n"
      "オブジェクトカメラ\tNo.3\t0\t-50\t500\t0\t10\t1\t40\t0\t0\t-\n"
      "オブジェクト\tNo.5\t0\t0\t150\t500\t0\t0\t0\t0\t0\tbox\n");
  BgModelPlace place;
  ASSERT_TRUE(place.ReadTable(image.data(), image.size()));
  TansakuManager::ObjectCamera fixed;
  ASSERT_TRUE(place.GetObjectCamera(3, &fixed));
  EXPECT_EQ(fixed.fixed, 1);
  EXPECT_FLOAT_EQ(fixed.distance, 5.0f);
  EXPECT_FLOAT_EQ(fixed.height, -0.5f);
  EXPECT_FLOAT_EQ(fixed.fov, 40.0f);

  // Where the world shows character 9: at (2, 0, 1), turned 90 (facing -x).
  struct Links final : TansakuManager::AppearanceLinks {
    bool GetCharacterPlace(int32_t chara, float (&position)[3], float* yaw, float* scale) override {
      if (chara != 9) return false;
      position[0] = 2.0f, position[1] = 0.0f, position[2] = 1.0f;
      *yaw = 90.0f;
      *scale = 1.0f;
      return true;
    }
  } links;
  CameraManager* cameras = CameraManager::Create();
  ASSERT_NE(cameras, nullptr);
  TansakuManager::Destroy();  // a fresh player at the origin
  TansakuManager* explore = TansakuManager::GetInstance();
  explore->SetStageSettings(place);
  explore->SetAppearanceLinks(links);
  struct Case {
    const char* what;
    int32_t kind;  // 0 character, 1 standing point, 2 object
    int32_t target;
    float eye[3];
    float look[3];  // the direction looked along
    float fov;
  };
  const Case cases[] = {
      // 2.1 + 0.9 in front of it, at 1.4 + 0.1, the field of view as given.
      {"character", 0, 9, {-1.0f, 1.5f, 1.0f}, {1.0f, 0.0f, 0.0f}, 50.0f},
      // The standing point's turn (mirrored: 90), at the fixed talk height; no field of view: 35.
      {"standing point", 1, 4, {1.0f - 3.0f, 1.45f, 2.0f}, {1.0f, 0.0f, 0.0f}, 35.0f},
      // The fixed camera: 5 behind along its turn, 0.5 under, pitched 10 down, its field of view.
      {"fixed object camera", 2, 3, {4.0f, 2.5f, -2.0f}, {0.0f, -0.17633f, 1.0f}, 40.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.kind == 2) {
      explore->SetCameraModeObj(c.target, 1, 0, 0.0f, 0.0f, 0.0f, 0);
    } else {
      explore->SetCameraModeChara(c.target, 1, 0, c.kind == 0 ? 0.9f : 0.9f, 0.1f, c.kind == 0 ? 50.0f : 0.0f,
                                  c.kind == 1 ? 1 : 0, 1);
    }
    const KtCameraLookAt* look = cameras->GetCamera(1)->GetLookAt();
    const KtVector eye = look->GetEye(), target = look->GetTarget();
    EXPECT_NEAR(eye.x, c.eye[0], 1e-4f);
    EXPECT_NEAR(eye.y, c.eye[1], 1e-4f);
    EXPECT_NEAR(eye.z, c.eye[2], 1e-4f);
    EXPECT_NEAR(target.x - eye.x, c.look[0], 1e-4f);
    EXPECT_NEAR(target.y - eye.y, c.look[1], 1e-4f);
    EXPECT_NEAR(target.z - eye.z, c.look[2], 1e-4f);
    EXPECT_FLOAT_EQ(cameras->GetCamera(1)->GetFov(), c.fov);
  }
  // Object 5 has no camera entry: from the player's side (the player at the
  // origin, look control), level with the player's height, looking at it.
  explore->SetCameraModeObj(5, 2, 0, 0.0f, 0.0f, 0.0f, 0);
  const KtVector eye = cameras->GetCamera(2)->GetLookAt()->GetEye();
  EXPECT_NEAR(eye.x, 0.0f, 1e-4f);
  EXPECT_NEAR(eye.z, 0.1f, 1e-4f) << "the object camera distance stops short of the player";
  // Nobody and nothing the stage has: the camera stays.
  const KtVector before = cameras->GetCamera(1)->GetLookAt()->GetEye();
  explore->SetCameraModeChara(8, 1, 0, 0.0f, 0.0f, 0.0f, 0, 1);
  explore->SetCameraModeChara(8, 1, 0, 0.0f, 0.0f, 0.0f, 1, 1);
  explore->SetCameraModeObj(7, 1, 0, 0.0f, 0.0f, 0.0f, 0);
  EXPECT_EQ(cameras->GetCamera(1)->GetLookAt()->GetEye().x, before.x);
  EXPECT_EQ(cameras->GetCamera(1)->GetLookAt()->GetEye().z, before.z);
  explore->ClearAppearanceLinks(links);
  explore->ClearStageSettings(place);
  TansakuManager::Destroy();
  CameraManager::Destroy();
}

}  // namespace
