#include "bonus/framework/rsc_root_task.h"

#include <new>
#include <utility>

#include "bonus/framework/rsc_save_data.h"
#include "bonus/framework/rsc_std_allocator.h"
#include "kernel/log.h"

RscRootTask::RscRootTask(RscTaskFactory factory) : factory_(std::move(factory)) {}

RscRootTask::~RscRootTask() {
  const std::lock_guard<std::mutex> hold(lock_);
  main_task_.reset();
}

void RscRootTask::_SaveDataFree::operator()(RscSaveData* save_data) const {
  rsc_std_allocator<RscSaveData>().deallocate(save_data, 1);
}

void RscRootTask::Step() {
  const std::lock_guard<std::mutex> hold(lock_);
  if (!set_up_) {
    set_up_ = true;
    if (RscSaveData* block = rsc_std_allocator<RscSaveData>().allocate(1)) {
      save_data_.reset(new (block) RscSaveData);
      save_data_->LoadFromSaveImage();
    } else {
      KtLog(KtLogLevel::kError, "RscRootTask: no room for the bonus save data");
    }
  }
  if (main_task_ == nullptr && !no_main_task_) {
    main_task_ = factory_();
    // Nothing would ever finish the mode: it ends instead of hanging.
    no_main_task_ = main_task_ == nullptr;
    if (no_main_task_) KtLog(KtLogLevel::kError, "RscRootTask: the factory made no main task; the mode ends");
  }
  if (main_task_ != nullptr) main_task_->Step();
}

void RscRootTask::Update() {
  const std::lock_guard<std::mutex> hold(lock_);
  if (main_task_ != nullptr) main_task_->Update();
}

void RscRootTask::PostUpdate() {
  const std::lock_guard<std::mutex> hold(lock_);
  if (main_task_ != nullptr) main_task_->PostUpdate();
}

void RscRootTask::Draw() {
  const std::lock_guard<std::mutex> hold(lock_);
  if (main_task_ != nullptr) main_task_->Draw();
}

int32_t RscRootTask::IsFinished() const {
  const std::lock_guard<std::mutex> hold(lock_);
  if (no_main_task_) return 1;
  return main_task_ != nullptr ? main_task_->IsFinished() : 0;
}

bool RscRootTask::IsSetUp() const {
  const std::lock_guard<std::mutex> hold(lock_);
  return set_up_;
}

bool RscRootTask::HasMainTask() const {
  const std::lock_guard<std::mutex> hold(lock_);
  return main_task_ != nullptr;
}
