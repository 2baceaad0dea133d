#include "media/mouse_server.h"

#include "media/media_install.h"
#include "media/mouse.h"
#include "platform/input_device.h"

KtMouseServer::KtMouseServer() = default;

KtMouseServer::~KtMouseServer() {
  for (std::atomic<KtMouse*>& slot : mice_)
    if (KtMouse* mouse = slot.exchange(nullptr)) mouse->_Detach();
  KtEngineServers& servers = KtGetEngineServers();
  if (servers.mouse == this) servers.mouse = nullptr;
}

bool KtMouseServer::_Add(KtMouse* mouse) {
  for (std::atomic<KtMouse*>& slot : mice_) {
    KtMouse* empty = nullptr;
    if (slot.compare_exchange_strong(empty, mouse)) return true;
  }
  return false;
}

void KtMouseServer::_Remove(KtMouse* mouse) {
  for (std::atomic<KtMouse*>& slot : mice_) {
    KtMouse* expected = mouse;
    slot.compare_exchange_strong(expected, nullptr);
  }
}

void KtMouseServer::_ToRender(int32_t x, int32_t y, float* render_x, float* render_y) const {
  const int32_t width = client_width_.load(std::memory_order_relaxed);
  const int32_t height = client_height_.load(std::memory_order_relaxed);
  // An unknown client size means the device speaks render pixels already.
  *render_x = width > 0 ? float(x) * float(area_width()) / float(width) : float(x);
  *render_y = height > 0 ? float(y) * float(area_height()) / float(height) : float(y);
}

void KtMouseServer::Update() {
  if (!enabled_) return;
  platform::MouseReading reading;
  platform::InputDevice* device = KtMediaGetInputDevice();
  if (device != nullptr && device->InputFollowsLogicFrames()) return;
  const bool read = device != nullptr && device->PollMouse(&reading);
  _Apply(device != nullptr, read, reading);
}

void KtMouseServer::UpdateLogicFrame() {
  if (!enabled_) return;
  platform::MouseReading reading;
  platform::InputDevice* device = KtMediaGetInputDevice();
  if (device == nullptr || !device->InputFollowsLogicFrames()) return;
  _Apply(true, device->PollLogicFrameMouse(&reading), reading);
}

void KtMouseServer::_Apply(bool have_device, bool read, const platform::MouseReading& reading) {
  const uint32_t previous = buttons();
  previous_buttons_.store(previous, std::memory_order_relaxed);
  uint32_t buttons = 0;
  int32_t wheel = 0;
  if (read) {
    if (active()) {
      buttons = reading.buttons & 0x1F;
      wheel = reading.wheel / 120;
    }
    client_x_.store(reading.x, std::memory_order_relaxed);
    client_y_.store(reading.y, std::memory_order_relaxed);
    client_width_.store(reading.client_width, std::memory_order_relaxed);
    client_height_.store(reading.client_height, std::memory_order_relaxed);
  } else if (have_device) {
    buttons = previous;  // a failed read keeps the buttons and the position
  }
  buttons_.store(buttons, std::memory_order_relaxed);
  wheel_.store(wheel, std::memory_order_relaxed);
  float x = 0.0f, y = 0.0f;
  _ToRender(client_x_.load(std::memory_order_relaxed), client_y_.load(std::memory_order_relaxed), &x, &y);
  x_.store(int32_t(x), std::memory_order_relaxed);
  y_.store(int32_t(y), std::memory_order_relaxed);
  // A cursor put somewhere (a script pointing) takes its place in either mode.
  const bool relative = relative_mode() != 0 && !(read && reading.placed);
  float motion_x = 0.0f, motion_y = 0.0f;
  if (relative) {
    // The motion scales as the position does: client pixels to render pixels.
    const int32_t width = reading.client_width, height = reading.client_height;
    motion_x = width > 0 ? float(reading.motion_x) * float(area_width()) / float(width) : float(reading.motion_x);
    motion_y = height > 0 ? float(reading.motion_y) * float(area_height()) / float(height) : float(reading.motion_y);
  }
  for (std::atomic<KtMouse*>& slot : mice_) {
    KtMouse* mouse = slot.load(std::memory_order_acquire);
    if (mouse == nullptr) continue;
    if (relative) {
      mouse->Update(buttons, motion_x, motion_y, wheel, 0);
    } else {
      mouse->Update(buttons, x, y, wheel, 1);
    }
  }
}

void KtMouseServer::SetCursorPosition(int32_t x, int32_t y) {
  if (platform::InputDevice* device = KtMediaGetInputDevice()) device->SetCursorPosition(x, y);
  client_x_.store(x, std::memory_order_relaxed);
  client_y_.store(y, std::memory_order_relaxed);
  float render_x = 0.0f, render_y = 0.0f;
  _ToRender(x, y, &render_x, &render_y);
  for (std::atomic<KtMouse*>& slot : mice_)
    if (KtMouse* mouse = slot.load(std::memory_order_acquire)) mouse->SetPosition(render_x, render_y);
}

void KtMouseServer::GetCursorClientPosition(int32_t* x, int32_t* y) const {
  if (x != nullptr) *x = client_x_.load(std::memory_order_relaxed);
  if (y != nullptr) *y = client_y_.load(std::memory_order_relaxed);
}

void KtMouseServer::SetCursorVisible(int32_t visible) {
  if (platform::InputDevice* device = KtMediaGetInputDevice()) device->SetCursorVisible(visible != 0);
}

void KtMouseServer::SetRelativeMode(int32_t on) {
  relative_mode_.store(on != 0, std::memory_order_relaxed);
  if (platform::InputDevice* device = KtMediaGetInputDevice()) device->SetRelativeMouseMode(on != 0);
}
