#include "kernel/task.h"

#include "kernel/engine_services.h"
#include "kernel/task_server.h"

KtTask::KtTask(KtTask* parent, const char* name) : parent_(parent), name_(name) {
  KtTaskServer* server = KtTaskServer::GetInstance();
  serial_id_ = server != nullptr ? server->NextSerial() : 0;
  if (parent == nullptr) return;
  if (parent->first_child_ == nullptr) {
    parent->first_child_ = this;
    previous_ = parent;
    return;
  }
  KtTask* last = parent->first_child_;
  while (last->next_ != nullptr) last = last->next_;
  last->next_ = this;
  previous_ = last;
}

KtTask::KtTask(KtTaskServer* server, const char* name) : name_(name) {
  if (server == nullptr) return;
  serial_id_ = server->NextSerial();
  if (server->first_task_ == nullptr) {
    server->first_task_ = this;
    return;
  }
  KtTask* last = server->first_task_;
  while (last->next_ != nullptr) last = last->next_;
  last->next_ = this;
  previous_ = last;
}

KtTask::~KtTask() {
  if (previous_ == nullptr) {
    // The first top-level task (or one that was never linked anywhere).
    KtTaskServer* server = KtTaskServer::GetInstance();
    if (parent_ == nullptr && server != nullptr && server->first_task_ == this) server->first_task_ = next_;
  } else if (previous_ == parent_) {
    parent_->first_child_ = next_;
  } else {
    previous_->next_ = next_;
  }
  if (next_ != nullptr) next_->previous_ = previous_;
}

void KtTask::Release() { delete this; }

// Hooks a class does not replace mark themselves, so the walk stops calling them.
void KtTask::PrePhase1(int32_t) { skip_ |= 0x100; }
void KtTask::PrePhase1() { skip_ |= 0x1; }
void KtTask::PostPhase1(int32_t) { skip_ |= 0x200; }
void KtTask::PostPhase1() { skip_ |= 0x2; }
void KtTask::PrePhase2(int32_t) { skip_ |= 0x400; }
void KtTask::PrePhase2() { skip_ |= 0x4; }
void KtTask::PostPhase2(int32_t) { skip_ |= 0x800; }
void KtTask::PostPhase2() { skip_ |= 0x8; }
void KtTask::PrePhase3(int32_t) { skip_ |= 0x1000; }
void KtTask::PrePhase3() { skip_ |= 0x10; }
void KtTask::PostPhase3(int32_t) { skip_ |= 0x2000; }
void KtTask::PostPhase3() { skip_ |= 0x20; }
void KtTask::PrePhase4(int32_t) { skip_ |= 0x4000; }
void KtTask::PrePhase4() { skip_ |= 0x40; }
void KtTask::PostPhase4(int32_t) { skip_ |= 0x8000; }
void KtTask::PostPhase4() { skip_ |= 0x80; }
bool KtTask::CanDelete() { return death_counter_ >= 2; }
void KtTask::PrePhase5(int32_t) { skip_ |= 0x1000000; }
void KtTask::PrePhase5() { skip_ |= 0x10000; }
void KtTask::PostPhase5(int32_t) { skip_ |= 0x2000000; }
void KtTask::PostPhase5() { skip_ |= 0x20000; }
void KtTask::PrePhase6(int32_t) { skip_ |= 0x4000000; }
void KtTask::PrePhase6() { skip_ |= 0x40000; }
void KtTask::PostPhase6(int32_t) { skip_ |= 0x8000000; }
void KtTask::PostPhase6() { skip_ |= 0x80000; }
void KtTask::PrePhase7(int32_t) { skip_ |= 0x10000000; }
void KtTask::PrePhase7() { skip_ |= 0x100000; }
void KtTask::PostPhase7(int32_t) { skip_ |= 0x20000000; }
void KtTask::PostPhase7() { skip_ |= 0x200000; }
void KtTask::PrePhase8(int32_t) { skip_ |= 0x40000000; }
void KtTask::PrePhase8() { skip_ |= 0x400000; }
void KtTask::PostPhase8(int32_t) { skip_ |= 0x80000000; }
void KtTask::PostPhase8() { skip_ |= 0x800000; }

