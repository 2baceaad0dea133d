#pragma once
// The sound settings file (".acf"): the categories and their groups, AISAC
// controls and global AISACs, selectors and their labels, voice limit groups,
// game variables, the DSP settings with their buses, sends, effects and
// snapshots, that every cue sheet of the game shares. It is a nest of "@UTF"
// tables read through IndexedUtfTable, columns by position.
//
// CriAtomTblAcf loads one file in place: the bytes stay the caller's, must
// outlive the object and must be writable (game variables, the cue limit lists
// and the work areas live in them). Exactly one file is registered at a time
// (Register / Registered); cue sheets check their settings hash against it.
//
// Every row range, command list and work area taken from the file is checked
// against the table or block it names before anything is read or written there.
#include <cstddef>
#include <cstdint>

#include "formats/utf_table.h"

constexpr uint32_t kAcfOldestVersion = 0x00046000;
constexpr uint16_t kAcfMaxHeaderColumns = 64;
constexpr uint16_t kAcfNone = 0xFFFF;

// One bound sub-table: the view and its three arrays.
template <uint16_t kMaxColumns>
struct AcfTable {
  IndexedUtfTable view{};
  uint16_t row_offsets[kMaxColumns]{};
  uint16_t constant_offsets[kMaxColumns]{};
  uint8_t types[kMaxColumns]{};
  bool bound = false;

  uint32_t Rows() const { return bound ? view.row_count : 0; }
  uint16_t Columns() const { return bound ? view.column_count : 0; }
  // Null bytes or size 0: an empty table (true). False when the view refuses it.
  bool Bind(uint8_t* bytes, uint32_t size) {
    bound = false;
    if (bytes == nullptr || size == 0) return true;
    if (IndexedUtfTable::Init(&view, bytes, size, kMaxColumns, row_offsets, constant_offsets, types) == nullptr) {
      return false;
    }
    // Rows of width 0 cost no bytes: a damaged table could claim billions, which
    // the linear lookups would walk. No real table has more rows than bytes.
    if (view.row_count > size) return false;
    bound = true;
    return true;
  }
  void Reset() { bound = false; }
};

// The cue limit lists of a settings file or a cue sheet, kept inside the file's
// work area: 2 x lists list records of 24 bytes, then the nodes of 16 bytes,
// the area's start rounded up to 8.
struct CriCueLimitNode {
  CriCueLimitNode* next;
  void* holder;  // the playback holding the node; null while free
};
struct CriCueLimitList {
  CriCueLimitNode* head;
  CriCueLimitNode* tail;
  int64_t count;
};
static_assert(sizeof(CriCueLimitNode) == 16 && sizeof(CriCueLimitList) == 24, "records of the file's work area");

struct CriCueLimitArea {
  CriCueLimitList* lists;  // 2 x list_count records
  uint32_t list_count;
  CriCueLimitNode* free_nodes;
  uint32_t node_count;
  // Prepares the area; false (and nothing written) when it cannot hold them.
  bool Prepare(uint8_t* area, uint32_t size, uint32_t lists_wanted, uint32_t nodes_wanted);
  // Moves up to `count` nodes from the free list to list `list`; the number moved.
  uint32_t Reserve(uint32_t list, uint32_t count);
};

// Configuration of the kit that the load and the category check compare with.
struct CriAtomAcfKitConfig {
  int32_t categories_per_playback = 4;
  int32_t max_categories = 16;
  int32_t max_category_groups = 16;
};

// What a category's command list sets: parameter 0 and an optional 16-bit value.
struct AcfCommandResult {
  float parameter0 = 1.0f;
  int32_t value16 = -1;
};
// The kit's command interpreter, run over a category's command list.
using AcfCommandRunner = void (*)(const uint8_t* commands, uint32_t size, AcfCommandResult* result);

