#include "formats/acb_cue_sheet.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>

#include "formats/acb_settings_bridge.h"
#include "formats/awb_bank.h"
#include "formats/cri_error.h"
#include "kernel/byte_order.h"
#include "kernel/random.h"

namespace {

// Header columns.
enum : uint32_t {
  kHVersion = 2,
  kHKind = 3,
  kHTarget = 4,
  kHHash = 5,
  kHCue = 7,
  kHCueName = 8,
  kHWaveform = 9,
  kHAisac = 10,
  kHGraph = 11,
  kHGlobalAisacRef = 12,
  kHSynth = 14,
  kHCommand = 15,
  kHTrack = 16,
  kHSequence = 17,
  kHAisacControlName = 18,
  kHModulation = 19,
  kHStreamWorkOld = 20,
  kHMemoryBank = kAcbHeaderMemoryBankColumn,
  kHLimitWork = 23,
  kHLimitLists = 24,
  kHLimitNodes = 25,
  kHStreamBankTable = 27,
  kHStreamWorkSize = 28,
  kHVolume = 29,
  kHStringValue = 30,
  kHOutsideLink = 31,
  kHBlockSequence = 32,
  kHBlock = 33,
  kHName = 34,
  kHEvent = 37,
  kHSettingsRef = 38,
  kHWaveformExtension = 39,
  kHColumn40 = 40,
  kHLimitMode = 41,
  kHLimitCount = 42,
  kHStreamWork = 62,
  kHStreamHeader = 63,
};


struct KitSettings {
  std::mutex lock;
  bool check = true;
  bool mismatch_error = false;
  void (*callback)(void*, const char*) = nullptr;
  void* callback_user = nullptr;
  CriAtomTblCsb* first = nullptr;
};

KitSettings& Kit() {
  static KitSettings settings;
  return settings;
}

// The raw 8 bytes of a VLData cell of row 0 (offset and size), or null.
const uint8_t* RawCell(const IndexedUtfTable& view, uint32_t column) {
  if (column >= view.column_count) return nullptr;
  const uint8_t* cell = nullptr;
  if (view.constant_offsets[column] != 0) {
    cell = view.base + view.constant_offsets[column];
  } else if (view.row_offsets[column] != IndexedUtfTable::kNotInRow && view.row_count > 0) {
    cell = view.rows + view.row_offsets[column];
  }
  if (cell == nullptr || cell + 8 > view.base + view.table_size) return nullptr;
  return cell;
}

}  // namespace

int32_t CriAtomRandomSource::Draw(int32_t low, int32_t high) const {
  if (high < low) return low;
  if (draw != nullptr) {
    const int32_t value = draw(user, low, high);
    return value < low ? low : (value > high ? high : value);
  }
  return RandomIntRange(low, high);
}

bool AcbCommandReader::Next(AcbCommand* out) {
  if (bytes_ == nullptr || at_ + 3 > size_) return false;
  const uint16_t code = ReadBe16(bytes_ + at_);
  const uint8_t length = bytes_[at_ + 2];
  if (code == 0) return false;
  if (at_ + 3u + length > size_) return false;  // a command that runs past its list ends it
  out->code = code;
  out->length = length;
  out->payload = bytes_ + at_ + 3;
  at_ += 3u + length;
  return true;
}

CriAtomTblCsb::~CriAtomTblCsb() { Release(); }

bool CriAtomTblCsb::_Bind(uint8_t* block, uint32_t size, IndexedUtfTable* view, uint16_t max, uint16_t* ro,
                          uint16_t* co, uint8_t* ty, bool* present) {
  *present = false;
  if (block == nullptr || size == 0) return true;
  if (IndexedUtfTable::Init(view, block, size, max, ro, co, ty) == nullptr) return false;
  // Rows that take bytes count only as far as whole rows fit (the view caps
  // rows that take none).
  bool per_row = false;
  for (uint16_t c = 0; c < view->column_count; ++c) per_row |= ro[c] != IndexedUtfTable::kNotInRow;
  if (per_row && view->row_width != 0) {
    const uint64_t rows_at = static_cast<uint64_t>(view->rows - view->base);
    const uint64_t fit = rows_at <= view->table_size ? (view->table_size - rows_at) / view->row_width : 0;
    if (view->row_count > fit) view->row_count = static_cast<uint32_t>(fit);
  }
  *present = true;
  return true;
}

