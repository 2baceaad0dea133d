#include "kernel/task_server.h"

#include "kernel/engine_services.h"
#include "kernel/task.h"

namespace {

void UpdateFileServer() { KtGetFileService().UpdateFileServer(); }

void SetReleaseMode(int32_t mode) { KtGetVideoResourceService().SetReleaseMode(mode); }

}  // namespace

KtTaskServer::~KtTaskServer() {
  KtTask* task = first_task_;
  while (task != nullptr) {
    KtTask* next = task->next_;
    task->DestroyNow();
    task = next;
  }
  first_task_ = nullptr;
}

template <class Walk>
void KtTaskServer::_Dispatch(int32_t phase, Walk walk) {
  if (first_task_ == nullptr) return;
  UpdateFileServer();
  current_phase_ = phase;
  walk(first_task_);
  current_phase_ = 0;
}

void KtTaskServer::RunPhase1(int32_t pass) {
  _Dispatch(1, [pass](KtTask* first) { KtTaskWalkPhase(first, 1, pass); });
}
void KtTaskServer::RunPhase1() {
  _Dispatch(1, [](KtTask* first) { KtTaskWalkPhase(first, 1); });
}
void KtTaskServer::RunPhase2(int32_t pass) {
  _Dispatch(2, [pass](KtTask* first) { KtTaskWalkPhase(first, 2, pass); });
}
void KtTaskServer::RunPhase2() {
  _Dispatch(2, [](KtTask* first) { KtTaskWalkPhase(first, 2); });
}
void KtTaskServer::RunPhase3(int32_t pass) {
  _Dispatch(3, [pass](KtTask* first) { KtTaskWalkPhase(first, 3, pass); });
}
void KtTaskServer::RunPhase3() {
  _Dispatch(3, [](KtTask* first) { KtTaskWalkPhase(first, 3); });
}
void KtTaskServer::RunPhase4(int32_t pass) {
  _Dispatch(4, [pass](KtTask* first) { KtTaskWalkPhase(first, 4, pass); });
}
void KtTaskServer::RunPhase4() {
  _Dispatch(4, [](KtTask* first) { KtTaskWalkPhase(first, 4); });
}

void KtTaskServer::DeleteDeadTasks() {
  if (first_task_ == nullptr) return;
  // Tasks die two passes before their deletion, so no recorded frame still
  // uses what they release: the video resource manager releases it at once.
  SetReleaseMode(2);
  UpdateFileServer();
  current_phase_ = 5;
  KtTaskDeleteWalk(first_task_, false);
  current_phase_ = 0;
  SetReleaseMode(0);
}

void KtTaskServer::KillAll() {
  for (KtTask* task = first_task_; task != nullptr; task = task->next_) task->Kill();
}

int32_t KtTaskGetCurrentPhase() {
  KtTaskServer* server = KtTaskServer::GetInstance();
  return server != nullptr ? server->GetCurrentPhase() : 0;
}

KtTask* KtTaskGetFirstTask() {
  KtTaskServer* server = KtTaskServer::GetInstance();
  return server != nullptr ? server->GetFirstTask() : nullptr;
}

KtTask* KtTaskFindBySerial(int32_t serial_id, KtTask* task) {
  if (task != nullptr) return task->FindBySerial(serial_id);
  KtTask* top = KtTaskGetFirstTask();
  for (; top != nullptr; top = top->GetNext())
    if (KtTask* found = top->FindBySerial(serial_id)) return found;
  return nullptr;
}

KtTask* KtTaskFindLiveBySerial(int32_t serial_id, KtTask* task) {
  if (task != nullptr) return task->FindLiveBySerial(serial_id);
  KtTask* top = KtTaskGetFirstTask();
  for (; top != nullptr; top = top->GetNext())
    if (KtTask* found = top->FindLiveBySerial(serial_id)) return found;
  return nullptr;
}
