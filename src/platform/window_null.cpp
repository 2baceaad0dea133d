#include <algorithm>
#include <cstdio>

#include "platform/window.h"

namespace platform {
namespace {

std::string Line(const char* format, int32_t a, int32_t b) {
  char text[64];
  std::snprintf(text, sizeof(text), format, a, b);
  return text;
}

int64_t OverlapArea(const Rect& a, const Rect& b) {
  int64_t w = int64_t(std::min(a.right, b.right)) - std::max(a.left, b.left);
  int64_t h = int64_t(std::min(a.bottom, b.bottom)) - std::max(a.top, b.top);
  return (w > 0 && h > 0) ? w * h : 0;
}

}  // namespace

NullWindow::NullWindow(const WindowDesc& desc)
    : visible(desc.visible),
      title_(desc.title),
      style_(desc.style),
      x_(desc.x == kUseDefault ? 0 : desc.x),
      y_(desc.x == kUseDefault ? 0 : desc.y),
      client_width_(desc.client_width),
      client_height_(desc.client_height) {}

void NullWindow::PumpMessages() {
  // The handler may post or destroy while it runs: take one message at a time.
  while (!queue_.empty()) {
    WindowMessage message = queue_.front();
    queue_.erase(queue_.begin());
    if (handler_) handler_(message);
  }
}

void NullWindow::Destroy() {
  calls.push_back("Destroy");
  if (destroyed) return;
  destroyed = true;
  visible = false;
  Post({WindowMessageType::kDestroy});
}

Rect NullWindow::GetWindowRect() {
  if (exclusive_) return Rect{x_, y_, x_ + client_width_, y_ + client_height_};
  Rect client{0, 0, client_width_, client_height_};
  Rect frame = AdjustWindowRect(client, style_);
  return Rect{x_, y_, x_ + frame.Width(), y_ + frame.Height()};
}

Rect NullWindow::GetClientRect() { return Rect{0, 0, client_width_, client_height_}; }

void NullWindow::SetStyle(WindowStyle style) {
  calls.push_back(style == WindowStyle::kPopup ? "SetStyle popup" : "SetStyle overlapped");
  if (style == style_) return;
  style_ = style;
  _postSize();
}

void NullWindow::SetPosition(int32_t x, int32_t y) {
  calls.push_back(Line("SetPosition %d %d", x, y));
  x_ = x;
  y_ = y;
}

void NullWindow::SetClientSize(int32_t width, int32_t height) {
  calls.push_back(Line("SetClientSize %d %d", width, height));
  if (width == client_width_ && height == client_height_) return;
  client_width_ = width;
  client_height_ = height;
  _postSize();
}

Rect NullWindow::AdjustWindowRect(Rect client, WindowStyle style) {
  if (style == WindowStyle::kPopup) return client;
  return Rect{client.left - kFrame, client.top - kCaption, client.right + kFrame, client.bottom + kFrame};
}

void NullWindow::Show() {
  calls.push_back("Show");
  if (!destroyed) visible = true;
}

bool NullWindow::SetExclusiveFullScreen(bool on, int32_t output) {
  calls.push_back(Line("SetExclusiveFullScreen %d %d", on ? 1 : 0, output));
  if (on == exclusive_) return true;
  if (on) {
    if (refuse_exclusive || outputs.empty()) return false;
    if (output < 0 || output >= GetOutputCount()) output = std::max(GetContainingOutput(), 0);
    exclusive_output_ = output;
    // The system puts the window back where it was when full screen ends.
    saved_x_ = x_;
    saved_y_ = y_;
    x_ = outputs[size_t(output)].left;
    y_ = outputs[size_t(output)].top;
  } else {
    x_ = saved_x_;
    y_ = saved_y_;
  }
  exclusive_ = on;
  _postSize();
  return true;
}

Rect NullWindow::GetOutputRect(int32_t output) {
  if (output < 0 || output >= GetOutputCount()) return Rect{};
  return outputs[size_t(output)];
}

int32_t NullWindow::GetContainingOutput() {
  if (exclusive_) return exclusive_output_;
  Rect window = GetWindowRect();
  int32_t best = -1;
  int64_t best_area = 0;
  for (size_t i = 0; i < outputs.size(); ++i) {
    int64_t area = OverlapArea(window, outputs[i]);
    if (area > best_area) {
      best_area = area;
      best = int32_t(i);
    }
  }
  return best;
}

Rect NullWindow::GetVirtualScreenRect() {
  if (outputs.empty()) return Rect{};
  Rect all = outputs[0];
  for (const Rect& r : outputs) {
    all.left = std::min(all.left, r.left);
    all.top = std::min(all.top, r.top);
    all.right = std::max(all.right, r.right);
    all.bottom = std::max(all.bottom, r.bottom);
  }
  return all;
}

std::vector<DisplayMode> NullWindow::GetDisplayModes(int32_t output) {
  if (output < 0 || output >= GetOutputCount()) return {};
  if (size_t(output) < display_modes.size()) return display_modes[size_t(output)];
  const Rect& r = outputs[size_t(output)];
  return {DisplayMode{r.Width(), r.Height(), 60, 1, false}};
}

void NullWindow::SetCapture() {
  calls.push_back("SetCapture");
  captured = true;
}

void NullWindow::ReleaseCapture() {
  calls.push_back("ReleaseCapture");
  captured = false;
}

void NullWindow::GetCursorPos(int32_t* x, int32_t* y) {
  if (x) *x = cursor_x;
  if (y) *y = cursor_y;
}

void NullWindow::_postSize() {
  int32_t kind = minimized ? kSizeMinimized : kSizeRestored;
  Post({WindowMessageType::kSize, kind, minimized ? 0 : client_width_, minimized ? 0 : client_height_});
}

}  // namespace platform
