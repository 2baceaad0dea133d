// The script-state services over what a continued game must show again: the
// ten event-flash layers, the three character-effect slots and the six
// screen-effect slots. The state remembers each of them; the handles live in
// the runtime block. Also the flash names that FLS, FLM and the character
// effects build with the language word.
#include "script/wrd_flash_services.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "adventure/adv_flash_ui.h"
#include "adventure/adv_ui_manager.h"
#include "kernel/log.h"
#include "script/wrd_script_manager.h"
#include "script_vm/wrd_bounded_copy.h"
#include "shell/language_selection.h"
#include "tables/game_resident_manager.h"

namespace {

WrdScreenEffectSink g_no_screen_effects;
std::atomic<WrdScreenEffectSink*> g_screen_effect_sink{&g_no_screen_effects};

// The event names whose flash carries the language as a suffix.
// clang-format off
constexpr const char* kSuffixEvents[] = {
    "EV_016", "EV_017", "EV_055", "EV_085", "EV_122", "EV_123", "EV_124", "EV_136", "EV_138", "EV_139", "EV_143",
    "EV_215", "EV_305", "EV_309", "EV_333", "EV_439", "EV_593", "EV_651",
    "t_kai_cutin_zel-k", "t_kai_cutin_boushi", "t_kai_cutin_velmarn"};
// clang-format on

struct ScreenEffect {
  const char* file;
  float strength;
};

constexpr ScreenEffect kScreenEffects[WrdFlashServices::kScreenEffectKinds] = {
    {"color_white_in.ppp", 1.0f}, {"color_sepia_in.ppp", 1.0f},
    {"color_gray_in.ppp", 1.0f},  {"color_negaposi_in.ppp", 1.0f},
    {"color_red_in.ppp", 1.0f},   {"color_yellow_in.ppp", 1.0f},
    {"gaussblur_in.ppp", 300.0f}, {"box_EdgeDetect.ppp", 1.0f},
    {"box_GlassSharp.ppp", 1.0f}, {"box_Raise.ppp", 1.0f},
    {"box_Sharp.ppp", 1.0f},      {"box_Smooth.ppp", 1.0f},
    {"dof_3d.ppp", 1.0f},         {"dof_25d.ppp", 1.0f},
    {"heatshimmer.ppp", 1.0f},    {"radialblur1.ppp", 1.0f},
};

void ApplyScreenEffect(int32_t slot, const void* data, size_t size, float strength) {
  g_screen_effect_sink.load()->Apply(slot, slot % 3, data, data != nullptr ? size : 0, strength);
}

void ZeroModes(WrdScriptState* state, int32_t layer) {
  state->flash_pos[layer][0] = state->flash_pos[layer][1] = 0.0f;
  state->flash_rot[layer] = 0.0f;
  state->flash_zoom[layer][0] = state->flash_zoom[layer][1] = 0.0f;
  for (float& c : state->flash_color[layer]) c = 0.0f;
  state->flash_alpha[layer] = 0.0f;
  state->flash_vib[layer][0] = state->flash_vib[layer][1] = 0;
}

// One layer back to free: no handle, priority -2, no name, no mode values.
void ClearLayer(WrdScriptState* state, WrdRuntimeState* runtime, int32_t layer) {
  runtime->event_flash_handle[layer] = -1;
  state->flash_priority[layer] = -2;
  std::memset(state->flash_name[layer], 0, sizeof(state->flash_name[layer]));
  ZeroModes(state, layer);
}

// A character-effect record (48 bytes, little-endian).
struct CharaEffectRecord {
  int16_t character;
  int16_t effect;
  int32_t x;
  int32_t y;
  int16_t kind;  // -1: plays at the slot given
  int16_t word14;
  char format[32];  // the flash name; "%s" takes the language word
};
static_assert(sizeof(CharaEffectRecord) == WrdScriptLoader::kCharaEffectRecordSize);

CharaEffectRecord ReadRecord(const uint8_t* table, int32_t index) {
  CharaEffectRecord record;
  std::memcpy(&record, table + static_cast<size_t>(index) * sizeof(record), sizeof(record));
  return record;
}

// The record's name format filled with the language word (the format may
// lack its terminator within its 32 bytes). False when the result does not fit.
bool FormatEffectName(const CharaEffectRecord& record, const char* word, char* out, size_t capacity) {
  return WrdFlashServices::FormatLanguageName(record.format, sizeof(record.format), word, out, capacity);
}

}  // namespace

