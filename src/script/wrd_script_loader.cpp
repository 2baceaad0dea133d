// Script loading: script references to package and entry names, the package
// requests of each group and of the five wrd_data packages, and the readers
// and text tables of each call depth.
//
// Every name lands in a 64-byte field; a name that does not fit is refused
// whole, never cut into another name. A package that cannot load, an entry
// its package lacks or an image the reader refuses ends loading with an error
// (UpdateLoad answers kLoadFailed) instead of a story that waits for ever or
// runs a depth without a reader.
#include "script/wrd_script_loader.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "files/package_index.h"
#include "files/package_manager.h"
#include "kernel/log.h"
#include "script/wrd_script_manager.h"
#include "script_vm/wrd_bounded_copy.h"

namespace {

struct ScriptGroup {
  const char* name;
  bool language_suffix;  // the script package carries "_" and the language word
};

constexpr ScriptGroup kGroups[kWrdGroupCount] = {
    {"chap0", false},       {"chap1", true}, {"chap2", true},     {"chap3", true},    {"chap4", true},
    {"chap5", true},        {"chap6", true}, {"chap7", false},    {"gallery", false}, {"vodeza", false},
    {"sub_routine", false}, {"test", false}, {"minigame", false}, {"Trial", true},    {"chap10", false},
};

// Group package states of the script state.
constexpr int32_t kGroupNone = 0;
constexpr int32_t kGroupToRequest = 1;
constexpr int32_t kGroupRequested = 2;
constexpr int32_t kGroupLoaded = 5;
constexpr uint8_t kWrdDataLoaded = 5;

// Load states of the manager.
constexpr int32_t kLoadRequestData = 0;
constexpr int32_t kLoadDataRequested = 1;
constexpr int32_t kLoadReady = 2;
constexpr int32_t kLoadBuildReaders = 4;

// The parts of a script reference: each below 100 characters.
constexpr size_t kReferencePartLimit = 100;

constexpr const char* kWrdDataFormats[WrdScriptLoader::kWrdDataCount] = {
    "wrd_data/grimbaulz_anim_data.KTC", "wrd_data/mapjump_data.KTC",           "wrd_data/mpf_data.KTC",
    "wrd_data/charaeffectanim.KTC",     "wrd_data/map_obj_name_text_%.2s.KTC",
};
constexpr int32_t kMascotPackage = 0;
constexpr int32_t kMapJumpPackage = 1;
constexpr int32_t kMapPointPackage = 2;
constexpr int32_t kCharaEffectPackage = 3;
constexpr int32_t kMapTextPackage = 4;

constexpr const char* kMapPointEntries[3] = {"mpf_setting.dat", "mpf_map.dat", "mpf_cursol.dat"};
constexpr int32_t kMapPointRowBytes[3] = {39 * 2, 5 * 2, 20 * 2};

// Maps without object-name texts.
constexpr const char* kMapsWithoutTexts[] = {"ID107", "ID110", "ID114", "ID330", "ID334",
                                             "ID335", "ID336", "ID757", "ID960", "ID999"};

constexpr const char kScriptPrefix[] = "wrd_script/";
constexpr const char kPackageSuffix[] = ".KTC";

// snprintf into a 64-byte field; false (field untouched) when it does not fit.
bool FormatName(char (&out)[kWrdNameSize], const char* format, ...) __attribute__((format(printf, 2, 3)));
bool FormatName(char (&out)[kWrdNameSize], const char* format, ...) {
  char text[kWrdNameSize];
  va_list args;
  va_start(args, format);
  const int written = std::vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  if (written < 0 || written >= kWrdNameSize) return false;
  std::memcpy(out, text, static_cast<size_t>(written) + 1);
  return true;
}

// A name field of the script state as text; false when it lacks its terminator
// (a damaged save) or is empty.
bool FieldText(const char (&field)[kWrdNameSize], char (&out)[kWrdNameSize]) {
  const size_t length = strnlen(field, kWrdNameSize);
  if (length == 0 || length >= kWrdNameSize) return false;
  std::memcpy(out, field, length + 1);
  return true;
}

}  // namespace

