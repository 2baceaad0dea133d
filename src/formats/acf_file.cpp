#include "formats/acf_file.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

#include "formats/cri_error.h"

namespace {

// Header columns.
enum : uint32_t {
  kColVersion = 2,
  kColTarget = 4,
  kColHash = 5,
  kColVoiceLimitGroup = 6,
  kColVoiceLimitWork = 7,
  kColDspSetting = 8,
  kColDspBus = 9,
  kColDspEffect = 10,
  kColDspSend = 11,
  kColAisacControlName = 12,
  kColGlobalAisac = 13,
  kColGraph = 14,
  kColGlobalAisacName = 15,
  kColModulation = 16,
  kColCategory = 17,
  kColCategoryName = 18,
  kColCommand = 19,
  kColColumn20 = 20,
  kColCueLimitWork = 22,
  kColCueLimitLists = 23,
  kColCueLimitNodes = 24,
  kColAisac = 25,
  kColName = 26,
  kColGameVariable = 27,
  kColGameVariableName = 28,
  kColDspWork = 29,
  kColDspSnapshot = 30,
  kColCategoriesPerPlayback = 31,
  kColColumn32 = 32,
  kColColumn33 = 33,
  kColSelector = 34,
  kColSelectorLabel = 35,
  kColAisacControlName2 = 36,
  kColColumn37 = 37,
  kColBusName = 38,
  kColBusValues = 39,
  kColColumn40 = 40,
  kColColumn41 = 41,
};

constexpr uint32_t kVersionBusNames = 0x01090001;
constexpr uint32_t kMaxDspRange = 64;

const char* const kDefaultBusNames[8] = {"BUS0", "BUS1", "BUS2", "BUS3", "BUS4", "BUS5", "BUS6", "BUS7"};

CriAtomTblAcf g_kit_object;
CriAtomTblAcf* g_attached = nullptr;
CriAtomTblAcf* g_registered = nullptr;
bool g_initialized = false;
bool g_configured = false;
CriAtomAcfKitConfig g_config;
AcfCommandRunner g_runner = nullptr;

uint8_t* AlignUp(uint8_t* pointer, uintptr_t unit) {
  const uintptr_t value = reinterpret_cast<uintptr_t>(pointer);
  return reinterpret_cast<uint8_t*>((value + unit - 1) & ~(unit - 1));
}

// Kit effect id of a class-0 effect code; 0 for a code without one.
int32_t EffectIdOfCode(int32_t code) {
  static const int32_t kIds[9] = {0, 5, 4, 2, 1, 9, 3, 6, 7};
  if (code >= 1 && code <= 8) return kIds[code];
  if (code >= 9 && code <= 18) return code + 1;
  return 0;
}

// Parameter bytes a class-0 effect type needs, and its message.
struct EffectNeed {
  uint32_t size;
  const char* message;
};

EffectNeed EffectParameterNeed(int32_t type, const uint8_t* block, uint32_t block_size) {
  switch (type) {
    case 1: return {32, "W2011020158:Size is not enough."};
    case 2: return {12, "W2011020159:Size is not enough."};
    case 3: return {16, "W2011020160:Size is not enough."};
    case 4: return {8, "W2011020161:Size is not enough."};
    case 5: return {40, "W2011020162:Size is not enough."};
    case 6: return {8, "W2011020163:Size is not enough."};
    case 7: return {20, "W2011020164:Size is not enough."};
    case 8: return {48, "W2011020165:Size is not enough."};
    case 9: return {27u + (block != nullptr && block_size > 0 ? block[0] : 0u), "W2011020166:Size is not enough."};
    case 10: return {24, "W2011020167:Size is not enough."};
    case 11: return {16, "W2011020168:Size is not enough."};
    case 13: return {16, "W2012030261:Size is not enough."};
    case 14: return {68, "W2012110762:Size is not enough."};
    case 15: return {68, "W2013040262:Size is not enough."};
    case 16: return {28, "W2013070862:Size is not enough."};
    case 17: return {256, "W2014041801:Size is not enough."};
    case 18: return {516, "W2016020165:Size is not enough."};
    default: return {0, nullptr};
  }
}

}  // namespace

uint16_t CriAtomUnfoldControlId(uint16_t folded) {
  const uint16_t high = folded & 0x8000;
  uint16_t value = folded & 0x7FFF;
  if (value >= 10000 && value <= 19999) {
    value = static_cast<uint16_t>(value - 9000);
  } else if (value >= 20000 && value <= 29999) {
    value = static_cast<uint16_t>(value - 18000);
  } else if (value >= 30000 && value <= 39999) {
    value = static_cast<uint16_t>(value - 27000);
  }
  return static_cast<uint16_t>(high | value);
}

// --- Cue limit lists ------------------------------------------------------------

bool CriCueLimitArea::Prepare(uint8_t* area, uint32_t size, uint32_t lists_wanted, uint32_t nodes_wanted) {
  *this = CriCueLimitArea{};
  if (lists_wanted == 0 && nodes_wanted == 0) return true;
  if (area == nullptr) return false;
  uint8_t* start = AlignUp(area, 8);
  const uint64_t skipped = static_cast<uint64_t>(start - area);
  const uint64_t need = 2ull * lists_wanted * sizeof(CriCueLimitList) + uint64_t{nodes_wanted} * sizeof(CriCueLimitNode);
  if (skipped > size || need > size - skipped) return false;
  lists = reinterpret_cast<CriCueLimitList*>(start);
  for (uint32_t i = 0; i < 2 * lists_wanted; ++i) lists[i] = CriCueLimitList{nullptr, nullptr, 0};
  list_count = lists_wanted;
  CriCueLimitNode* nodes = reinterpret_cast<CriCueLimitNode*>(start + 2ull * lists_wanted * sizeof(CriCueLimitList));
  for (uint32_t i = 0; i < nodes_wanted; ++i) {
    nodes[i].holder = nullptr;
    nodes[i].next = free_nodes;
    free_nodes = &nodes[i];
  }
  node_count = nodes_wanted;
  return true;
}

