#pragma once
// StageSettings: every entry of a stage's setting table "place.dat" read into
// typed lists and records once the table is parsed, for the stage model, its
// lights, objects and flares, the character and object models and
// exploration to look up by id or index. The table's rows are named entries:
// a kind key ("種類"), an id ("No.", its decimal digits), int1 (signed 16-bit),
// float1-float8 and a name ("ascii"). Stage files are in centimetres with the
// x axis mirrored, and so are turns about the vertical axis; the records hold
// world units. Object and transparent-object names point into the table's
// string pool: the table must outlive the build (the stage clears the
// settings before it empties the table).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class DataTable;

// Stage units to world units and back.
inline float StageToWorldX(float v) { return v * -0.01f; }
inline float StageToWorldY(float v) { return v * 0.01f; }
inline float StageToWorldZ(float v) { return v * 0.01f; }
inline float StageToWorldAngle(float v) { return -v; }
inline float StageToWorldLength(float v) { return v * 0.01f; }
inline float WorldToStageX(float v) { return v / -0.01f; }
inline float WorldToStageY(float v) { return v / 0.01f; }
inline float WorldToStageZ(float v) { return v / 0.01f; }
inline float WorldToStageAngle(float v) { return -v; }
inline float WorldToStageLength(float v) { return v / 0.01f; }

// An entry id: the decimal digits of the text in order, other characters
// skipped ("No.12" and "12" give 12, no digits or null 0); a number past the
// int range stays at the largest int.
int32_t ParsePlaceId(const char* text);

// The byte offsets of the table's columns by name, -1 for a column missing or
// of another type (text: any 8-bit pool type; int1 s16; the floats f32).
struct PlaceColumns {
  int32_t kind = -1;
  int32_t id = -1;
  int32_t int1 = -1;
  int32_t value[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
  int32_t name = -1;
  static PlaceColumns Resolve(const DataTable& table);
};

// A row of the table (row null: no row). Reads of a missing column give 0 or
// null.
struct PlaceRowCursor {
  const DataTable* table = nullptr;
  const PlaceColumns* columns = nullptr;
  const uint8_t* row = nullptr;

  // The cursor at the table's first row (row null when it has none).
  static PlaceRowCursor Begin(const DataTable* table, const PlaceColumns* columns);
  const char* GetKind() const;
  int32_t GetId() const;
  int32_t GetInt() const;
  // float1 + k for k = 0..7; any other k gives 0.
  float GetValue(int32_t k) const;
  const char* GetName() const;
};

// The rows of a table addressed by kind: row n of a kind is its n-th row of
// that kind in table order.
class PlaceRowTable {
 public:
  explicit PlaceRowTable(const DataTable* table);
  // Rows whose kind text equals key (0 for a null key or an empty table).
  int32_t CountPlaceRows(const char* key) const;
  // Row n (0-based) of the kind; a cursor with a null row when there are fewer.
  PlaceRowCursor FindPlaceRow(const char* key, int32_t n) const;
  // Every row of the kind in table order.
  std::vector<PlaceRowCursor> Rows(const char* key) const;

