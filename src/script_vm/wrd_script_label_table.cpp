#include "script_vm/wrd_script_label_table.h"

#include <cstring>

namespace {

constexpr const char* kFileNames[kWrdLabelKindCount] = {
    "bg_label.dat",     "bgm_label.dat",   "camera_label.dat", "chara_label.dat", "command_label.dat",
    "cutin_label.dat",  "filename_label.dat", "flash_label.dat", "flg_label.dat", "jingle_label.dat",
    "map_label.dat",    "mode_label.dat",  "movie_label.dat",  "param_label.dat", "spw_label.dat",
    "wak_label.dat",    "se_label.dat",    "sound_param_label.dat", "voice_label.dat",
};

constexpr DataColumnBinding kColumns[] = {
    {"ラベル", WrdScriptLabelTbl::kSlotLabel},
    {"種類", WrdScriptLabelTbl::kSlotKind},
    {"No", WrdScriptLabelTbl::kSlotNumber},
    {"", 0},
};

}  // namespace

const TableClassInfo WrdScriptLabelTbl::kInfo = {"WrdScriptLabelTbl", nullptr, kColumns, "ラベル"};

const char* WrdLabelTableFileName(int32_t kind) {
  return kind >= 0 && kind < kWrdLabelKindCount ? kFileNames[kind] : nullptr;
}

std::optional<WrdLabel> WrdScriptLabelTbl::_Label(const DataTableRow& row) const {
  if (!row.IsValid()) return std::nullopt;
  const char* name = GetName(row);
  if (name == nullptr) return std::nullopt;
  const char* kind = GetKind(row);
  return WrdLabel{-1, row.GetIndex(), name, kind != nullptr ? kind : "", GetNumber(row)};
}

std::optional<WrdLabel> WrdScriptLabelTbl::Find(const char* name) const {
  if (name == nullptr) return std::nullopt;
  return _Label(DataTableRow(this, FindLabelRow(name)));
}

std::optional<WrdLabel> WrdScriptLabelTbl::FindByKindAndNumber(const char* kind, uint16_t number) const {
  if (kind == nullptr) return std::nullopt;
  for (DataTableRow row = FirstRow(); row.IsValid(); row.Next()) {
    const char* row_kind = GetKind(row);
    if (row_kind != nullptr && std::strcmp(row_kind, kind) == 0 && GetNumber(row) == number) return _Label(row);
  }
  return std::nullopt;
}
