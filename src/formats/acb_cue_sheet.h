#pragma once
// CriAtomTblCsb: one loaded ACB cue sheet, the nest of "@UTF" tables that names
// the cues of a sound bank and describes how each is built from synths,
// sequences, blocks, tracks and waveforms. The reader works in place: the file's
// bytes stay the caller's, must outlive the object and must be writable, because
// the run-time cells (stored playback positions, shuffle copies, graph caches,
// cue limit lists, stream slot handles) live inside the loaded file.
//
// Every table is read through IndexedUtfTable, columns by position. Every row,
// range, command list and work area is checked against the bytes it was given
// before anything is read or written.
//
// Cue expansion (what a cue start plays) is in formats/acb_cue_expansion.h.
#include <cstddef>
#include <cstdint>

#include "formats/acf_file.h"
#include "formats/utf_table.h"

class AwbHandle;  // formats/awb_bank.h

// Version numbers: bytes major, minor, patch, build in hex digits.
constexpr uint32_t kAcbOldestVersion = 0x00060000;
constexpr uint32_t kAcbNewestVersion = 0x01280200;
constexpr uint16_t kAcbNoIndex = 0xFFFF;
// The header table's column holding the memory wave bank (an "AFS2" image).
constexpr int32_t kAcbHeaderMemoryBankColumn = 21;

// Cue table reference kinds.
enum AcbReferenceKind : uint8_t {
  kAcbRefNone = 0,
  kAcbRefWaveform = 1,
  kAcbRefSynth = 2,
  kAcbRefSequence = 3,
  kAcbRefNone4 = 4,
  kAcbRefOutsideLink = 5,
  kAcbRefSynthLink = 6,
  kAcbRefSequenceLink = 7,
  kAcbRefBlockSequence = 8,
  kAcbRefBlockSequenceLink = 9,
};

// Waveform information of one waveform-table row.
struct CriAtomWaveformInfo {
  int16_t wave_id;         // id in the memory wave bank (or the single id of the row); -1 none
  int32_t encoding;        // after the variant codes 14-17 are folded
  uint8_t storage;         // 0 memory, 1 stream, 2 both
  uint8_t channel_count;
  uint8_t loop_flag;
  uint16_t sampling_rate;
  uint32_t num_samples;
  uint8_t variant_mode;  // 0, 1 or 2
  const uint8_t* extension_data;  // null when the cell is not an extension block
  uint32_t extension_size;
  int16_t extension_row;  // -1 when none
  uint16_t stream_slot;   // 0 when the table has no slot column
  int16_t stream_wave_id; // -1 when none
};

// The two values of the waveform extension table that go to the player with a
// waveform (not part of the information query's copy).
struct CriAtomWaveformExtension {
  bool present;
  uint32_t value0;
  uint32_t value1;
};

struct CriAtomCueGameVariable {
  const char* name;  // "" when the cue names none
  uint16_t index;    // 0xFFFF when none
  uint32_t id;
  float value;
};

constexpr int32_t kCriAtomCueCategorySlots = 16;

// Filled by CriAtomTblCsb::GetCueInfo.
struct CriAtomCueInfo {
  int32_t id;
  const char* name;       // null without a cue name row
  const char* user_data;  // may be null
  int64_t length_ms;      // -1 for 0xFFFFFFFF
  int32_t kind_figure;    // synth type / sequence type; 0 otherwise
  int16_t categories[kCriAtomCueCategorySlots];  // category indexes of the settings file; -1 unused
  int32_t limit_count;    // -1 without a cue limit
  uint16_t block_count;
  uint32_t summed_value;  // commands 72 and 80
  uint8_t command114_value;
  uint8_t command43_value;  // 100 by default
  uint8_t cue_flag;
  float cone_inside_degrees;
  float cone_outside_degrees;
  float min_distance;
  float max_distance;
  float doppler_factor;  // command 74
  uint16_t command75_value;
  uint16_t command78_value;
  int32_t command108_value;  // -1 by default
  CriAtomCueGameVariable game_variable;
};

// The kit's 3D positioning defaults (the values of a cue without commands 67-69, 74).
constexpr float kCriAtomDefaultConeInside = 360.0f;
constexpr float kCriAtomDefaultConeOutside = 360.0f;
constexpr float kCriAtomDefaultMinDistance = 0.0f;
constexpr float kCriAtomDefaultMaxDistance = 0.0f;
constexpr float kCriAtomDefaultDopplerFactor = 0.0f;

// An AISAC control map of a cue (cue column 5).
struct CriAtomCueAisacMap {
  const uint8_t* bytes;  // the map, or the 4 big-endian bytes of the short form
  uint32_t length;       // bytes (column 7); 4 for the short form
  bool short_form;       // bit j stands for control id 1000 + j
};