// ---------------------------------------------------------------- names

const char* WrdScriptLoader::GetScriptGroupName(int32_t group) {
  return group >= 0 && group < kWrdGroupCount ? kGroups[group].name : nullptr;
}

int32_t WrdScriptLoader::FindScriptGroup(const char* name, size_t length) {
  if (name == nullptr) return -1;
  for (int32_t group = 0; group < kWrdGroupCount; ++group) {
    if (std::strlen(kGroups[group].name) == length && std::strncmp(kGroups[group].name, name, length) == 0) {
      return group;
    }
  }
  return -1;
}

bool WrdScriptLoader::MakeGroupPackageNames(int32_t group, int32_t folder, const char* language,
                                            char (&script)[kWrdNameSize], char (&text)[kWrdNameSize]) {
  if (group < 0 || group >= kWrdGroupCount || language == nullptr) return false;
  const ScriptGroup& g = kGroups[group];
  char script_name[kWrdNameSize];
  char text_name[kWrdNameSize];
  const bool script_fits =
      g.language_suffix
          ? FormatName(script_name, "%s%03d/%s_%s%s", kScriptPrefix, folder, g.name, language, kPackageSuffix)
          : FormatName(script_name, "%s%03d/%s%s", kScriptPrefix, folder, g.name, kPackageSuffix);
  if (!script_fits ||
      !FormatName(text_name, "%s%03d/%s_text_%s%s", kScriptPrefix, folder, g.name, language, kPackageSuffix)) {
    return false;
  }
  std::memcpy(script, script_name, sizeof(script));
  std::memcpy(text, text_name, sizeof(text));
  return true;
}

const char* WrdScriptLoader::MakeWrdDataPackageName(int32_t i, const char* language, char (&out)[kWrdNameSize]) {
  if (i < 0 || i >= kWrdDataCount || language == nullptr) return nullptr;
  if (i != kMapTextPackage) {
    return FormatName(out, "%s", kWrdDataFormats[i]) ? out : nullptr;
  }
  return FormatName(out, kWrdDataFormats[kMapTextPackage], language) ? out : nullptr;
}

// ---------------------------------------------------------------- call and load

