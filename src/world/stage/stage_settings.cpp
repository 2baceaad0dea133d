#include "world/stage/stage_settings.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "tables/data_table.h"

namespace {

constexpr const char* kKindControl = "操作";
constexpr const char* kKindPresentation = "キャラ表現";
constexpr const char* kKindFieldOfView = "画角";
constexpr const char* kKindMoveSpeed = "移動速度";
constexpr const char* kKindStart = "開始位置";
constexpr const char* kKindPitchLimit = "カメラ上下角度制限";
constexpr const char* kKindLookAt = "注視点座標";
constexpr const char* kKindAppearanceKey = "出現カメラアニメ";
constexpr const char* kKindChara = "キャラ";
constexpr const char* kKindCharaColour = "キャラカラー";
constexpr const char* kKindCharaRoute = "キャラルート";
constexpr const char* kKindObject = "オブジェクト";
constexpr const char* kKindObjectCamera = "オブジェクトカメラ";
constexpr const char* kKindTransparent = "透過オブジェクト";
constexpr const char* kKindBackground = "背景オブジェクト";
constexpr const char* kKindAutoMove = "自動移動ポイント";
constexpr const char* kKindArea = "エリア判定";
constexpr const char* kKindAmbient = "環境光";
constexpr const char* kKindParallel = "平行光源";
constexpr const char* kKindShadow = "影";
constexpr const char* kKindShadowRange = "影設定：PS4";
constexpr const char* kKindShadowMap0 = "影マップ0：PS4";
constexpr const char* kKindShadowMap1 = "影マップ1：PS4";
constexpr const char* kKindBloom = "ブルーム";
constexpr const char* kKindWater = "水面";
constexpr const char* kKindWaterPlate = "水面Windows6：水面板";
constexpr const char* kKindTouchFilter = "タッチフィルター";
constexpr const char* kKindLensFlare = "レンズフレア";
constexpr const char* kKindObservation = "観察眼";
constexpr const char* kKindObservationModel = "観察眼：モデルカラー";
constexpr const char* kKindObservationAnime = "観察眼：アニメカラー";
constexpr const char* kKindObservationLine = "観察眼：開始ラインカラー";
constexpr const char* kKindObservationAmbient = "観察眼：環境光";
constexpr const char* kKindObservationPoint = "観察眼：点光源";
constexpr const char* kKindObservationFalloff = "観察眼：点光源減衰";
constexpr const char* kKindSand = "6章砂塵";
constexpr const char* kKindSandUpper = "6章砂塵：上エフェクト非表示";
constexpr const char* kKindSandLower = "6章砂塵：下エフェクト非表示";

// A water group: its Windows key (read when the table has it), its plain key,
// and where its values go in the sea's block.
struct WaterGroup {
  const char* windows;
  const char* plain;
  int32_t count;
  int8_t word[8];
};
constexpr WaterGroup kWaterGroups[] = {
    {"水面Windows1：設定1", "水面1：設定1", 6, {0, 1, 2, 3, 4, 5}},
    {"水面Windows2：設定2", "水面2：設定2", 7, {12, 13, 14, 32, 33, 23, 24}},
    {"水面Windows3：法線マップ1", "水面3：法線マップ1", 4, {15, 16, 17, 18}},
    {"水面Windows4：法線マップ2", "水面4：法線マップ2", 4, {19, 20, 21, 22}},
    {"水面Windows5：色", "水面5：色", 6, {8, 9, 10, 28, 29, 30}},
};

// int1 of an object row: marker kind, approach, no target display.
struct MarkerFlags {
  int8_t kind, approach, no_target;
};
constexpr MarkerFlags kMarkerFlags[15] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 0, 1},
                                          {1, 0, 1}, {2, 0, 0}, {2, 1, 0}, {2, 0, 1}, {3, 0, 0},
                                          {3, 1, 0}, {3, 0, 1}, {4, 0, 0}, {4, 1, 0}, {4, 0, 1}};

bool IsPoolText(DataColumnType type) {
  return type == kDataTypeAscii || type == kDataTypeLabel || type == kDataTypeRefer;
}

// A table's float as an int, truncated; no number gives 0 and the ends of the
// int range hold anything past them.
int32_t FloatToInt(float v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0f) return INT32_MAX;
  if (v <= -2147483648.0f) return INT32_MIN;
  return int32_t(v);
}

