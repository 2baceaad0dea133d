// The stage settings built from a setting table: ids from the "No." digits
// (a long one held at the int's end), the stage-wide rows standing in for a
// start point's zeros, the conversions to world units, the object flags, the
// water's Windows keys first, boxes ordered per axis, and a clear leaving
// nothing to find.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "graphics/draw_entries.h"
#include "kernel/degree_math.h"
#include "model_components/shadow_server.h"
#include "tables/data_table.h"
#include "world/stage/bg_model_appliers.h"
#include "world/stage/stage_settings.h"
#include "writers/dat_writer.h"

namespace {

const char* const kHeader =
    "種類:ASCII\tNo.:ASCII\tint1:s16\tfloat1:f32\tfloat2:f32\tfloat3:f32\tfloat4:f32\tfloat5:f32\tfloat6:f32\t"
    "float7:f32\tfloat8:f32\tascii:ASCII\n";

// A row: kind, No., int1, float1-8, ascii.
std::string Row(const char* kind, const char* no, int32_t int1, std::vector<float> values, const char* name = "-") {
  std::string row = std::string(kind) + "\t" + no + "\t" + std::to_string(int1);
  values.resize(8, 0.0f);
  for (float v : values) {
    char text[32];
    std::snprintf(text, sizeof(text), "\t%g", double(v));
    row += text;
  }
  return row + "\t" + name + "\n";
}

class Built {
 public:
  explicit Built(const std::string& rows, const char* header = kHeader) {
    std::string error;
    EXPECT_TRUE(DatBuildFromText(std::string(header) + rows, &image_, &error)) << error;
    EXPECT_TRUE(table_.Parse(image_.data(), image_.size()));
    settings.Build(table_);
  }
  const DataTable& table() const { return table_; }
  StageSettings settings;

