#include "world/bg_touch_filter_links.h"

#include <new>
#include <utility>

#include "shell/render_command_queue.h"
#include "world/bg_model.h"

namespace {

void RunWork(void* payload) {
  auto* work = static_cast<std::function<void()>*>(payload);
  (*work)();
  delete work;
}

}  // namespace

void BgTouchFilterLinks::PostToWindowThread(std::function<void()> work) {
  auto* held = new (std::nothrow) std::function<void()>(std::move(work));
  if (held == nullptr) return;
  // Refused only while quitting: the switch no longer matters then.
  if (!queue_.Post(&RunWork, held, 0)) delete held;
}

bool BgTouchFilterLinks::HasStageModel() const { return BgModel::Peek() != nullptr; }

void BgTouchFilterLinks::SetStageFilter(const TouchFilterModelFields& fields) {
  if (BgModel* stage = BgModel::Peek()) stage->SetTouchFilter(fields);
}

void BgTouchFilterLinks::ClearStageFilterFlag() {
  if (BgModel* stage = BgModel::Peek()) stage->ClearTouchFilterFlag();
}