bool WrdScriptLoader::CallScript(const char* reference, const char* label, int32_t depth) {
  const char* shown = reference != nullptr ? reference : "";
  if (_Working() == nullptr) {
    KtLog(KtLogLevel::kError, "story: script \"%.100s\" called without a story state", shown);
    return false;
  }
  if (depth < 0 || depth >= kWrdDepthCount) {
    KtLog(KtLogLevel::kError, "story: script \"%.100s\" called at depth %d (0-4 exist)", shown, depth);
    return false;
  }
  const char* slash = reference != nullptr ? std::strchr(reference, '/') : nullptr;
  if (slash == nullptr) {
    KtLog(KtLogLevel::kError, "story: script reference \"%.100s\" is not \"group/name\"", shown);
    return false;
  }
  const size_t group_length = static_cast<size_t>(slash - reference);
  const char* script = slash + 1;
  const size_t script_length = strnlen(script, kReferencePartLimit);
  if (group_length == 0 || script_length == 0 || group_length >= kReferencePartLimit ||
      script_length >= kReferencePartLimit) {
    KtLog(KtLogLevel::kError, "story: script reference \"%.100s\": group and name must have 1-99 characters", shown);
    return false;
  }
  const int32_t group = FindScriptGroup(reference, group_length);
  if (group < 0) {
    KtLog(KtLogLevel::kError, "story: script reference \"%.100s\" names no script group", shown);
    return false;
  }
  const char* group_name = kGroups[group].name;
  const char* language = manager_.GetLanguageWord();

  // Every name of the depth is made before anything changes.
  char script_package[kWrdNameSize];
  char script_file[kWrdNameSize];
  char text_package[kWrdNameSize];
  char text_file[kWrdNameSize];
  char start_label[kWrdNameSize];
  const int script_chars = static_cast<int>(script_length);
  if (!FormatName(script_package, "%s%s%s", kScriptPrefix, group_name, kPackageSuffix) ||
      !FormatName(script_file, "%.*s.wrd", script_chars, script) ||
      !FormatName(text_package, "%s%s_text_%s%s", kScriptPrefix, group_name, language, kPackageSuffix) ||
      !FormatName(text_file, "%.*s.stx", script_chars, script)) {
    KtLog(KtLogLevel::kError, "story: script reference \"%.100s\" is too long for its %d-byte names", shown,
          kWrdNameSize);
    return false;
  }
  if (label == nullptr || !WrdCopyText(start_label, sizeof(start_label), label)) {
    KtLog(KtLogLevel::kError, "story: start label \"%.100s\" of \"%.100s\" is missing or longer than %d characters",
          label != nullptr ? label : "", shown, kWrdNameSize - 1);
    return false;
  }

  _Working()->depth = static_cast<uint8_t>(depth);

  // Scripts of another folder: the old folder's packages go, every group
  // loads again from the new one.
  if (_Working()->format_version != _Working()->folder_number && depth == 0) {
    PackageManager* packages = PackageManager::GetInstance();
    for (int32_t g = 0; g < kWrdGroupCount; ++g) {
      char old_script[kWrdNameSize];
      char old_text[kWrdNameSize];
      if (_Working()->group_state[g] != kGroupNone &&
          MakeGroupPackageNames(g, _Working()->folder_number, language, old_script, old_text)) {
        if (packages->IsRequested(old_script)) packages->Release(old_script);
        if (packages->IsRequested(old_text)) packages->Release(old_text);
      }
      _Working()->group_state[g] = kGroupNone;
    }
    _Working()->folder_number = _Working()->format_version;
    for (int32_t j = 0; j < kWrdDepthCount; ++j) _CloseReader(j);
  }

  std::memcpy(_Working()->script_package[depth], script_package, kWrdNameSize);
  std::memcpy(_Working()->script_file[depth], script_file, kWrdNameSize);
  std::memcpy(_Working()->text_package[depth], text_package, kWrdNameSize);
  std::memcpy(_Working()->text_file[depth], text_file, kWrdNameSize);
  std::memcpy(_Working()->start_label[depth], start_label, kWrdNameSize);
  if (_Working()->group_state[group] == kGroupNone) _Working()->group_state[group] = kGroupToRequest;
  load_state = kLoadBuildReaders;
  return true;
}