void Position(const PlaceRowCursor& row, int32_t first, float (&out)[4]) {
  out[0] = StageToWorldX(row.GetValue(first));
  out[1] = StageToWorldY(row.GetValue(first + 1));
  out[2] = StageToWorldZ(row.GetValue(first + 2));
  out[3] = 1.0f;
}

template <typename Record, typename Read>
void BuildList(const PlaceRowTable& rows, const char* key, StageSettingList<Record>* list, Read read) {
  list->Clear();
  const std::vector<PlaceRowCursor> found = rows.Rows(key);
  list->Records().resize(found.size());
  for (size_t i = 0; i < found.size(); ++i) read(found[i], int32_t(i), &list->Records()[i]);
}

}  // namespace

int32_t ParsePlaceId(const char* text) {
  int64_t id = 0;
  for (const char* c = text; c != nullptr && *c != '\0'; ++c) {
    if (*c < '0' || *c > '9') continue;
    id = id * 10 + (*c - '0');
    if (id > INT32_MAX) id = INT32_MAX;
  }
  return int32_t(id);
}

PlaceColumns PlaceColumns::Resolve(const DataTable& table) {
  PlaceColumns columns;
  auto find = [&table](const char* name, bool (*fits)(DataColumnType)) -> int32_t {
    const DataColumn* column = table.FindColumn(name);
    if (column == nullptr || column->count < 1 || column->offset < 0) return -1;
    const DataColumnType type = DataColumnTypeFromName(column->type_name);
    if (!fits(type)) return -1;
    if (uint64_t(column->offset) + uint64_t(DataColumnElementSize(type)) > table.GetRowSize()) return -1;
    return column->offset;
  };
  columns.kind = find("種類", IsPoolText);
  columns.id = find("No.", IsPoolText);
  columns.int1 = find("int1", [](DataColumnType t) { return t == kDataTypeS16; });
  for (int32_t k = 0; k < 8; ++k) {
    char name[8] = "float1";
    name[5] = char('1' + k);
    columns.value[k] = find(name, [](DataColumnType t) { return t == kDataTypeF32; });
  }
  columns.name = find("ascii", IsPoolText);
  return columns;
}

PlaceRowCursor PlaceRowCursor::Begin(const DataTable* table, const PlaceColumns* columns) {
  PlaceRowCursor cursor;
  cursor.table = table;
  cursor.columns = columns;
  cursor.row = table != nullptr && table->GetRowCount() > 0 ? table->GetRow(0) : nullptr;
  return cursor;
}

namespace {
const char* PoolText(const PlaceRowCursor& c, int32_t offset) {
  if (c.row == nullptr || offset < 0) return nullptr;
  uint16_t index;
  std::memcpy(&index, c.row + offset, 2);
  return c.table->GetString(index);
}
}  // namespace

const char* PlaceRowCursor::GetKind() const { return PoolText(*this, columns->kind); }
int32_t PlaceRowCursor::GetId() const { return ParsePlaceId(PoolText(*this, columns->id)); }
const char* PlaceRowCursor::GetName() const { return PoolText(*this, columns->name); }

int32_t PlaceRowCursor::GetInt() const {
  if (row == nullptr || columns->int1 < 0) return 0;
  int16_t v;
  std::memcpy(&v, row + columns->int1, 2);
  return v;
}

float PlaceRowCursor::GetValue(int32_t k) const {
  if (row == nullptr || k < 0 || k >= 8 || columns->value[k] < 0) return 0.0f;
  float v;
  std::memcpy(&v, row + columns->value[k], 4);
  return v;
}

PlaceRowTable::PlaceRowTable(const DataTable* table) : table_(table) {
  if (table_ != nullptr) columns_ = PlaceColumns::Resolve(*table_);
}

int32_t PlaceRowTable::CountPlaceRows(const char* key) const { return int32_t(Rows(key).size()); }

PlaceRowCursor PlaceRowTable::FindPlaceRow(const char* key, int32_t n) const {
  PlaceRowCursor cursor = PlaceRowCursor::Begin(table_, &columns_);
  if (key == nullptr || table_ == nullptr || n < 0) return cursor.row = nullptr, cursor;
  int32_t seen = 0;
  for (uint32_t r = 0; r < table_->GetRowCount(); ++r) {
    cursor.row = table_->GetRow(r);
    const char* kind = cursor.GetKind();
    if (kind == nullptr || std::strcmp(kind, key) != 0) continue;
    if (seen++ == n) return cursor;
  }
  cursor.row = nullptr;
  return cursor;
}