template <uint16_t kMax>
bool CriAtomTblCsb::_BindColumn(uint32_t header_column, AcbTable<kMax>* table) {
  uint32_t size = 0;
  uint8_t* block = Data(tables_.header, 0, header_column, &size);
  if (_Bind(block, size, &table->view, kMax, table->row_offsets, table->constant_offsets, table->types,
            &table->present)) {
    return true;
  }
  return _Fault("the table in header column %u is not one the reader takes", header_column);
}

bool CriAtomTblCsb::_Fault(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vsnprintf(load_fault_, sizeof(load_fault_), format, args);
  va_end(args);
  return false;
}

void CriAtomTblCsb::_Clear() {
  tables_ = Tables{};
  loaded_ = false;
  without_stream_ = false;
  buffer_ = nullptr;
  length_ = 0;
  version_ = 0;
  kind_ = 0;
  target_ = 0;
  std::memset(settings_hash_, 0, sizeof(settings_hash_));
  volume_ = 1.0f;
  name_ = "";
  limit_mode_ = 255;
  limit_count_ = 0;
  limit_list_count_ = 0;
  limit_node_count_ = 0;
  limits_ = CriCueLimitArea{};
  stream_work_ = nullptr;
  stream_work_size_ = 0;
  stream_slot_count_ = 0;
  own_slot_bank_ = nullptr;
  own_slot_owner_ = nullptr;
  stream_header_ = nullptr;
  stream_header_size_ = 0;
  memory_bank_ = nullptr;
}

void CriAtomTblCsb::_ResetRuntimeCells() {
  Tables& t = tables_;
  for (uint32_t r = 0; r < t.synth.rows(); ++r) {
    t.synth.view.SetUint16(r, 7, 0xFFFF);
    t.synth.view.SetUint16(r, 8, 0xFFFF);
  }
  if (t.sequence.columns() > 13) {
    for (uint32_t r = 0; r < t.sequence.rows(); ++r) {
      t.sequence.view.SetUint16(r, 12, 0xFFFF);
      t.sequence.view.SetUint16(r, 13, 0xFFFF);
    }
  }
  if (t.block_sequence.columns() > 13) {
    for (uint32_t r = 0; r < t.block_sequence.rows(); ++r) {
      t.block_sequence.view.SetUint16(r, 12, 0xFFFF);
      t.block_sequence.view.SetUint16(r, 13, 0xFFFF);
    }
  }
  // SetUint16 writes only per-row cells: a constant column 18 stays as it is.
  if (t.block.columns() > 15) {
    for (uint32_t r = 0; r < t.block.rows(); ++r) t.block.view.SetUint16(r, 18, 0xFFFF);
  }
}

bool CriAtomTblCsb::_WorkAreasApart(const uint8_t* area, uint32_t size, uint32_t own_column) const {
  return UtfWorkAreaApart(tables_.header.view, buffer_, area, size, own_column);
}

bool CriAtomTblCsb::_PrepareCueLimits() {
  uint32_t size = 0;
  uint8_t* area = nullptr;
  if (version_ >= 0x00090000 && tables_.header.columns() >= 24) area = Data(tables_.header, 0, kHLimitWork, &size);
  if (area == nullptr || size == 0) return true;
  if (!_WorkAreasApart(area, size, kHLimitWork)) return false;
  // The lists and nodes are written into the file: they must fit the area.
  if (!limits_.Prepare(area, size, limit_list_count_, limit_node_count_)) return false;
  // The sheet's own limit reservations go to the first list.
  if (version_ >= 0x01250000 && limit_mode_ < 2 && limits_.list_count > 0) limits_.Reserve(0, limit_count_);
  return true;
}