void KtTask::DestroyNow() {
  state_ |= kKtTaskDead;
  DestroyChildrenNow();
  Release();
}

void KtTask::DestroyChildrenNow() {
  KtTask* child = first_child_;
  if (child == nullptr) return;
  while (child->next_ != nullptr) child = child->next_;
  while (child != nullptr) {
    KtTask* previous = child->previous_ == this ? nullptr : child->previous_;
    child->DestroyNow();
    child = previous;
  }
  first_child_ = nullptr;
}

KtTask* KtTask::FindBySerial(int32_t serial_id) {
  if (serial_id_ == serial_id) return this;
  for (KtTask* child = first_child_; child != nullptr; child = child->next_)
    if (KtTask* found = child->FindBySerial(serial_id)) return found;
  return nullptr;
}

KtTask* KtTask::FindLiveBySerial(int32_t serial_id) {
  KtTask* found = FindBySerial(serial_id);
  return found != nullptr && !found->IsDead() ? found : nullptr;
}

bool KtTask::IsSubtreeDeletable() {
  ++death_counter_;
  if (!CanDelete()) return false;
  for (KtTask* child = first_child_; child != nullptr; child = child->next_)
    if (!child->IsSubtreeDeletable()) return false;
  return true;
}

struct _ktTaskWalk {
  // One phase over a sibling list. `next` is read after each task is done, so
  // tasks appended meanwhile are visited in the same walk.
  template <uint32_t kPreBit, uint32_t kPostBit, uint32_t kHooksOff, uint32_t kChildrenOff, class Pre, class Post>
  static void Phase(KtTask* task, const Pre& pre, const Post& post) {
    for (; task != nullptr; task = task->next_) {
      if ((task->state_ & kKtTaskDead) != 0) continue;
      const uint32_t skip = task->skip_;
      if ((skip & kPreBit) == 0 && (task->state_ & (kHooksOff | kKtTaskDead)) == 0) pre(task);
      if (task->first_child_ != nullptr && (task->state_ & (kChildrenOff | kKtTaskDead)) == 0)
        Phase<kPreBit, kPostBit, kHooksOff, kChildrenOff>(task->first_child_, pre, post);
      if ((skip & kPostBit) == 0 && (task->state_ & (kHooksOff | kKtTaskDead)) == 0) post(task);
    }
  }

  // From the last sibling back to the first; a released task is never touched again.
  static void Delete(KtTask* first, bool inherited) {
    if (first == nullptr) return;
    KtTask* task = first;
    while (task->next_ != nullptr) task = task->next_;
    while (task != nullptr) {
      KtTask* previous = task->previous_ == task->parent_ ? nullptr : task->previous_;
      if (inherited || (task->state_ & kKtTaskDead) != 0) {
        Delete(task->first_child_, true);
        ++task->death_counter_;
        if (task->CanDelete()) {
          bool deletable = true;
          for (KtTask* child = task->first_child_; child != nullptr && deletable; child = child->next_)
            deletable = child->IsSubtreeDeletable();
          if (deletable) {
            task->state_ |= kKtTaskDead;
            task->DestroyChildrenNow();
            task->Release();
          }
        }
      } else {
        Delete(task->first_child_, false);
      }
      task = previous;
    }
  }
};