std::vector<PlaceRowCursor> PlaceRowTable::Rows(const char* key) const {
  // One walk gives every row of the kind in order (what n lookups from the
  // table's start would give, without walking it n times).
  std::vector<PlaceRowCursor> rows;
  if (key == nullptr || table_ == nullptr) return rows;
  PlaceRowCursor cursor = PlaceRowCursor::Begin(table_, &columns_);
  for (uint32_t r = 0; r < table_->GetRowCount(); ++r) {
    cursor.row = table_->GetRow(r);
    const char* kind = cursor.GetKind();
    if (kind != nullptr && std::strcmp(kind, key) == 0) rows.push_back(cursor);
  }
  return rows;
}

namespace {
StageSettings* g_stage_settings = nullptr;
}  // namespace

void StageSettings::Create() {
  if (g_stage_settings == nullptr) g_stage_settings = new StageSettings();
}

void StageSettings::Destroy() {
  if (g_stage_settings == nullptr) return;
  g_stage_settings->Clear();
  delete g_stage_settings;
  g_stage_settings = nullptr;
}

StageSettings* StageSettings::GetInstance() { return g_stage_settings; }

void StageSettings::Clear() {
  built_ = false;
  control_ = StageControlRecord{};
  start_points_.Clear();
  look_at_points_.Clear();
  appearance_keys_.Clear();
  characters_.Clear();
  character_routes_.Clear();
  objects_.Clear();
  object_cameras_.Clear();
  transparent_objects_.Clear();
  background_objects_.Clear();
  auto_move_points_.Clear();
  area_checks_.Clear();
  ambient_lights_.Clear();
  parallel_lights_.Clear();
  shadows_.Clear();
  bloom_ = 0;
  water_ = StageWaterRecord{};
  touch_filter_ = StageTouchFilterRecord{};
  lens_flares_.Clear();
  observation_ = StageObservationRecord{};
  sand_ = StageSandRecord{};
  upper_sand_boxes_.Clear();
  lower_sand_boxes_.Clear();
}

