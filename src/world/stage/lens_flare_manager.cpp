#include "world/stage/lens_flare_manager.h"

#include <algorithm>
#include <cstdio>

#include "kernel/log.h"
#include "world/stage/world_trace.h"

namespace {

// The window thread's list of tasks with sprites, stepped once a frame.
std::vector<LensFlareTask*>& WindowTasks() {
  static std::vector<LensFlareTask*> tasks;
  return tasks;
}

}  // namespace

// ---- LensFlareTask (window thread) ----

void LensFlareTask::CreateSprites(LensFlareLinks& links, std::shared_ptr<const LensFlareSpriteSource> source) {
  source_ = std::move(source);
  if (source_ == nullptr) return;
  layout_ = LayOutLensFlare(source_->parts, source_->textures, source_->texture_width, source_->texture_height, 0.0f,
                            0.0f, 0.0f, 0.0f, 0, constants_);
  links.CreateSprites(view_index_, *source_, layout_, &slots_);
  has_sprites_ = true;
  WindowTasks().push_back(this);
}

void LensFlareTask::SetParameters(int32_t on, float alpha, const KtVector& position, float size) {
  on_ = on;
  alpha_ = alpha;
  position_ = position;
  size_ = size;
}

void LensFlareTask::ReleaseSprites(LensFlareLinks& links) {
  if (has_sprites_) links.ReleaseSprites(view_index_, &slots_);
  has_sprites_ = false;
  layout_ = LensFlareLayout{};
}

void LensFlareTask::Step(LensFlareLinks& links) {
  if (IsDone()) return;
  if (IsKillRequested()) {
    ReleaseSprites(links);
    MarkDone();
    return;
  }
  if (view_index_ >= links.GetViewCount() || source_ == nullptr) return;
  const KtVector s = links.ProjectToVirtualScreen(view_index_, position_);
  flare_->MarkSeen();
  layout_ = LayOutLensFlare(source_->parts, source_->textures, source_->texture_width, source_->texture_height, s.x,
                            s.y, s.z, alpha_, on_, constants_);
  links.ShowSprites(view_index_, layout_, slots_);
}

void LensFlareManager::StepTasks(LensFlareLinks& links) {
  // A step may not change the list (kills only mark), so a plain walk holds.
  for (LensFlareTask* task : WindowTasks()) task->Step(links);
}

// ---- LensFlare (logic thread) ----

LensFlare::~LensFlare() { _DeleteTasks(); }

void LensFlare::SetRecord(const LensFlareStageRecord& record) {
  id_ = record.id;
  position_ = record.position;
  size_ = record.size;
  enabled_ = 1;
}

void LensFlare::Request(int32_t number) {
  if (number == number_) return;
  number_ = number;
  state_ = kLoading;
  seen_.store(false, std::memory_order_relaxed);
  std::snprintf(package_name_, sizeof(package_name_), "screen_effect/lensflare%02d.ktc", number);
  if (!links_->IsPackageRequested(package_name_)) links_->RequestPackage(package_name_);
}

void LensFlare::Update() {
  if (number_ == -1) return;
  if (removal_requested_ != 0) {
    if (removal_finished_ == 0) {
      int32_t gone = 0;
      for (LensFlareTask* task : tasks_) gone += task == nullptr || task->IsDone() ? 1 : 0;
      if (gone == kViews) removal_finished_ = 1;
    }
    return;
  }
  _LoadStep();
  _FadeStep();
}

void LensFlare::_LoadStep() {
  if (state_ != kLoading) return;
  if (!links_->IsPackageRequested(package_name_)) {
    links_->RequestPackage(package_name_);
    return;
  }
  if (!links_->IsPackageLoaded(package_name_)) return;
  LensFlarePackageFiles files;
  LensFlareTables tables;
  std::string error;
  std::vector<std::string> skipped;
  if (!links_->ReadPackage(package_name_, &files)) {
    error = "no files";
  } else if (!ReadLensFlareTables(files.parts.data(), files.parts.size(), files.texture.data(), files.texture.size(),
                                  true, &tables, &error, &skipped)) {
  } else {
    error.clear();
  }
  for (const std::string& line : skipped) KtLog(KtLogLevel::kWarning, "lens flare %s: %s", package_name_, line.c_str());
  if (!error.empty()) {
    // A flare without its tables draws nothing, but it still lives and goes
    // like the others (its tasks are made without sprites).
    KtLog(KtLogLevel::kWarning, "lens flare %s: %s; no parts drawn", package_name_, error.c_str());
    tables = LensFlareTables{};
  }
  parts_texture_ = files.parts_texture;
  sun_texture_ = files.sun_texture;
  parts_ = tables.parts;
  texture_rects_ = tables.textures;
  auto source = std::make_shared<LensFlareSpriteSource>();
  source->texture = parts_texture_;
  source->texture_width = files.parts_texture_width;
  source->texture_height = files.parts_texture_height;
  source->parts = parts_;
  source->textures = texture_rects_;
  LensFlareLinks* links = links_;
  for (int32_t view = 0; view < kViews; ++view) {
    tasks_[view] = new LensFlareTask(this, view);
    LensFlareTask* task = tasks_[view];
    links->PostToWindow([links, task, source] { task->CreateSprites(*links, source); });
  }
  state_ = kFadingOut;
  if (IsWorldTraced()) TraceWorld("lens flare: %s id %d, %zu parts", package_name_, id_, parts_.size());
}