// ---------------------------------------------------------------- flash names

bool WrdFlashServices::FormatLanguageName(const char* format, size_t format_size, const char* word, char* out,
                                          size_t capacity) {
  if (capacity == 0) return false;
  size_t n = 0;
  bool word_used = false;
  auto put = [&](char c) {
    if (n + 1 >= capacity) return false;
    out[n++] = c;
    return true;
  };
  for (size_t i = 0; i < format_size && format[i] != '\0'; ++i) {
    const char c = format[i];
    const char next = i + 1 < format_size ? format[i + 1] : '\0';
    if (c == '%' && next == 's' && !word_used) {
      for (const char* w = word; *w != '\0'; ++w) {
        if (!put(*w)) return false;
      }
      word_used = true;
      ++i;
    } else if (c == '%' && next == '%') {
      if (!put('%')) return false;
      ++i;
    } else if (!put(c)) {
      return false;
    }
  }
  out[n] = '\0';
  return true;
}

bool WrdFlashServices::MakeFlashName(const char* format, const char* word, char* out, size_t capacity) {
  if (format == nullptr || word == nullptr || capacity == 0) return false;
  const size_t bound =
      capacity < static_cast<size_t>(kFlashNameLength) + 1 ? capacity : static_cast<size_t>(kFlashNameLength) + 1;
  bool suffix = std::strcmp(format, "t_kai_cutin") == 0;
  for (const char* event : kSuffixEvents) suffix = suffix || std::strstr(format, event) != nullptr;
  if (suffix) {
    const int written = std::snprintf(out, bound, "%s_%s", format, word);
    return written >= 0 && static_cast<size_t>(written) < bound;
  }
  return FormatLanguageName(format, std::strlen(format), word, out, bound);
}

// ---------------------------------------------------------------- event flashes

void WrdFlashServices::ShowEventFlash(const char* name, const char* label, int32_t value, int32_t priority) {
  if (_Working() == nullptr || _Runtime() == nullptr || name == nullptr || label == nullptr) return;
  WrdScriptState* state = _Working();
  for (int32_t layer = 0; layer < kWrdEventFlashCount; ++layer) {
    const int32_t handle = _Runtime()->event_flash_handle[layer];
    if (handle == -1 || std::strncmp(state->flash_name[layer], name, kWrdNameSize) != 0) continue;
    if (std::strcmp(label, "fl_stop") == 0) return;
    if (std::strcmp(label, "fl_destroy") == 0) {
      if (_FlashUi() != nullptr) _FlashUi()->DestroyEventFlash(handle);
      ClearLayer(state, _Runtime(), layer);
      return;
    }
    if (std::strcmp(label, "fl_out") == 0) {
      // Plays out, but a continued game does not build it again.
      std::memset(state->flash_name[layer], 0, sizeof(state->flash_name[layer]));
    } else {
      state->flash_priority[layer] = priority;
      state->flash_value[layer] = value;
      if (_FlashUi() != nullptr) {
        _FlashUi()->SetFlashMode(handle, "flcameapriority", static_cast<float>(priority), static_cast<float>(value),
                                 0.0f);
      }
    }
    if (!WrdCopyText(state->flash_label[layer], sizeof(state->flash_label[layer]), label)) {
      KtLog(KtLogLevel::kWarning, "story: flash label longer than %d characters: %.100s", kLabelLength, label);
    }
    if (_FlashUi() != nullptr) _FlashUi()->PlayEventFlashLabel(handle, label);
    return;
  }

  if (std::strcmp(label, "fl_destroy") == 0 || std::strcmp(label, "fl_out") == 0) return;
  for (int32_t layer = 0; layer < kWrdEventFlashCount; ++layer) {
    if (_Runtime()->event_flash_handle[layer] != -1) continue;
    char path[kPathSize];
    const int written = std::snprintf(path, sizeof(path), "flash/event/%s.ktc", name);
    if (std::strlen(name) >= static_cast<size_t>(kWrdNameSize) || std::strlen(label) > static_cast<size_t>(kLabelLength) ||
        written < 0 || written >= static_cast<int>(sizeof(path))) {
      KtLog(KtLogLevel::kWarning, "story: event flash name or label too long: %.100s", name);
      return;
    }
    WrdCopyText(state->flash_name[layer], sizeof(state->flash_name[layer]), name);
    WrdCopyText(state->flash_label[layer], sizeof(state->flash_label[layer]), label);
    state->flash_value[layer] = value;
    state->flash_priority[layer] = priority;
    ZeroModes(state, layer);
    std::memcpy(flash_paths_[layer], path, static_cast<size_t>(written) + 1);
    _Runtime()->event_flash_handle[layer] =
        _FlashUi() != nullptr ? _FlashUi()->PlayEventFlash(path, label, value, priority) : -1;
    return;
  }
  // All ten layers in use: the request is dropped.
}