// Per phase: its hooks-off and children-off state bits, then the not-overridden
// bits of Pre (pass), Pre (), Post (pass), Post ().
#define KT_TASK_WALK_CASE(n, off, children_off, pre_pass_bit, pre_bit, post_pass_bit, post_bit)              \
  case n:                                                                                                    \
    if (with_pass)                                                                                           \
      _ktTaskWalk::Phase<pre_pass_bit, post_pass_bit, off, children_off>(                                    \
          first, [pass](KtTask* t) { t->PrePhase##n(pass); }, [pass](KtTask* t) { t->PostPhase##n(pass); }); \
    else                                                                                                     \
      _ktTaskWalk::Phase<pre_bit, post_bit, off, children_off>(                                              \
          first, [](KtTask* t) { t->PrePhase##n(); }, [](KtTask* t) { t->PostPhase##n(); });                 \
    break;

namespace {

void WalkPhase(KtTask* first, int32_t phase, bool with_pass, int32_t pass) {
  switch (phase) {
    KT_TASK_WALK_CASE(1, 0x1u, 0x10u, 0x100u, 0x1u, 0x200u, 0x2u)
    KT_TASK_WALK_CASE(2, 0x2u, 0x20u, 0x400u, 0x4u, 0x800u, 0x8u)
    KT_TASK_WALK_CASE(3, 0x4u, 0x40u, 0x1000u, 0x10u, 0x2000u, 0x20u)
    KT_TASK_WALK_CASE(4, 0x8u, 0x80u, 0x4000u, 0x40u, 0x8000u, 0x80u)
    KT_TASK_WALK_CASE(5, 0x4u, 0x40u, 0x1000000u, 0x10000u, 0x2000000u, 0x20000u)
    KT_TASK_WALK_CASE(6, 0x4u, 0x40u, 0x4000000u, 0x40000u, 0x8000000u, 0x80000u)
    KT_TASK_WALK_CASE(7, 0x4u, 0x40u, 0x10000000u, 0x100000u, 0x20000000u, 0x200000u)
    KT_TASK_WALK_CASE(8, 0x4u, 0x40u, 0x40000000u, 0x400000u, 0x80000000u, 0x800000u)
    default:
      break;
  }
}

}  // namespace

#undef KT_TASK_WALK_CASE

void KtTaskWalkPhase(KtTask* first, int32_t phase) { WalkPhase(first, phase, false, 0); }
void KtTaskWalkPhase(KtTask* first, int32_t phase, int32_t pass) { WalkPhase(first, phase, true, pass); }
void KtTaskDeleteWalk(KtTask* first, bool inherited) { _ktTaskWalk::Delete(first, inherited); }

KtTaskRoot::KtTaskRoot(KtTaskServer* server, const char* name, int32_t clear_color, int32_t clear_depth)
    : KtTask(server, name), clear_color_(clear_color), clear_depth_(clear_depth) {}

// A thread without a render environment has no state to push or pop and no
// targets to draw to.
KtEnv* KtTaskRoot::_PushState() {
  KtIRenderService& render = KtGetRenderService();
  KtEnv* env = render.CurrentEnv();
  if (env != nullptr) render.PushState(env);
  return env;
}

void KtTaskRoot::_PopState() {
  KtIRenderService& render = KtGetRenderService();
  KtEnv* env = render.CurrentEnv();
  if (env != nullptr) render.PopState(env);
}

void KtTaskRoot::PrePhase3() {
  KtEnv* env = _PushState();
  if (enabled_ != 0) DrawPhase3(env);
}
void KtTaskRoot::PrePhase5() {
  KtEnv* env = _PushState();
  if (enabled_ != 0) DrawPhase5(env);
}
void KtTaskRoot::PrePhase6() {
  KtEnv* env = _PushState();
  if (enabled_ != 0) DrawPhase6(env);
}
void KtTaskRoot::PrePhase7() {
  KtEnv* env = _PushState();
  if (enabled_ != 0) DrawPhase7(env);
}
void KtTaskRoot::PrePhase8() {
  KtEnv* env = _PushState();
  if (enabled_ != 0) DrawPhase8(env);
}
void KtTaskRoot::PostPhase3() { _PopState(); }
void KtTaskRoot::PostPhase5() { _PopState(); }
void KtTaskRoot::PostPhase6() { _PopState(); }
void KtTaskRoot::PostPhase7() { _PopState(); }
void KtTaskRoot::PostPhase8() { _PopState(); }

void KtTaskRoot::DrawPhase5(KtEnv*) {}
void KtTaskRoot::DrawPhase6(KtEnv*) {}
void KtTaskRoot::DrawPhase7(KtEnv*) {}
void KtTaskRoot::DrawPhase8(KtEnv*) {}

void KtTaskRoot::DrawPhase3(KtEnv* env) {
  if (env != nullptr) KtGetRenderService().DrawRootPhase3(env, clear_color_, clear_depth_);
}