void StageSettings::Build(const DataTable& table) {
  Clear();
  built_ = true;
  const PlaceRowTable rows(&table);
  // The stage-wide rows: row 0 of their kinds.
  const PlaceRowCursor control = rows.FindPlaceRow(kKindControl, 0);
  const PlaceRowCursor presentation = rows.FindPlaceRow(kKindPresentation, 0);
  const PlaceRowCursor fov = rows.FindPlaceRow(kKindFieldOfView, 0);
  const PlaceRowCursor speed = rows.FindPlaceRow(kKindMoveSpeed, 0);
  const PlaceRowCursor pitch_limit = rows.FindPlaceRow(kKindPitchLimit, 0);

  if (control.row != nullptr) control_.control_mode = control.GetInt();
  if (presentation.row != nullptr) control_.character_presentation = presentation.GetInt();
  if (fov.row != nullptr) control_.fov = fov.GetValue(0);
  if (speed.row != nullptr) {
    control_.move_speed = speed.GetValue(0);
    if (speed.GetValue(1) > 0.0f) control_.run_factor = speed.GetValue(1);
  }

  BuildList(rows, kKindStart, &start_points_, [&](const PlaceRowCursor& row, int32_t, StageStartPoint* p) {
    p->id = row.GetId();
    Position(row, 0, p->position);
    p->yaw = StageToWorldAngle(row.GetValue(3));
    p->pitch = row.GetValue(4);
    p->int1 = row.GetInt();
    p->fov = row.GetValue(5) != 0.0f ? row.GetValue(5) : fov.row != nullptr ? fov.GetValue(0) : 45.0f;
    p->pitch_minimum = row.GetValue(6) != 0.0f ? row.GetValue(6) : pitch_limit.row != nullptr ? pitch_limit.GetValue(0) : -10.0f;
    p->pitch_maximum = row.GetValue(7) != 0.0f ? row.GetValue(7) : pitch_limit.row != nullptr ? pitch_limit.GetValue(1) : 10.0f;
    p->auto_pitch = pitch_limit.row != nullptr && pitch_limit.GetValue(2) >= 1.0f ? 1 : 0;
  });
  BuildList(rows, kKindLookAt, &look_at_points_, [](const PlaceRowCursor& row, int32_t, StageLookAtPoint* p) {
    p->id = row.GetId();
    Position(row, 0, p->position);
    p->distance = StageToWorldLength(row.GetValue(3));
    // 0 and 360 as written is the full turn; any other pair is mirrored.
    if (row.GetValue(4) == 0.0f && row.GetValue(5) == 360.0f) {
      p->yaw_minimum = 0.0f;
      p->yaw_maximum = 360.0f;
    } else {
      p->yaw_minimum = StageToWorldAngle(row.GetValue(4));
      p->yaw_maximum = StageToWorldAngle(row.GetValue(5));
    }
  });
  BuildList(rows, kKindAppearanceKey, &appearance_keys_, [](const PlaceRowCursor& row, int32_t, StageAppearanceKey* k) {
    k->id = row.GetId();
    Position(row, 0, k->position);
    k->distance = StageToWorldLength(row.GetValue(3));
    k->yaw = StageToWorldAngle(row.GetValue(4));
    k->pitch = row.GetValue(5);
    k->fov = row.GetValue(6);
    k->frame = row.GetInt();
  });
  const std::vector<PlaceRowCursor> colours = rows.Rows(kKindCharaColour);
  BuildList(rows, kKindChara, &characters_, [&](const PlaceRowCursor& row, int32_t i, StageCharacterPoint* c) {
    c->id = row.GetId();
    Position(row, 0, c->position);
    c->scale[0] = c->scale[1] = row.GetValue(4);
    c->yaw = StageToWorldAngle(row.GetValue(5));
    c->character_presentation = presentation.row != nullptr ? presentation.GetInt() : 1;
    if (size_t(i) < colours.size()) {
      for (int32_t k = 0; k < 3; ++k) c->colour[k] = colours[size_t(i)].GetValue(k);
    }
    const int32_t value = FloatToInt(row.GetValue(6));
    c->value = value == 0 ? -1 : value;
  });
  BuildList(rows, kKindCharaRoute, &character_routes_, [](const PlaceRowCursor& row, int32_t, StageRoutePoint* p) {
    p->id = row.GetId();
    p->index = row.GetInt();
    Position(row, 0, p->position);
    p->value = row.GetValue(3);
  });
  BuildList(rows, kKindObject, &objects_, [](const PlaceRowCursor& row, int32_t, StageObject* o) {
    o->id = row.GetId();
    const int32_t int1 = row.GetInt();
    const MarkerFlags flags = int1 >= 0 && int1 < 15 ? kMarkerFlags[int1] : MarkerFlags{0, 0, 0};
    o->marker_kind = flags.kind;
    o->approach = flags.approach;
    o->no_target_display = flags.no_target;
    Position(row, 0, o->position);
    o->scale[0] = StageToWorldLength(row.GetValue(3));
    o->scale[1] = StageToWorldLength(row.GetValue(4));
    o->pitch = row.GetValue(6);
    o->yaw = StageToWorldAngle(row.GetValue(5));
    o->hit_count = row.GetValue(7) > 0.0f ? FloatToInt(row.GetValue(7)) : 0;
    o->name = row.GetName();
  });
  BuildList(rows, kKindObjectCamera, &object_cameras_, [](const PlaceRowCursor& row, int32_t, StageObjectCamera* c) {
    c->id = row.GetId();
    c->height = StageToWorldLength(row.GetValue(0));
    c->distance = StageToWorldLength(row.GetValue(1));
    c->yaw = StageToWorldAngle(row.GetValue(2));
    c->pitch = row.GetValue(3);
    c->fixed = row.GetValue(4) >= 1.0f ? 1 : 0;
    c->fov = c->fixed != 0 ? row.GetValue(5) : 0.0f;
  });
  BuildList(rows, kKindTransparent, &transparent_objects_,
            [](const PlaceRowCursor& row, int32_t, StageTransparentObject* o) {
              o->id = row.GetId();
              o->name = row.GetName();
            });
  BuildList(rows, kKindBackground, &background_objects_, [](const PlaceRowCursor& row, int32_t, StageBackgroundObject* o) {
    o->id = row.GetId();
    Position(row, 0, o->position);
    o->scale[0] = row.GetValue(3);
    o->scale[1] = row.GetValue(4);
    o->yaw = StageToWorldAngle(row.GetValue(5));
  });
  BuildList(rows, kKindAutoMove, &auto_move_points_, [](const PlaceRowCursor& row, int32_t, StageAutoMovePoint* p) {
    p->id = row.GetId();
    p->index = row.GetInt();
    Position(row, 0, p->position);
    p->yaw = StageToWorldAngle(row.GetValue(3));
    p->value = FloatToInt(row.GetValue(4));
    p->corner = FloatToInt(row.GetValue(5));
  });
  BuildList(rows, kKindArea, &area_checks_, [](const PlaceRowCursor& row, int32_t, StageAreaCheck* a) {
    a->id = row.GetId();
    Position(row, 0, a->centre);
    for (int32_t k = 0; k < 3; ++k) {
      const float half = StageToWorldLength(row.GetValue(3 + k));
      // Below 0.1 (or no number) the box keeps 0.1 on that axis.
      a->half_size[k] = half >= 0.1f ? half : 0.1f;
    }
    a->half_size[3] = 1.0f;
  });
  BuildList(rows, kKindAmbient, &ambient_lights_, [](const PlaceRowCursor& row, int32_t, StageAmbientLight* l) {
    l->id = row.GetId();
    for (int32_t k = 0; k < 3; ++k) l->colour[k] = row.GetValue(k);
    l->intensity = row.GetValue(3);
  });
  BuildList(rows, kKindParallel, &parallel_lights_, [](const PlaceRowCursor& row, int32_t, StageParallelLight* l) {
    l->id = row.GetId();
    for (int32_t k = 0; k < 3; ++k) l->colour[k] = row.GetValue(k);
    l->yaw = StageToWorldAngle(row.GetValue(4));
    l->pitch = row.GetValue(5);
    l->intensity = row.GetValue(3);
  });
  const std::vector<PlaceRowCursor> ranges = rows.Rows(kKindShadowRange);
  const std::vector<PlaceRowCursor> maps0 = rows.Rows(kKindShadowMap0);
  const std::vector<PlaceRowCursor> maps1 = rows.Rows(kKindShadowMap1);
  BuildList(rows, kKindShadow, &shadows_, [&](const PlaceRowCursor& row, int32_t i, StageShadow* s) {
    s->id = row.GetId();
    for (int32_t k = 0; k < 3; ++k) s->colour[k] = row.GetValue(k);
    s->yaw = row.GetValue(4);
    s->pitch = row.GetValue(5);
    s->value = row.GetValue(3);
    const size_t n = size_t(i);
    if (n < ranges.size()) {
      s->range_near = ranges[n].GetValue(0);
      s->range_far = ranges[n].GetValue(1);
    }
    if (n < maps0.size()) {
      for (int32_t k = 0; k < 8; ++k) s->shadow_map0[k] = maps0[n].GetValue(k);
    }
    if (n < maps1.size()) {
      for (int32_t k = 0; k < 8; ++k) s->shadow_map1[k] = maps1[n].GetValue(k);
    }
  });
  bloom_ = rows.FindPlaceRow(kKindBloom, 0).row != nullptr ? 1 : 0;

  if (rows.FindPlaceRow(kKindWater, 0).row != nullptr) water_.enabled = 1;
  for (const WaterGroup& group : kWaterGroups) {
    PlaceRowCursor row = rows.FindPlaceRow(group.windows, 0);
    if (row.row == nullptr) row = rows.FindPlaceRow(group.plain, 0);
    if (row.row == nullptr) continue;
    water_.enabled = 1;
    for (int32_t k = 0; k < group.count; ++k) water_.params[group.word[k]] = row.GetValue(k);
  }
  const PlaceRowCursor plate = rows.FindPlaceRow(kKindWaterPlate, 0);
  if (plate.row != nullptr) water_.water_plate = plate.GetValue(0) >= 1.0f ? 1 : 0;

  const PlaceRowCursor touch = rows.FindPlaceRow(kKindTouchFilter, 0);
  if (touch.row != nullptr) {
    touch_filter_.enabled = 1;
    touch_filter_.texture = touch.GetInt();
    for (int32_t k = 0; k < 8; ++k) touch_filter_.values[k] = touch.GetValue(k);
  }

  BuildList(rows, kKindLensFlare, &lens_flares_, [](const PlaceRowCursor& row, int32_t, StageLensFlare* f) {
    f->id = row.GetId();
    f->flare = row.GetInt();
    Position(row, 0, f->position);
    f->size = StageToWorldLength(row.GetValue(3));
  });

  auto read = [&rows](const char* key, float* out, int32_t count) {
    const PlaceRowCursor row = rows.FindPlaceRow(key, 0);
    if (row.row == nullptr) return;
    for (int32_t k = 0; k < count; ++k) out[k] = row.GetValue(k);
  };
  StageObservationRecord& o = observation_;
  read(kKindObservationModel, o.model_colour, 4);
  if (const PlaceRowCursor row = rows.FindPlaceRow(kKindObservationAnime, 0); row.row != nullptr) {
    for (int32_t k = 0; k < 4; ++k) o.anime_colour[k] = row.GetValue(k);
    o.anime_value = row.GetValue(4);
  }
  if (const PlaceRowCursor row = rows.FindPlaceRow(kKindObservationLine, 0); row.row != nullptr) {
    for (int32_t k = 0; k < 4; ++k) o.start_line_colour[k] = row.GetValue(k);
    o.start_line_value = row.GetValue(4);
  }
  if (const PlaceRowCursor row = rows.FindPlaceRow(kKindObservationAmbient, 0); row.row != nullptr) {
    for (int32_t k = 0; k < 3; ++k) o.ambient[k] = row.GetValue(k);
    o.ambient[3] = 1.0f;
    o.ambient_value = row.GetValue(3);
  }
  if (const PlaceRowCursor row = rows.FindPlaceRow(kKindObservationPoint, 0); row.row != nullptr) {
    for (int32_t k = 0; k < 3; ++k) o.point_light[k] = row.GetValue(k);
    o.point_light[3] = 1.0f;
    o.point_light_values[0] = row.GetValue(3);
    o.point_light_values[1] = row.GetValue(4);
  }
  read(kKindObservationFalloff, o.point_light_attenuation, 4);

  if (const PlaceRowCursor row = rows.FindPlaceRow(kKindSand, 0); row.row != nullptr) {
    sand_.present = 1;
    sand_.shake = row.GetValue(0) >= 1.0f ? 1 : 0;
    sand_.upper_effect = row.GetValue(1) >= 1.0f ? 1 : 0;
    sand_.lower_effect = row.GetValue(2) >= 1.0f ? 1 : 0;
  }
  auto box = [](const PlaceRowCursor& row, int32_t, StageBox* b) {
    b->id = row.GetId();
    float a[4], c[4];
    Position(row, 0, a);
    Position(row, 3, c);
    for (int32_t k = 0; k < 3; ++k) {
      // Corners given the wrong way round are ordered per axis.
      b->minimum[k] = c[k] < a[k] ? c[k] : a[k];
      b->maximum[k] = c[k] < a[k] ? a[k] : c[k];
    }
  };
  BuildList(rows, kKindSandUpper, &upper_sand_boxes_, box);
  BuildList(rows, kKindSandLower, &lower_sand_boxes_, box);
}

