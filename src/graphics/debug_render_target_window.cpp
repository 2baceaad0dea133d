#include "graphics/debug_render_target_window.h"

#include <new>

#include "graphics/render_target.h"
#include "kernel/debug/debug_window.h"

Kt2DebugRenderTargetWindow::Kt2DebugRenderTargetWindow(const char* title) : Kt2DebugTextureWindow(title) {
  // Without a selector the window still works; it only has nothing to show the choice in.
  selector_ = new (std::nothrow) KtDebugWindowWidgetSelector("RenderTarget", 1, 1, KtRenderTarget::GetCount());
}

Kt2DebugRenderTargetWindow::~Kt2DebugRenderTargetWindow() { delete selector_; }

void Kt2DebugRenderTargetWindow::SetTarget(int32_t index) {
  selected_ = index;
  if (selector_ != nullptr) selector_->Set(index + 1);
}

KtRenderTarget* Kt2DebugRenderTargetWindow::GetSelectedTarget() const {
  if (selected_ < 0) return nullptr;
  KtRenderTarget* target = KtRenderTarget::GetFirst();
  for (int32_t i = 0; i < selected_ && target != nullptr; ++i) target = target->GetNext();
  return target;
}

void Kt2DebugRenderTargetWindow::OnWheel(int32_t notches) {
  const int32_t count = KtRenderTarget::GetCount();
  if (count <= 0) return;
  int32_t index = (selected_ - notches) % count;
  if (index < 0) index += count;
  SetTarget(index);
}

KtD3DResourceTexture2D* Kt2DebugRenderTargetWindow::_ShownTexture() const {
  KtRenderTarget* target = GetSelectedTarget();
  if (target == nullptr || target->IsDepth()) return nullptr;
  return target->GetTextureWrapper();
}
