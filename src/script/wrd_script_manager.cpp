#include "script/wrd_script_manager.h"

#include "script_vm/wrd_interpreter.h"
#include <new>
#include <atomic>
#include <cstring>

#include "kernel/log.h"
#include "save/save_data.h"
#include "script/wrd_adv_scene_controller.h"
#include "script/wrd_handler_table.h"
#include "script/wrd_state_reset.h"
#include "script_vm/wrd_bounded_copy.h"
#include "tables/game_resident_manager.h"

namespace {

std::atomic<WrdScriptManager*> g_manager{nullptr};

// Flags both story lines share: 80-95 are copied into the other line's
// record when a state is stored, 198 and 199 from the main story only.
constexpr int32_t kFirstSharedFlag = 80;
constexpr int32_t kLastSharedFlag = 95;

void WriteI32(uint8_t* record, size_t offset, int32_t value) { std::memcpy(record + offset, &value, sizeof(value)); }
void WriteU16(uint8_t* record, size_t offset, uint16_t value) { std::memcpy(record + offset, &value, sizeof(value)); }

// Runs that must not touch the saved copy of the save image.
bool IsDetachedStartName(const char* name) {
  return std::strstr(name, "EventGallery") != nullptr || std::strstr(name, "casino") != nullptr ||
         std::strstr(name, "ShinmitsuEvent") != nullptr;
}

}  // namespace

WrdScriptManager* WrdScriptManager::Create() {
  WrdScriptManager* manager = g_manager.load();
  if (manager != nullptr) return manager;
  manager = new (std::nothrow) WrdScriptManager;
  if (manager == nullptr) {
    KtLog(KtLogLevel::kError, "WrdScriptManager: no memory");
    return nullptr;
  }
  g_manager.store(manager);
  return manager;
}

WrdScriptManager* WrdScriptManager::GetInstance() { return g_manager.load(); }

void WrdScriptManager::Destroy() { delete g_manager.exchange(nullptr); }

WrdScriptManager::WrdScriptManager() {
  std::memset(&working_copy_, 0, sizeof(working_copy_));
  std::memset(&runtime_block_, 0, sizeof(runtime_block_));
  interpreter_ = new (std::nothrow) WrdInterpreter(WrdGameHandlerTable());
  if (interpreter_ == nullptr) KtLog(KtLogLevel::kError, "WrdScriptManager: no memory for the interpreter");
  if (interpreter_ != nullptr) interpreter_->SetCommandContext(&context_);
  BindLabelTablesFromResident();
  Reset(0);
}

WrdScriptManager::~WrdScriptManager() {
  // The scene controllers give their font back while the run still exists.
  scene_.DeleteSceneControllers();
  EndRun();
  scene_.DeleteAdvUi();
  scene_.DeleteTrialScene();
  scene_.DeleteDebatePrep();
  scene_.DeleteChapterEndDialog();
  scene_.CloseMenus();
  for (int32_t depth = 0; depth < kWrdDepthCount; ++depth) loader_.UnloadDepth(depth);
  delete interpreter_;
}

int32_t WrdScriptManager::GetMessageWindowSlot(int32_t view) {
  const WrdScriptManager* manager = GetInstance();
  return manager != nullptr ? manager->scene_.GetMessageWindowSlot(view) : -1;
}

void WrdScriptManager::Reset(int32_t keep_started) {
  std::memset(loader_.wrd_data_state, 0, sizeof(loader_.wrd_data_state));
  saved_slot_ = nullptr;
  working_ = nullptr;
  runtime_ = nullptr;
  loader_.load_state = 0;
  loader_.Reset();
  story_.return_pending = 0;
  if (keep_started == 0) story_.step_started = 0;
  movie_.Reset();
  handbook_allowed_ = backlog_allowed_ = help_allowed_ = 1;
  restore_.HoldPlayerInput(false);
  script_paused_ = 0;
  story_.backlog_open = story_.handbook_open = story_.help_open = 0;
  window_hidden_ = 0;
  restore_.message_restored = 0;
  story_.end_requested = 0;
  story_.button_guard = 0;
  restore_.restore_counter = 0;
  flash_.Reset();
  restore_.restore_state = 0;
  story_.mode_dialog_closed = 0;
  std::memset(preload_stage_, 0, sizeof(preload_stage_));
  story_.preload_cancelled = 0;
  scene_.SetDebatePrepared(0);
  story_.bgm_paused_by_help = 0;
  std::memset(story_.save_point_label, 0, sizeof(story_.save_point_label));
  story_.player_applied = 0;
  fade_ = FadeRequest{0, 0, 0, 0, kDefaultFadeSpeed};
  story_.return_hook = 0;
  loader_.readers_rebuild = 0;
  story_.truth_bullet_count = 0;
  story_.truth_bullet_value = 0;
  std::memset(story_.truth_bullets, 0, sizeof(story_.truth_bullets));
  std::memset(story_.truth_bullet_names, 0, sizeof(story_.truth_bullet_names));
  // Nothing of a run that ended may reach the next one.
  story_.kinema_off_wait = 0;
  story_.ClearPendingStoryFailure();
  story_.mode_switch_state = 0;
  story_.chapter_switch_state = 0;
  story_.requested_mode_resident = -1;
  story_.requested_chapter_resident = -1;
  story_.return_to_logo = 0;
  story_.speed_factor = 1.0f;
  story_.jump_marker = 0;
  std::memset(story_.choice_checks, 0, sizeof(story_.choice_checks));
}