struct AcfInfo {
  const char* name;
  uint32_t size;
  uint32_t version;
  uint8_t column32;
  uint32_t dsp_setting_count;
  uint32_t category_count;
  uint32_t categories_per_playback;
  uint32_t aisac_control_count;
  uint32_t global_aisac_count;
  uint32_t game_variable_count;
  uint32_t max_buses_per_setting;
  uint32_t bus_count;
  uint32_t voice_limit_group_count;
};

struct AcfCategoryInfo {
  uint32_t id;
  uint16_t group;
  const char* name;  // null when the name table has no row for it
  float parameter0;
  int32_t value16;
};

struct AcfGameVariableInfo {
  const char* name;  // "" when the variable has no name
  uint16_t id;
  uint16_t row;
  float value;
};

struct AcfDspSetting {
  uint16_t row;
  const char* name;
  uint16_t bus_first;
  uint8_t bus_count;
  uint16_t second_first;
  uint8_t second_count;
  uint16_t snapshot_first;  // the rows as taken: first + 1 and count - 1 of the file's range
  uint16_t snapshot_count;
};

struct AcfDspSnapshot {
  uint16_t row;
  const char* name;
  uint16_t bus_first;
  uint8_t bus_count;
  uint16_t second_first;
  uint8_t second_count;
};

struct AcfDspBus {
  uint16_t row;
  uint16_t number;
  float values[4];
  uint16_t send_first;
  uint8_t send_count;
  uint16_t effect_first;
  uint8_t effect_count;
  int32_t work_offset;  // -1 without
  const char* name;
};

struct AcfDspSend {
  uint8_t kind;
  float level;
  uint16_t destination;
  uint16_t second_destination;
  int32_t work_offset;  // -1 without
};

struct AcfDspEffect {
  int32_t code;
  int32_t effect_class;
  int32_t effect_id;
  const uint8_t* parameters;  // the file's parameter block (null when too short or absent)
  uint32_t parameter_size;
  int32_t work_offset;  // -1 without
};

// An AISAC row of the settings file (global or local table).
struct AcfAisac {
  bool global;
  uint16_t row;
  uint8_t kind;
  uint16_t control_id;  // unfolded; bit 14 set for a local AISAC with a modulation
  int32_t modulation_row;  // -1 without
};

enum class AcfDspValueKind : int32_t { kBus = 0, kSend = 1, kEffect = 2 };

// Folded AISAC control ids (16-bit cells) back to the control id.
uint16_t CriAtomUnfoldControlId(uint16_t folded);

class CriAtomTblAcf {
 public:
  CriAtomTblAcf() = default;
  CriAtomTblAcf(const CriAtomTblAcf&) = delete;
  CriAtomTblAcf& operator=(const CriAtomTblAcf&) = delete;

  // --- The kit's registration ----------------------------------------------
  // Makes `object` the registered object (refused once the kit is initialised).
  static bool Attach(CriAtomTblAcf* object);
  // The kit's state: initialised (Attach is refused), configured (the load
  // compares with the configuration; null: not configured).
  static void SetKitInitialized(bool on);
  static void SetKitConfig(const CriAtomAcfKitConfig* config);
  static void SetCommandRunner(AcfCommandRunner runner);
  // Loads and registers a file on the attached (or the kit's own) object.
  static bool Register(uint8_t* bytes, size_t length);
  static void Unregister();
  // The registered object, null when none.
  static CriAtomTblAcf* Registered();
  // Version after a trial load, or -1 (reported).
  static int64_t GetVersion(uint8_t* bytes, size_t length, int32_t* result);

  // --- One object ------------------------------------------------------------
  bool Load(uint8_t* bytes, size_t length);
  // Why the last Load failed where the kit reports nothing (a table of the
  // file that is not one the view takes); "" when it loaded or the kit said.
  const char* GetLoadFault() const { return load_fault_; }
  void Reset();
  bool IsLoaded() const { return loaded_; }
  void AddUse() { ++use_count_; }
  void ReleaseUse() {
    if (use_count_ > 0) --use_count_;
  }
  int32_t GetUseCount() const { return use_count_; }