 private:
  const DataTable* table_;
  PlaceColumns columns_;
};

struct StageControlRecord {
  int32_t control_mode = 0;  // 0 look control, 1 walk control
  int32_t character_presentation = 1;
  float fov = 45.0f;
  float move_speed = 0.1f;
  float run_factor = 2.0f;
};
struct StageStartPoint {
  int32_t id = -1;
  float position[4] = {0, 0, 0, 1};
  float yaw = 0.0f;
  float pitch = 0.0f;
  int32_t int1 = 0;
  float fov = 45.0f;
  float pitch_minimum = -10.0f;
  float pitch_maximum = 10.0f;
  int32_t auto_pitch = 0;
};
struct StageLookAtPoint {
  int32_t id = -1;
  float position[4] = {0, 0, 0, 1};
  float distance = 0.0f;
  float yaw_minimum = 0.0f;
  float yaw_maximum = 0.0f;
};
struct StageAppearanceKey {
  int32_t id = -1;
  float position[4] = {0, 0, 0, 1};
  float distance = 0.0f;
  float yaw = 0.0f;
  float pitch = 0.0f;
  float fov = 0.0f;
  int32_t frame = 0;
};
struct StageCharacterPoint {
  int32_t id = -1;
  float position[4] = {0, 0, 0, 1};
  float scale[4] = {1, 1, 1, 1};
  float yaw = 0.0f;
  int32_t character_presentation = 1;
  float colour[4] = {1, 1, 1, 1};
  int32_t value = -1;
};
struct StageRoutePoint {
  int32_t id = -1;  // the route
  int32_t index = 0;
  float position[4] = {0, 0, 0, 1};
  float value = 0.0f;
};
struct StageObject {
  int32_t id = -1;
  int32_t marker_kind = 0;
  float position[4] = {0, 0, 0, 1};
  float scale[4] = {1, 1, 1, 1};
  float pitch = 0.0f;
  float yaw = 0.0f;
  int32_t approach = 0;
  int32_t no_target_display = 0;
  int32_t hit_count = 0;
  const char* name = nullptr;
};
struct StageObjectCamera {
  int32_t id = -1;
  float height = 0.0f;
  float distance = 0.0f;
  float yaw = 0.0f;
  float pitch = 0.0f;
  float fov = 0.0f;
  int32_t fixed = 0;
};
struct StageTransparentObject {
  int32_t id = -1;
  const char* name = nullptr;
};
struct StageBackgroundObject {
  int32_t id = -1;
  float position[4] = {0, 0, 0, 1};
  float scale[4] = {1, 1, 1, 1};
  float yaw = 0.0f;
};
struct StageAutoMovePoint {
  int32_t id = -1;  // the route
  int32_t index = 0;
  float position[4] = {0, 0, 0, 1};
  float yaw = 0.0f;
  int32_t value = 0;
  int32_t corner = 0;
};
struct StageAreaCheck {
  int32_t id = -1;
  float centre[4] = {0, 0, 0, 1};
  float half_size[4] = {0.1f, 0.1f, 0.1f, 1};
};
struct StageAmbientLight {
  int32_t id = -1;
  float colour[4] = {1, 1, 1, 1};
  float intensity = 0.0f;
};
struct StageParallelLight {
  int32_t id = -1;
  float colour[4] = {1, 1, 1, 1};
  float yaw = 0.0f;
  float pitch = 0.0f;
  float intensity = 0.0f;
};
// A shadow map's values: split start, split end, box minimum (x, y, z), box
// maximum (x, y, z).
struct StageShadow {
  int32_t id = -1;
  float colour[4] = {0, 0, 0, 1};
  float yaw = 0.0f;  // as written, not mirrored
  float pitch = 0.0f;
  float value = 0.0f;
  float range_near = 1.0f;
  float range_far = 110.0f;
  float shadow_map0[8] = {0.0f, 0.15f, -10, -10, -10, 10, 10, 10};
  float shadow_map1[8] = {0.1f, 0.3f, -20, -20, -20, 20, 20, 20};
};
// The sea surface's 36-word parameter block, handed over word for word.
constexpr int32_t kStageWaterWords = 36;
struct StageWaterRecord {
  int32_t enabled = 0;
  int32_t water_plate = 0;
  float params[kStageWaterWords] = {0.5f,  0.0f,  0.016f, 130.0f,   1600.0f, 1600.0f, 0.0f,    0.0f,   1.0f,
                                    1.0f,  1.0f,  1.0f,   -0.3f,    0.3f,    0.8f,    90.0f,   90.0f,  0.0005f,
                                    0.0005f, 90.0f, 90.0f, -0.0012f, 0.001f, 0.0f,    2.0f,    0.0f,   0.0f,
                                    0.0f,  1.0f,  1.0f,   1.0f,     1.0f,    0.005f,  0.005f,  0.0f,   0.0f};
};
struct StageTouchFilterRecord {
  int32_t enabled = 0;
  int32_t texture = 0;
  float values[8] = {0, 0, 0, 0, 0, 1, 1, 1};
};
struct StageLensFlare {
  int32_t id = -1;
  int32_t flare = 0;
  float position[4] = {0, 0, 0, 1};
  float size = 0.0f;
};
struct StageObservationRecord {
  float model_colour[4] = {0.0117f, 0.2039f, 0.2627f, 0.2f};
  float anime_colour[4] = {0.0156f, 0.6823f, 0.8823f, 0.5f};
  float anime_value = 1.0f;
  float start_line_colour[4] = {1.0f, 0.5f, 0.0f, 0.5f};
  float start_line_value = 0.0008f;
  float ambient[4] = {1, 1, 1, 1};
  float ambient_value = 0.1f;
  float point_light[4] = {1, 1, 1, 1};
  float point_light_values[2] = {5.0f, 3.0f};
  float point_light_attenuation[4] = {1.0f, 0.0f, 0.118f, 0.1f};
};
struct StageSandRecord {
  int32_t present = 0;
  int32_t shake = 0;
  int32_t upper_effect = 0;
  int32_t lower_effect = 0;
};
struct StageBox {
  int32_t id = -1;
  float minimum[3] = {};
  float maximum[3] = {};
};

// One list per record type: one record per row of its kind, in row order.
template <typename Record>
class StageSettingList {
 public:
  int32_t Count() const { return int32_t(records_.size()); }
  const Record* GetByIndex(int32_t i) const {
    return i >= 0 && i < Count() ? &records_[size_t(i)] : nullptr;
  }
  // The first record in list order with the id.
  const Record* FindById(int32_t id) const {
    for (const Record& r : records_) {
      if (r.id == id) return &r;
    }
    return nullptr;
  }
  // Route and auto-move points: the first record with both.
  const Record* FindByIdAndIndex(int32_t id, int32_t index) const {
    for (const Record& r : records_) {
      if (r.id == id && r.index == index) return &r;
    }
    return nullptr;
  }
  // The largest index among the records with the id, 0 when none.
  int32_t GetLastIndex(int32_t id) const {
    bool found = false;
    int32_t last = 0;
    for (const Record& r : records_) {
      if (r.id != id) continue;
      if (!found || r.index > last) last = r.index;
      found = true;
    }
    return last;
  }
  void Clear() { records_.clear(); }
  std::vector<Record>& Records() { return records_; }