namespace {

class Line {
 public:
  Line(std::string* out, const char* key, int32_t index) : out_(out) {
    *out_ += key;
    Int(index);
  }
  ~Line() { *out_ += '\n'; }
  void Int(int32_t v) { *out_ += ' ' + std::to_string(v); }
  void Float(float v) {
    char text[64];
    std::snprintf(text, sizeof(text), " %.4f", double(v));
    *out_ += text;
  }
  void Floats(const float* v, int32_t n) {
    for (int32_t k = 0; k < n; ++k) Float(v[k]);
  }
  void Name(const char* name) {
    if (name == nullptr) {
      *out_ += " null";
    } else {
      // Escaped, so that a record stays one line whatever its pool holds.
      *out_ += " \"";
      for (const char* c = name; *c != '\0'; ++c) {
        const unsigned char u = static_cast<unsigned char>(*c);
        if (u == '"' || u == '\\') {
          *out_ += '\\';
          *out_ += char(u);
        } else if (u < 0x20 || u == 0x7F) {
          char text[8];
          std::snprintf(text, sizeof(text), "\\x%02X", u);
          *out_ += text;
        } else {
          *out_ += char(u);
        }
      }
      *out_ += '"';
    }
  }

 private:
  std::string* out_;
};

template <typename Record, typename Write>
void DumpList(std::string* out, const char* key, const StageSettingList<Record>& list, Write write) {
  for (int32_t i = 0; i < list.Count(); ++i) {
    Line line(out, key, i);
    write(line, *list.GetByIndex(i));
  }
}

}  // namespace