void CriAtomTblCsb::_ConsistencyCheck() {
  KitSettings& kit = Kit();
  bool any = false;
  for (uint8_t b : settings_hash_) any |= b != 0;
  if (!kit.check || !any) return;
  if (!AcbSettingsRegistered()) {
    CriErrorReport("W2010030405:ACF file is not registered.");
    return;
  }
  const uint8_t* hash = AcbSettingsHash();
  if (hash != nullptr && std::memcmp(hash, settings_hash_, 16) == 0) return;
  bool failed = true;
  if (version_ >= 0x01160000) {
    failed = false;
    const auto& refs = tables_.settings_ref;
    for (uint32_t r = 0; r < refs.rows() && !failed; ++r) {
      const char* name = refs.view.GetString(r, 1);
      const char* second = refs.view.GetString(r, 2);
      failed = !AcbSettingsHasReference(refs.view.GetUint8(r, 0), name != nullptr ? name : "",
                                        second != nullptr ? second : "", refs.view.GetUint32(r, 3));
    }
  }
  if (!failed) return;
  if (kit.mismatch_error) {
    CriErrorReport("E2010022306:Failed in the consistency check of the ACF file.");
  } else {
    CriErrorReport("W2010022305:Failed in the consistency check of the ACF file.");
  }
}