uint32_t CriCueLimitArea::Reserve(uint32_t list, uint32_t count) {
  if (list >= 2 * list_count) return 0;
  CriCueLimitList& target = lists[list];
  uint32_t moved = 0;
  while (moved < count && free_nodes != nullptr) {
    CriCueLimitNode* node = free_nodes;
    free_nodes = node->next;
    node->next = nullptr;
    if (target.tail != nullptr) {
      target.tail->next = node;
    } else {
      target.head = node;
    }
    target.tail = node;
    ++target.count;
    ++moved;
  }
  return moved;
}

// --- Registration -----------------------------------------------------------------

bool CriAtomTblAcf::Attach(CriAtomTblAcf* object) {
  if (g_initialized) {
    CriErrorReport("E2015042310:Initialize the library after calling this function.");
    return false;
  }
  g_attached = object;
  return true;
}

void CriAtomTblAcf::SetKitInitialized(bool on) { g_initialized = on; }

void CriAtomTblAcf::SetKitConfig(const CriAtomAcfKitConfig* config) {
  g_configured = config != nullptr;
  if (config != nullptr) g_config = *config;
}

void CriAtomTblAcf::SetCommandRunner(AcfCommandRunner runner) { g_runner = runner; }

bool CriAtomTblAcf::Register(uint8_t* bytes, size_t length) {
  CriAtomTblAcf* object = g_attached != nullptr ? g_attached : &g_kit_object;
  if (g_registered != nullptr || object->loaded_) {
    CriErrorReport("E2010012602:ACF File is already set.");
    return false;
  }
  if (!object->Load(bytes, length)) {
    CriErrorReport(
        "E2010012613:Failed to initialize CriAtomTblAcf. Maybe, This ACF file was made by newer format. Please "
        "update sound library.");
    object->Reset();
    return false;
  }
  g_registered = object;
  return true;
}

void CriAtomTblAcf::Unregister() {
  if (g_registered == nullptr) return;
  if (g_registered->use_count_ > 0) CriErrorReport("W2010012605:This config binary is still used.");
  g_registered->Reset();
  g_registered = nullptr;
}

CriAtomTblAcf* CriAtomTblAcf::Registered() { return g_registered; }

int64_t CriAtomTblAcf::GetVersion(uint8_t* bytes, size_t length, int32_t* result) {
  if (bytes == nullptr) {
    CriErrorReportCode("E2015080501", kCriErrorInvalidParameter);
    return -1;
  }
  if (result == nullptr) {
    CriErrorReportCode("E2015080502", kCriErrorInvalidParameter);
    return -1;
  }
  CriAtomTblAcf* scratch = new (std::nothrow) CriAtomTblAcf();
  const bool loaded = scratch != nullptr && scratch->Load(bytes, length);
  const int64_t version = loaded ? static_cast<int64_t>(scratch->version_) : -1;
  delete scratch;
  *result = loaded ? 1 : 0;
  if (!loaded) {
    CriErrorReport(
        "E2012092813:Failed to initialize CriAtomTblAcf. Maybe, This ACF file was made by newer format. Please "
        "update sound library.");
  }
  return version;
}

// --- Load ----------------------------------------------------------------------------

void CriAtomTblAcf::Reset() {
  const int32_t uses = use_count_;
  this->~CriAtomTblAcf();
  new (this) CriAtomTblAcf();
  use_count_ = uses;
}

bool CriAtomTblAcf::Load(uint8_t* bytes, size_t length) {
  Reset();
  if (!_Load(bytes, length)) {
    char fault[sizeof(load_fault_)];
    std::memcpy(fault, load_fault_, sizeof(fault));
    Reset();
    std::memcpy(load_fault_, fault, sizeof(fault));
    return false;
  }
  loaded_ = true;
  return true;
}

bool CriAtomTblAcf::_BindColumn(uint32_t column, uint32_t gate, uint8_t** out, uint32_t* size) const {
  *out = nullptr;
  *size = 0;
  if (version_ < gate || column >= header_.Columns()) return true;
  // The loaded file is the caller's writable buffer; the view hands out const.
  *out = const_cast<uint8_t*>(header_.view.GetData(0, column, size));
  if (*out == nullptr) *size = 0;
  return true;
}

bool CriAtomTblAcf::_Fail(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vsnprintf(load_fault_, sizeof(load_fault_), format, args);
  va_end(args);
  return false;
}

template <uint16_t N>
bool CriAtomTblAcf::_BindTable(AcfTable<N>* table, uint32_t column, uint32_t gate) {
  uint8_t* block;
  uint32_t size;
  _BindColumn(column, gate, &block, &size);
  if (!table->Bind(block, size)) return _Fail("the table in header column %u is not one the reader takes", column);
  return true;
}