void LensFlare::_FadeStep() {
  if (state_ < kFadingIn) return;
  if (!seen_.load(std::memory_order_acquire)) state_ = kFadingOut;
  else if (state_ == kFadingOut) state_ = kFadingIn;
  if (state_ == kFadingIn) {
    alpha_ = std::min(alpha_ + 0.1f, 1.0f);
    // Ten steps of 0.1 in float land just short of 1.
    if (alpha_ >= 0.999f) {
      alpha_ = 1.0f;
      state_ = kShown;
    }
  } else if (state_ == kShown) {
    alpha_ = 1.0f;
  } else if (state_ == kFadingOut) {
    alpha_ = std::max(alpha_ - 0.1f, 0.0f);
    if (alpha_ < 0.001f) alpha_ = 0.0f;
  }
  const int32_t on = visible_ != 0 && enabled_ != 0 ? 1 : 0;
  const float alpha = alpha_;
  const KtVector position = position_;
  const float size = size_;
  // A flare standing still posts nothing: the tasks keep what they took.
  if (posted_ && on == posted_on_ && alpha == posted_alpha_) return;
  posted_ = true;
  posted_on_ = on;
  posted_alpha_ = alpha;
  for (LensFlareTask* task : tasks_) {
    if (task == nullptr) continue;
    links_->PostToWindow([task, on, alpha, position, size] { task->SetParameters(on, alpha, position, size); });
  }
}

void LensFlare::Kill() {
  if (number_ == -1) return;
  removal_requested_ = 1;
  const int32_t views = links_->GetViewCount();
  for (LensFlareTask* task : tasks_) {
    if (task == nullptr) continue;
    task->RequestKill();
    // A task of a view not drawn never steps again: it has no sprites shown to drop.
    if (task->GetViewIndex() >= views) {
      task->MarkDone();
    }
  }
}

void LensFlare::_DeleteTasks() {
  for (LensFlareTask*& task : tasks_) {
    if (task == nullptr) continue;
    LensFlareTask* gone = task;
    LensFlareLinks* links = links_;
    links->PostToWindow([links, gone] {
      std::vector<LensFlareTask*>& list = WindowTasks();
      list.erase(std::remove(list.begin(), list.end(), gone), list.end());
      // A task done at once (its view not drawn) or never stepped since its
      // kill (the manager went at once) drops its sprites here.
      gone->ReleaseSprites(*links);
      delete gone;
    });
    task = nullptr;
  }
}

void LensFlare::Release(bool shared) {
  if (number_ == -1) return;
  parts_.clear();
  texture_rects_.clear();
  parts_texture_ = nullptr;
  sun_texture_ = nullptr;
  _DeleteTasks();
  if (!shared && links_->IsPackageRequested(package_name_)) links_->ReleasePackage(package_name_);
  state_ = kNone;
  number_ = -1;
}

// ---- LensFlareManager (logic thread, but for the queueing calls) ----

LensFlareManager::~LensFlareManager() {
  _KillAll();
  for (int32_t i = 0; i < kFlareCount; ++i) {
    LensFlare* flare = flares_[i];
    if (flare == nullptr) continue;
    bool shared = false;
    for (int32_t j = i + 1; j < kFlareCount; ++j)
      shared |= flares_[j] != nullptr && flares_[j]->GetNumber() == flare->GetNumber();
    flare->Release(shared);
    delete flare;
    flares_[i] = nullptr;
  }
  count_ = 0;
}

void LensFlareManager::SetupFromStage(const std::vector<LensFlareStageRecord>& records) {
  std::lock_guard<std::mutex> hold(pending_lock_);
  pending_.push_back(Pending{false, records});
}

void LensFlareManager::KillAll() {
  std::lock_guard<std::mutex> hold(pending_lock_);
  pending_.push_back(Pending{true, {}});
}

void LensFlareManager::_Setup(const std::vector<LensFlareStageRecord>& records) {
  for (const LensFlareStageRecord& record : records) {
    int32_t slot = 0;
    while (slot < kFlareCount && flares_[slot] != nullptr) ++slot;
    if (slot == kFlareCount) {
      KtLog(KtLogLevel::kInfo, "lens flare: no free slot for record %d", record.id);
      continue;
    }
    LensFlare* flare = new LensFlare(slot, links_);
    flares_[slot] = flare;
    flare->Request(record.number);
    ++count_;
    flare->SetRecord(record);
  }
}

void LensFlareManager::_KillAll() {
  for (LensFlare* flare : flares_) {
    if (flare != nullptr) flare->Kill();
  }
}

void LensFlareManager::Update() {
  std::vector<Pending> pending;
  {
    std::lock_guard<std::mutex> hold(pending_lock_);
    pending.swap(pending_);
  }
  for (const Pending& p : pending) {
    if (p.kill) _KillAll();
    else _Setup(p.records);
  }
  for (int32_t i = 0; i < kFlareCount; ++i) {
    LensFlare* flare = flares_[i];
    if (flare == nullptr) continue;
    if (!flare->IsRemovalFinished()) {
      flare->Update();
      continue;
    }
    bool shared = false;
    for (int32_t j = 0; j < kFlareCount; ++j)
      shared |= j != i && flares_[j] != nullptr && flares_[j]->GetNumber() == flare->GetNumber();
    flare->Release(shared);
    delete flare;
    flares_[i] = nullptr;
    --count_;
  }
}

void LensFlareManager::SetFlareEnabled(int32_t id, int32_t on) {
  for (LensFlare* flare : flares_) {
    if (flare != nullptr && flare->GetId() == id) flare->SetEnabled(on);
  }
}

void LensFlareManager::SetAllVisible(int32_t on) {
  for (LensFlare* flare : flares_) {
    if (flare != nullptr) flare->SetVisible(on);
  }
}

int32_t LensFlareManager::IsFlareEnabled(int32_t id) const {
  for (const LensFlare* flare : flares_) {
    if (flare != nullptr && flare->GetId() == id && flare->IsEnabled() != 0) return 1;
  }
  return 0;
}