// Uniform draw between two bounds inclusive. Tests inject their own; a null
// function uses the engine's global generator.
struct CriAtomRandomSource {
  int32_t (*draw)(void* user, int32_t low, int32_t high);
  void* user;
  int32_t Draw(int32_t low, int32_t high) const;
};

// One parsed command of a command list.
struct AcbCommand {
  uint16_t code;
  uint8_t length;
  const uint8_t* payload;  // writable: command 94 keeps its time stamp here
};

// Walks a command list; every payload lies inside the list's bytes.
class AcbCommandReader {
 public:
  AcbCommandReader(const uint8_t* bytes, uint32_t size) : bytes_(bytes), size_(size) {}
  // False at code 0, at the list's end, or at a command that runs past the end.
  bool Next(AcbCommand* out);

 private:
  const uint8_t* bytes_;
  uint32_t size_;
  uint32_t at_ = 0;
};

// One position-addressed sub-table with its descriptor arrays.
template <uint16_t kMax>
struct AcbTable {
  IndexedUtfTable view{};
  bool present = false;
  uint16_t row_offsets[kMax]{};
  uint16_t constant_offsets[kMax]{};
  uint8_t types[kMax]{};
  uint32_t rows() const { return present ? view.row_count : 0; }
  uint16_t columns() const { return present ? view.column_count : 0; }
};

// Curve of a graph segment (shape code, position 0..1, strength): the fraction
// of the value difference reached. 0 straight, 1 slow start, 2 fast start, 3 S.
float AcbCurve(uint8_t shape, float position, float strength);

class CriAtomTblCsb;

// Pins a cue of a cue sheet while a player uses it. Caller storage of at least
// 32 bytes.
struct CueHandle {
  CriAtomTblCsb* sheet;
  int16_t cue_index;
  int16_t use_count;
  CueHandle* next;

  enum Selector : int32_t { kById = 0, kByName = 1, kByIndex = 2 };
  // The cue by id or index (`id_or_index`) or by `name`, per selector. Null,
  // with the kit's message, for an absent cue or storage under 32 bytes.
  static CueHandle* Create(CriAtomTblCsb* sheet, int32_t selector, int32_t id_or_index, const char* name,
                           void* storage, size_t size);
  static void Release(CueHandle* handle);
};

class CriAtomTblCsb {
 public:
  static constexpr uint32_t kStreamSlotWork = 2048;  // per-slot work block in the stream work area
  static constexpr uint32_t kMemoryBankWork = 64;

  CriAtomTblCsb() = default;
  ~CriAtomTblCsb();
  CriAtomTblCsb(const CriAtomTblCsb&) = delete;
  CriAtomTblCsb& operator=(const CriAtomTblCsb&) = delete;

  // ---- Loading ----
  // 1, or 0 when the file is refused (the object stays unloaded). The buffer
  // must be writable and outlive the object.
  int32_t Load(uint8_t* buffer, size_t length, bool without_stream);
  // Why the last Load refused the file where the kit reports nothing (a table
  // or work area of the file the reader does not take); "" otherwise.
  const char* GetLoadFault() const { return load_fault_; }
  // Load with the kit's reporting; refuses a second load on the same object.
  int32_t Set(uint8_t* buffer, size_t length);
  // Format version after a trial load on a scratch copy of the object (the
  // buffer's run-time cells are written), or -1.
  static int64_t GetVersion(uint8_t* buffer, size_t length);
  // Detaches every wave bank and handle, forgets the file.
  void Release();
  bool IsLoaded() const { return loaded_; }

  // ---- Stream wave banks ----
  // Gives a slot the bank opened by the caller (the sound library opens the
  // ".awb" file beside the cue sheet). `owner` is recorded with it. 1 or 0.
  int32_t AttachStreamWaveBank(uint16_t slot, AwbHandle* bank, void* owner);
  // Slot 0 directly; refuses a second one.
  int32_t SetStreamWaveBank(AwbHandle* bank);
  // Forgets the slot's bank (the caller destroys it).
  void DetachStreamWaveBank(uint16_t slot);
  bool HasStream() const;
  uint16_t GetNumStreamSlots() const { return stream_slot_count_; }
  // AFS2 header of a slot (column 63): what AwbHandle::CreateFromAfs2Header needs.
  const uint8_t* GetStreamWaveBankHeader(uint16_t slot, uint32_t* size) const;
  // The slot's 2048-byte work block in the stream work area (null without one).
  uint8_t* GetStreamSlotWork(uint16_t slot) const;