 private:
  std::vector<uint8_t> image_;
  DataTable table_;
};

TEST(StageSettingsTest, IdsAreTheDigitsOfTheTextAndALongOneSaturates) {
  struct Case {
    const char* text;
    int32_t id;
  };
  for (const Case& c : {Case{"No.12", 12}, Case{"12", 12}, Case{"A03", 3}, Case{"none", 0}, Case{"", 0},
                        Case{"No.2147483647", 2147483647}, Case{"No.2147483648", 2147483647},
                        Case{"No.99999999999999999999", 2147483647}, Case{"1x2y3", 123}}) {
    EXPECT_EQ(ParsePlaceId(c.text), c.id) << c.text;
  }
  EXPECT_EQ(ParsePlaceId(nullptr), 0);
  // Ids need not be unique: the first in row order is found.
  Built b(Row("開始位置", "A03", 0, {100}) + Row("開始位置", "No.3", 0, {200}));
  ASSERT_EQ(b.settings.GetStartPoints().Count(), 2);
  EXPECT_FLOAT_EQ(b.settings.GetStartPoints().FindById(3)->position[0], -1.0f);
  EXPECT_EQ(b.settings.GetStartPoints().FindById(4), nullptr);
  EXPECT_EQ(b.settings.GetStartPoints().GetByIndex(2), nullptr);
}

TEST(StageSettingsTest, StartPointsTakeTheStageWideValuesForTheirZeros) {
  {
    // No stage-wide rows: 45, -10, 10.
    Built b(Row("開始位置", "0", 5, {100, 50, -800, 30, 8}));
    const StageStartPoint* p = b.settings.GetStartPoints().GetByIndex(0);
    ASSERT_NE(p, nullptr);
    EXPECT_FLOAT_EQ(p->position[0], -1.0f);
    EXPECT_FLOAT_EQ(p->position[1], 0.5f);
    EXPECT_FLOAT_EQ(p->position[2], -8.0f);
    EXPECT_FLOAT_EQ(p->position[3], 1.0f);
    EXPECT_FLOAT_EQ(p->yaw, -30.0f);
    EXPECT_FLOAT_EQ(p->pitch, 8.0f);
    EXPECT_EQ(p->int1, 5);
    EXPECT_FLOAT_EQ(p->fov, 45.0f);
    EXPECT_FLOAT_EQ(p->pitch_minimum, -10.0f);
    EXPECT_FLOAT_EQ(p->pitch_maximum, 10.0f);
    EXPECT_EQ(p->auto_pitch, 0);
  }
  Built b(Row("画角", "0", 0, {60}) + Row("カメラ上下角度制限", "0", 0, {-30, 40, 1}) +
          Row("開始位置", "0", 0, {}) + Row("開始位置", "1", 0, {0, 0, 0, 0, 0, 70, -5, 5}));
  const StageStartPoint* zero = b.settings.GetStartPoints().FindById(0);
  const StageStartPoint* own = b.settings.GetStartPoints().FindById(1);
  EXPECT_FLOAT_EQ(zero->fov, 60.0f);
  EXPECT_FLOAT_EQ(zero->pitch_minimum, -30.0f);
  EXPECT_FLOAT_EQ(zero->pitch_maximum, 40.0f);
  EXPECT_EQ(zero->auto_pitch, 1);
  EXPECT_FLOAT_EQ(own->fov, 70.0f);
  EXPECT_FLOAT_EQ(own->pitch_minimum, -5.0f);
  EXPECT_FLOAT_EQ(own->pitch_maximum, 5.0f);
  EXPECT_FLOAT_EQ(b.settings.GetControl()->fov, 60.0f);
}

TEST(StageSettingsTest, EdgeCasesOfTheKinds) {
  Built b(Row("移動速度", "0", 0, {0.2f, -1}) + Row("操作", "0", 1, {}) +
          Row("注視点座標", "0", 0, {0, 0, 0, 100, 0, 360}) + Row("注視点座標", "1", 0, {0, 0, 0, 0, 10, 20}) +
          Row("オブジェクト", "0", 15, {0, 0, 0, 200, 300, 30, 12, 2.7f}, "crate") +
          Row("オブジェクト", "1", -3, {}) + Row("オブジェクト", "2", 13, {}) + Row("オブジェクト", "3", 8, {}) +
          Row("エリア判定", "0", 0, {100, 0, 0, 0, 250, 5}) + Row("キャラ", "7", 0, {0, 0, 0, 9, 1.5f, 90, 3}) +
          Row("キャラ", "8", 0, {}) + Row("キャラカラー", "0", 0, {0.5f, 0.25f, 0.125f}) +
          Row("6章砂塵：上エフェクト非表示", "4", 0, {100, -50, 300, -100, 50, 200}) +
          Row("キャラルート", "2", 0, {}) + Row("キャラルート", "2", 5, {}) + Row("キャラルート", "3", 1, {}));
  const StageSettings& s = b.settings;
  EXPECT_FLOAT_EQ(s.GetControl()->move_speed, 0.2f);
  EXPECT_FLOAT_EQ(s.GetControl()->run_factor, 2.0f);  // float2 <= 0 keeps it
  EXPECT_EQ(s.GetControl()->control_mode, 1);
  EXPECT_EQ(s.GetControl()->character_presentation, 1);

  const StageLookAtPoint* full = s.GetLookAtPoints().FindById(0);
  EXPECT_FLOAT_EQ(full->yaw_minimum, 0.0f);
  EXPECT_FLOAT_EQ(full->yaw_maximum, 360.0f);
  EXPECT_FLOAT_EQ(full->distance, 1.0f);
  const StageLookAtPoint* mirrored = s.GetLookAtPoints().FindById(1);
  EXPECT_FLOAT_EQ(mirrored->yaw_minimum, -10.0f);
  EXPECT_FLOAT_EQ(mirrored->yaw_maximum, -20.0f);

  struct ObjectCase {
    int32_t id, kind, approach, no_target;
  };
  for (const ObjectCase& c : {ObjectCase{0, 0, 0, 0}, ObjectCase{1, 0, 0, 0}, ObjectCase{2, 4, 1, 0},
                              ObjectCase{3, 2, 0, 1}}) {
    const StageObject* o = s.GetObjects().FindById(c.id);
    ASSERT_NE(o, nullptr) << c.id;
    EXPECT_EQ(o->marker_kind, c.kind) << c.id;
    EXPECT_EQ(o->approach, c.approach) << c.id;
    EXPECT_EQ(o->no_target_display, c.no_target) << c.id;
  }
  const StageObject* crate = s.GetObjects().FindById(0);
  EXPECT_FLOAT_EQ(crate->scale[0], 2.0f);
  EXPECT_FLOAT_EQ(crate->scale[1], 3.0f);
  EXPECT_FLOAT_EQ(crate->yaw, -30.0f);
  EXPECT_FLOAT_EQ(crate->pitch, 12.0f);
  EXPECT_EQ(crate->hit_count, 2);
  EXPECT_STREQ(crate->name, "crate");

  const StageAreaCheck* area = s.GetAreaChecks().GetByIndex(0);
  EXPECT_FLOAT_EQ(area->half_size[0], 0.1f);  // 0 on that axis
  EXPECT_FLOAT_EQ(area->half_size[1], 2.5f);
  EXPECT_FLOAT_EQ(area->half_size[2], 0.1f);  // 0.05 raised
  EXPECT_FLOAT_EQ(area->half_size[3], 1.0f);

  const StageCharacterPoint* chara = s.GetCharacters().FindById(7);
  EXPECT_FLOAT_EQ(chara->scale[0], 1.5f);
  EXPECT_FLOAT_EQ(chara->scale[1], 1.5f);
  EXPECT_FLOAT_EQ(chara->scale[2], 1.0f);
  EXPECT_FLOAT_EQ(chara->yaw, -90.0f);
  EXPECT_EQ(chara->value, 3);
  EXPECT_FLOAT_EQ(chara->colour[0], 0.5f);
  EXPECT_FLOAT_EQ(chara->colour[2], 0.125f);
  EXPECT_FLOAT_EQ(chara->colour[3], 1.0f);
  const StageCharacterPoint* second = s.GetCharacters().FindById(8);
  EXPECT_EQ(second->value, -1);
  EXPECT_FLOAT_EQ(second->colour[0], 1.0f);  // no colour row of its order

  const StageBox* box = s.GetUpperSandBoxes().GetByIndex(0);
  EXPECT_EQ(box->id, 4);
  const float minimum[3] = {-1.0f, -0.5f, 2.0f}, maximum[3] = {1.0f, 0.5f, 3.0f};
  for (int32_t k = 0; k < 3; ++k) {
    EXPECT_FLOAT_EQ(box->minimum[k], minimum[k]) << k;
    EXPECT_FLOAT_EQ(box->maximum[k], maximum[k]) << k;
  }
  EXPECT_EQ(s.GetCharacterRoutes().FindByIdAndIndex(2, 5), s.GetCharacterRoutes().GetByIndex(1));
  EXPECT_EQ(s.GetCharacterRoutes().GetLastIndex(2), 5);
  EXPECT_EQ(s.GetCharacterRoutes().GetLastIndex(9), 0);
}

TEST(StageSettingsTest, WaterReadsTheWindowsKeyFirstAndShadowsTheirOrderNumber) {
  Built b(Row("水面2：設定2", "0", 0, {1, 2, 3, 4, 5, 6, 7}) + Row("水面Windows2：設定2", "0", 0, {-1, -2, -3, -4, -5, -6, -7}) +
          Row("水面5：色", "0", 0, {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f}) + Row("水面Windows6：水面板", "0", 0, {1}) +
          Row("影", "1", 0, {0.5f, 0.5f, 0.5f, 7, 370, -95}) + Row("影", "0", 0, {}) +
          Row("影マップ1：PS4", "0", 0, {1, 2, 3, 4, 5, 6, 7, 8}) + Row("影マップ1：PS4", "0", 0, {8, 7, 6, 5, 4, 3, 2, 1}));
  const StageWaterRecord* water = b.settings.GetWater();
  EXPECT_EQ(water->enabled, 1);
  EXPECT_EQ(water->water_plate, 1);
  // Settings 2 go to words 12-14, 32, 33, 23, 24; the colours to 8-10, 28-30.
  const std::vector<std::pair<int32_t, float>> words = {{0, 0.5f},  {12, -1},  {13, -2},   {14, -3},  {32, -4},
                                                        {33, -5},   {23, -6},  {24, -7},   {8, 0.1f}, {10, 0.3f},
                                                        {28, 0.4f}, {30, 0.6f}, {11, 1.0f}, {15, 90},  {35, 0}};
  for (const auto& [word, value] : words) EXPECT_FLOAT_EQ(water->params[word], value) << word;

  const StageShadow* first = b.settings.GetShadows().GetByIndex(0);
  EXPECT_EQ(first->id, 1);
  EXPECT_FLOAT_EQ(first->yaw, 370.0f);  // as written, not mirrored
  EXPECT_FLOAT_EQ(first->pitch, -95.0f);
  EXPECT_FLOAT_EQ(first->colour[3], 1.0f);
  EXPECT_FLOAT_EQ(first->shadow_map1[0], 1.0f);
  EXPECT_FLOAT_EQ(first->shadow_map0[1], 0.15f);  // no map 0 row
  EXPECT_FLOAT_EQ(first->range_far, 110.0f);
  EXPECT_FLOAT_EQ(b.settings.GetShadows().GetByIndex(1)->shadow_map1[0], 8.0f);
  EXPECT_EQ(b.settings.GetBloom(), 0);
  EXPECT_EQ(b.settings.GetTouchFilter()->enabled, 0);
  EXPECT_EQ(b.settings.GetSand()->present, 0);
}

TEST(StageSettingsTest, RowCursorsAndAClearLeaveNothingToFind) {
  Built b(Row("レンズフレア", "No.2", 3, {100, 200, 300, 50}) + Row("ブルーム", "0", 0, {}) +
          Row("レンズフレア", "No.5", 1, {}) + Row("タッチフィルター", "0", 4, {1, 2, 3, 4, 5, 6, 7, 8}));
  const PlaceRowTable rows(&b.table());
  EXPECT_EQ(rows.CountPlaceRows("レンズフレア"), 2);
  EXPECT_EQ(rows.CountPlaceRows(nullptr), 0);
  EXPECT_EQ(rows.FindPlaceRow("レンズフレア", 1).GetId(), 5);
  EXPECT_EQ(rows.FindPlaceRow("レンズフレア", 2).row, nullptr);
  const PlaceRowCursor first = rows.FindPlaceRow("レンズフレア", 0);
  EXPECT_EQ(first.GetInt(), 3);
  EXPECT_FLOAT_EQ(first.GetValue(3), 50.0f);
  EXPECT_FLOAT_EQ(first.GetValue(8), 0.0f);
  EXPECT_FLOAT_EQ(first.GetValue(-1), 0.0f);

  StageSettings& s = b.settings;
  EXPECT_EQ(s.GetBloom(), 1);
  EXPECT_EQ(s.GetTouchFilter()->texture, 4);
  EXPECT_FLOAT_EQ(s.GetTouchFilter()->values[7], 8.0f);
  const StageLensFlare* flare = s.GetLensFlares().FindById(2);
  EXPECT_EQ(flare->flare, 3);
  EXPECT_FLOAT_EQ(flare->size, 0.5f);
  s.Clear();
  EXPECT_EQ(s.GetLensFlares().Count(), 0);
  EXPECT_EQ(s.GetLensFlares().FindById(2), nullptr);
  EXPECT_EQ(s.GetControl(), nullptr);
  EXPECT_EQ(s.GetWater(), nullptr);
  EXPECT_EQ(s.GetBloom(), 0);
  EXPECT_TRUE(s.Dump().empty());

  // A name is quoted with its quotes escaped.
  Built names(Row("透過オブジェクト", "1", 0, {}, "a\"b") + Row("オブジェクト", "2", 0, {}));
  const std::string dump = names.settings.Dump();
  EXPECT_NE(dump.find("透過オブジェクト 0 1 \"a\\\"b\"\n"), std::string::npos) << dump;
}

TEST(StageSettingsTest, TheShapeCheckNamesWhatIsWrong) {
  struct Case {
    const char* header;
    const char* rows;
    const char* error;  // empty: taken
  };
  const std::string good(kHeader);
  const std::string utf = "種類:UTF16\t" + good.substr(good.find('\t') + 1);
  const std::string label = "種類:LABEL\t" + good.substr(good.find('\t') + 1);
  const std::string f64 = good.substr(0, good.find("float3:f32")) + "float3:f64" + good.substr(good.find("float3:f32") + 10);
  const std::string renamed = good.substr(0, good.find("ascii:")) + "name:ASCII\n";
  const std::string short_header = good.substr(0, good.find("\tascii:")) + "\n";
  const std::string row = Row("開始位置", "0", 0, {});
  const std::string short_row = row.substr(0, row.rfind('\t')) + "\n";
  for (const Case& c : {Case{good.c_str(), row.c_str(), ""}, Case{label.c_str(), row.c_str(), ""},
                        Case{utf.c_str(), row.c_str(), "not an 8-bit text"}, Case{f64.c_str(), row.c_str(), "not f32"},
                        Case{renamed.c_str(), row.c_str(), "not \"ascii\""},
                        Case{short_header.c_str(), short_row.c_str(), "fewer than twelve"}}) {
    Built b(c.rows, c.header);
    std::string error;
    EXPECT_EQ(CheckPlaceTable(b.table(), &error), c.error[0] == '\0') << c.error;
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

}  // namespace

namespace {

// The shadow applier hands the id-0 record to the server: colour as bytes,
// the direction from the wrapped turn, range and both maps' split and box;
// a record of another id leaves the shadow off.
TEST(BgModelShadowTest, TheRecordOfIdZeroReachesTheServer) {
  Op::ShadowServer::Create(0.1f, 100.0f, 60.0f, 2);
  {
    Built b(Row("影", "0", 0, {2, 0.5f, -1, 0, 450, 100}) + Row("影設定：PS4", "0", 0, {3, 90}) +
            Row("影マップ1：PS4", "0", 0, {0.2f, 0.6f, -1, -2, -3, 4, 5, 6}));
    BgModelShadow shadow;
    shadow.Apply(&b.settings);
    EXPECT_EQ(shadow.enabled, 1);
    EXPECT_EQ(KtGetDrawSwitch(0), 1);
    Op::ShadowServer* server = Op::ShadowServer::GetInstance();
    Op::ShadowServerSettings settings;
    server->GetSettings(&settings);
    EXPECT_EQ(settings.shadow_color, 0xFF0080FFu);  // r clamped to 1, b to 0
    EXPECT_FLOAT_EQ(settings.near_z, 3.0f);
    EXPECT_FLOAT_EQ(settings.far_z, 90.0f);
    // Yaw 450 is 90; pitch 100 is -78.
    const float d = 1.0f - std::fabs(SinDeg(-78.0f));
    const KtVector& light = server->GetLightDirection();
    EXPECT_NEAR(light.x, d, 1e-5f);
    EXPECT_NEAR(light.y, 0.0f, 1e-5f);
    EXPECT_NEAR(light.z, SinDeg(-78.0f), 1e-5f);
    Op::ShadowCascadeSettings map;
    server->GetCascade(0)->GetSettings(&map);
    EXPECT_FLOAT_EQ(map.split_end, 0.15f);
    EXPECT_FLOAT_EQ(map.bounds_min.x, -10.0f);
    server->GetCascade(1)->GetSettings(&map);
    EXPECT_FLOAT_EQ(map.split_start, 0.2f);
    EXPECT_FLOAT_EQ(map.bounds_min.z, -3.0f);
    EXPECT_FLOAT_EQ(map.bounds_max.w, 1.0f);

    Built other(Row("影", "1", 0, {1, 1, 1}));
    shadow.Apply(&other.settings);
    EXPECT_EQ(shadow.enabled, 0);
    EXPECT_EQ(KtGetDrawSwitch(0), 0);
    shadow.Apply(nullptr);
    EXPECT_EQ(shadow.enabled, 0);
  }
  Op::ShadowServer::Destroy();

  BgModelTouchFilter touch;
  Built with(Row("タッチフィルター", "0", 2, {}));
  touch.Apply(&with.settings);
  EXPECT_EQ(touch.enabled, 1);
  touch.Off();
  EXPECT_EQ(touch.enabled, 0);
}

}  // namespace
