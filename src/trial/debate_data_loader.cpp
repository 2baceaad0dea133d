#include "trial/debate_data_loader.h"

#include <cstdio>
#include <cstring>

#include "files/package_index.h"
#include "files/package_manager.h"
#include "kernel/log.h"

namespace {

constexpr int32_t kKinds = 7;
constexpr int32_t kPackageCategory = 12;
// Package name prefixes by kind.
constexpr const char* kPackagePrefixes[kKinds] = {"nonstop_", "panic_", "hanron_", "kokovekto_08_",
                                                  "scrum_",   "non",    "nico_"};
// Entry prefixes by kind (5 reads nothing).
constexpr const char* kEntryPrefixes[kKinds] = {"nonstop_", "panic_", "hanron_", "kokovekto_",
                                                "scrum_",   nullptr,  "nico_"};
constexpr const char* kTypeEntry = "nonstop_type.dat";
constexpr int32_t kPanicLanes = 3;

bool HasTypeFile(int32_t kind) { return kind == 0 || kind == 3; }

}  // namespace

void GameDebateDataPackages::Request(const char* package) { packages_.Request(package, kPackageCategory); }

DebateDataPackages::State GameDebateDataPackages::GetState(const char* package) {
  if (packages_.IsFailed(package)) return State::kFailed;
  return packages_.IsLoaded(package) ? State::kLoaded : State::kLoading;
}

bool GameDebateDataPackages::GetEntry(const char* package, const char* entry, const uint8_t** bytes, size_t* size) {
  PackageIndex* index = packages_.Find(package);
  if (index == nullptr || !index->Contains(entry)) return false;
  *bytes = static_cast<const uint8_t*>(index->GetData(entry));
  const int32_t length = index->GetSize(entry);
  *size = length > 0 ? static_cast<size_t>(length) : 0;
  return *bytes != nullptr || *size == 0;
}

void GameDebateDataPackages::Release(const char* package) { packages_.Release(package); }

const char* debate_data::LanguageWord(int32_t language) {
  static constexpr const char* kWords[] = {"OTHER", "JP", "US", "FR", "CN", "ZH", "KR"};
  return language >= 0 && language < 7 ? kWords[language] : kWords[0];
}

bool debate_data::PackageName(int32_t kind, int32_t chapter, const char* language_word, char* out, size_t size) {
  if (kind < 0 || kind >= kKinds) return false;
  const char* prefix = kPackagePrefixes[kind];
  const bool languaged = kind == 0 || kind == 1 || kind == 2 || kind == 6;
  if (chapter >= 0 && chapter <= 6 && languaged) {
    std::snprintf(out, size, "%s%s%02d%s%2s%s", "wrd_data/", prefix, chapter, "_", language_word, ".KTC");
  } else if (chapter >= 0 && chapter <= 6) {
    std::snprintf(out, size, "%s%s%02d%s", "wrd_data/", prefix, chapter, ".KTC");
  } else if (chapter == 8 && kind == 3) {
    std::snprintf(out, size, "%s%s%s%s", "wrd_data/", "kokovekto_08_", language_word, ".KTC");
  } else if (chapter == 9) {
    std::snprintf(out, size, "%s%s%2s%s", "wrd_data/", "trial_09_", language_word, ".KTC");
  } else if (chapter == 10) {
    std::snprintf(out, size, "%s%s%s", "wrd_data/", "chap_10", ".KTC");
  } else {
    return false;
  }
  return true;
}

int32_t debate_data::EntryNames(int32_t kind, int32_t chapter, int32_t number, char (*names)[kNameSize]) {
  if (kind < 0 || kind >= kKinds || kEntryPrefixes[kind] == nullptr) return 0;
  const char* prefix = kEntryPrefixes[kind];
  int32_t count = 0;
  if (kind == 1) {
    for (int32_t lane = 1; lane <= kPanicLanes; ++lane)
      std::snprintf(names[count++], kNameSize, "%s%02d%s%03d%s%01d%s", prefix, chapter, "_", number, "_", lane, ".dat");
    return count;
  }
  std::snprintf(names[count++], kNameSize, "%s%02d%s%03d%s", prefix, chapter, "_", number, ".dat");
  if (HasTypeFile(kind)) std::snprintf(names[count++], kNameSize, "%s", kTypeEntry);
  return count;
}

DebateDataLoader::Result DebateDataLoader::Load(int32_t kind, int32_t chapter, int32_t number, int32_t extra,
                                                int32_t clear, const char* language_word,
                                                DebateDataPackages& packages, DebateDataSink& sink) {
  kind_ = kind;
  chapter_ = chapter;
  number_ = number;
  extra_ = extra;
  clear_ = clear;
  if (state_ == 0) {
    if (kind < 0 || kind >= kKinds) {
      KtLog(KtLogLevel::kError, "trial: debate data: no debate kind %d", kind);
      return kFailed;
    }
    // A chapter that names no package reads the previous one again.
    if (!debate_data::PackageName(kind, chapter, language_word, package_, sizeof(package_)) && package_[0] == '\0') {
      KtLog(KtLogLevel::kError, "trial: debate data: chapter %d names no package and none was read before", chapter);
      return kFailed;
    }
    packages.Request(package_);
    state_ = 2;
    return kWaiting;
  }
  if (state_ != 2) return kLoaded;
  switch (packages.GetState(package_)) {
    case DebateDataPackages::State::kLoading:
      return kWaiting;
    case DebateDataPackages::State::kFailed:
      return _Fail(packages, "", "the package did not load");
    case DebateDataPackages::State::kLoaded:
      break;
  }
  return _Parse(packages, sink);
}

DebateDataLoader::Result DebateDataLoader::_Parse(DebateDataPackages& packages, DebateDataSink& sink) {
  char names[debate_data::kMaxEntries][debate_data::kNameSize];
  const int32_t count = debate_data::EntryNames(kind_, chapter_, number_, names);
  struct Checked {
    const uint8_t* bytes = nullptr;
    DebateFileInfo info;
  };
  Checked checked[debate_data::kMaxEntries];
  for (int32_t i = 0; i < count; ++i) {
    size_t size = 0;
    if (!packages.GetEntry(package_, names[i], &checked[i].bytes, &size)) return _Fail(packages, names[i], "missing");
    const DebateKind kind = std::strcmp(names[i], kTypeEntry) == 0 ? DebateKind::kType : static_cast<DebateKind>(kind_);
    char reason[200] = {};
    if (!ReadDebateFile(kind, checked[i].bytes, size, &checked[i].info, reason, sizeof(reason)))
      return _Fail(packages, names[i], reason);
  }
  if (clear_ != 0) sink.ClearArea(kind_);
  if (kind_ == 4) {
    sink.TakeScrum(checked[0].bytes, checked[0].info);
  } else {
    const uint8_t* type_file = HasTypeFile(kind_) ? checked[1].bytes : nullptr;
    const int32_t files = HasTypeFile(kind_) ? 1 : count;
    for (int32_t lane = 0; lane < files; ++lane)
      sink.TakeStatements(kind_, kind_ == 1 ? lane : 0, checked[lane].bytes, checked[lane].info, type_file);
  }
  packages.Release(package_);
  state_ = 0;
  return kLoaded;
}

DebateDataLoader::Result DebateDataLoader::_Fail(DebateDataPackages& packages, const char* entry, const char* reason) {
  KtLog(KtLogLevel::kError, "trial: debate data %s%s%s: %s", package_, entry[0] != '\0' ? " entry " : "", entry, reason);
  packages.Release(package_);
  state_ = 0;
  return kFailed;
}