 private:
  std::vector<Record> records_;
};

class StageSettings {
 public:
  // The one instance (made by the world's set-up, gone with its teardown).
  static void Create();
  static void Destroy();
  static StageSettings* GetInstance();

  // Clears, then builds every field from the table, in field order.
  void Build(const DataTable& table);
  // Every list and record gone (lookups find nothing until the next build).
  void Clear();
  bool IsBuilt() const { return built_; }

  const StageControlRecord* GetControl() const { return built_ ? &control_ : nullptr; }
  const StageSettingList<StageStartPoint>& GetStartPoints() const { return start_points_; }
  const StageSettingList<StageLookAtPoint>& GetLookAtPoints() const { return look_at_points_; }
  const StageSettingList<StageAppearanceKey>& GetAppearanceKeys() const { return appearance_keys_; }
  const StageSettingList<StageCharacterPoint>& GetCharacters() const { return characters_; }
  const StageSettingList<StageRoutePoint>& GetCharacterRoutes() const { return character_routes_; }
  const StageSettingList<StageObject>& GetObjects() const { return objects_; }
  const StageSettingList<StageObjectCamera>& GetObjectCameras() const { return object_cameras_; }
  const StageSettingList<StageTransparentObject>& GetTransparentObjects() const { return transparent_objects_; }
  const StageSettingList<StageBackgroundObject>& GetBackgroundObjects() const { return background_objects_; }
  const StageSettingList<StageAutoMovePoint>& GetAutoMovePoints() const { return auto_move_points_; }
  const StageSettingList<StageAreaCheck>& GetAreaChecks() const { return area_checks_; }
  const StageSettingList<StageAmbientLight>& GetAmbientLights() const { return ambient_lights_; }
  const StageSettingList<StageParallelLight>& GetParallelLights() const { return parallel_lights_; }
  const StageSettingList<StageShadow>& GetShadows() const { return shadows_; }
  int32_t GetBloom() const { return bloom_; }
  const StageWaterRecord* GetWater() const { return built_ ? &water_ : nullptr; }
  const StageTouchFilterRecord* GetTouchFilter() const { return built_ ? &touch_filter_ : nullptr; }
  const StageSettingList<StageLensFlare>& GetLensFlares() const { return lens_flares_; }
  const StageObservationRecord* GetObservation() const { return built_ ? &observation_ : nullptr; }
  const StageSandRecord* GetSand() const { return built_ ? &sand_ : nullptr; }
  const StageSettingList<StageBox>& GetUpperSandBoxes() const { return upper_sand_boxes_; }
  const StageSettingList<StageBox>& GetLowerSandBoxes() const { return lower_sand_boxes_; }

  // One line per record in build order (q7tool place dump): the kind's key
  // (a single record its first key, "観察眼" the observation record), the
  // index, then the fields in order; vectors as four numbers, floats "%.4f",
  // names quoted or null.
  std::string Dump() const;

 private:
  bool built_ = false;
  StageControlRecord control_;
  StageSettingList<StageStartPoint> start_points_;
  StageSettingList<StageLookAtPoint> look_at_points_;
  StageSettingList<StageAppearanceKey> appearance_keys_;
  StageSettingList<StageCharacterPoint> characters_;
  StageSettingList<StageRoutePoint> character_routes_;
  StageSettingList<StageObject> objects_;
  StageSettingList<StageObjectCamera> object_cameras_;
  StageSettingList<StageTransparentObject> transparent_objects_;
  StageSettingList<StageBackgroundObject> background_objects_;
  StageSettingList<StageAutoMovePoint> auto_move_points_;
  StageSettingList<StageAreaCheck> area_checks_;
  StageSettingList<StageAmbientLight> ambient_lights_;
  StageSettingList<StageParallelLight> parallel_lights_;
  StageSettingList<StageShadow> shadows_;
  int32_t bloom_ = 0;
  StageWaterRecord water_;
  StageTouchFilterRecord touch_filter_;
  StageSettingList<StageLensFlare> lens_flares_;
  StageObservationRecord observation_;
  StageSandRecord sand_;
  StageSettingList<StageBox> upper_sand_boxes_;
  StageSettingList<StageBox> lower_sand_boxes_;
};

// Whether a parsed table has the setting table's shape: at least twelve
// columns, the first twelve "種類", "No.", "int1", "float1"-"float8",
// "ascii" with their types (text any 8-bit pool type, int1 s16, the floats
// f32), and every text cell naming a string of the pool. False with the
// reason in `*error`.
bool CheckPlaceTable(const DataTable& table, std::string* error);