int32_t CriAtomTblCsb::Load(uint8_t* buffer, size_t length, bool without_stream) {
  if (loaded_) Release();
  _Clear();
  load_fault_[0] = '\0';
  if (buffer == nullptr || length == 0) return _Fault("no bytes");
  Tables& t = tables_;
  if (IndexedUtfTable::Init(&t.header.view, buffer, length, 64, t.header.row_offsets, t.header.constant_offsets,
                            t.header.types) == nullptr) {
    _Fault("its header is not an \"@UTF\" table the reader takes");
    CriErrorReport("E2011053001:ACB file is made by newer format. Please update sound library.");
    return 0;
  }
  t.header.present = true;
  buffer_ = buffer;
  length_ = length;
  without_stream_ = without_stream;
  const IndexedUtfTable& h = t.header.view;
  const uint16_t columns = h.column_count;
  version_ = h.GetUint32(0, kHVersion);
  if (version_ <= 0x0005FFFF) {
    CriErrorReport("E2010022307:ACB file is made by older format. Please update sound tools.");
    _Clear();
    return 0;
  }
  kind_ = h.GetUint8(0, kHKind);
  target_ = h.GetUint8(0, kHTarget);
  if (target_ != 0 && target_ != 6) {
    CriErrorReport(
        "E2014031002:This ACB file is for 32bit environment. Cannot use the data for 32bit environment in 64bit "
        "environment.");
    _Clear();
    return 0;
  }
  uint32_t hash_size = 0;
  if (const uint8_t* hash = h.GetData(0, kHHash, &hash_size)) {
    std::memcpy(settings_hash_, hash, hash_size < 16 ? hash_size : 16);
  }
  if (columns >= 24) {
    limit_list_count_ = h.GetUint16(0, kHLimitLists);
    limit_node_count_ = h.GetUint16(0, kHLimitNodes);
  }
  volume_ = columns >= 30 ? h.GetFloat32(0, kHVolume) : 1.0f;
  if (version_ >= 0x01070000) {
    const char* name = h.GetString(0, kHName);
    name_ = name != nullptr ? name : "";
  }
  if (version_ >= 0x01250000) {
    limit_mode_ = h.GetUint8(0, kHLimitMode);
    limit_count_ = h.GetUint16(0, kHLimitCount);
  }

  bool ok = _BindColumn(kHCue, &t.cue);
  if (ok) _BindColumn(kHCueName, &t.cue_name);  // a broken name table only loses the names
  ok = ok && _BindColumn(kHSynth, &t.synth) && _BindColumn(kHWaveform, &t.waveform) &&
       _BindColumn(kHSequence, &t.sequence) && _BindColumn(kHTrack, &t.track) && _BindColumn(kHCommand, &t.command) &&
       _BindColumn(kHAisac, &t.aisac) && _BindColumn(kHGraph, &t.graph) &&
       _BindColumn(kHGlobalAisacRef, &t.global_aisac_ref) && _BindColumn(kHAisacControlName, &t.aisac_control_name) &&
       _BindColumn(kHModulation, &t.modulation);
  if (!ok) {
    _Clear();
    return 0;
  }

  // Stream work area.
  if (!without_stream) {
    uint32_t size = 0;
    uint8_t* area = nullptr;
    if (version_ <= 0x00200000) {
      area = Data(t.header, 0, kHStreamWorkOld, &size);
    } else if (version_ <= 0x00600000) {
      if (const uint8_t* cell = RawCell(h, kHStreamWorkSize)) {
        size = ReadBe32(cell + 4);
        if (size <= length) {
          area = buffer + (length - size);
        } else {
          size = 0;  // an area larger than the file is no area
        }
      }
    } else if (columns > kHStreamWork) {
      area = Data(t.header, 0, kHStreamWork, &size);
    }
    if (area != nullptr && size > 0) {
      stream_work_ = area;
      stream_work_size_ = size;
      stream_slot_count_ = 1;
    }
  }

  // The work areas are written while the sheet is in use: a file whose work
  // area shares bytes with another block (or the header) is refused.
  if (stream_work_ != nullptr && !_WorkAreasApart(stream_work_, stream_work_size_,
                                                 version_ <= 0x00200000   ? kHStreamWorkOld
                                                 : version_ <= 0x00600000 ? kHStreamWorkSize
                                                                          : kHStreamWork)) {
    _Fault("its stream work area shares bytes with other data of the file");
    _Clear();
    return 0;
  }
  if (!_PrepareCueLimits()) {
    _Fault("its cue limit area lies over other data of the file or cannot hold its lists");
    _Clear();
    return 0;
  }

  if (version_ >= 0x00400000 && columns >= 31) ok = ok && _BindColumn(kHStringValue, &t.string_value);
  if (version_ >= 0x00500000 && columns >= 32) ok = ok && _BindColumn(kHOutsideLink, &t.outside_link);

  if (!without_stream && version_ >= 0x00600000 && columns >= 64) {
    if (version_ < 0x01260000) {
      uint32_t size = 0;
      stream_header_ = h.GetData(0, kHStreamHeader, &size);
      stream_header_size_ = stream_header_ != nullptr ? size : 0;
    } else {
      ok = ok && _BindColumn(kHStreamHeader, &t.stream_header);
    }
  }
  if (version_ >= 0x00810200 && columns > kHBlock) {
    ok = ok && _BindColumn(kHBlockSequence, &t.block_sequence) && _BindColumn(kHBlock, &t.block);
  }
  if (version_ >= 0x01150000 && columns > kHEvent) ok = ok && _BindColumn(kHEvent, &t.event);
  if (version_ >= 0x01160000 && columns > kHSettingsRef) ok = ok && _BindColumn(kHSettingsRef, &t.settings_ref);
  if (version_ >= 0x01230000 && columns > kHWaveformExtension) {
    ok = ok && _BindColumn(kHWaveformExtension, &t.waveform_extension);
  }
  if (version_ >= 0x01240000 && columns > kHColumn40) ok = ok && _BindColumn(kHColumn40, &t.column40);
  if (!ok) {
    _Clear();
    return 0;
  }
  _ResetRuntimeCells();

  if (version_ >= 0x01260000 && columns >= 28) {
    if (!_BindColumn(kHStreamBankTable, &t.stream_bank)) {
      _Clear();
      return 0;
    }
    if (t.stream_bank.present) {
      stream_slot_count_ = static_cast<uint16_t>(t.stream_bank.rows() > 0xFFFE ? 0xFFFE : t.stream_bank.rows());
    }
  }
  // With a slot table the handles live in the work area behind the slots' work
  // blocks. A load without streams touches no work area.
  if (!without_stream && t.stream_bank.present && stream_slot_count_ > 0) {
    const uint64_t n = stream_slot_count_;
    if (stream_work_size_ < n * kStreamSlotWork + n * 16) {
      CriErrorReport("E2015051807:Stream awb work overflow.");
      _Clear();
      return 0;
    }
    std::memset(stream_work_ + n * kStreamSlotWork, 0, static_cast<size_t>(n * 16));
  }

  if (!without_stream && kind_ == 2) {
    KitSettings& kit = Kit();
    if (kit.callback != nullptr) kit.callback(kit.callback_user, name_);
  }
  _ConsistencyCheck();

  uint32_t bank_size = 0;
  uint8_t* image = Data(t.header, 0, kHMemoryBank, &bank_size);
  if (image != nullptr && bank_size > 0) {
    std::memset(memory_bank_work_, 0, sizeof(memory_bank_work_));
    memory_bank_ = AwbHandle::CreateOnMemory(image, static_cast<int64_t>(bank_size), memory_bank_work_,
                                             static_cast<int32_t>(sizeof(memory_bank_work_)));
    if (memory_bank_ == nullptr) {
      _Fault("its memory wave bank is not one the reader takes");
      _Clear();
      return 0;
    }
  }
  load_fault_[0] = '\0';  // a name table that did not bind only loses the names
  loaded_ = true;
  _Link();
  return 1;
}

