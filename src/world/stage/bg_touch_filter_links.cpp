#include "world/stage/bg_touch_filter_links.h"

#include <new>
#include <utility>

#include "shell/game_server.h"
#include "shell/render_command_queue.h"
#include "world/stage/bg_model.h"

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

const uint8_t* BgTouchFilterLinks::StepBlock(size_t* size) {
  static const uint8_t kBlock[5] = {1, 0, 66, 0, 0};
  *size = sizeof(kBlock);
  return kBlock;
}

void BgTouchFilterLinks::SetPostprocessStep(int32_t on) {
  if (server_ == nullptr) return;
  size_t size = 0;
  const uint8_t* block = StepBlock(&size);
  for (int32_t view = 0; view < kStepViews; ++view)
    server_->SetViewPostprocess(view, kStepPriority, on != 0 ? block : nullptr, on != 0 ? size : 0, 1.0f);
}
