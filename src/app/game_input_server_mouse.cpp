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

// Two window frames may run between two logic frames: a click made in the
// first still counts once, and a frame without a window frame sees none.
void GameInputServerMouse::TakeFrame(int32_t fresh) { frame_ = mouse_->TakeFrame(fresh != 0); }

uint32_t GameInputServerMouse::GetHeld() const { return frame_.state.held; }
uint32_t GameInputServerMouse::GetPressed() const { return frame_.edges.pressed; }
uint32_t GameInputServerMouse::GetReleased() const { return frame_.edges.released; }
int32_t GameInputServerMouse::GetWheel() const { return frame_.state.wheel; }
float GameInputServerMouse::GetDeltaX() const { return frame_.state.delta_x; }
float GameInputServerMouse::GetDeltaY() const { return frame_.state.delta_y; }
int32_t GameInputServerMouse::GetX() const { return static_cast<int32_t>(frame_.state.x); }
int32_t GameInputServerMouse::GetY() const { return static_cast<int32_t>(frame_.state.y); }

int32_t GameInputServerMouse::GetAreaWidth() const { return server_ != nullptr ? server_->area_width() : 1920; }
int32_t GameInputServerMouse::GetAreaHeight() const { return server_ != nullptr ? server_->area_height() : 1080; }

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
  if (server_ == nullptr) return;
  server_->SetCursorPosition(x, y);
  // The mouse took the position at once; so does this frame's copy.
  const KtMouse::State now = mouse_->GetState();
  frame_.state.x = now.x;
  frame_.state.y = now.y;
  frame_.state.delta_x = frame_.state.delta_y = 0.0f;
}

// The hidden cursor is relative mode's: the platform holds it in the window.
int32_t GameInputServerMouse::IsCursorHeld() const {
  return server_ != nullptr && server_->relative_mode() != 0 ? 1 : 0;
}

void GameInputServerMouse::SetCursorVisible(int32_t visible) {
  if (server_ == nullptr) return;
  server_->SetCursorVisible(visible);
  server_->SetRelativeMode(visible != 0 ? 0 : 1);
}