  // ---- Lookups ----
  bool GetCueIndexById(int32_t id, uint16_t* index) const;
  bool GetCueIndexByName(const char* name, uint16_t* index) const;
  bool IsValidCueIndex(int32_t index) const;
  bool ExistsCueById(int32_t id) const;
  bool ExistsCueByName(const char* name) const;
  int32_t GetCueIdByIndex(int32_t index) const;
  int32_t GetCueIdByName(const char* name) const;
  uint16_t GetCueIndexFromId(int32_t id) const;
  uint16_t GetCueIndexFromName(const char* name) const;
  const char* GetCueNameById(int32_t id) const;
  const char* GetCueNameByIndex(int32_t index) const;
  uint32_t GetCueLengthById(int32_t id) const;
  uint32_t GetCueLengthByName(const char* name) const;
  uint32_t GetCueLengthByIndex(int32_t index) const;
  const char* GetUserDataById(int32_t id) const;
  const char* GetUserDataByName(const char* name) const;
  int32_t GetCueAisacControlMap(int32_t index, CriAtomCueAisacMap* out) const;
  int32_t GetNumCues() const;
  int32_t GetCueInfo(int32_t index, CriAtomCueInfo* out) const;
  // The first waveform the cue reaches (through synths, sequences, blocks and
  // outside links); 1, or 0.
  int32_t GetWaveformInfoById(int32_t id, CriAtomWaveformInfo* out) const;
  int32_t GetWaveformInfoByName(const char* name, CriAtomWaveformInfo* out) const;
  int32_t GetWaveformInfoByIndex(int32_t index, CriAtomWaveformInfo* out) const;
  // One waveform row; `extension` (may be null) gets the extension table's values.
  int32_t GetWaveformInfoByRow(uint32_t row, CriAtomWaveformInfo* out,
                               CriAtomWaveformExtension* extension = nullptr) const;
  int32_t GetCueCommand114ValueById(int32_t id) const;
  int32_t GetCueCommand114ValueByName(const char* name) const;
  int32_t GetLimitHolders(int32_t index) const;
  int32_t GetBlockIndexByName(int32_t cue_index, const char* block_name) const;
  // Block row one greater than `block_row` and its position in the block list.
  bool NextBlock(uint32_t block_sequence_row, uint32_t block_row, uint16_t* next_row, uint16_t* position) const;
  void ResetPlaybackPosition(int32_t cue_index);
  uint16_t FindStreamSlot(const char* name) const;
  const char* GetStreamSlotName(int32_t slot) const;
  AwbHandle* GetStreamSlot(int32_t slot) const;
  bool IsStreamSlotAttached(int32_t slot) const;
  AwbHandle* GetMemoryWaveBank() const { return memory_bank_; }
  uint32_t GetFormatVersion() const { return version_; }

  // ---- Header values ----
  uint8_t GetKind() const { return kind_; }
  uint8_t GetTarget() const { return target_; }
  const uint8_t* GetSettingsHash() const { return settings_hash_; }
  float GetVolume() const { return volume_; }
  const char* GetName() const { return name_; }
  uint8_t GetLimitMode() const { return limit_mode_; }
  uint16_t GetLimitCount() const { return limit_count_; }
  int32_t GetUseCount() const { return use_count_; }

  // ---- Parameter factors (commands 95-97) of a cue's sequence row ----
  struct FactorRecord {
    bool set;
    float value;
  };
  int32_t GetParameterFactorsByIndex(int32_t index, FactorRecord out[3]) const;
  int32_t GetParameterFactorsById(int32_t id, FactorRecord out[3]) const;
  int32_t GetParameterFactorsByName(const char* name, FactorRecord out[3]) const;

  // ---- AISAC graphs ----
  // Graph row evaluated at x for a parameter kind; false when the kinds differ
  // or the row is absent. Caches the input and output in the graph row.
  bool EvaluateGraph(uint32_t graph_row, float x, uint16_t kind, float* out);
  static float GraphScale(uint16_t kind);
  // Control ids are stored folded; bit 15 stays.
  static uint16_t UnfoldControlId(uint16_t stored);

  // ---- Cue limits ----
  // Takes a node of limit list `list` (N nodes reserved on first use) for a
  // playback. 1 taken; 0 refused (mode 1, none left); 2 taken from the oldest
  // holder, whose id goes to `*stopped`; -1 no such list or no nodes.
  int32_t AcquireLimitNode(uint16_t list, uint16_t count, uint8_t mode, uint64_t playback, uint64_t* stopped);
  // Gives back every node that a playback holds (when it stops).
  void ReleaseLimitNodes(uint64_t playback);
  int32_t CountLimitHolders(uint16_t list) const;