// ---------------------------------------------------------------- label tables

bool WrdScriptManager::BindLabelTable(int32_t kind, const void* image, size_t size) {
  if (kind < 0 || kind >= kWrdLabelKindCount) {
    KtLog(KtLogLevel::kWarning, "story: label table kind %d is none of 0-18", kind);
    return false;
  }
  WrdScriptLabelTbl& table = label_tables_[kind];
  if (image == nullptr) {
    table.Unload();
    return true;
  }
  return table.Load(image, size, WrdLabelTableFileName(kind));
}

void WrdScriptManager::BindLabelTablesFromResident() {
  const GameResidentManager* resident = GameResidentManager::GetInstance();
  for (int32_t kind = 0; kind < kWrdLabelKindCount; ++kind) {
    const char* file = WrdLabelTableFileName(kind);
    const void* data = resident != nullptr ? resident->GetData(file) : nullptr;
    const int32_t size = resident != nullptr ? resident->GetSize(file) : 0;
    if (data != nullptr && size > 0) {
      BindLabelTable(kind, data, static_cast<size_t>(size));
    } else {
      // A missing table stays empty: every lookup in it is "not found".
      label_tables_[kind].Unload();
    }
  }
}

const WrdScriptLabelTbl* WrdScriptManager::GetLabelTable(int32_t kind) const {
  return kind >= 0 && kind < kWrdLabelKindCount ? &label_tables_[kind] : nullptr;
}

const char* WrdScriptManager::GetLabelName(int32_t kind, int32_t n) const {
  const WrdScriptLabelTbl* table = GetLabelTable(kind);
  const uint8_t* row = table != nullptr && n >= 0 ? table->GetRow(static_cast<uint32_t>(n)) : nullptr;
  return row != nullptr ? WrdScriptLabelTbl::GetName(DataTableRow(table, row)) : nullptr;
}

std::optional<WrdLabel> WrdScriptManager::LookupName(int32_t kind, const char* name) const {
  const WrdScriptLabelTbl* table = GetLabelTable(kind);
  if (table == nullptr) return std::nullopt;
  std::optional<WrdLabel> label = table->Find(name);
  if (label) label->table_kind = kind;
  return label;
}

std::optional<WrdLabel> WrdScriptManager::LookupNameOrLog(int32_t kind, const char* name) const {
  std::optional<WrdLabel> label = LookupName(kind, name);
  if (!label) {
    const char* file = WrdLabelTableFileName(kind);
    KtLog(KtLogLevel::kWarning, "story: no \"%.100s\" in %s", name != nullptr ? name : "",
          file != nullptr ? file : "any label table");
  }
  return label;
}

std::optional<WrdLabel> WrdScriptManager::LookupNameAnyTable(const char* name) const {
  for (int32_t kind = 0; kind < kWrdLabelKindCount; ++kind) {
    if (std::optional<WrdLabel> label = LookupName(kind, name)) return label;
  }
  return std::nullopt;
}

std::optional<WrdLabel> WrdScriptManager::FindLabelRow(int32_t kind, const char* kind_text, uint16_t number) const {
  const WrdScriptLabelTbl* table = GetLabelTable(kind);
  if (table == nullptr) return std::nullopt;
  std::optional<WrdLabel> label = table->FindByKindAndNumber(kind_text, number);
  if (label) label->table_kind = kind;
  return label;
}

// ---------------------------------------------------------------- runs

void WrdScriptManager::_ResetRuntime() {
  WrdRuntimeDefaults defaults{GetTextLanguage(), SaveData::GetFirstDifficulty(), SaveData::GetSecondDifficulty(),
                              SaveData::GetVoiceLanguage()};
  WrdResetRuntimeState(runtime_, defaults);
}

void WrdScriptManager::SetStartName(const char* name) {
  if (!WrdCopyText(start_name_, sizeof(start_name_), name)) {
    KtLog(KtLogLevel::kWarning, "story: start name too long, none kept");
    start_name_[0] = '\0';
  }
}

