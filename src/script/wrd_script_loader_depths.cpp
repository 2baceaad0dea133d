// The call depths of the script loader: each depth's reader, image and text
// table, the package names asked for it, the script reference and code
// position that error lines name, and the wrd_data tables bound as their
// packages load.
#include <cstdio>
#include <cstring>

#include "kernel/log.h"
#include "script_vm/wrd_bounded_copy.h"
#include "script/wrd_script_loader.h"
#include "script/wrd_script_manager.h"

namespace {

// A name field of the state up to its terminator or its size.
size_t FieldLength(const char* field) { return strnlen(field, kWrdNameSize); }

}  // namespace

uint32_t WrdScriptLoader::GetCurrentPosition() const {
  return _Working() != nullptr && _Working()->depth < kWrdDepthCount ? _Working()->pc[_Working()->depth] : 0;
}

bool WrdScriptLoader::BindDepth(int32_t depth, const uint8_t* image, size_t size, const void* text_image,
                                size_t text_size, std::string* reason) {
  if (depth < 0 || depth >= kWrdDepthCount) {
    if (reason != nullptr) *reason = "call depth outside 0-4";
    return false;
  }
  UnloadDepth(depth);
  if (!readers_[depth].Open(image, size, reason)) return false;
  images_[depth] = image;
  if (text_image != nullptr) text_tables_[depth] = StxTable(text_image, text_size, "story text table");
  return true;
}

void WrdScriptLoader::UnloadDepth(int32_t depth) {
  if (depth < 0 || depth >= kWrdDepthCount) return;
  readers_[depth].Close();
  images_[depth] = nullptr;
  text_tables_[depth] = StxTable();
  if (_Working() != nullptr) _Working()->pc[depth] = 0;
}

const WrdScriptFile* WrdScriptLoader::GetReader(int32_t depth) const {
  if (depth < 0 || depth >= kWrdDepthCount || !readers_[depth].IsOpen()) return nullptr;
  return &readers_[depth];
}

const uint8_t* WrdScriptLoader::GetScriptImage(int32_t depth) const {
  return depth >= 0 && depth < kWrdDepthCount ? images_[depth] : nullptr;
}

const char16_t* WrdScriptLoader::GetScriptText(uint32_t line) const {
  if (_Working() == nullptr || _Working()->depth >= kWrdDepthCount) return nullptr;
  return text_tables_[_Working()->depth].GetText(line);
}

void WrdScriptLoader::BindMapText(const void* image, size_t size) {
  map_text_ = image != nullptr ? StxTable(image, size, "map text table") : StxTable();
}

const char16_t* WrdScriptLoader::GetMapText(uint32_t line) const { return map_text_.GetText(line); }

bool WrdScriptLoader::SetPackageNames(int32_t depth, const char* script_package, const char* text_package) {
  if (depth < 0 || depth >= kWrdDepthCount || script_package == nullptr || text_package == nullptr) return false;
  if (std::strlen(script_package) >= kWrdNameSize || std::strlen(text_package) >= kWrdNameSize) {
    KtLog(KtLogLevel::kError, "story: package name of depth %d longer than %d characters: %.100s", depth,
          kWrdNameSize - 1, std::strlen(script_package) >= kWrdNameSize ? script_package : text_package);
    return false;
  }
  WrdCopyText(script_package_names_[depth], kWrdNameSize, script_package);
  WrdCopyText(text_package_names_[depth], kWrdNameSize, text_package);
  return true;
}

const char* WrdScriptLoader::GetScriptPackageName(int32_t depth) const {
  return depth >= 0 && depth < kWrdDepthCount ? script_package_names_[depth] : "";
}

const char* WrdScriptLoader::GetTextPackageName(int32_t depth) const {
  return depth >= 0 && depth < kWrdDepthCount ? text_package_names_[depth] : "";
}

void WrdScriptLoader::BindCharaEffectTable(const uint8_t* data, size_t size) { chara_effects_.Bind(data, size); }

const uint8_t* WrdScriptLoader::GetCharaEffectTable(int32_t* count) const {
  return chara_effects_.Records(kCharaEffectRecordSize, count);
}

bool WrdScriptLoader::GetScriptReference(int32_t depth, char* out, size_t size) const {
  if (out == nullptr || size == 0) return false;
  const char* package =
      _Working() != nullptr && depth >= 0 && depth < kWrdDepthCount ? _Working()->script_package[depth] : "";
  const char* file =
      _Working() != nullptr && depth >= 0 && depth < kWrdDepthCount ? _Working()->script_file[depth] : "";
  size_t package_length = FieldLength(package);
  size_t file_length = FieldLength(file);
  if (package_length == 0 && file_length == 0) {
    return std::snprintf(out, size, "the script of depth %d", depth) < static_cast<int>(size);
  }
  constexpr char kPrefix[] = "wrd_script/";
  if (package_length >= sizeof(kPrefix) - 1 && std::strncmp(package, kPrefix, sizeof(kPrefix) - 1) == 0) {
    package += sizeof(kPrefix) - 1;
    package_length -= sizeof(kPrefix) - 1;
  }
  if (package_length >= 4 && std::strncmp(package + package_length - 4, ".KTC", 4) == 0) package_length -= 4;
  if (file_length >= 4 && std::strncmp(file + file_length - 4, ".wrd", 4) == 0) file_length -= 4;
  return std::snprintf(out, size, "%.*s/%.*s", static_cast<int>(package_length), package, static_cast<int>(file_length),
                       file) < static_cast<int>(size);
}

void WrdScriptLoader::BindMapJumpTable(const uint8_t* data, size_t size) { map_jumps_.Bind(data, size); }

const uint8_t* WrdScriptLoader::GetMapJumpTable(int32_t* count) const {
  return map_jumps_.Records(kMapJumpRecordSize, count);
}

WrdScriptLoader::~WrdScriptLoader() {
  for (int32_t depth = 0; depth < kWrdDepthCount; ++depth) _CloseReader(depth);
}

void WrdScriptLoader::Reset() {
  load_error_[0] = '\0';
  std::memset(script_package_names_, 0, sizeof(script_package_names_));
  std::memset(text_package_names_, 0, sizeof(text_package_names_));
}

WrdScriptState* WrdScriptLoader::_Working() const { return manager_.GetWorkingState(); }