  uint32_t GetFormatVersion() const { return version_; }
  uint8_t GetTarget() const { return target_; }
  bool TargetMatches() const { return target_matches_; }
  // The 16-byte hash, or null when nothing is loaded (or the file has none).
  const uint8_t* GetHash() const;
  const char* GetName() const { return name_; }
  AcfInfo GetInfo() const;

  // Categories.
  uint16_t GetCategoryIndexById(uint32_t id) const;
  uint16_t GetCategoryIndexByName(const char* name) const;
  int32_t GetCategoryInfo(uint16_t row, AcfCategoryInfo* info) const;
  uint32_t GetNumCategories() const { return category_.Rows(); }
  // The category's command lists (column 2, column 6); null when none.
  const uint8_t* GetCategoryCommands(uint16_t row, uint32_t* size) const;
  const uint8_t* GetCategoryFactorCommands(uint16_t row, uint32_t* size) const;
  // Checks the kit's maxima; on success stores the group count and the row count.
  int32_t CheckCategoryConfig(const CriAtomAcfKitConfig& limits, uint32_t* group_count, uint32_t* category_count) const;

  // AISACs.
  uint16_t GetAisacControlId(const char* name) const;
  const char* GetAisacControlName(uint16_t id) const;
  uint16_t GetGlobalAisacIndex(const char* name) const;
  const char* GetGlobalAisacName(uint16_t row) const;
  int32_t GetAisac(uint16_t reference, AcfAisac* out) const;

  // Buses: the index, or -1.
  int32_t GetBusIndex(const char* name) const;
  // Stores `value` at the bus's index of `values` (only with a bus value area).
  void SetBusValue(const char* name, int16_t value, int16_t* values, uint32_t count) const;

  // Selectors: the row, or 0xFFFF.
  uint16_t GetSelector(const char* name) const;
  uint16_t GetSelectorLabel(const char* selector, const char* label) const;
  const char* GetSelectorName(uint16_t row) const;
  const char* GetSelectorLabelName(uint16_t label_row) const;
  uint16_t GetNumSelectorLabels(uint16_t selector_row, uint16_t* first) const;

  // Voice limit groups.
  uint16_t GetVoiceLimitGroupIndex(const char* name) const;
  int32_t GetVoiceLimit(uint16_t row) const;
  // The count followed by one 32-bit limit per group, in the work area; null
  // when the area cannot hold it.
  const uint32_t* GetVoiceLimits();

  // Game variables (the live value is in the loaded file).
  float GetGameVariable(uint16_t id) const;
  float GetGameVariable(const char* name) const;
  int32_t SetGameVariable(uint16_t id, float value);
  int32_t SetGameVariable(const char* name, float value);
  int32_t GetGameVariableInfoById(uint16_t id, AcfGameVariableInfo* info) const;
  int32_t GetGameVariableInfoByName(const char* name, AcfGameVariableInfo* info) const;
  int32_t GetGameVariableInfoByRow(uint16_t row, AcfGameVariableInfo* info) const;
  int32_t GetNumGameVariables() const;

  // DSP settings.
  const char* GetDspSettingName(int32_t index) const;
  int32_t GetDspSetting(const char* name, AcfDspSetting* out) const;
  int32_t GetDspSnapshot(int32_t index, AcfDspSnapshot* out) const;
  int32_t FindDspSnapshot(const char* setting, const char* name, AcfDspSnapshot* out) const;
  int32_t GetDspBus(uint16_t row, AcfDspBus* out) const;
  int32_t GetDspSend(uint16_t row, AcfDspSend* out) const;
  int32_t GetDspEffect(uint16_t row, AcfDspEffect* out) const;
  // Copies a bus's 16-byte block, a send's 4-byte level or an effect's parameter
  // block between the DSP work area and `values`; the bytes copied, 0 when the
  // row has no place in the area.
  uint32_t ReadDspValues(AcfDspValueKind kind, uint16_t row, void* values, uint32_t size) const;
  uint32_t WriteDspValues(AcfDspValueKind kind, uint16_t row, const void* values, uint32_t size);

