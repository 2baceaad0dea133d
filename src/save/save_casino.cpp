#include "save/save_casino.h"

#include "save/save_access.h"
#include "tables/casino_tables.h"

using save_access::Live;

namespace {

constexpr uint32_t kDifficultyCount = 32;  // one word of bits, 32 best results
constexpr const char* kDifficulties[] = {"easy", "normal", "hard"};

// The difficulty's save number; -1, with a warning when `quiet` is false,
// when there is no such row or it lies beyond the fields.
int32_t DifficultyNo(const char* game, const char* difficulty, bool quiet = false) {
  const DataTableRow row = CasinoDifficultyTable::FindRow(game, difficulty);
  if (!row.IsValid()) {
    if (!quiet) {
      KtLog(KtLogLevel::kWarning, "save image: no row \"%s\" of casino \"%s\" in CasinoDifficultyTable",
            difficulty != nullptr ? difficulty : "(null)", game != nullptr ? game : "(null)");
    }
    return -1;
  }
  return save_access::CheckedSaveNo(row, CasinoDifficultyTable::GetSaveNo(row), kDifficultyCount,
                                    "CasinoDifficultyTable", difficulty);
}

int32_t AnyBit(const char* game, uint32_t SaveImage::*bits) {
  const SaveImage* image = Live();
  if (image == nullptr) return 0;
  for (const char* difficulty : kDifficulties) {
    const int32_t n = DifficultyNo(game, difficulty, true);
    if (n >= 0 && save_access::TestBit(&(image->*bits), static_cast<uint32_t>(n))) return 1;
  }
  return 0;
}

}  // namespace

int32_t SaveCasino::IsCasinoDifficultyOpen(const char* game, const char* difficulty) {
  SaveImage* image = Live();
  const int32_t n = image != nullptr ? DifficultyNo(game, difficulty) : -1;
  return n >= 0 && save_access::TestBit(&image->casino_open_bits, static_cast<uint32_t>(n)) ? 1 : 0;
}

void SaveCasino::SetCasinoDifficultyOpen(const char* game, const char* difficulty, int32_t flag) {
  SaveImage* image = Live();
  const int32_t n = image != nullptr ? DifficultyNo(game, difficulty) : -1;
  if (n >= 0) save_access::PutBit(&image->casino_open_bits, static_cast<uint32_t>(n), flag);
}

int32_t SaveCasino::IsCasinoDifficultyPlayed(const char* game, const char* difficulty) {
  SaveImage* image = Live();
  const int32_t n = image != nullptr ? DifficultyNo(game, difficulty) : -1;
  return n >= 0 && save_access::TestBit(&image->casino_played_bits, static_cast<uint32_t>(n)) ? 1 : 0;
}

void SaveCasino::SetCasinoDifficultyPlayed(const char* game, const char* difficulty) {
  SaveImage* image = Live();
  const int32_t n = image != nullptr ? DifficultyNo(game, difficulty) : -1;
  if (n >= 0) save_access::SetBit(&image->casino_played_bits, static_cast<uint32_t>(n));
}

int32_t SaveCasino::GetCasinoBest(const char* game, const char* difficulty) {
  SaveImage* image = Live();
  const int32_t n = image != nullptr ? DifficultyNo(game, difficulty) : -1;
  return n >= 0 ? image->casino_best[n] : 0;
}

void SaveCasino::SetCasinoBest(const char* game, const char* difficulty, int32_t value) {
  SaveImage* image = Live();
  const int32_t n = image != nullptr ? DifficultyNo(game, difficulty) : -1;
  if (n >= 0) image->casino_best[n] = value;
}

int32_t SaveCasino::IsCasinoGameOpen(const char* game) { return AnyBit(game, &SaveImage::casino_open_bits); }
int32_t SaveCasino::IsCasinoGamePlayed(const char* game) { return AnyBit(game, &SaveImage::casino_played_bits); }

void SaveCasino::OpenAllCasinoDifficulties() {
  SaveImage* image = Live();
  if (image == nullptr) return;
  for (DataTableRow game = CasinoTable::FirstRow(); game.IsValid(); game.Next()) {
    const char* label = CasinoTable::GetLabel(game);
    for (DataTableRow row = CasinoDifficultyTable::FirstRow(label); row.IsValid(); row.Next()) {
      const uint32_t n = CasinoDifficultyTable::GetSaveNo(row);
      if (n < kDifficultyCount) save_access::SetBit(&image->casino_open_bits, n);
    }
  }
}
