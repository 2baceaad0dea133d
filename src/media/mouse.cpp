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
  FilterInput(&buttons, &x, &y, &wheel);
  std::lock_guard<std::mutex> hold(lock_);
  const uint32_t previous = state_.held;
  const float old_x = state_.x, old_y = state_.y;
  float new_x = absolute ? x : old_x + x;
  float new_y = absolute ? y : old_y + y;
  _Limit(&new_x, &new_y);
  state_.held = buttons;
  state_.pressed = buttons & ~previous;
  state_.released = previous & ~buttons;
  state_.wheel = wheel;
  state_.x = new_x;
  state_.y = new_y;
  // Relative motion is the mouse's own, even where the held position stops at an edge.
  state_.delta_x = absolute ? new_x - old_x : x;
  state_.delta_y = absolute ? new_y - old_y : y;
  pending_.pressed |= state_.pressed;
  pending_.released |= state_.released;
}

void KtMouse::SetPosition(float x, float y) {
  std::lock_guard<std::mutex> hold(lock_);
  _Limit(&x, &y);
  state_.x = x;
  state_.y = y;
  state_.delta_x = 0.0f;
  state_.delta_y = 0.0f;
}

KtMouse::Edges KtMouse::TakeEdges() {
  std::lock_guard<std::mutex> hold(lock_);
  const Edges edges = pending_;
  pending_ = Edges{};
  return edges;
}

KtMouse::Frame KtMouse::TakeFrame(bool edges) {
  std::lock_guard<std::mutex> hold(lock_);
  Frame frame{state_, Edges{}};
  if (edges) {
    frame.edges = pending_;
    pending_ = Edges{};
  }
  return frame;
}