  // ---- Kit-wide settings ----
  // The consistency check against the registered settings file (on by default).
  static void SetConsistencyCheck(bool on);
  // false: a mismatch is a warning (default); true: an error.
  static void SetConsistencyMismatchError(bool on);
  // Hears the name of every kind-2 cue sheet loaded with streams.
  static void SetCueSheetCallback(void (*callback)(void* user, const char* name), void* user);
  // Cue sheets in load order (outside links and events search them).
  static CriAtomTblCsb* FirstLoaded();
  CriAtomTblCsb* NextLoaded() const { return next_loaded_; }
  static CriAtomTblCsb* FindLoadedByName(const char* name);

  // ---- Raw access for the expansion and tools ----
  struct Tables {
    AcbTable<64> header;
    AcbTable<9> cue;
    AcbTable<2> cue_name;
    AcbTable<10> waveform;
    AcbTable<11> aisac;
    AcbTable<6> graph;
    AcbTable<1> global_aisac_ref;
    AcbTable<14> synth;
    AcbTable<1> command;
    AcbTable<13> track;
    AcbTable<15> sequence;
    AcbTable<2> aisac_control_name;
    AcbTable<4> modulation;
    AcbTable<1> string_value;
    AcbTable<2> outside_link;
    AcbTable<15> block_sequence;
    AcbTable<20> block;
    AcbTable<13> event;
    AcbTable<4> settings_ref;
    AcbTable<2> waveform_extension;
    AcbTable<7> column40;
    AcbTable<2> stream_bank;
    AcbTable<1> stream_header;
  };
  const Tables& GetTables() const { return tables_; }
  Tables& GetTables() { return tables_; }
  // Whether the sheet's kind and the table's column count let the optional
  // columns 7-12 of a sequence row (6-12 of a block sequence row) be read.
  bool SequenceColumnRead(uint32_t column) const;
  bool BlockSequenceColumnRead(uint32_t column) const;
  // A command-table row's list, or null/0 for -1 or a row past the end.
  const uint8_t* GetCommandList(int32_t row, uint32_t* size) const;
  // A string value table row, or null.
  const char* GetStringValue(int32_t row) const;
  // A VLData cell as writable bytes of the loaded file.
  template <uint16_t kMax>
  uint8_t* Data(const AcbTable<kMax>& table, uint32_t row, uint32_t column, uint32_t* size) const {
    return const_cast<uint8_t*>(table.view.GetData(row, column, size));
  }

  // Cue handles currently pinning the sheet.
  CueHandle* handles_ = nullptr;
  int32_t use_count_ = 0;

 private:
  bool _Bind(uint8_t* block, uint32_t size, IndexedUtfTable* view, uint16_t max, uint16_t* ro, uint16_t* co,
             uint8_t* ty, bool* present);
  template <uint16_t kMax>
  bool _BindColumn(uint32_t header_column, AcbTable<kMax>* table);
  bool _Fault(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void _ResetRuntimeCells();
  bool _PrepareCueLimits();
  bool _WorkAreasApart(const uint8_t* area, uint32_t size, uint32_t own_column) const;
  void _ConsistencyCheck();
  void _Clear();
  void _Link();
  void _Unlink();
  int32_t _FirstWaveform(uint16_t kind, uint32_t row, int32_t depth, int32_t* budget, CriAtomWaveformInfo* out) const;
  int32_t _WaveformFromEventList(int32_t command_row, bool only_2000, int32_t depth, int32_t* budget,
                                 CriAtomWaveformInfo* out) const;

  friend struct CueHandle;

  Tables tables_{};
  bool loaded_ = false;
  char load_fault_[96] = {};
  bool without_stream_ = false;
  uint8_t* buffer_ = nullptr;
  size_t length_ = 0;
  uint32_t version_ = 0;
  uint8_t kind_ = 0;
  uint8_t target_ = 0;
  uint8_t settings_hash_[16]{};
  float volume_ = 1.0f;
  const char* name_ = "";
  uint8_t limit_mode_ = 255;
  uint16_t limit_count_ = 0;
  uint16_t limit_list_count_ = 0;
  uint16_t limit_node_count_ = 0;

  // Cue limit lists inside the loaded file: per list, the nodes it has taken
  // and not handed out (record 2l) and the nodes held, oldest first (2l + 1).
  CriCueLimitArea limits_{};

  // Stream side.
  uint8_t* stream_work_ = nullptr;
  uint32_t stream_work_size_ = 0;
  uint16_t stream_slot_count_ = 0;
  AwbHandle* own_slot_bank_ = nullptr;  // the one slot without a stream wave bank table
  void* own_slot_owner_ = nullptr;
  const uint8_t* stream_header_ = nullptr;
  uint32_t stream_header_size_ = 0;

  AwbHandle* memory_bank_ = nullptr;
  alignas(16) uint8_t memory_bank_work_[kMemoryBankWork]{};

  CriAtomTblCsb* next_loaded_ = nullptr;
  bool linked_ = false;
};