int32_t CriAtomTblCsb::Set(uint8_t* buffer, size_t length) {
  if (loaded_) {
    CriErrorReport("E2009120802:ACB File is already set.");
    return 0;
  }
  if (Load(buffer, length, false) == 1) return 1;
  CriErrorReport(
      "E2009120814:Failed to initialize CriAtomTblCsb. Maybe, This ACB file was made by newer format. Please update "
      "sound library.");
  Release();
  return 0;
}

int64_t CriAtomTblCsb::GetVersion(uint8_t* buffer, size_t length) {
  CriAtomTblCsb* scratch = new (std::nothrow) CriAtomTblCsb;
  int64_t version = -1;
  if (scratch != nullptr && scratch->Load(buffer, length, true) == 1) {
    version = scratch->version_;
    scratch->_Unlink();
    if (scratch->memory_bank_ != nullptr) AwbHandle::Destroy(scratch->memory_bank_);
    scratch->memory_bank_ = nullptr;
    scratch->loaded_ = false;
  }
  delete scratch;
  if (version < 0) {
    CriErrorReport(
        "E2009120813:Failed to initialize CriAtomTblCsb. Maybe, This ACB file was made by newer format. Please update "
        "sound library.");
  }
  return version;
}

void CriAtomTblCsb::Release() {
  while (handles_ != nullptr) {
    CueHandle* handle = handles_;
    handles_ = handle->next;
    handle->sheet = nullptr;
    handle->next = nullptr;
  }
  use_count_ = 0;
  if (loaded_) {
    for (uint16_t s = 0; s < stream_slot_count_; ++s) DetachStreamWaveBank(s);
    if (memory_bank_ != nullptr) AwbHandle::Destroy(memory_bank_);
    memory_bank_ = nullptr;
  }
  _Unlink();
  _Clear();
}

void CriAtomTblCsb::_Link() {
  KitSettings& kit = Kit();
  std::lock_guard<std::mutex> guard(kit.lock);
  next_loaded_ = nullptr;
  CriAtomTblCsb** at = &kit.first;
  while (*at != nullptr) at = &(*at)->next_loaded_;
  *at = this;
  linked_ = true;
}

void CriAtomTblCsb::_Unlink() {
  if (!linked_) return;
  KitSettings& kit = Kit();
  std::lock_guard<std::mutex> guard(kit.lock);
  for (CriAtomTblCsb** at = &kit.first; *at != nullptr; at = &(*at)->next_loaded_) {
    if (*at == this) {
      *at = next_loaded_;
      break;
    }
  }
  next_loaded_ = nullptr;
  linked_ = false;
}