int32_t WrdScriptLoader::UpdateLoad() {
  if (HasLoadError()) return kLoadFailed;
  if (_Working() == nullptr) return 0;
  PackageManager* packages = PackageManager::GetInstance();
  const char* language = manager_.GetLanguageWord();

  bool busy = false;
  for (int32_t g = 0; g < kWrdGroupCount; ++g) {
    int32_t& state = _Working()->group_state[g];
    if (state != kGroupToRequest && state != kGroupRequested) continue;
    char script[kWrdNameSize];
    char text[kWrdNameSize];
    if (!MakeGroupPackageNames(g, _Working()->folder_number, language, script, text)) {
      _FailLoad("the packages of script group %s (folder %d) have no valid name", kGroups[g].name,
                _Working()->folder_number);
      return kLoadFailed;
    }
    // Requested just below: packages still in memory (held, or released but
    // not yet taken apart) are ready in this same frame.
    if (state == kGroupToRequest) state = kGroupRequested;
    for (const char* name : {script, text}) {
      if (packages->IsFailed(name)) {
        _FailLoad("script package %s cannot be loaded", name);
        return kLoadFailed;
      }
      // Requested in a state that was saved mid-load, or released since.
      if (!packages->IsRequested(name) && !packages->Request(name, kMemoryScript)) {
        _FailLoad("script package %s cannot be requested", name);
        return kLoadFailed;
      }
    }
    if (packages->IsLoaded(script) && packages->IsLoaded(text)) {
      state = kGroupLoaded;
    } else {
      busy = true;
    }
  }
  if (busy) return 1;

  switch (load_state) {
    case kLoadRequestData:
      for (int32_t i = 0; i < kWrdDataCount; ++i) {
        char name[kWrdNameSize];
        if (wrd_data_state[i] != 0 || MakeWrdDataPackageName(i, language, name) == nullptr) continue;
        if (!packages->IsRequested(name) && !packages->Request(name, kMemoryScript)) {
          _FailLoad("story data package %s cannot be requested", name);
          return kLoadFailed;
        }
      }
      load_state = kLoadDataRequested;
      return 1;
    case kLoadDataRequested:
      for (int32_t i = 0; i < kWrdDataCount; ++i) {
        char name[kWrdNameSize];
        if (MakeWrdDataPackageName(i, language, name) == nullptr) continue;
        if (packages->IsFailed(name)) {
          _FailLoad("story data package %s cannot be loaded", name);
          return kLoadFailed;
        }
        if (!packages->IsLoaded(name)) {
          // Released by someone else meanwhile: asked for again.
          if (!packages->IsRequested(name)) load_state = kLoadRequestData;
          return 1;
        }
        if (wrd_data_state[i] != kWrdDataLoaded && i == kCharaEffectPackage) {
          int32_t size = 0;
          const uint8_t* data = _LoadedEntry(name, "chareffectanim.dat", &size);
          BindCharaEffectTable(data, data != nullptr ? static_cast<size_t>(size) : 0);
        }
        if (wrd_data_state[i] != kWrdDataLoaded && i == kMapJumpPackage) {
          int32_t size = 0;
          const uint8_t* data = _LoadedEntry(name, "mapjump_data.dat", &size);
          BindMapJumpTable(data, data != nullptr ? static_cast<size_t>(size) : 0);
        }
        wrd_data_state[i] = kWrdDataLoaded;
      }
      load_state = kLoadReady;
      return 1;
    case kLoadReady:
      for (uint8_t state : wrd_data_state) {
        if (state == 0) load_state = kLoadRequestData;
      }
      if (readers_rebuild != 0) load_state = kLoadBuildReaders;
      return 0;
    case kLoadBuildReaders: {
      const int32_t depth = _Working()->depth;
      if (depth >= kWrdDepthCount) {
        _FailLoad("call depth %d is none of 0-4", depth);
        return kLoadFailed;
      }
      for (int32_t j = 0; j <= depth; ++j) {
        if (j != depth && readers_[j].IsOpen()) continue;
        if (!_BuildReader(j)) return kLoadFailed;
      }
      readers_rebuild = 0;
      load_state = kLoadReady;
      return 0;
    }
    default:
      return 0;
  }
}