void WrdFlashServices::SetEventFlashMode(const char* name, const char* mode, float a, float b, float c) {
  if (_Working() == nullptr || _Runtime() == nullptr || name == nullptr || name[0] == '\0' || mode == nullptr) return;
  WrdScriptState* state = _Working();
  for (int32_t layer = 0; layer < kWrdEventFlashCount; ++layer) {
    if (std::strncmp(state->flash_name[layer], name, kWrdNameSize) != 0) continue;
    if (std::strcmp(mode, "flmodePos") == 0) {
      state->flash_pos[layer][0] = a;
      state->flash_pos[layer][1] = b;
    } else if (std::strcmp(mode, "flmodeRot") == 0) {
      state->flash_rot[layer] = a;
    } else if (std::strcmp(mode, "flmodeZoom") == 0) {
      state->flash_zoom[layer][0] = a;
      state->flash_zoom[layer][1] = b;
    } else if (std::strcmp(mode, "flmodeAlpha") == 0) {
      state->flash_alpha[layer] = a;
    } else if (std::strcmp(mode, "flmodeColor") == 0) {
      state->flash_color[layer][0] = a;
      state->flash_color[layer][1] = b;
      state->flash_color[layer][2] = c;
    } else if (std::strcmp(mode, "flmodeVib") == 0) {
      state->flash_vib[layer][0] = static_cast<int32_t>(a);
      state->flash_vib[layer][1] = static_cast<int32_t>(b);
    }
    if (_FlashUi() != nullptr) _FlashUi()->SetFlashMode(_Runtime()->event_flash_handle[layer], mode, a, b, c);
    return;
  }
}

void WrdFlashServices::DestroyEventFlashes() {
  if (_Working() == nullptr || _Runtime() == nullptr) return;
  for (int32_t layer = 0; layer < kWrdEventFlashCount; ++layer) {
    const int32_t handle = _Runtime()->event_flash_handle[layer];
    if (handle == -1) continue;
    if (_FlashUi() != nullptr) _FlashUi()->DestroyEventFlash(handle);
    ClearLayer(_Working(), _Runtime(), layer);
  }
}

int32_t WrdFlashServices::GetEventFlashHandle(const char* name) const {
  if (_Working() == nullptr || _Runtime() == nullptr || name == nullptr) return -1;
  for (int32_t layer = 0; layer < kWrdEventFlashCount; ++layer) {
    if (std::strncmp(_Working()->flash_name[layer], name, kWrdNameSize) == 0)
      return _Runtime()->event_flash_handle[layer];
  }
  return -1;
}

const char* WrdFlashServices::GetEventFlashPath(int32_t layer) const {
  return layer >= 0 && layer < kWrdEventFlashCount ? flash_paths_[layer] : "";
}

void WrdFlashServices::FixFlashLanguage() {
  if (_Working() == nullptr) return;
  const char* word = manager_.GetLanguageWord();
  char own[4] = {'_', word[0], word[1], '\0'};
  for (char(&name)[kWrdNameSize] : _Working()->flash_name) {
    name[kWrdNameSize - 1] = '\0';  // a saved name without its terminator is cut at the field's end
    if (name[0] == '\0' || std::strstr(name, own) != nullptr) continue;
    for (const char* tag : {"_JP", "_US", "_FR", "_CN", "_ZH", "_KR"}) {
      if (char* at = std::strstr(name, tag)) {
        at[1] = word[0];
        at[2] = word[1];
        break;
      }
    }
  }
}