CriAtomTblCsb* CriAtomTblCsb::FirstLoaded() {
  KitSettings& kit = Kit();
  std::lock_guard<std::mutex> guard(kit.lock);
  return kit.first;
}

CriAtomTblCsb* CriAtomTblCsb::FindLoadedByName(const char* name) {
  if (name == nullptr) return nullptr;
  for (CriAtomTblCsb* sheet = FirstLoaded(); sheet != nullptr; sheet = sheet->NextLoaded()) {
    if (std::strcmp(sheet->GetName(), name) == 0) return sheet;
  }
  return nullptr;
}

void CriAtomTblCsb::SetConsistencyCheck(bool on) { Kit().check = on; }
void CriAtomTblCsb::SetConsistencyMismatchError(bool on) { Kit().mismatch_error = on; }
void CriAtomTblCsb::SetCueSheetCallback(void (*callback)(void*, const char*), void* user) {
  Kit().callback = callback;
  Kit().callback_user = user;
}

// ---- Stream wave banks ----

bool CriAtomTblCsb::HasStream() const {
  if (!loaded_) {
    CriErrorReport("E2010031902:An ACB file is not yet loaded.");
    return false;
  }
  return stream_work_ != nullptr;
}

const uint8_t* CriAtomTblCsb::GetStreamWaveBankHeader(uint16_t slot, uint32_t* size) const {
  *size = 0;
  if (!loaded_) return nullptr;
  if (tables_.stream_header.present) {
    return tables_.stream_header.view.GetData(slot, 0, size);
  }
  if (slot != 0 || stream_header_ == nullptr) return nullptr;
  *size = stream_header_size_;
  return stream_header_;
}

uint8_t* CriAtomTblCsb::GetStreamSlotWork(uint16_t slot) const {
  if (stream_work_ == nullptr || slot >= stream_slot_count_) return nullptr;
  if (!tables_.stream_bank.present) return stream_work_;
  return stream_work_ + static_cast<uint64_t>(slot) * kStreamSlotWork;
}

int32_t CriAtomTblCsb::AttachStreamWaveBank(uint16_t slot, AwbHandle* bank, void* owner) {
  if (!loaded_ || stream_work_ == nullptr) {
    CriErrorReport("E2010030401:An ACB file corresponding to the stream playback is not yet loaded.");
    return 0;
  }
  if (slot >= stream_slot_count_ || bank == nullptr) return 0;
  if (!tables_.stream_bank.present) {
    own_slot_bank_ = bank;
    own_slot_owner_ = owner;
    return 1;
  }
  uint8_t* table = stream_work_ + static_cast<uint64_t>(stream_slot_count_) * kStreamSlotWork;
  std::memcpy(table + slot * sizeof(void*), &bank, sizeof(void*));
  std::memcpy(table + (stream_slot_count_ + slot) * sizeof(void*), &owner, sizeof(void*));
  return 1;
}

int32_t CriAtomTblCsb::SetStreamWaveBank(AwbHandle* bank) {
  if (IsStreamSlotAttached(0)) {
    CriErrorReport("E2011091600:The Stream Awb handle is already set.");
    return 0;
  }
  return AttachStreamWaveBank(0, bank, nullptr);
}

void CriAtomTblCsb::DetachStreamWaveBank(uint16_t slot) {
  if (!loaded_ || stream_work_ == nullptr || slot >= stream_slot_count_) return;
  if (!tables_.stream_bank.present) {
    own_slot_bank_ = nullptr;
    own_slot_owner_ = nullptr;
    return;
  }
  uint8_t* table = stream_work_ + static_cast<uint64_t>(stream_slot_count_) * kStreamSlotWork;
  std::memset(table + slot * sizeof(void*), 0, sizeof(void*));
  std::memset(table + (stream_slot_count_ + slot) * sizeof(void*), 0, sizeof(void*));
}