bool WrdScriptLoader::_BuildReader(int32_t depth) {
  _CloseReader(depth);
  char package_field[kWrdNameSize];
  char script_file[kWrdNameSize];
  if (!FieldText(_Working()->script_package[depth], package_field) ||
      !FieldText(_Working()->script_file[depth], script_file)) {
    _FailLoad("call depth %d names no script", depth);
    return false;
  }
  // "wrd_script/" G ".KTC" -> the group.
  const size_t prefix = sizeof(kScriptPrefix) - 1;
  const size_t suffix = sizeof(kPackageSuffix) - 1;
  const size_t length = std::strlen(package_field);
  const int32_t group = length > prefix + suffix && std::strncmp(package_field, kScriptPrefix, prefix) == 0 &&
                                std::strcmp(package_field + length - suffix, kPackageSuffix) == 0
                            ? FindScriptGroup(package_field + prefix, length - prefix - suffix)
                            : -1;
  char script_package[kWrdNameSize];
  char text_package[kWrdNameSize];
  if (group < 0 ||
      !MakeGroupPackageNames(group, _Working()->folder_number, manager_.GetLanguageWord(), script_package,
                             text_package) ||
      !SetPackageNames(depth, script_package, text_package)) {
    _FailLoad("call depth %d names no script group: %s", depth, package_field);
    return false;
  }

  PackageManager* packages = PackageManager::GetInstance();
  if (!packages->IsLoaded(script_package)) {
    _FailLoad("script package %s is not loaded (for %s)", script_package, script_file);
    return false;
  }
  int32_t size = 0;
  const uint8_t* image = _LoadedEntry(script_package, script_file, &size);
  if (image == nullptr) {
    _FailLoad("script package %s holds no script %s", script_package, script_file);
    return false;
  }
  const uint16_t saved_pc = _Working()->pc[depth];
  std::string reason;
  if (!BindDepth(depth, image, static_cast<size_t>(size), nullptr, 0, &reason)) {
    _FailLoad("script %s of %s is refused: %s", script_file, script_package, reason.c_str());
    return false;
  }
  if (manager_.Restore().restore_state != 0) {
    _Working()->pc[depth] = saved_pc;  // a continued scene goes on where it was saved
  } else {
    bool found = false;
    _Working()->pc[depth] = readers_[depth].FindLabel(_Working()->start_label[depth], &found);
    if (!found) {
      KtLog(KtLogLevel::kWarning, "story: script %s has no label \"%.63s\"; it starts at its top", script_file,
            _Working()->start_label[depth]);
    }
  }

  if (readers_[depth].GetStringCount() != 0) {
    char text_file[kWrdNameSize];
    if (!FieldText(_Working()->text_file[depth], text_file)) {
      _CloseReader(depth);
      _FailLoad("call depth %d names no text table for %s", depth, script_file);
      return false;
    }
    int32_t text_size = 0;
    const uint8_t* text =
        packages->IsLoaded(text_package) ? _LoadedEntry(text_package, text_file, &text_size) : nullptr;
    const char* why = nullptr;
    if (text == nullptr || !StxTable::Validate(text, static_cast<size_t>(text_size), &why)) {
      _CloseReader(depth);
      _FailLoad("text package %s: text table %s of %s %s%s", text_package, text_file, script_file,
                text == nullptr ? "is missing" : "is refused: ", why != nullptr ? why : "");
      return false;
    }
    text_tables_[depth] = StxTable(text, static_cast<size_t>(text_size), text_file);
  }
  return true;
}

void WrdScriptLoader::UnloadScripts() {
  PackageManager* packages = PackageManager::GetInstance();
  const char* language = manager_.GetLanguageWord();
  if (_Working() != nullptr) {
    UnloadDepth(_Working()->depth < kWrdDepthCount ? _Working()->depth : 0);
    _Working()->scene_kind = 0;
    _Working()->message_waiting = 0;
    _Working()->external_wait = 0;
    for (int32_t g = 0; g < kWrdGroupCount; ++g) {
      char script[kWrdNameSize];
      char text[kWrdNameSize];
      if (_Working()->group_state[g] == kGroupNone) continue;
      if (MakeGroupPackageNames(g, _Working()->folder_number, language, script, text)) {
        if (packages->IsRequested(script)) packages->Release(script);
        if (packages->IsRequested(text)) packages->Release(text);
      }
      _Working()->group_state[g] = kGroupNone;
    }
  }
  // The other depths' images were in the packages just released.
  for (int32_t j = 0; j < kWrdDepthCount; ++j) _CloseReader(j);
  BindMapText(nullptr, 0);
  BindCharaEffectTable(nullptr, 0);
  BindMapJumpTable(nullptr, 0);
  for (int32_t i = 0; i < kWrdDataCount; ++i) {
    char name[kWrdNameSize];
    if (MakeWrdDataPackageName(i, language, name) != nullptr &&
        ((wrd_data_state[i] != 0 && packages->IsLoaded(name)) || packages->IsFailed(name))) {
      // A package that failed is let go too, so that a later run asks for it again.
      packages->Release(name);
    }
    wrd_data_state[i] = 0;
  }
  load_state = kLoadRequestData;
  load_error_[0] = '\0';

  manager_.Flash().ClearScreenEffects();
  WrdStoryRun::WaitFrame();
  manager_.Story().ResetScreenLayout();
}

