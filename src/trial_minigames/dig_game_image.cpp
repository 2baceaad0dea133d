#include "trial_minigames/dig_game_image.h"

#include <cstring>

#include "kernel/log.h"
#include "trial_minigames/dig_kit_commands.h"
#include "trial_minigames/dig_kit_host.h"

namespace {

struct KillCommand {
  DigGameImageTask** out;
};
struct PictureCommand {
  DigGameImageTask* task;
  int32_t index;
  Kt2ResourceFile* file;
  float corners[8];
};
struct RecordCommand {
  DigGameImageTask* task;
  DigImageFrameRecord record;
};

}  // namespace

void DigGameImage::ArrangeJob::Execute() {
  if (layer != nullptr) layer->_Arrange(&random);
}

DigGameImage::~DigGameImage() {
  if (DigGameImageTask* task = DigTaskOf(task_)) DigPostKill(task);
  DigSetTask(task_, static_cast<DigGameImageTask*>(nullptr));
  job_.Wait(1);
  _ReleasePackages();
}

void DigGameImage::Setup(int32_t cols, int32_t rows, const char* folder, DataTableRow row, const char* language) {
  cols_ = cols;
  rows_ = rows;
  state_ = kListed;
  failed_count_ = 0;
  for (int32_t i = 0; i < kDigImageMax; ++i) {
    entries_[i] = DigImageEntry{};
    packages_[i].clear();
    resources_[i].clear();
    texels_[i] = Texels{};
    display_[i] = counter_[i] = 0;
    fade_[i] = shake_time_[i] = 0.0f;
    shake_[i] = found_[i] = false;
  }
  int32_t dropped = 0;
  count_ = BuildDigImageList(row, allow_grimbaul_, nullptr, entries_, &dropped);
  if (dropped > 0) KtLog(KtLogLevel::kWarning, "dig pictures: %d rows past the tenth are left out", dropped);
  for (int32_t i = 0; i < count_; ++i) {
    char name[160];
    if (MakeDigImagePackageName(folder, entries_[i].name, language, name, sizeof(name))) packages_[i] = name;
    if (MakeDigImageResourceName(entries_[i].name, language, name, sizeof(name))) resources_[i] = name;
  }
}

void DigGameImage::Step() {
  switch (state_) {
    case kListed:
      for (int32_t i = 0; i < count_; ++i) {
        if (packages_[i].empty() || requested_[i]) continue;
        host_.RequestPackage(packages_[i].c_str());
        requested_[i] = true;
      }
      state_ = kLoading;
      break;
    case kLoading: {
      // Every package settled (loaded or failed) before the job starts, so
      // the job never waits on one.
      for (int32_t i = 0; i < count_; ++i) {
        const char* package = packages_[i].c_str();
        if (!packages_[i].empty() && !host_.IsPackageLoaded(package) && !host_.IsPackageFailed(package)) return;
      }
      for (int32_t i = 0; i < count_; ++i) {
        Kt2ResourceFile* file = packages_[i].empty() || !host_.IsPackageLoaded(packages_[i].c_str())
                                    ? nullptr
                                    : host_.GetPackageResource(packages_[i].c_str(), resources_[i].c_str());
        texels_[i].rgba = file != nullptr ? host_.GetTexels(file, &texels_[i].w, &texels_[i].h) : nullptr;
        files_[i] = texels_[i].rgba != nullptr ? file : nullptr;
        if (texels_[i].rgba == nullptr) {
          ++failed_count_;
          KtLog(KtLogLevel::kWarning, "dig pictures: %s has no picture %s; it is left out",
                packages_[i].empty() ? "(no name)" : packages_[i].c_str(), resources_[i].c_str());
        }
      }
      // The job draws from its own generator, seeded here: the global one has no lock.
      job_.layer = this;
      SeedRandomState(&job_.random, uint32_t(RandomRaw31()));
      KtJobPush(&job_, 0, 0);
      if (DigTaskOf(task_) == nullptr) {
        DigPostCreate(&task_, &host_);
      }
      state_ = kArranging;
      break;
    }
    case kArranging:
      if (DigTaskOf(task_) != nullptr && job_.GetState() == 0) state_ = kIdle;
      break;
    case kFirstShow:
    case kShown:
      _PostRecord();
      state_ = kShown;
      break;
    case kFinishing:
      // The job reads the packages' texels: they go only once it has ended.
      if (DigTaskOf(task_) != nullptr || job_.GetState() != 0) break;
      _ReleasePackages();
      state_ = kIdle;
      break;
    default:
      break;
  }
}