std::string StageSettings::Dump() const {
  std::string out;
  if (!built_) return out;
  {
    Line l(&out, kKindControl, 0);
    l.Int(control_.control_mode);
    l.Int(control_.character_presentation);
    l.Float(control_.fov);
    l.Float(control_.move_speed);
    l.Float(control_.run_factor);
  }
  DumpList(&out, kKindStart, start_points_, [](Line& l, const StageStartPoint& p) {
    l.Int(p.id);
    l.Floats(p.position, 4);
    l.Float(p.yaw);
    l.Float(p.pitch);
    l.Int(p.int1);
    l.Float(p.fov);
    l.Float(p.pitch_minimum);
    l.Float(p.pitch_maximum);
    l.Int(p.auto_pitch);
  });
  DumpList(&out, kKindLookAt, look_at_points_, [](Line& l, const StageLookAtPoint& p) {
    l.Int(p.id);
    l.Floats(p.position, 4);
    l.Float(p.distance);
    l.Float(p.yaw_minimum);
    l.Float(p.yaw_maximum);
  });
  DumpList(&out, kKindAppearanceKey, appearance_keys_, [](Line& l, const StageAppearanceKey& k) {
    l.Int(k.id);
    l.Floats(k.position, 4);
    l.Float(k.distance);
    l.Float(k.yaw);
    l.Float(k.pitch);
    l.Float(k.fov);
    l.Int(k.frame);
  });
  DumpList(&out, kKindChara, characters_, [](Line& l, const StageCharacterPoint& c) {
    l.Int(c.id);
    l.Floats(c.position, 4);
    l.Floats(c.scale, 4);
    l.Float(c.yaw);
    l.Int(c.character_presentation);
    l.Floats(c.colour, 4);
    l.Int(c.value);
  });
  DumpList(&out, kKindCharaRoute, character_routes_, [](Line& l, const StageRoutePoint& p) {
    l.Int(p.id);
    l.Int(p.index);
    l.Floats(p.position, 4);
    l.Float(p.value);
  });
  DumpList(&out, kKindObject, objects_, [](Line& l, const StageObject& o) {
    l.Int(o.id);
    l.Int(o.marker_kind);
    l.Floats(o.position, 4);
    l.Floats(o.scale, 4);
    l.Float(o.pitch);
    l.Float(o.yaw);
    l.Int(o.approach);
    l.Int(o.no_target_display);
    l.Int(o.hit_count);
    l.Name(o.name);
  });
  DumpList(&out, kKindObjectCamera, object_cameras_, [](Line& l, const StageObjectCamera& c) {
    l.Int(c.id);
    l.Float(c.height);
    l.Float(c.distance);
    l.Float(c.yaw);
    l.Float(c.pitch);
    l.Float(c.fov);
    l.Int(c.fixed);
  });
  DumpList(&out, kKindTransparent, transparent_objects_, [](Line& l, const StageTransparentObject& o) {
    l.Int(o.id);
    l.Name(o.name);
  });
  DumpList(&out, kKindBackground, background_objects_, [](Line& l, const StageBackgroundObject& o) {
    l.Int(o.id);
    l.Floats(o.position, 4);
    l.Floats(o.scale, 4);
    l.Float(o.yaw);
  });
  DumpList(&out, kKindAutoMove, auto_move_points_, [](Line& l, const StageAutoMovePoint& p) {
    l.Int(p.id);
    l.Int(p.index);
    l.Floats(p.position, 4);
    l.Float(p.yaw);
    l.Int(p.value);
    l.Int(p.corner);
  });
  DumpList(&out, kKindArea, area_checks_, [](Line& l, const StageAreaCheck& a) {
    l.Int(a.id);
    l.Floats(a.centre, 4);
    l.Floats(a.half_size, 4);
  });
  DumpList(&out, kKindAmbient, ambient_lights_, [](Line& l, const StageAmbientLight& a) {
    l.Int(a.id);
    l.Floats(a.colour, 4);
    l.Float(a.intensity);
  });
  DumpList(&out, kKindParallel, parallel_lights_, [](Line& l, const StageParallelLight& p) {
    l.Int(p.id);
    l.Floats(p.colour, 4);
    l.Float(p.yaw);
    l.Float(p.pitch);
    l.Float(p.intensity);
  });
  DumpList(&out, kKindShadow, shadows_, [](Line& l, const StageShadow& s) {
    l.Int(s.id);
    l.Floats(s.colour, 4);
    l.Float(s.yaw);
    l.Float(s.pitch);
    l.Float(s.value);
    l.Float(s.range_near);
    l.Float(s.range_far);
    l.Floats(s.shadow_map0, 8);
    l.Floats(s.shadow_map1, 8);
  });
  Line(&out, kKindBloom, 0).Int(bloom_);
  {
    Line l(&out, kKindWater, 0);
    l.Int(water_.enabled);
    l.Int(water_.water_plate);
    l.Floats(water_.params, kStageWaterWords);
  }
  {
    Line l(&out, kKindTouchFilter, 0);
    l.Int(touch_filter_.enabled);
    l.Int(touch_filter_.texture);
    l.Floats(touch_filter_.values, 8);
  }
  DumpList(&out, kKindLensFlare, lens_flares_, [](Line& l, const StageLensFlare& f) {
    l.Int(f.id);
    l.Int(f.flare);
    l.Floats(f.position, 4);
    l.Float(f.size);
  });
  {
    const StageObservationRecord& o = observation_;
    Line l(&out, kKindObservation, 0);
    l.Floats(o.model_colour, 4);
    l.Floats(o.anime_colour, 4);
    l.Float(o.anime_value);
    l.Floats(o.start_line_colour, 4);
    l.Float(o.start_line_value);
    l.Floats(o.ambient, 4);
    l.Float(o.ambient_value);
    l.Floats(o.point_light, 4);
    l.Floats(o.point_light_values, 2);
    l.Floats(o.point_light_attenuation, 4);
  }
  {
    Line l(&out, kKindSand, 0);
    l.Int(sand_.present);
    l.Int(sand_.shake);
    l.Int(sand_.upper_effect);
    l.Int(sand_.lower_effect);
  }
  auto box = [](Line& l, const StageBox& b) {
    l.Int(b.id);
    l.Floats(b.minimum, 3);
    l.Floats(b.maximum, 3);
  };
  DumpList(&out, kKindSandUpper, upper_sand_boxes_, box);
  DumpList(&out, kKindSandLower, lower_sand_boxes_, box);
  return out;
}