bool CriAtomTblAcf::_Load(uint8_t* bytes, size_t length) {
  if (bytes == nullptr || length == 0) {
    CriErrorReportCode("E2015042302", kCriErrorInvalidParameter);
    return false;
  }
  if (!header_.Bind(bytes, static_cast<uint32_t>(length > UINT32_MAX ? UINT32_MAX : length))) {
    return _Fail("its header is not an \"@UTF\" table the reader takes");
  }
  if (!header_.bound || header_.Rows() == 0) return _Fail("its header table has no row");
  bytes_ = bytes;
  length_ = length;
  const IndexedUtfTable& h = header_.view;
  version_ = h.GetUint32(0, kColVersion);
  if (version_ < kAcfOldestVersion) {
    CriErrorReport("E2010031601:ACF file is made by older format.");
    return false;
  }
  categories_per_playback_ = version_ >= 0x00870000 ? h.GetUint8(0, kColCategoriesPerPlayback) : 4;
  if (g_configured && g_config.categories_per_playback < categories_per_playback_) {
    CriErrorReport(
        "E2012112101:The number of categories per playback(%d) is over specified "
        "CriAtomExConfig.categories_per_playback.",
        categories_per_playback_);
    return false;
  }
  if (!_BindTable(&voice_limit_group_, kColVoiceLimitGroup, 0) ||
      !_BindTable(&voice_limit_work_, kColVoiceLimitWork, 0)) {
    return false;
  }
  target_ = h.GetUint8(0, kColTarget);
  if (target_ != 0 && target_ != 6) {
    CriErrorReport(
        "E2014031001:This ACF file is for 32bit environment. Cannot use the data for 32bit environment in 64bit "
        "environment.");
    return false;
  }
  target_matches_ = true;
  hash_ = h.GetData(0, kColHash, &hash_size_);
  if (version_ >= 0x00830000) {
    const char* name = h.GetString(0, kColName);
    name_ = name != nullptr ? name : "";
  }
  column32_ = version_ >= 0x01020100 ? h.GetUint8(0, kColColumn32) : 1;
  column33_ = version_ >= 0x01030000 ? h.GetUint8(0, kColColumn33) : 0;
  column37_ = version_ >= 0x01090000 ? h.GetUint32(0, kColColumn37) : 0xFFFFFFFF;

  bool ok = _BindTable(&dsp_setting_, kColDspSetting, 0) && _BindTable(&dsp_bus_, kColDspBus, 0) &&
            _BindTable(&dsp_effect_, kColDspEffect, 0) && _BindTable(&dsp_send_, kColDspSend, 0) &&
            _BindTable(&aisac_control_name_, kColAisacControlName, 0) &&
            _BindTable(&global_aisac_, kColGlobalAisac, 0) && _BindTable(&graph_, kColGraph, 0) &&
            _BindTable(&global_aisac_name_, kColGlobalAisacName, 0) && _BindTable(&modulation_, kColModulation, 0) &&
            _BindTable(&category_, kColCategory, 0) && _BindTable(&category_name_, kColCategoryName, 0) &&
            _BindTable(&command_, kColCommand, 0x00060000) && _BindTable(&column20_, kColColumn20, 0x00060000);
  if (!ok) return false;

  uint8_t* block;
  uint32_t size;
  _BindColumn(kColCueLimitWork, 0x00070000, &block, &size);
  // The lists are written into the file: an area that cannot hold them all, or
  // that lies over other data of the file, is left untouched, and the file has
  // no cue limits (rather than no sound at all).
  if (block == nullptr || !UtfWorkAreaApart(h, bytes_, block, size, kColCueLimitWork) ||
      !cue_limits_.Prepare(block, size, h.GetUint16(0, kColCueLimitLists), h.GetUint16(0, kColCueLimitNodes))) {
    cue_limits_ = CriCueLimitArea{};
  }
  ok = _BindTable(&aisac_, kColAisac, 0x00800000) && _BindTable(&game_variable_, kColGameVariable, 0x00840000) &&
       _BindTable(&game_variable_name_, kColGameVariableName, 0x00840000);
  if (!ok) return false;
  _BindColumn(kColDspWork, 0x00850000, &block, &size);
  // Written by the DSP setters: not when it lies over other data of the file.
  if (block != nullptr && UtfWorkAreaApart(h, bytes_, block, size, kColDspWork)) {
    uint8_t* start = AlignUp(block, 8);
    const uint32_t skipped = static_cast<uint32_t>(start - block);
    dsp_work_ = start;
    dsp_work_size_ = size > skipped ? size - skipped : 0;
  }
  ok = _BindTable(&dsp_snapshot_, kColDspSnapshot, 0x00850000) && _BindTable(&selector_, kColSelector, 0x01050000) &&
       _BindTable(&selector_label_, kColSelectorLabel, 0x01050000) &&
       _BindTable(&aisac_control_name2_, kColAisacControlName2, 0x01060000) &&
       _BindTable(&bus_name_, kColBusName, kVersionBusNames);
  if (!ok) return false;
  _BindColumn(kColBusValues, 0x01110000, &block, &size);
  if (block != nullptr) {
    uint8_t* start = AlignUp(block, 2);
    const uint32_t skipped = static_cast<uint32_t>(start - block);
    bus_values_ = start;
    bus_values_size_ = size > skipped ? size - skipped : 0;
  }
  return _BindTable(&column40_, kColColumn40, 0x01110000) && _BindTable(&column41_, kColColumn41, 0x01150000);
}

// --- Helpers --------------------------------------------------------------------------

bool CriAtomTblAcf::_Registered(const char* message) const {
  if (loaded_) return true;
  if (message != nullptr) CriErrorReport("%s", message);
  return false;
}

