#include "shell/frame_draw_lists.h"

#include "kernel/log.h"

FrameDrawLists& FrameDrawLists::Instance() {
  static FrameDrawLists lists;
  return lists;
}

FrameDrawLists::FrameDrawLists() {
  for (int32_t& role : roles_) role = -1;
}

int32_t FrameDrawLists::role(Role which) const {
  std::lock_guard<std::mutex> guard(lock_);
  return roles_[which];
}

int32_t FrameDrawLists::_BuildingList() {
  if (roles_[kBuilding] >= 0) return roles_[kBuilding];
  bool held[kListCount] = {};
  {
    std::lock_guard<std::mutex> guard(lock_);
    for (int32_t index : roles_)
      if (index >= 0) held[index] = true;
  }
  for (int32_t list = 0; list < kListCount; ++list) {
    if (held[list]) continue;
    counts_[list] = 0;
    roles_[kBuilding] = list;
    return list;
  }
  return -1;  // not reached: five roles, five lists, and this role is free
}

int32_t FrameDrawLists::AddFrameDrawCall(Function function, void* data) {
  const int32_t list = _BuildingList();
  if (list < 0) return -1;
  if (counts_[list] >= kEntryCount) {
    if (refused_++ == 0) KtLog(KtLogLevel::kWarning, "frame draw list: more than %d calls in one frame", kEntryCount);
    return -1;
  }
  entries_[list][counts_[list]++] = Entry{0, function, data};
  return list;
}

int32_t FrameDrawLists::RegisterFrameDrawCall(int32_t* result, Function function, void* data) {
  // The readable role changes only on this thread, so it is read without the lock.
  const int32_t readable = roles_[kReadable];
  if (readable >= 0) {
    for (int32_t i = 0; i < counts_[readable]; ++i) {
      Entry& entry = entries_[readable][i];
      if (entry.function != function || entry.data != data || function == nullptr) continue;
      entry.function = nullptr;
      entry.data = nullptr;
      if (result != nullptr) *result = entry.result;
      return 1;
    }
  }
  AddFrameDrawCall(function, data);
  return 0;
}

void FrameDrawLists::DropReadable() {
  std::lock_guard<std::mutex> guard(lock_);
  roles_[kReadable] = -1;
}

void FrameDrawLists::Publish() {
  std::lock_guard<std::mutex> guard(lock_);
  // A list still published (no window frame began since) is replaced: its calls never run.
  roles_[kPublished] = roles_[kBuilding];
  roles_[kBuilding] = -1;
}

void FrameDrawLists::TakeExecuted() {
  std::lock_guard<std::mutex> guard(lock_);
  roles_[kReadable] = roles_[kExecuted];
  roles_[kExecuted] = -1;
}

void FrameDrawLists::BeginExecute() {
  std::lock_guard<std::mutex> guard(lock_);
  roles_[kExecuting] = roles_[kPublished];
  roles_[kPublished] = -1;
}

int32_t FrameDrawLists::ExecuteAndFinish() {
  int32_t executing;
  {
    std::lock_guard<std::mutex> guard(lock_);
    executing = roles_[kExecuting];
  }
  if (executing < 0) return 0;
  int32_t ran = 0;
  for (int32_t i = 0; i < counts_[executing]; ++i) {
    Entry& entry = entries_[executing][i];
    if (entry.function == nullptr) continue;
    entry.result = entry.function(entry.data);
    ++ran;
  }
  std::lock_guard<std::mutex> guard(lock_);
  roles_[kExecuted] = executing;
  roles_[kExecuting] = -1;
  return ran;
}

int32_t RegisterFrameDrawCall(int32_t* result, FrameDrawLists::Function function, void* data) {
  return FrameDrawLists::Instance().RegisterFrameDrawCall(result, function, data);
}

int32_t AddFrameDrawCall(FrameDrawLists::Function function, void* data) {
  return FrameDrawLists::Instance().AddFrameDrawCall(function, data);
}

void ResetFrameDrawList() { FrameDrawLists::Instance().ResetFrameDrawList(); }
