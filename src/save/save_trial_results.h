#pragma once
// The class-trial results of the save image: block 0 for the trial in
// progress, blocks 1-6 for the chapters' best. SaveData inherits these
// accessors (SaveData::GetTrialPhaseResult).
#include <cstdint>

struct TrialPhaseRecord;
struct TrialResultBlock;

struct SaveTrialResults {
  // Block 0 (null without SaveData).
  static TrialResultBlock* GetTrialPhaseResults();
  // Phase record n of block 0; null for n outside 0-49.
  static TrialPhaseRecord* GetTrialPhaseResult(int32_t n);
  // The block of the chapter's save number 1-6; block 1 for any other.
  static TrialResultBlock* GetChapterTrialResults(const char* chapter);
  // 1 when the chapter's save number is 1-6 and its block holds a first phase.
  static int32_t HasChapterTrialResult(const char* chapter);
};