// ---------------------------------------------------------------- character effects

void WrdFlashServices::ShowCharaEffect(int32_t show, int32_t slot, int32_t character, int32_t effect) {
  if (_Working() == nullptr || _Runtime() == nullptr) return;
  int32_t count = 0;
  const uint8_t* table = manager_.Loader().GetCharaEffectTable(&count);
  char name[kWrdNameSize];

  if (character == -1) {
    for (int32_t s = 0; s < kWrdCharaEffectCount; ++s) {
      const int32_t entry = _Working()->chara_effect_entry[s];
      if (entry == -1) continue;
      if (table != nullptr && entry >= 0 && entry < count &&
          FormatEffectName(ReadRecord(table, entry), manager_.GetLanguageWord(), name, sizeof(name))) {
        ShowEventFlash(name, "fl_destroy", 0, s);
      }
      _Working()->chara_effect_entry[s] = -1;
      _Runtime()->chara_effect_handle[s] = -1;
    }
    return;
  }
  if (slot < 0 || slot >= kWrdCharaEffectCount) {
    KtLog(KtLogLevel::kWarning, "story: character effect slot %d is none of 0-2", slot);
    return;
  }
  if (_Working()->chara_effect_entry[slot] != -1) {
    // Cleared only: its flash plays on until the script destroys it.
    _Working()->chara_effect_entry[slot] = -1;
    _Runtime()->chara_effect_handle[slot] = -1;
  }
  if (show == 0) return;
  for (int32_t i = 0; i < count; ++i) {
    const CharaEffectRecord record = ReadRecord(table, i);
    if (record.character != character || record.effect != effect) continue;
    if (!FormatEffectName(record, manager_.GetLanguageWord(), name, sizeof(name))) {
      KtLog(KtLogLevel::kWarning, "story: character effect %d name too long", i);
      return;
    }
    const bool lang_label = manager_.GetTextLanguage() != kTextLanguageJp && std::strstr(name, "chara_ef_grimjack_02");
    ShowEventFlash(name, lang_label ? "fl_in_lang" : "fl_in", record.kind == -1 ? 1000 : 400, slot);
    SetEventFlashMode(name, "flmodePos", static_cast<float>(record.x), static_cast<float>(record.y), 0.0f);
    _Working()->chara_effect_entry[slot] = i;
    _Runtime()->chara_effect_handle[slot] = GetEventFlashHandle(name);
    return;
  }
  // Most animations come without an effect: nothing to show.
  KtLog(KtLogLevel::kDebug, "story: no character effect %d of character %d", effect, character);
}

void WrdFlashServices::UpdateCharaEffects() {
  if (_Working() == nullptr || _Runtime() == nullptr) return;
  int32_t count = 0;
  const uint8_t* table = manager_.Loader().GetCharaEffectTable(&count);
  for (int32_t s = 0; s < kWrdCharaEffectCount; ++s) {
    const int32_t entry = _Working()->chara_effect_entry[s];
    const int32_t handle = _Runtime()->chara_effect_handle[s];
    if (entry < 0 || entry >= count || handle == -1) continue;
    const CharaEffectRecord record = ReadRecord(table, entry);
    if (record.kind != 0 || record.word14 != 0) continue;
    if (_FlashUi() != nullptr && _FlashUi()->IsEventFlashPlayEnd(handle) && manager_.Scene().GetAdvUi() != nullptr) {
      manager_.Scene().GetAdvUi()->ShowKinemaPosition(s, 1, 3);
    }
  }
}

// ---------------------------------------------------------------- screen effects

void WrdFlashServices::SetScreenEffectSink(WrdScreenEffectSink* sink) {
  g_screen_effect_sink.store(sink != nullptr ? sink : &g_no_screen_effects);
}

const char* WrdFlashServices::GetScreenEffectFile(int32_t id) {
  return id >= 0 && id < kScreenEffectKinds ? kScreenEffects[id].file : nullptr;
}

float WrdFlashServices::GetScreenEffectStrength(int32_t id) {
  return id >= 0 && id < kScreenEffectKinds ? kScreenEffects[id].strength : 0.0f;
}

