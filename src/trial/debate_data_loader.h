#pragma once
// DebateDataLoader: the trial controller's loading of a debate's data. The
// story's load command calls Load once a frame while it returns kWaiting;
// the loader asks for the chapter's package under "wrd_data/", checks each
// .dat entry with the game's reader (formats/debate_file.h), hands the
// checked files to the controller's sink and releases the package. A
// package that cannot load, a chapter that names none (and none before),
// or a missing or damaged entry is kFailed with one error line naming the
// package and the entry: the story run ends rather than waits.
#include <cstddef>
#include <cstdint>

#include "formats/debate_file.h"

class PackageManager;

// The packages the loader reads, by name. The default has none: every
// request fails at once.
class DebateDataPackages {
 public:
  enum class State { kLoading, kLoaded, kFailed };
  virtual ~DebateDataPackages() = default;
  virtual void Request(const char* /*package*/) {}
  virtual State GetState(const char* /*package*/) { return State::kFailed; }
  // An entry's bytes while the package is loaded; false when it has none.
  virtual bool GetEntry(const char* /*package*/, const char* /*entry*/, const uint8_t** /*bytes*/, size_t* /*size*/) {
    return false;
  }
  virtual void Release(const char* /*package*/) {}
};

// The game's packages: the package manager, passed in by its owner.
class GameDebateDataPackages final : public DebateDataPackages {
 public:
  explicit GameDebateDataPackages(PackageManager& packages) : packages_(packages) {}
  void Request(const char* package) override;
  State GetState(const char* package) override;
  bool GetEntry(const char* package, const char* entry, const uint8_t** bytes, size_t* size) override;
  void Release(const char* package) override;

 private:
  PackageManager& packages_;
};

// Where the checked files go (the controller's data areas). The bytes live
// only during the call: the package is released right after.
class DebateDataSink {
 public:
  virtual ~DebateDataSink() = default;
  // A kind's area is cleared before its files come (`clear` of the call).
  virtual void ClearArea(int32_t /*kind*/) {}
  // A statement file (kinds 0, 1 by lane 0-2, 2, 3, 6) with the type file
  // for kinds 0 and 3 (null for the others).
  virtual void TakeStatements(int32_t /*kind*/, int32_t /*lane*/, const uint8_t* /*bytes*/, const DebateFileInfo& /*info*/,
                              const uint8_t* /*type_file*/) {}
  virtual void TakeScrum(const uint8_t* /*bytes*/, const DebateFileInfo& /*info*/) {}
};

namespace debate_data {
constexpr size_t kNameSize = 512;
constexpr int32_t kMaxEntries = 4;  // three panic lanes, or a statement file and the type file
// The language words by the game's text language (0-6; others "OTHER").
const char* LanguageWord(int32_t language);
// The package of (kind, chapter) in `out`; false when the chapter names
// none (negative, 7, 8 with a kind other than 3, above 10).
bool PackageName(int32_t kind, int32_t chapter, const char* language_word, char* out, size_t size);
// The entries a kind reads (statement files first, then "nonstop_type.dat"
// for kinds 0 and 3); 0 for a kind that reads none (5).
int32_t EntryNames(int32_t kind, int32_t chapter, int32_t number, char (*names)[kNameSize]);
}  // namespace debate_data

class DebateDataLoader {
 public:
  enum Result : int32_t { kFailed = -1, kWaiting = 0, kLoaded = 1 };
  // The call of the story's load command: kind 0-6, the chapter and number
  // of the data, the extra argument (kept), `clear` the kind's area first.
  Result Load(int32_t kind, int32_t chapter, int32_t number, int32_t extra, int32_t clear, const char* language_word,
              DebateDataPackages& packages, DebateDataSink& sink);

  int32_t GetKind() const { return kind_; }
  int32_t GetExtra() const { return extra_; }
  const char* GetPackageName() const { return package_; }

 private:
  Result _Parse(DebateDataPackages& packages, DebateDataSink& sink);
  Result _Fail(DebateDataPackages& packages, const char* entry, const char* reason);

  int32_t kind_ = -1;
  int32_t chapter_ = 0;
  int32_t number_ = 0;
  int32_t extra_ = 0;
  int32_t clear_ = 0;
  int32_t state_ = 0;  // 0 idle, 2 package requested
  char package_[debate_data::kNameSize] = {};
};