bool CheckPlaceTable(const DataTable& table, std::string* error) {
  static const char* const kNames[12] = {"種類",   "No.",    "int1",   "float1", "float2", "float3",
                                         "float4", "float5", "float6", "float7", "float8", "ascii"};
  if (table.GetColumnCount() < 12) {
    *error = "the table has " + std::to_string(table.GetColumnCount()) + " columns, fewer than twelve";
    return false;
  }
  for (uint32_t c = 0; c < 12; ++c) {
    const DataColumn* column = table.GetColumn(c);
    if (column == nullptr || column->name == nullptr || std::strcmp(column->name, kNames[c]) != 0) {
      *error = "column " + std::to_string(c) + " is \"" + (column && column->name ? column->name : "") +
               "\", not \"" + kNames[c] + "\"";
      return false;
    }
    const DataColumnType type = DataColumnTypeFromName(column->type_name);
    const bool text = c == 0 || c == 1 || c == 11;
    const bool fits = text ? IsPoolText(type) : c == 2 ? type == kDataTypeS16 : type == kDataTypeF32;
    if (!fits || column->count < 1) {
      *error = std::string("column \"") + kNames[c] + "\" has the type " +
               (column->type_name != nullptr ? column->type_name : "?") + ", not " +
               (text ? "an 8-bit text" : c == 2 ? "s16" : "f32");
      return false;
    }
  }
  for (uint32_t r = 0; r < table.GetRowCount(); ++r) {
    const uint8_t* row = table.GetRow(r);
    for (uint32_t c : {0u, 1u, 11u}) {
      uint16_t index;
      std::memcpy(&index, row + table.GetColumn(c)->offset, 2);
      if (index >= table.GetStringCount()) {
        *error = "row " + std::to_string(r) + ": column \"" + kNames[c] + "\" names string " + std::to_string(index) +
                 ", past the pool of " + std::to_string(table.GetStringCount());
        return false;
      }
    }
  }
  return true;
}
