#include "app/game_input_server_mouse.h"

#include "kernel/game_server.h"
#include "media/mouse.h"
#include "media/mouse_server.h"

GameInputServerMouse::GameInputServerMouse(const KtGameServer& window)
    : window_(window), server_(KtMouseServer::GetInstance()), mouse_(std::make_unique<KtMouse>()) {
  mouse_->Enable(1);
}

GameInputServerMouse::~GameInputServerMouse() = default;

// A mouse without a slot (no server, or eight taken) reads nothing.
int32_t GameInputServerMouse::Exists() const {
  return server_ != nullptr && mouse_->server() == server_ && server_->enabled() != 0 ? 1 : 0;
}

uint32_t GameInputServerMouse::GetHeld() const { return mouse_->GetHeld(); }
// Two window frames may run between two logic frames: a click made in the
// first still counts once, and a frame without a window frame sees none.
void GameInputServerMouse::TakeFrame(int32_t fresh) {
  pressed_ = released_ = 0;
  if (fresh == 0) return;
  const KtMouse::Edges edges = mouse_->TakeEdges();
  pressed_ = edges.pressed;
  released_ = edges.released;
}

uint32_t GameInputServerMouse::GetPressed() const { return pressed_; }
uint32_t GameInputServerMouse::GetReleased() const { return released_; }
int32_t GameInputServerMouse::GetWheel() const { return mouse_->GetWheel(); }
float GameInputServerMouse::GetDeltaX() const { return mouse_->GetDeltaX(); }
float GameInputServerMouse::GetDeltaY() const { return mouse_->GetDeltaY(); }
int32_t GameInputServerMouse::GetX() const { return static_cast<int32_t>(mouse_->GetPositionX()); }
int32_t GameInputServerMouse::GetY() const { return static_cast<int32_t>(mouse_->GetPositionY()); }

void GameInputServerMouse::SetDrawCursor(int32_t draw) {
  const uint32_t option = mouse_->GetOption();
  mouse_->SetOption(draw != 0 ? option | 1u : option & ~1u);
}

GameInputRect GameInputServerMouse::GetClientRect() const {
  const platform::Rect client = window_.GetClientRect();
  return {0, 0, client.Width(), client.Height()};
}

void GameInputServerMouse::GetCursorClientPosition(int32_t* x, int32_t* y) const {
  *x = 0;
  *y = 0;
  if (server_ != nullptr) server_->GetCursorClientPosition(x, y);
}

void GameInputServerMouse::SetCursorPosition(int32_t x, int32_t y) {
  if (server_ != nullptr) server_->SetCursorPosition(x, y);
}

void GameInputServerMouse::SetCursorVisible(int32_t visible) {
  if (server_ == nullptr) return;
  server_->SetCursorVisible(visible);
  server_->SetRelativeMode(visible != 0 ? 0 : 1);
}