bool WrdScriptManager::BeginRun(int32_t start_kind, int32_t record) {
  uint8_t* slot = SaveData::GetScriptState(record);
  if (slot == nullptr) {
    KtLog(KtLogLevel::kError, "story: no save-image record %d to run", record);
    return false;
  }
  saved_slot_ = slot;
  WrdLoadState(slot, &working_copy_);
  working_ = &working_copy_;
  runtime_ = &runtime_block_;
  if (start_name_[0] != '\0' && !IsDetachedStartName(start_name_)) SaveData::CopyLiveToSaved();
  WrdResetState(working_, start_kind);
  _ResetRuntime();
  scene_.CreateFlashUi();
  flash_.FixFlashLanguage();
  const char* label = SaveData::GetSavePointLabel();
  if (!WrdCopyText(story_.save_point_label, sizeof(story_.save_point_label), label != nullptr ? label : "")) {
    story_.save_point_label[0] = '\0';
  }
  return true;
}

void WrdScriptManager::BeginTemporaryRun() {
  Reset(0);
  scene_.CreateFlashUi();
  working_ = &working_copy_;
  runtime_ = &runtime_block_;
  WrdResetState(working_, 0);
  if (const uint8_t* main = SaveData::GetScriptState(0)) {
    for (int32_t n : {75, 76, 199}) working_->SetFlag(n, WrdRecordGetFlag(main, n));
    for (int32_t n = kFirstSharedFlag; n <= kLastSharedFlag; ++n) {
      if (WrdRecordGetFlag(main, n)) working_->SetFlag(n, true);
    }
  }
  working_->SetFlag(kFlagTemporaryRun, true);
  working_->state_number = kWrdStateTemporary;
  working_->SetWork(kWorkChapterFlow, 10);
  RefreshProgressFlags();
  _ResetRuntime();
  working_->resume_marker = 0;
}

void WrdScriptManager::EndRun() {
  working_ = nullptr;
  runtime_ = nullptr;
  saved_slot_ = nullptr;
  story_.step_started = 0;
  scene_.DeleteFlashUi();
}

bool WrdScriptManager::StoreState(int32_t kind) {
  if (working_ == nullptr || saved_slot_ == nullptr || working_->state_number == kWrdStateTemporary) return false;
  const WrdScriptState& state = *working_;
  WrdStoreStateBytes(state, saved_slot_);

  // The story lines share flags 80-95 and the block at 36800; the main story
  // also hands on 198 and 199. Flags already set there stay set.
  uint8_t* other = SaveData::GetScriptState(state.state_number == kWrdStateMain ? 1 : 0);
  if (state.state_number == kWrdStateMain || state.state_number == kWrdStateSecondLine) {
    if (other != nullptr && other != saved_slot_) {
      if (state.state_number == kWrdStateMain) {
        for (int32_t n : {198, 199}) {
          if (state.GetFlag(n)) WrdRecordSetFlag(other, n, true);
        }
      }
      for (int32_t n = kFirstSharedFlag; n <= kLastSharedFlag; ++n) {
        if (state.GetFlag(n)) WrdRecordSetFlag(other, n, true);
      }
      std::memcpy(other + offsetof(WrdScriptState, shared_block), state.shared_block, sizeof(state.shared_block));
    }
    if (state.state_number == kWrdStateSecondLine && kind == 2) {
      WriteI32(saved_slot_, offsetof(WrdScriptState, second_line_in_progress), 1);
    }
  }
  if (kind == 1) {
    // A continued game starts the current script again from its first command.
    const uint8_t depth = state.depth < kWrdDepthCount ? state.depth : 0;
    WriteU16(saved_slot_, offsetof(WrdScriptState, pc) + 2 * depth, 0);
    WriteI32(saved_slot_, offsetof(WrdScriptState, external_wait), 0);
  }
  WriteI32(saved_slot_, offsetof(WrdScriptState, format_version), kWrdStateFormatVersion);

  const int16_t flow = state.GetWork(kWorkChapterFlow);
  if (flow == 0) {
    SaveData::SetExplorationStart(0);
  } else if (flow == 1) {
    const char* label = SaveData::GetSavePointLabel();
    if (label != nullptr && std::strcmp(label, "tansaku_savepoint") == 0) {
      SaveData::SetExplorationStart(1);
    } else if (label != nullptr && std::strcmp(label, "tansaku_saiban") != 0 &&
               std::strstr(label, "tansaku") != nullptr) {
      SaveData::SetExplorationStart(0);
    }
  }
  return true;
}

// ---------------------------------------------------------------- call depths

// ---------------------------------------------------------------- scene objects