const void* WrdFlashServices::_ScreenEffectData(int32_t id) {
  const GameResidentManager* resident = GameResidentManager::GetInstance();
  const char* file = GetScreenEffectFile(id);
  return resident != nullptr && file != nullptr ? resident->GetData(file) : nullptr;
}

size_t WrdFlashServices::_ScreenEffectSize(int32_t id) {
  const GameResidentManager* resident = GameResidentManager::GetInstance();
  const char* file = GetScreenEffectFile(id);
  const int32_t size = resident != nullptr && file != nullptr ? resident->GetSize(file) : 0;
  return size > 0 ? size_t(size) : 0;
}

bool WrdFlashServices::StartScreenEffect(int32_t slot, int32_t id, int32_t in_frames, int32_t hold_frames,
                                         int32_t out_frames) {
  if (_Working() == nullptr || _Runtime() == nullptr || slot < 0 || slot >= kWrdScreenEffectCount || id < 0 ||
      id >= kScreenEffectKinds) {
    return false;
  }
  _Working()->screen_effect_id[slot] = id;
  WrdScreenEffectCounters& counters = _Runtime()->screen_effect[slot];
  counters.in_frames = in_frames > 0 ? in_frames : 0;
  counters.hold_frames = hold_frames > 0 ? hold_frames : 0;
  counters.out_frames = out_frames > 0 ? out_frames : 0;
  counters.in_counter = 0;
  counters.out_counter = counters.out_frames;
  return true;
}

void WrdFlashServices::ClearScreenEffects() {
  if (_Working() == nullptr) return;
  for (int32_t slot = 0; slot < kWrdScreenEffectCount; ++slot) {
    if (_Working()->screen_effect_id[slot] == -1) continue;
    ApplyScreenEffect(slot, nullptr, 0, 1.0f);
    _Working()->screen_effect_id[slot] = -1;
    if (_Runtime() != nullptr) _Runtime()->screen_effect[slot] = WrdScreenEffectCounters{};
  }
}

void WrdFlashServices::UpdateScreenEffects() {
  if (_Working() == nullptr || _Runtime() == nullptr) return;
  for (int32_t slot = 0; slot < kWrdScreenEffectCount; ++slot) {
    const int32_t id = _Working()->screen_effect_id[slot];
    if (id == -1) continue;
    if (id < 0 || id >= kScreenEffectKinds) {
      // A saved id that names no effect: the slot is dropped.
      _Working()->screen_effect_id[slot] = -1;
      continue;
    }
    WrdScreenEffectCounters& c = _Runtime()->screen_effect[slot];
    const float full = kScreenEffects[id].strength;
    if (c.in_frames > 0) {
      if (c.in_counter == 0)
        ApplyScreenEffect(slot, _ScreenEffectData(id), _ScreenEffectSize(id), full / static_cast<float>(c.in_frames));
      if (++c.in_counter >= c.in_frames) c.in_frames = c.in_counter = 0;
    } else if (c.hold_frames > 0) {
      --c.hold_frames;
    } else if (c.out_frames > 0) {
      if (c.out_counter == c.out_frames) {
        ApplyScreenEffect(slot, _ScreenEffectData(id), _ScreenEffectSize(id),
                          -(full / static_cast<float>(c.out_frames)));
      }
      if (--c.out_counter <= 0) {
        c.out_frames = c.out_counter = 0;
        ApplyScreenEffect(slot, nullptr, 0, 1.0f);
        _Working()->screen_effect_id[slot] = -1;
      }
    }
  }
}

const char* WrdFlashServices::RestoreEventFlashPath(int32_t layer, const char* name) {
  if (layer < 0 || layer >= kWrdEventFlashCount) return "";
  std::snprintf(flash_paths_[layer], sizeof(flash_paths_[layer]), "%s%s%s", "flash/event/", name, ".ktc");
  return flash_paths_[layer];
}

void WrdFlashServices::Reset() { std::memset(flash_paths_, 0, sizeof(flash_paths_)); }

WrdScriptState* WrdFlashServices::_Working() const { return manager_.GetWorkingState(); }

WrdRuntimeState* WrdFlashServices::_Runtime() const { return manager_.GetRuntimeState(); }

AdvFlashUi* WrdFlashServices::_FlashUi() const { return manager_.Scene().GetFlashUi(); }