AwbHandle* CriAtomTblCsb::GetStreamSlot(int32_t slot) const {
  if (!loaded_ || slot < 0 || slot >= stream_slot_count_ || stream_work_ == nullptr) return nullptr;
  if (!tables_.stream_bank.present) return own_slot_bank_;
  AwbHandle* bank = nullptr;
  std::memcpy(&bank, stream_work_ + static_cast<uint64_t>(stream_slot_count_) * kStreamSlotWork + slot * sizeof(void*),
              sizeof(void*));
  return bank;
}

bool CriAtomTblCsb::IsStreamSlotAttached(int32_t slot) const { return GetStreamSlot(slot) != nullptr; }

uint16_t CriAtomTblCsb::FindStreamSlot(const char* name) const {
  if (version_ < 0x01260000) return 0;
  if (!tables_.stream_bank.present || tables_.stream_bank.rows() == 0) return stream_slot_count_ > 0 ? 0 : 0xFFFF;
  if (name == nullptr) return 0xFFFF;
  const IndexedUtfTable& v = tables_.stream_bank.view;
  int64_t lo = 0;
  int64_t hi = static_cast<int64_t>(v.row_count) - 1;
  int64_t mid = v.row_count / 2;
  while (lo <= hi) {
    const char* key = v.GetString(static_cast<uint32_t>(mid), 0);
    const int c = std::strcmp(key != nullptr ? key : "", name);
    if (c == 0) return static_cast<uint16_t>(mid);
    if (c < 0) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
    }
    mid = (lo + hi) / 2;
  }
  return 0xFFFF;
}

const char* CriAtomTblCsb::GetStreamSlotName(int32_t slot) const {
  if (version_ < 0x01260000 || !tables_.stream_bank.present) return name_;
  if (slot < 0) return "";
  const char* name = tables_.stream_bank.view.GetString(static_cast<uint32_t>(slot), 0);
  return name != nullptr ? name : "";
}

// ---- Cue limits ----

int32_t CriAtomTblCsb::AcquireLimitNode(uint16_t list_index, uint16_t count, uint8_t mode, uint64_t playback,
                                        uint64_t* stopped) {
  if (stopped != nullptr) *stopped = 0;
  if (limits_.lists == nullptr || list_index >= limits_.list_count) return -1;
  CriCueLimitList& avail = limits_.lists[2 * list_index];
  CriCueLimitList& held = limits_.lists[2 * list_index + 1];
  // On first use the list takes its nodes from the free list.
  if (avail.count == 0 && held.count == 0) limits_.Reserve(2 * list_index, count);
  CriCueLimitNode* node = nullptr;
  int32_t result = 1;
  if (avail.head != nullptr) {
    node = avail.head;
    avail.head = node->next;
    if (avail.head == nullptr) avail.tail = nullptr;
    --avail.count;
  } else if (mode == 1 || held.head == nullptr) {
    return held.head == nullptr ? -1 : 0;
  } else {
    node = held.head;  // the oldest holder gives its node up
    if (stopped != nullptr) *stopped = reinterpret_cast<uintptr_t>(node->holder);
    held.head = node->next;
    if (held.head == nullptr) held.tail = nullptr;
    --held.count;
    result = 2;
  }
  node->next = nullptr;
  node->holder = reinterpret_cast<void*>(static_cast<uintptr_t>(playback));
  if (held.tail != nullptr) {
    held.tail->next = node;
  } else {
    held.head = node;
  }
  held.tail = node;
  ++held.count;
  return result;
}

void CriAtomTblCsb::ReleaseLimitNodes(uint64_t playback) {
  for (uint32_t l = 0; limits_.lists != nullptr && l < limits_.list_count; ++l) {
    CriCueLimitList& avail = limits_.lists[2 * l];
    CriCueLimitList& held = limits_.lists[2 * l + 1];
    CriCueLimitNode* prev = nullptr;
    CriCueLimitNode* node = held.head;
    while (node != nullptr) {
      CriCueLimitNode* next = node->next;
      if (reinterpret_cast<uintptr_t>(node->holder) == playback) {
        (prev != nullptr ? prev->next : held.head) = next;
        if (held.tail == node) held.tail = prev;
        --held.count;
        node->holder = nullptr;
        node->next = avail.head;
        avail.head = node;
        if (avail.tail == nullptr) avail.tail = node;
        ++avail.count;
      } else {
        prev = node;
      }
      node = next;
    }
  }
}