// ---------------------------------------------------------------- wrd_data and map texts

const uint8_t* WrdScriptLoader::_LoadedEntry(const char* package, const char* entry, int32_t* size) const {
  *size = 0;
  PackageManager* packages = PackageManager::GetInstance();
  if (!packages->IsLoaded(package)) return nullptr;
  const PackageIndex* index = packages->Find(package);
  if (index == nullptr) return nullptr;
  const uint8_t* data = static_cast<const uint8_t*>(index->GetData(entry));
  const int32_t bytes = index->GetSize(entry);
  if (data == nullptr || bytes <= 0) return nullptr;
  *size = bytes;
  return data;
}

bool WrdScriptLoader::LoadMapText(const char* map_name) {
  BindMapText(nullptr, 0);
  if (map_name == nullptr) return false;
  for (const char* id : kMapsWithoutTexts) {
    if (std::strstr(map_name, id) != nullptr) return true;
  }
  char package[kWrdNameSize];
  char entry[WrdScriptManager::kPathSize];
  const int written = std::snprintf(entry, sizeof(entry), "%s_text.stx", map_name);
  if (MakeWrdDataPackageName(kMapTextPackage, manager_.GetLanguageWord(), package) == nullptr || written < 0 ||
      written >= static_cast<int>(sizeof(entry))) {
    KtLog(KtLogLevel::kWarning, "story: map name \"%.100s\" too long for its text table", map_name);
    return false;
  }
  int32_t size = 0;
  const uint8_t* data = _LoadedEntry(package, entry, &size);
  if (data == nullptr) {
    KtLog(KtLogLevel::kWarning, "story: no map texts %s in %s", entry, package);
    return false;
  }
  BindMapText(data, static_cast<size_t>(size));  // a refused image leaves no table, with a log line
  return map_text_.IsLoaded();
}

const uint8_t* WrdScriptLoader::GetMascotAnim(int32_t n) const {
  int32_t size = 0;
  const uint8_t* data = _LoadedEntry(kWrdDataFormats[kMascotPackage], "grimbaulz_anim.dat", &size);
  if (data == nullptr || n < 0 || n >= size / kMascotAnimRecordSize) return nullptr;
  return data + static_cast<size_t>(n) * kMascotAnimRecordSize;
}

const uint8_t* WrdScriptLoader::GetMapPointTable(int32_t which, int32_t* rows) const {
  if (rows != nullptr) *rows = 0;
  if (which < 0 || which > 2) return nullptr;
  int32_t size = 0;
  const uint8_t* data = _LoadedEntry(kWrdDataFormats[kMapPointPackage], kMapPointEntries[which], &size);
  const int32_t count = size / kMapPointRowBytes[which];
  if (rows != nullptr) *rows = count;
  return count > 0 ? data : nullptr;
}

// ---------------------------------------------------------------- helpers

void WrdScriptLoader::_CloseReader(int32_t depth) {
  if (depth < 0 || depth >= kWrdDepthCount) return;
  readers_[depth].Close();
  images_[depth] = nullptr;
  text_tables_[depth] = StxTable();
}

void WrdScriptLoader::_FailLoad(const char* format, ...) {
  char text[kLoadErrorSize];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  // The first fault is the one the story ends with: the step's error line
  // names it (with the script and code position), so it is not said twice.
  if (!HasLoadError()) {
    std::memcpy(load_error_, text, sizeof(load_error_));
    return;
  }
  KtLog(KtLogLevel::kError, "story: %s", text);
}
