// Feeds arbitrary bytes to the stage settings build: whatever the data table
// parser takes is built (shape check or not, as the game builds what a
// stage package holds) and every list holds one record per row of its kind,
// finds its first record by id, keeps its names inside the table's pool,
// its area checks at least 0.1 across and its sand boxes ordered; the dump
// has a line per record, and a clear leaves nothing to find.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tables/data_table.h"
#include "world/stage/stage_settings.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

bool InPool(const DataTable& table, const char* name) {
  if (name == nullptr) return true;
  for (uint32_t s = 0; s < table.GetStringCount(); ++s) {
    if (table.GetString(s) == name) return true;
  }
  return false;
}

template <typename Record>
int32_t CheckList(const PlaceRowTable& rows, const char* key, const StageSettingList<Record>& list) {
  Check(list.Count() == rows.CountPlaceRows(key));
  Check(list.GetByIndex(list.Count()) == nullptr && list.GetByIndex(-1) == nullptr);
  for (int32_t i = 0; i < list.Count() && i < 64; ++i) {
    const Record* r = list.GetByIndex(i);
    Check(r != nullptr && r->id == rows.FindPlaceRow(key, i).GetId());
    const Record* first = list.FindById(r->id);
    Check(first != nullptr && first <= r && first->id == r->id);
  }
  return list.Count();
}

void CheckBoxes(const StageSettingList<StageBox>& boxes) {
  for (int32_t i = 0; i < boxes.Count(); ++i) {
    const StageBox* b = boxes.GetByIndex(i);
    for (int32_t k = 0; k < 3; ++k) Check(!(b->maximum[k] < b->minimum[k]));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A copy of exactly `size` bytes, so that ASan sees any read past the end.
  std::vector<uint8_t> bytes(data, data + size);
  DataTable table;
  const char* reason = nullptr;
  if (bytes.empty() || !table.Parse(bytes.data(), bytes.size(), &reason)) return 0;
  std::string error;
  const bool shaped = CheckPlaceTable(table, &error);
  Check(shaped || !error.empty());

  StageSettings settings;
  settings.Build(table);
  const PlaceRowTable rows(&table);
  int32_t records = 0;
  records += CheckList(rows, "開始位置", settings.GetStartPoints());
  records += CheckList(rows, "注視点座標", settings.GetLookAtPoints());
  records += CheckList(rows, "出現カメラアニメ", settings.GetAppearanceKeys());
  records += CheckList(rows, "キャラ", settings.GetCharacters());
  records += CheckList(rows, "キャラルート", settings.GetCharacterRoutes());
  records += CheckList(rows, "オブジェクト", settings.GetObjects());
  records += CheckList(rows, "オブジェクトカメラ", settings.GetObjectCameras());
  records += CheckList(rows, "透過オブジェクト", settings.GetTransparentObjects());
  records += CheckList(rows, "背景オブジェクト", settings.GetBackgroundObjects());
  records += CheckList(rows, "自動移動ポイント", settings.GetAutoMovePoints());
  records += CheckList(rows, "エリア判定", settings.GetAreaChecks());
  records += CheckList(rows, "環境光", settings.GetAmbientLights());
  records += CheckList(rows, "平行光源", settings.GetParallelLights());
  records += CheckList(rows, "影", settings.GetShadows());
  records += CheckList(rows, "レンズフレア", settings.GetLensFlares());
  records += CheckList(rows, "6章砂塵：上エフェクト非表示", settings.GetUpperSandBoxes());
  records += CheckList(rows, "6章砂塵：下エフェクト非表示", settings.GetLowerSandBoxes());
  for (int32_t i = 0; i < settings.GetObjects().Count(); ++i) {
    const StageObject* o = settings.GetObjects().GetByIndex(i);
    Check(InPool(table, o->name));
    Check(o->marker_kind >= 0 && o->marker_kind <= 4 && o->approach + o->no_target_display <= 1);
  }
  for (int32_t i = 0; i < settings.GetTransparentObjects().Count(); ++i) {
    Check(InPool(table, settings.GetTransparentObjects().GetByIndex(i)->name));
  }
  for (int32_t i = 0; i < settings.GetAreaChecks().Count(); ++i) {
    const StageAreaCheck* a = settings.GetAreaChecks().GetByIndex(i);
    for (int32_t k = 0; k < 3; ++k) Check(a->half_size[k] >= 0.1f);
  }
  CheckBoxes(settings.GetUpperSandBoxes());
  CheckBoxes(settings.GetLowerSandBoxes());
  Check(settings.GetBloom() == (rows.CountPlaceRows("ブルーム") > 0 ? 1 : 0));

  // Six single records (control, bloom, water, touch filter, observation,
  // sand) beside the lists' lines.
  const std::string dump = settings.Dump();
  int32_t lines = 0;
  for (char c : dump) lines += c == '\n';
  Check(lines == records + 6);

  settings.Clear();
  Check(settings.GetControl() == nullptr && settings.GetStartPoints().Count() == 0 &&
        settings.GetObjects().FindById(0) == nullptr && settings.Dump().empty());
  return 0;
}