int32_t CriAtomTblCsb::CountLimitHolders(uint16_t list) const {
  if (limits_.lists == nullptr || list >= limits_.list_count) return -1;
  return static_cast<int32_t>(limits_.lists[2 * list + 1].count);
}

// ---- Small accessors ----

const uint8_t* CriAtomTblCsb::GetCommandList(int32_t row, uint32_t* size) const {
  *size = 0;
  if (row < 0 || static_cast<uint32_t>(row) >= tables_.command.rows()) return nullptr;
  return tables_.command.view.GetData(static_cast<uint32_t>(row), 0, size);
}

const char* CriAtomTblCsb::GetStringValue(int32_t row) const {
  if (row < 0 || static_cast<uint32_t>(row) >= tables_.string_value.rows()) return nullptr;
  return tables_.string_value.view.GetString(static_cast<uint32_t>(row), 0);
}

uint16_t CriAtomTblCsb::UnfoldControlId(uint16_t stored) { return CriAtomUnfoldControlId(stored); }

float CriAtomTblCsb::GraphScale(uint16_t kind) {
  switch (kind) {
    case 2:
    case 36:
    case 37:
    case 41:
    case 42:
      return 1.0f;
    case 6:
      return 100.0f;
    case 15:
      return 10.0f;
    case 38:
      return 1000.0f;
    default:
      return kind >= 43 && kind <= 51 ? 100.0f : 10000.0f;
  }
}

// ---- Cue handles ----

CueHandle* CueHandle::Create(CriAtomTblCsb* sheet, int32_t selector, int32_t id_or_index, const char* name,
                             void* storage, size_t size) {
  if (sheet == nullptr) return nullptr;
  uint16_t index = 0xFFFF;
  switch (selector) {
    case kById:
      if (!sheet->GetCueIndexById(id_or_index, &index)) {
        CriErrorReport("E2009121700:Not exist cue 'ID:%d'", id_or_index);
        return nullptr;
      }
      break;
    case kByName:
      if (!sheet->GetCueIndexByName(name, &index)) {
        CriErrorReport("E2009121701:Not exist cue '%s'", name != nullptr ? name : "");
        return nullptr;
      }
      break;
    case kByIndex:
      if (!sheet->IsValidCueIndex(id_or_index)) {
        CriErrorReport("E2009121702:Not exist cue 'Index:%d'", id_or_index);
        return nullptr;
      }
      index = static_cast<uint16_t>(id_or_index);
      break;
    default:
      CriErrorReport("E2012083100:Cue Data is broken.");
      return nullptr;
  }
  if (storage == nullptr || size < 32 || size < sizeof(CueHandle)) {
    CriErrorReport("E2009121703:Not enough worksize.");
    return nullptr;
  }
  CueHandle* handle = static_cast<CueHandle*>(storage);
  handle->sheet = sheet;
  handle->cue_index = static_cast<int16_t>(index);
  handle->use_count = 1;
  handle->next = sheet->handles_;
  sheet->handles_ = handle;
  ++sheet->use_count_;
  return handle;
}

void CueHandle::Release(CueHandle* handle) {
  if (handle == nullptr) return;
  if (handle->use_count > 1) CriErrorReport("W2009121705:This cue is still used.");
  CriAtomTblCsb* sheet = handle->sheet;
  if (sheet == nullptr) return;
  --sheet->use_count_;
  for (CueHandle** at = &sheet->handles_; *at != nullptr; at = &(*at)->next) {
    if (*at == handle) {
      *at = handle->next;
      break;
    }
  }
  handle->sheet = nullptr;
  handle->next = nullptr;
}