int32_t CriAtomTblAcf::_FindString(const IndexedUtfTable& view, uint32_t rows, uint32_t column,
                                   const char* text) const {
  if (text == nullptr || rows == 0) return -1;
  uint32_t low = 0;
  uint32_t high = rows;
  while (low < high) {
    const uint32_t mid = low + (high - low) / 2;
    const char* value = view.GetString(mid, column);
    const int compare = std::strcmp(value != nullptr ? value : "", text);
    if (compare == 0) return static_cast<int32_t>(mid);
    if (compare < 0) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  return -1;
}

int32_t CriAtomTblAcf::_FindUint(const IndexedUtfTable& view, uint32_t rows, uint32_t column, uint32_t value,
                                 bool wide) const {
  uint32_t low = 0;
  uint32_t high = rows;
  while (low < high) {
    const uint32_t mid = low + (high - low) / 2;
    const uint32_t cell = wide ? view.GetUint32(mid, column) : view.GetUint16(mid, column);
    if (cell == value) return static_cast<int32_t>(mid);
    if (cell < value) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  return -1;
}

const uint8_t* CriAtomTblAcf::_Commands(int32_t command_row, uint32_t* size) const {
  *size = 0;
  if (command_row < 0 || static_cast<uint32_t>(command_row) >= command_.Rows()) return nullptr;
  const uint8_t* list = command_.view.GetData(static_cast<uint32_t>(command_row), 0, size);
  if (list == nullptr) *size = 0;
  return list;
}

const uint8_t* CriAtomTblAcf::GetHash() const { return loaded_ && hash_ != nullptr && hash_size_ >= 16 ? hash_ : nullptr; }

AcfInfo CriAtomTblAcf::GetInfo() const {
  AcfInfo info{};
  if (!loaded_) return info;
  info.name = name_;
  info.size = static_cast<uint32_t>(length_);
  info.version = version_;
  info.column32 = column32_;
  info.dsp_setting_count = dsp_setting_.Rows();
  info.category_count = category_.Rows();
  info.categories_per_playback = categories_per_playback_;
  info.aisac_control_count = aisac_control_name_.Rows();
  info.global_aisac_count = global_aisac_name_.Rows();
  info.game_variable_count = game_variable_.Rows();
  info.voice_limit_group_count = voice_limit_group_.Rows();
  if (version_ < kVersionBusNames) {
    info.max_buses_per_setting = 8;
    info.bus_count = 8;
  } else {
    for (uint32_t row = 0; row < dsp_setting_.Rows(); ++row) {
      const uint32_t count = dsp_setting_.view.GetUint8(row, 2);
      if (count > info.max_buses_per_setting) info.max_buses_per_setting = count;
    }
    info.bus_count = bus_name_.Rows();
    const char* first = info.bus_count > 0 ? bus_name_.view.GetString(0, 0) : nullptr;
    if (info.bus_count > 0 && (first == nullptr || first[0] == '\0')) --info.bus_count;
  }
  return info;
}

// --- Categories -------------------------------------------------------------------------

uint16_t CriAtomTblAcf::GetCategoryIndexById(uint32_t id) const {
  if (!_Registered("W2010110104:ACF file is not registered.")) return kAcfNone;
  const int32_t row = _FindUint(category_.view, category_.Rows(), 0, id, true);
  if (row < 0) {
    CriErrorReport("E2013013001:Specified category id '%d' is not found.", static_cast<int32_t>(id));
    return kAcfNone;
  }
  return static_cast<uint16_t>(row);
}

uint16_t CriAtomTblAcf::GetCategoryIndexByName(const char* name) const {
  if (!_Registered("W2010110105:ACF file is not registered.")) return kAcfNone;
  const int32_t name_row = _FindString(category_name_.view, category_name_.Rows(), 0, name);
  if (name_row < 0) return kAcfNone;
  const uint16_t row = category_name_.view.GetUint16(static_cast<uint32_t>(name_row), 1);
  return row < category_.Rows() ? row : kAcfNone;
}

const uint8_t* CriAtomTblAcf::GetCategoryCommands(uint16_t row, uint32_t* size) const {
  *size = 0;
  if (row >= category_.Rows() || category_.Columns() < 3) return nullptr;
  return _Commands(category_.view.GetIndex(row, 2), size);
}

const uint8_t* CriAtomTblAcf::GetCategoryFactorCommands(uint16_t row, uint32_t* size) const {
  *size = 0;
  if (row >= category_.Rows() || category_.Columns() < 7) return nullptr;
  return _Commands(category_.view.GetIndex(row, 6), size);
}

int32_t CriAtomTblAcf::GetCategoryInfo(uint16_t row, AcfCategoryInfo* info) const {
  *info = AcfCategoryInfo{};
  if (!loaded_ || row >= category_.Rows()) return 0;
  info->id = category_.view.GetUint32(row, 0);
  info->group = category_.view.GetUint16(row, 1);
  info->name = nullptr;
  for (uint32_t n = 0; n < category_name_.Rows(); ++n) {
    if (category_name_.view.GetUint16(n, 1) == row) {
      info->name = category_name_.view.GetString(n, 0);
      break;
    }
  }
  AcfCommandResult result;
  uint32_t size;
  const uint8_t* commands = GetCategoryCommands(row, &size);
  if (commands != nullptr && g_runner != nullptr) g_runner(commands, size, &result);
  info->parameter0 = result.parameter0;
  info->value16 = result.value16;
  return 1;
}

int32_t CriAtomTblAcf::CheckCategoryConfig(const CriAtomAcfKitConfig& limits, uint32_t* group_count,
                                           uint32_t* category_count) const {
  const uint32_t rows = category_.Rows();
  if (rows > static_cast<uint32_t>(limits.max_categories)) {
    CriErrorReport("E2010051300:Too many categories. (Increase max_categories of CriAtomExConfig.)");
    return 0;
  }
  uint32_t groups = 0;
  for (uint32_t row = 0; row < rows; ++row) {
    const uint32_t group = category_.view.GetUint16(row, 1);
    if (group + 1 > groups) groups = group + 1;
  }
  if (groups > static_cast<uint32_t>(limits.max_category_groups)) {
    CriErrorReport("E2010051302:Too many category groups. (Increase max_categories of CriAtomExConfig.)");
    return 0;
  }
  if (group_count != nullptr) *group_count = groups;
  if (category_count != nullptr) *category_count = rows;
  return 1;
}

// --- AISACs -----------------------------------------------------------------------------

uint16_t CriAtomTblAcf::GetAisacControlId(const char* name) const {
  if (!loaded_) return kAcfNone;
  const int32_t row = _FindString(aisac_control_name_.view, aisac_control_name_.Rows(), 0, name);
  if (row < 0) return kAcfNone;
  return CriAtomUnfoldControlId(aisac_control_name_.view.GetUint16(static_cast<uint32_t>(row), 1));
}

const char* CriAtomTblAcf::GetAisacControlName(uint16_t id) const {
  if (!loaded_) return nullptr;
  for (uint32_t row = 0; row < aisac_control_name_.Rows(); ++row) {
    if (CriAtomUnfoldControlId(aisac_control_name_.view.GetUint16(row, 1)) == id) {
      return aisac_control_name_.view.GetString(row, 0);
    }
  }
  return nullptr;
}

uint16_t CriAtomTblAcf::GetGlobalAisacIndex(const char* name) const {
  if (!_Registered("W2010110103:ACF file is not registered.")) return kAcfNone;
  const int32_t row = _FindString(global_aisac_name_.view, global_aisac_name_.Rows(), 0, name);
  if (row < 0) return kAcfNone;
  const uint16_t index = global_aisac_name_.view.GetUint16(static_cast<uint32_t>(row), 1);
  return index < global_aisac_.Rows() ? index : kAcfNone;
}

const char* CriAtomTblAcf::GetGlobalAisacName(uint16_t row) const {
  if (!loaded_) return nullptr;
  for (uint32_t n = 0; n < global_aisac_name_.Rows(); ++n) {
    if (global_aisac_name_.view.GetUint16(n, 1) == row) return global_aisac_name_.view.GetString(n, 0);
  }
  return nullptr;
}

int32_t CriAtomTblAcf::GetAisac(uint16_t reference, AcfAisac* out) const {
  *out = AcfAisac{};
  if (!loaded_) return 0;
  const bool global = (reference & 0x8000) != 0;
  const uint16_t row = global ? static_cast<uint16_t>(reference & 0x7FFF) : static_cast<uint16_t>(reference & 0x3FFF);
  const AcfTable<11>& table = global ? global_aisac_ : aisac_;
  if (row >= table.Rows()) return 0;
  out->global = global;
  out->row = row;
  out->kind = table.view.GetUint8(row, 1);
  out->control_id = CriAtomUnfoldControlId(table.view.GetUint16(row, 2));
  const uint16_t modulation = table.view.GetUint16(row, 4);
  out->modulation_row = modulation == 0xFFFF ? -1 : modulation;
  if (!global && modulation != 0xFFFF) out->control_id |= 0x4000;
  return 1;
}

// --- Buses --------------------------------------------------------------------------------

int32_t CriAtomTblAcf::GetBusIndex(const char* name) const {
  if (!loaded_ || name == nullptr) return -1;
  if (version_ >= kVersionBusNames) return _FindString(bus_name_.view, bus_name_.Rows(), 0, name);
  if (std::strcmp(name, "MasterOut") == 0) return 0;
  for (int32_t n = 0; n < 8; ++n) {
    if (std::strcmp(name, kDefaultBusNames[n]) == 0) return n;
  }
  return -1;
}

void CriAtomTblAcf::SetBusValue(const char* name, int16_t value, int16_t* values, uint32_t count) const {
  if (bus_values_ == nullptr || values == nullptr) return;
  const int32_t index = GetBusIndex(name);
  if (index >= 0 && static_cast<uint32_t>(index) < count) values[index] = value;
}

// --- Selectors -------------------------------------------------------------------------------

uint16_t CriAtomTblAcf::GetSelector(const char* name) const {
  if (!loaded_) return kAcfNone;
  const int32_t row = _FindString(selector_.view, selector_.Rows(), 0, name);
  if (row < 0) {
    CriErrorReport("E2013081350:Specified selector '%s' is not found.", name != nullptr ? name : "");
    return kAcfNone;
  }
  return static_cast<uint16_t>(row);
}

uint16_t CriAtomTblAcf::GetNumSelectorLabels(uint16_t selector_row, uint16_t* first) const {
  *first = 0;
  if (selector_row >= selector_.Rows()) return 0;
  const uint32_t count = selector_.view.GetUint16(selector_row, 1);
  const uint32_t start = selector_.view.GetUint16(selector_row, 2);
  // A range past the label table has no labels.
  if (start + count > selector_label_.Rows()) return 0;
  *first = static_cast<uint16_t>(start);
  return static_cast<uint16_t>(count);
}

uint16_t CriAtomTblAcf::GetSelectorLabel(const char* selector, const char* label) const {
  if (!loaded_) return kAcfNone;
  const int32_t row = _FindString(selector_.view, selector_.Rows(), 0, selector);
  if (row < 0) {
    CriErrorReport("W2013080942:Specified selector '%s' is not found.", selector != nullptr ? selector : "");
    return kAcfNone;
  }
  uint16_t first;
  const uint16_t count = GetNumSelectorLabels(static_cast<uint16_t>(row), &first);
  for (uint32_t n = first; label != nullptr && n < uint32_t{first} + count; ++n) {
    const char* name = selector_label_.view.GetString(n, 0);
    if (name != nullptr && std::strcmp(name, label) == 0) return static_cast<uint16_t>(n);
  }
  CriErrorReport("W2013080943:Specified selector label '%s' is not found.", label != nullptr ? label : "");
  return kAcfNone;
}

const char* CriAtomTblAcf::GetSelectorName(uint16_t row) const {
  return row < selector_.Rows() ? selector_.view.GetString(row, 0) : nullptr;
}

const char* CriAtomTblAcf::GetSelectorLabelName(uint16_t label_row) const {
  return label_row < selector_label_.Rows() ? selector_label_.view.GetString(label_row, 0) : nullptr;
}

// --- Voice limit groups ------------------------------------------------------------------------

uint16_t CriAtomTblAcf::GetVoiceLimitGroupIndex(const char* name) const {
  if (!_Registered("W2010110101:ACF file is not registered.")) return kAcfNone;
  const int32_t row = _FindString(voice_limit_group_.view, voice_limit_group_.Rows(), 0, name);
  if (row < 0) {
    CriErrorReport("E2013013002:Specified voice limit group name '%s' is not found.", name != nullptr ? name : "");
    return kAcfNone;
  }
  return static_cast<uint16_t>(row);
}

int32_t CriAtomTblAcf::GetVoiceLimit(uint16_t row) const {
  return row < voice_limit_group_.Rows() ? voice_limit_group_.view.GetUint8(row, 1) : -1;
}

const uint32_t* CriAtomTblAcf::GetVoiceLimits() {
  if (voice_limits_ != nullptr) return voice_limits_;
  if (!loaded_ || voice_limit_work_.Rows() == 0) return nullptr;
  uint32_t size = 0;
  uint8_t* area = const_cast<uint8_t*>(voice_limit_work_.view.GetData(0, 0, &size));
  if (area == nullptr) return nullptr;
  uint8_t* start = AlignUp(area, 8);
  const uint64_t skipped = static_cast<uint64_t>(start - area);
  const uint32_t groups = voice_limit_group_.Rows();
  const uint64_t need = 4ull * (uint64_t{groups} + 1);
  if (skipped > size || need > size - skipped) return nullptr;
  uint32_t* limits = reinterpret_cast<uint32_t*>(start);
  limits[0] = groups;
  for (uint32_t row = 0; row < groups; ++row) limits[row + 1] = voice_limit_group_.view.GetUint8(row, 1);
  voice_limits_ = limits;
  return voice_limits_;
}

// --- Game variables ---------------------------------------------------------------------------

int32_t CriAtomTblAcf::_GameVariableRowByName(const char* name) const {
  const int32_t name_row = _FindString(game_variable_name_.view, game_variable_name_.Rows(), 0, name);
  if (name_row < 0) return -1;
  const uint16_t row = game_variable_name_.view.GetUint16(static_cast<uint32_t>(name_row), 1);
  return row < game_variable_.Rows() ? row : -1;
}

float CriAtomTblAcf::GetGameVariable(uint16_t id) const {
  const int32_t row = loaded_ ? _FindUint(game_variable_.view, game_variable_.Rows(), 0, id, false) : -1;
  if (row < 0) {
    CriErrorReport("E2012091300:Not exist game-variable 'ID:%d'", id);
    return 0.0f;
  }
  return game_variable_.view.GetFloat32(static_cast<uint32_t>(row), 1);
}

float CriAtomTblAcf::GetGameVariable(const char* name) const {
  const int32_t row = loaded_ ? _GameVariableRowByName(name) : -1;
  if (row < 0) {
    CriErrorReport("E2012091301:Not exist game-variable 'Name:%s'", name != nullptr ? name : "");
    return 0.0f;
  }
  return game_variable_.view.GetFloat32(static_cast<uint32_t>(row), 1);
}

int32_t CriAtomTblAcf::SetGameVariable(uint16_t id, float value) {
  const int32_t row = loaded_ ? _FindUint(game_variable_.view, game_variable_.Rows(), 0, id, false) : -1;
  if (row < 0) {
    CriErrorReport("E2012091302:Not exist game-variable 'ID:%d'", id);
    return 0;
  }
  game_variable_.view.SetFloat32(static_cast<uint32_t>(row), 1, value);
  return 1;
}

int32_t CriAtomTblAcf::SetGameVariable(const char* name, float value) {
  const int32_t row = loaded_ ? _GameVariableRowByName(name) : -1;
  if (row < 0) {
    CriErrorReport("E2012091303:Not exist game-variable 'Name:%s'", name != nullptr ? name : "");
    return 0;
  }
  game_variable_.view.SetFloat32(static_cast<uint32_t>(row), 1, value);
  return 1;
}

int32_t CriAtomTblAcf::GetGameVariableInfoByRow(uint16_t row, AcfGameVariableInfo* info) const {
  *info = AcfGameVariableInfo{"", 0xFFFF, 0xFFFF, 0.0f};
  if (!loaded_ || row >= game_variable_.Rows()) return 0;
  info->id = game_variable_.view.GetUint16(row, 0);
  info->row = row;
  info->value = game_variable_.view.GetFloat32(row, 1);
  for (uint32_t n = 0; n < game_variable_name_.Rows(); ++n) {
    if (game_variable_name_.view.GetUint16(n, 1) == row) {
      const char* name = game_variable_name_.view.GetString(n, 0);
      info->name = name != nullptr ? name : "";
      break;
    }
  }
  return 1;
}

int32_t CriAtomTblAcf::GetGameVariableInfoById(uint16_t id, AcfGameVariableInfo* info) const {
  const int32_t row = loaded_ ? _FindUint(game_variable_.view, game_variable_.Rows(), 0, id, false) : -1;
  if (row < 0) {
    *info = AcfGameVariableInfo{"", 0xFFFF, 0xFFFF, 0.0f};
    CriErrorReport("E2013062402:Not exist game-variable 'ID:%d'", id);
    return 0;
  }
  return GetGameVariableInfoByRow(static_cast<uint16_t>(row), info);
}

int32_t CriAtomTblAcf::GetGameVariableInfoByName(const char* name, AcfGameVariableInfo* info) const {
  const int32_t row = loaded_ ? _GameVariableRowByName(name) : -1;
  if (row < 0) {
    *info = AcfGameVariableInfo{"", 0xFFFF, 0xFFFF, 0.0f};
    CriErrorReport("E2012092717:Not exist game-variable 'Name:%s'", name != nullptr ? name : "");
    return 0;
  }
  return GetGameVariableInfoByRow(static_cast<uint16_t>(row), info);
}

int32_t CriAtomTblAcf::GetNumGameVariables() const { return loaded_ ? static_cast<int32_t>(game_variable_.Rows()) : -1; }

// --- DSP settings -------------------------------------------------------------------------------

const char* CriAtomTblAcf::GetDspSettingName(int32_t index) const {
  if (index < 0) {
    CriErrorReportCode("E2010093002", kCriErrorInvalidParameter);
    return nullptr;
  }
  if (!loaded_ || static_cast<uint32_t>(index) >= dsp_setting_.Rows()) return nullptr;
  return dsp_setting_.view.GetString(static_cast<uint32_t>(index), 0);
}

int32_t CriAtomTblAcf::GetDspSetting(const char* name, AcfDspSetting* out) const {
  *out = AcfDspSetting{};
  if (!_Registered("W2010110102:ACF file is not registered.")) return 0;
  if (!target_matches_) {
    CriErrorReport("W2011111111:The target information of the ACF does not match.");
    return 0;
  }
  if (dsp_setting_.Rows() == 0) {
    CriErrorReport("W2012101211:The ACF file has no dsp setting.");
    return 0;
  }
  const int32_t found = _FindString(dsp_setting_.view, dsp_setting_.Rows(), 0, name);
  if (found < 0) return 0;
  const uint32_t row = static_cast<uint32_t>(found);
  const IndexedUtfTable& v = dsp_setting_.view;
  const uint16_t columns = dsp_setting_.Columns();
  out->row = static_cast<uint16_t>(row);
  out->name = v.GetString(row, 0);
  out->bus_first = v.GetUint16(row, 1);
  out->bus_count = v.GetUint8(row, 2);
  if (columns >= 4) {
    out->second_first = v.GetUint16(row, 3);
    out->second_count = v.GetUint8(row, 4);
  }
  if (columns >= 6) {
    const uint16_t first = v.GetUint16(row, 5);
    const uint16_t count = v.GetUint16(row, 6);
    if (count != 0) {
      out->snapshot_first = static_cast<uint16_t>(first + 1);
      out->snapshot_count = static_cast<uint16_t>(count - 1);
    }
  }
  // Ranges past their tables (or past 64 buses) make the setting unusable.
  if (out->bus_count > kMaxDspRange || out->second_count > kMaxDspRange ||
      uint32_t{out->bus_first} + out->bus_count > dsp_bus_.Rows() ||
      (out->snapshot_count != 0 && uint32_t{out->snapshot_first} + out->snapshot_count > dsp_snapshot_.Rows())) {
    *out = AcfDspSetting{};
    return 0;
  }
  return 1;
}

int32_t CriAtomTblAcf::GetDspSnapshot(int32_t index, AcfDspSnapshot* out) const {
  *out = AcfDspSnapshot{};
  if (!_Registered("W2012110803:ACF file is not registered.")) return 0;
  if (!target_matches_) {
    CriErrorReport("W2012110804:The target information of the ACF does not match.");
    return 0;
  }
  if (dsp_snapshot_.Rows() == 0) {
    CriErrorReport("E2012110805:The ACF file has no dsp setting snapshot.");
    return 0;
  }
  if (index < 0 || static_cast<uint32_t>(index) >= dsp_snapshot_.Rows()) {
    CriErrorReport("E2012110806:The specified index is beyond the number of dsp setting snapshots.");
    return 0;
  }
  const uint32_t row = static_cast<uint32_t>(index);
  const IndexedUtfTable& v = dsp_snapshot_.view;
  out->row = static_cast<uint16_t>(row);
  out->name = v.GetString(row, 0);
  out->bus_first = v.GetUint16(row, 1);
  out->bus_count = v.GetUint8(row, 2);
  out->second_first = v.GetUint16(row, 3);
  out->second_count = v.GetUint8(row, 4);
  if (out->bus_count > kMaxDspRange || uint32_t{out->bus_first} + out->bus_count > dsp_bus_.Rows()) {
    *out = AcfDspSnapshot{};
    return 0;
  }
  return 1;
}

int32_t CriAtomTblAcf::FindDspSnapshot(const char* setting, const char* name, AcfDspSnapshot* out) const {
  *out = AcfDspSnapshot{};
  if (!_Registered("W2012101102:ACF file is not registered.")) return 0;
  if (!target_matches_) {
    CriErrorReport("W2012101213:The target information of the ACF does not match.");
    return 0;
  }
  if (dsp_snapshot_.Rows() == 0) {
    CriErrorReport("W2012101212:The ACF file has no dsp setting snapshot.");
    return 0;
  }
  AcfDspSetting found;
  if (!GetDspSetting(setting, &found)) return 0;
  if (found.snapshot_count == 0) {
    CriErrorReport("W2012102612:The dsp setting (%s) has no snapshot.", setting != nullptr ? setting : "");
    return 0;
  }
  // Bisection within the setting's own range of snapshot rows.
  uint32_t low = found.snapshot_first;
  uint32_t high = uint32_t{found.snapshot_first} + found.snapshot_count;
  while (name != nullptr && low < high) {
    const uint32_t mid = low + (high - low) / 2;
    const char* value = dsp_snapshot_.view.GetString(mid, 0);
    const int compare = std::strcmp(value != nullptr ? value : "", name);
    if (compare == 0) return GetDspSnapshot(static_cast<int32_t>(mid), out);
    if (compare < 0) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  CriErrorReport("W2013103112:Could not find specified snapshot(%s).", name != nullptr ? name : "");
  return 0;
}

int32_t CriAtomTblAcf::GetDspBus(uint16_t row, AcfDspBus* out) const {
  *out = AcfDspBus{};
  if (!loaded_ || row >= dsp_bus_.Rows()) return 0;
  const IndexedUtfTable& v = dsp_bus_.view;
  const uint16_t columns = dsp_bus_.Columns();
  out->row = row;
  out->number = v.GetUint16(row, 0);
  for (uint32_t i = 0; i < 4; ++i) out->values[i] = v.GetFloat32(row, 1 + i);
  out->send_first = v.GetUint16(row, 5);
  out->send_count = v.GetUint8(row, 6);
  out->effect_first = v.GetUint16(row, 7);
  out->effect_count = v.GetUint8(row, 8);
  out->work_offset = columns >= 10 ? v.GetUint16(row, 9) : -1;
  if (out->send_count > 8 || uint32_t{out->send_first} + out->send_count > dsp_send_.Rows()) out->send_count = 0;
  if (out->effect_count > kMaxDspRange || uint32_t{out->effect_first} + out->effect_count > dsp_effect_.Rows()) {
    out->effect_count = 0;
  }
  if (columns >= 11) {
    const uint16_t name_row = v.GetUint16(row, 10);
    out->name = name_row < bus_name_.Rows() ? bus_name_.view.GetString(name_row, 0) : nullptr;
  } else {
    out->name = out->number < 8 ? kDefaultBusNames[out->number] : nullptr;
  }
  return 1;
}

int32_t CriAtomTblAcf::GetDspSend(uint16_t row, AcfDspSend* out) const {
  *out = AcfDspSend{};
  if (!loaded_ || row >= dsp_send_.Rows()) return 0;
  const IndexedUtfTable& v = dsp_send_.view;
  out->kind = v.GetUint8(row, 0);
  out->level = v.GetFloat32(row, 1);
  out->destination = v.GetUint16(row, 2);
  out->work_offset = dsp_send_.Columns() >= 4 ? v.GetUint16(row, 3) : -1;
  out->second_destination = dsp_send_.Columns() >= 5 ? v.GetUint16(row, 4) : out->destination;
  return 1;
}

int32_t CriAtomTblAcf::GetDspEffect(uint16_t row, AcfDspEffect* out) const {
  *out = AcfDspEffect{};
  if (!_Registered("W2012011801:ACF file is not registered.")) return 0;
  if (row >= dsp_effect_.Rows()) return 0;
  const IndexedUtfTable& v = dsp_effect_.view;
  const uint16_t columns = dsp_effect_.Columns();
  int32_t code = v.GetUint8(row, 0);
  int32_t effect_class = 0;
  if (columns >= 4) {
    effect_class = v.GetUint8(row, 3);
  } else if (code > 114) {
    return 0;
  } else if (code >= 112) {
    effect_class = 5;
    code -= 112;
  } else if (code >= 96) {
    effect_class = 4;
    code -= 96;
  } else if (code >= 80) {
    effect_class = 3;
    code -= 80;
  } else if (code >= 64) {
    effect_class = 1;
    code -= 64;
  }
  out->code = code;
  out->effect_class = effect_class;
  if (effect_class == 0) {
    out->effect_id = EffectIdOfCode(code);
    if (out->effect_id == 0) CriErrorReport("E2013040301:Invalid DSP FX ID (id=%d)", code);
  } else {
    out->effect_id = code;
  }
  out->work_offset = columns >= 3 ? v.GetUint16(row, 2) : -1;
  uint32_t size = 0;
  const uint8_t* block = v.GetData(row, 1, &size);
  if (effect_class == 0 && out->effect_id != 0) {
    const EffectNeed need = EffectParameterNeed(out->effect_id, block, size);
    if (need.message != nullptr && size < need.size) {
      CriErrorReport("%s", need.message);
      block = nullptr;
      size = 0;
    }
  }
  out->parameters = block;
  out->parameter_size = block != nullptr ? size : 0;
  return 1;
}

bool CriAtomTblAcf::_DspPlace(AcfDspValueKind kind, uint16_t row, uint32_t* offset, uint32_t* size) const {
  if (!loaded_ || dsp_work_ == nullptr) return false;
  int32_t at = -1;
  uint32_t length = 0;
  switch (kind) {
    case AcfDspValueKind::kBus: {
      AcfDspBus bus;
      if (!GetDspBus(row, &bus)) return false;
      at = bus.work_offset;
      length = 16;
      break;
    }
    case AcfDspValueKind::kSend: {
      AcfDspSend send;
      if (!GetDspSend(row, &send)) return false;
      at = send.work_offset;
      length = 4;
      break;
    }
    case AcfDspValueKind::kEffect: {
      if (row >= dsp_effect_.Rows() || dsp_effect_.Columns() < 3) return false;
      at = dsp_effect_.view.GetUint16(row, 2);
      dsp_effect_.view.GetData(row, 1, &length);
      break;
    }
  }
  // The place must lie inside the work area.
  if (at < 0 || static_cast<uint64_t>(at) + length > dsp_work_size_) return false;
  *offset = static_cast<uint32_t>(at);
  *size = length;
  return true;
}

uint32_t CriAtomTblAcf::ReadDspValues(AcfDspValueKind kind, uint16_t row, void* values, uint32_t size) const {
  uint32_t offset;
  uint32_t length;
  if (values == nullptr || !_DspPlace(kind, row, &offset, &length) || length > size) return 0;
  std::memcpy(values, dsp_work_ + offset, length);
  return length;
}

uint32_t CriAtomTblAcf::WriteDspValues(AcfDspValueKind kind, uint16_t row, const void* values, uint32_t size) {
  uint32_t offset;
  uint32_t length;
  if (values == nullptr || !_DspPlace(kind, row, &offset, &length) || length > size) return 0;
  std::memcpy(dsp_work_ + offset, values, length);
  return length;
}
