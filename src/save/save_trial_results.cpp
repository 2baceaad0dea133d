#include "save/save_trial_results.h"

#include "save/save_access.h"
#include "tables/chapter_tables.h"

using save_access::Live;

namespace {

// The chapter's save number (0 for a label without a row).
int32_t ChapterNo(const char* chapter) {
  const DataTableRow row = ChapterTable::FindRow(chapter);
  return row.IsValid() ? ChapterTable::GetSaveNo(row) : 0;
}

bool IsChapterBlock(int32_t save_no) { return save_no >= 1 && save_no <= SaveImage::kChapterCount; }

}  // namespace

TrialResultBlock* SaveTrialResults::GetTrialPhaseResults() {
  SaveImage* image = Live();
  return image != nullptr ? &image->current_trial : nullptr;
}

TrialPhaseRecord* SaveTrialResults::GetTrialPhaseResult(int32_t n) {
  SaveImage* image = Live();
  if (image == nullptr || n < 0 || n >= TrialResultBlock::kPhaseCount) return nullptr;
  return &image->current_trial.phases[n];
}

TrialResultBlock* SaveTrialResults::GetChapterTrialResults(const char* chapter) {
  SaveImage* image = Live();
  if (image == nullptr) return nullptr;
  const int32_t save_no = ChapterNo(chapter);
  return &image->chapter_trials[IsChapterBlock(save_no) ? save_no - 1 : 0];
}

int32_t SaveTrialResults::HasChapterTrialResult(const char* chapter) {
  const SaveImage* image = Live();
  if (image == nullptr) return 0;
  const int32_t save_no = ChapterNo(chapter);
  if (!IsChapterBlock(save_no)) return 0;
  return image->chapter_trials[save_no - 1].phases[0].kind != TrialPhaseRecord::kNoPhase ? 1 : 0;
}
