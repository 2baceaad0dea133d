#include "media/mouse.h"

#include <algorithm>

#include "media/mouse_server.h"

KtMouse::KtMouse() {
  if (KtMouseServer* server = KtMouseServer::GetInstance(); server != nullptr && server->_Add(this)) server_ = server;
}

KtMouse::~KtMouse() {
  if (server_ != nullptr) server_->_Remove(this);
}

void KtMouse::_Limit(float* x, float* y) const {
  // Without a server the area is the engine's default render size.
  const float width = server_ != nullptr ? float(server_->area_width()) : 1920.0f;
  const float height = server_ != nullptr ? float(server_->area_height()) : 1080.0f;
  *x = std::max(margin_x_, std::min(*x, width - margin_x_ - 1.0f));
  *y = std::max(margin_y_, std::min(*y, height - margin_y_ - 1.0f));
}

void KtMouse::Update(uint32_t buttons, float x, float y, int32_t wheel, int32_t absolute) {
  const uint32_t previous = Get(held_);
  previous_.store(previous, std::memory_order_relaxed);
  FilterInput(&buttons, &x, &y, &wheel);
  held_.store(buttons, std::memory_order_relaxed);
  wheel_.store(wheel, std::memory_order_relaxed);
  const float old_x = GetPositionX(), old_y = GetPositionY();
  float new_x = absolute ? x : old_x + x;
  float new_y = absolute ? y : old_y + y;
  _Limit(&new_x, &new_y);
  x_.store(new_x, std::memory_order_relaxed);
  y_.store(new_y, std::memory_order_relaxed);
  // Relative motion is the mouse's own, even where the held position stops at an edge.
  delta_x_.store(absolute ? new_x - old_x : x, std::memory_order_relaxed);
  delta_y_.store(absolute ? new_y - old_y : y, std::memory_order_relaxed);
  pressed_.store(buttons & ~previous, std::memory_order_relaxed);
  released_.store(previous & ~buttons, std::memory_order_relaxed);
  pending_pressed_.fetch_or(buttons & ~previous, std::memory_order_release);
  pending_released_.fetch_or(previous & ~buttons, std::memory_order_release);
}

void KtMouse::SetPosition(float x, float y) {
  _Limit(&x, &y);
  x_.store(x, std::memory_order_relaxed);
  y_.store(y, std::memory_order_relaxed);
  delta_x_.store(0.0f, std::memory_order_relaxed);
  delta_y_.store(0.0f, std::memory_order_relaxed);
}
