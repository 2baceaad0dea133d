#pragma once
// DigGameImage: the dig kit's picture layer on the logic thread. Set up from
// a picture table's rows, it requests one package per picture, and once all
// have settled takes each picture's texels and arranges the pictures on a job
// of worker class 2 (the rotation masks and the placement of
// dig_game_image_arrange.h), which the step polls. Then it answers which
// picture lies under a cell, how much of the cell it covers and whether a
// point hits an opaque texel, and keeps each picture's display state with its
// fade and shake. A picture package that fails is left out of the placement
// (logged) instead of keeping the layer waiting; the logic thread waits for
// the packages, so no job waits for a package and teardown never hangs on one.
// Its DigGameImageTask draws the pictures under the grid on the window thread,
// reached only through posted commands (created with the placement's job,
// the pictures at the show, the display record every shown frame).
#include <cstdint>
#include <string>
#include <vector>

#include "kernel/job.h"
#include "kernel/random.h"
#include "tables/data_table_row.h"
#include "trial_minigames/dig_game_image_arrange.h"
#include "trial_minigames/dig_game_image_task.h"

class DigKitHost;
class Kt2ResourceFile;

class DigGameImage {
 public:
  enum State : int32_t { kIdle = 0, kListed = 1, kLoading = 2, kArranging = 3, kFirstShow = 4, kShown = 5,
                         kFinishing = 6 };

  explicit DigGameImage(DigKitHost& host) : host_(host) {}
  ~DigGameImage();
  DigGameImage(const DigGameImage&) = delete;
  DigGameImage& operator=(const DigGameImage&) = delete;

  void AllowGrimbaul() { allow_grimbaul_ = true; }
  void ForbidGrimbaul() { allow_grimbaul_ = false; }
  // The list from `row` on (at most ten pictures, the rest logged); the
  // packages under "minigame/FOLDER/" with the language word.
  void Setup(int32_t cols, int32_t rows, const char* folder, DataTableRow row, const char* language);
  void Step();
  bool IsIdle() const { return state_ == kIdle; }
  void Show();
  void Update(float dt);
  void Finish();

  int32_t GetCount() const { return count_; }
  int32_t GetState() const { return state_; }
  // Pictures whose package failed (left out of the placement).
  int32_t GetFailedCount() const { return failed_count_; }
  int32_t PictureAt(int32_t c, int32_t r) const;
  int32_t CellWeight(int32_t c, int32_t r) const;
  bool HitTest(int32_t i, float x, float y) const;
  void SetState(int32_t i, int32_t display);
  int32_t GetDisplay(int32_t i) const { return Valid(i) ? display_[i] : kDigImageHidden; }
  float GetFade(int32_t i) const { return Valid(i) ? fade_[i] : 0.0f; }
  bool IsShown(int32_t i) const { return GetDisplay(i) != kDigImageHidden; }
  bool IsPulsing(int32_t i) const { return GetDisplay(i) == kDigImagePulse; }
  bool IsDugOut(int32_t i) const { return GetDisplay(i) == kDigImageDugOut; }
  void Shake(int32_t i);
  bool IsShaking(int32_t i) const { return Valid(i) && shake_[i]; }
  float GetShakeTime(int32_t i) const { return Valid(i) ? shake_time_[i] : 0.0f; }
  void MarkFound(int32_t i);
  bool IsFound(int32_t i) const { return Valid(i) && found_[i]; }
  int32_t GetScore(int32_t i) const { return Valid(i) ? entries_[i].score : 0; }
  const char* GetName(int32_t i) const { return Valid(i) ? entries_[i].name : nullptr; }
  const char* GetParameter(int32_t i) const { return Valid(i) ? entries_[i].parameter : nullptr; }
  const std::string& GetPackage(int32_t i) const { return packages_[Valid(i) ? i : 0]; }
  DigImagePlacement GetPlacement(int32_t i) const { return Valid(i) ? arranged_.placements[i] : DigImagePlacement{}; }
  DigGameImageTask* GetTask() const;  // as the window thread last set it

 private:
  class ArrangeJob : public KtJob {
   public:
    ArrangeJob() : KtJob("DigGameImageArrangeJob", kKtJobKindImmediate, kKtJobClassLow, 0) {}
    ~ArrangeJob() override { Wait(1); }
    void Execute() override;
    DigGameImage* layer = nullptr;
    KtRandom random{};
  };
  struct Texels {
    const uint8_t* rgba = nullptr;
    uint32_t w = 0, h = 0;
  };

  bool Valid(int32_t i) const { return i >= 0 && i < count_; }
  void _Arrange(KtRandom* random);
  void _ReleasePackages();
  void _PostRecord();

  DigKitHost& host_;
  DigGameImageTask* task_ = nullptr;  // written by the creation and kill commands
  ArrangeJob job_;
  int32_t state_ = kIdle;
  bool allow_grimbaul_ = true;
  int32_t cols_ = 0, rows_ = 0;
  int32_t count_ = 0;
  int32_t failed_count_ = 0;
  DigImageEntry entries_[kDigImageMax];
  std::string packages_[kDigImageMax];
  std::string resources_[kDigImageMax];
  bool requested_[kDigImageMax] = {};
  Texels texels_[kDigImageMax];
  Kt2ResourceFile* files_[kDigImageMax] = {};
  DigImageArrangeResult arranged_{};
  int32_t display_[kDigImageMax] = {};
  int32_t counter_[kDigImageMax] = {};
  float fade_[kDigImageMax] = {};
  bool shake_[kDigImageMax] = {};
  float shake_time_[kDigImageMax] = {};
  bool found_[kDigImageMax] = {};
};