  // The cue limit lists of the file (empty when it has none).
  CriCueLimitArea* GetCueLimitArea() { return &cue_limits_; }

  // For tools: the loaded header and the sub-table row counts.
  uint32_t GetNumDspSettings() const { return dsp_setting_.Rows(); }
  uint32_t GetNumDspBuses() const { return dsp_bus_.Rows(); }
  uint32_t GetNumSelectors() const { return selector_.Rows(); }
  uint32_t GetNumVoiceLimitGroups() const { return voice_limit_group_.Rows(); }
  uint32_t GetNumGlobalAisacs() const { return global_aisac_name_.Rows(); }

 private:
  bool _Load(uint8_t* bytes, size_t length);
  bool _Fail(const char* format, ...) __attribute__((format(printf, 2, 3)));
  bool _BindColumn(uint32_t column, uint32_t gate, uint8_t** out, uint32_t* size) const;
  template <uint16_t N>
  bool _BindTable(AcfTable<N>* table, uint32_t column, uint32_t gate);
  bool _Registered(const char* message) const;
  int32_t _FindString(const IndexedUtfTable& view, uint32_t rows, uint32_t column, const char* text) const;
  int32_t _FindUint(const IndexedUtfTable& view, uint32_t rows, uint32_t column, uint32_t value, bool wide) const;
  int32_t _GameVariableRowByName(const char* name) const;
  const uint8_t* _Commands(int32_t command_row, uint32_t* size) const;
  bool _DspPlace(AcfDspValueKind kind, uint16_t row, uint32_t* offset, uint32_t* size) const;

  bool loaded_ = false;
  char load_fault_[96] = {};
  uint8_t* bytes_ = nullptr;
  size_t length_ = 0;
  AcfTable<kAcfMaxHeaderColumns> header_;
  uint32_t version_ = 0;
  uint8_t target_ = 0;
  bool target_matches_ = false;
  const uint8_t* hash_ = nullptr;
  uint32_t hash_size_ = 0;
  const char* name_ = "";
  uint8_t categories_per_playback_ = 4;
  uint8_t column32_ = 1;
  uint8_t column33_ = 0;
  uint32_t column37_ = 0xFFFFFFFF;
  int32_t use_count_ = 0;

  AcfTable<2> voice_limit_group_;
  AcfTable<1> voice_limit_work_;
  AcfTable<8> dsp_setting_;
  AcfTable<11> dsp_bus_;
  AcfTable<4> dsp_effect_;
  AcfTable<5> dsp_send_;
  AcfTable<2> aisac_control_name_;
  AcfTable<11> global_aisac_;
  AcfTable<6> graph_;
  AcfTable<2> global_aisac_name_;
  AcfTable<4> modulation_;
  AcfTable<7> category_;
  AcfTable<2> category_name_;
  AcfTable<1> command_;
  AcfTable<13> column20_;
  AcfTable<11> aisac_;
  AcfTable<13> game_variable_;
  AcfTable<2> game_variable_name_;
  AcfTable<5> dsp_snapshot_;
  AcfTable<3> selector_;
  AcfTable<1> selector_label_;
  AcfTable<2> aisac_control_name2_;
  AcfTable<1> bus_name_;
  AcfTable<1> column40_;
  AcfTable<15> column41_;

  CriCueLimitArea cue_limits_{};
  uint8_t* dsp_work_ = nullptr;
  uint32_t dsp_work_size_ = 0;
  uint8_t* bus_values_ = nullptr;
  uint32_t bus_values_size_ = 0;
  uint32_t* voice_limits_ = nullptr;
};