void DigGameImage::_Arrange(KtRandom* random) {
  std::vector<DigImageRotation> rotations(size_t(count_ > 0 ? count_ : 1) * kDigImageRotations);
  for (int32_t i = 0; i < count_; ++i) {
    DigImageRotation(&r)[kDigImageRotations] =
        *reinterpret_cast<DigImageRotation(*)[kDigImageRotations]>(&rotations[size_t(i) * kDigImageRotations]);
    BuildDigImageRotations(texels_[i].rgba, texels_[i].w, texels_[i].h, entries_[i].size, r);
  }
  if (!ArrangeDigImages(cols_, rows_, count_,
                        reinterpret_cast<const DigImageRotation(*)[kDigImageRotations]>(rotations.data()), random,
                        &arranged_)) {
    KtLog(KtLogLevel::kWarning, "dig pictures: a grid of %d x %d cannot hold pictures", cols_, rows_);
  }
}

void DigGameImage::Show() {
  for (int32_t i = 0; i < count_; ++i) {
    SetState(i, kDigImageNormal);
    PictureCommand command{DigTaskOf(task_), i, files_[i], {}};
    DigImageCorners(cols_, rows_, arranged_.placements[i], texels_[i].w, texels_[i].h, entries_[i].size,
                    command.corners);
    DigPost(
        [](void* p) {
          const auto& c = *static_cast<const PictureCommand*>(p);
          if (c.task != nullptr) c.task->SetPicture(c.index, c.file, c.corners);
        },
        command);
  }
  state_ = kFirstShow;
}

void DigGameImage::_PostRecord() {
  RecordCommand command{DigTaskOf(task_), {}};
  for (int32_t i = 0; i < count_; ++i) {
    command.record.display[i] = display_[i];
    command.record.fade[i] = fade_[i];
    command.record.shake_time[i] = shake_time_[i];
  }
  DigPost(
      [](void* p) {
        const auto& c = *static_cast<const RecordCommand*>(p);
        if (c.task != nullptr) c.task->SetRecord(c.record);
      },
      command);
}

void DigGameImage::Update(float dt) {
  for (int32_t i = 0; i < count_; ++i) {
    StepDigImageFade(display_[i], &counter_[i], &fade_[i]);
    if (!shake_[i]) continue;
    shake_time_[i] += 2.0f * dt;
    if (shake_time_[i] >= 1.0f) {
      shake_[i] = false;
      shake_time_[i] = 0.0f;
    }
  }
}

DigGameImageTask* DigGameImage::GetTask() const { return DigTaskOf(task_); }

void DigGameImage::Finish() {
  state_ = kFinishing;
  DigPost(
      [](void* p) {
        const auto& c = *static_cast<const KillCommand*>(p);
        DigKillTask(*c.out);
        DigSetTask(*c.out, static_cast<DigGameImageTask*>(nullptr));
      },
      KillCommand{&task_});
}

int32_t DigGameImage::PictureAt(int32_t c, int32_t r) const {
  if (c < 0 || c >= cols_ || r < 0 || r >= rows_ || cols_ * rows_ > kDigImageCells) return -1;
  return arranged_.cell_picture[c + r * cols_];
}

int32_t DigGameImage::CellWeight(int32_t c, int32_t r) const {
  if (c < 0 || c >= cols_ || r < 0 || r >= rows_ || cols_ * rows_ > kDigImageCells) return 0;
  return arranged_.cell_weight[c + r * cols_];
}

bool DigGameImage::HitTest(int32_t i, float x, float y) const {
  if (!Valid(i)) return false;
  float cx, cy;
  const DigImagePlacement& p = arranged_.placements[i];
  DigImageCentre(cols_, rows_, p.column, p.row, &cx, &cy);
  return DigImageHitTest(texels_[i].rgba, texels_[i].w, texels_[i].h, entries_[i].size, p.rotation, cx, cy, x, y);
}

void DigGameImage::SetState(int32_t i, int32_t display) {
  if (!Valid(i) || display < kDigImageHidden || display > kDigImageDugOut) return;
  display_[i] = display;
  counter_[i] = 0;
  fade_[i] = 0.0f;
}

void DigGameImage::Shake(int32_t i) {
  if (!Valid(i)) return;
  shake_[i] = true;
  shake_time_[i] = 0.0f;
}

void DigGameImage::MarkFound(int32_t i) {
  if (!Valid(i)) return;
  host_.Vibrate("Hak_Image");
  found_[i] = true;
}

void DigGameImage::_ReleasePackages() {
  for (int32_t i = 0; i < kDigImageMax; ++i) {
    if (!requested_[i]) continue;
    host_.ReleasePackage(packages_[i].c_str());
    requested_[i] = false;
  }
  // The texels and containers were the packages'.
  for (Texels& t : texels_) t = Texels{};
  for (Kt2ResourceFile*& file : files_) file = nullptr;
}
