#include "adventure/adv_flash_ui.h"

#include <cstring>

#include "adventure/adv_program_layers.h"
#include "kernel/log.h"

namespace {

// False (nothing copied) when the text does not fit with its terminator.
bool CopyBounded(char* out, size_t capacity, const char* text) {
  const size_t length = std::strlen(text);
  if (length >= capacity) return false;
  std::memcpy(out, text, length + 1);
  return true;
}

}  // namespace

AdvFlashUi::AdvFlashUi() {
  std::memset(event_flashes_, 0, sizeof(event_flashes_));
  for (int32_t& slot : event_slots_) slot = -1;
}

AdvFlashUi::EventFlash* AdvFlashUi::_Slot(int32_t handle) {
  if (handle < 0 || handle >= kEventFlashCount || !event_flashes_[handle].used) return nullptr;
  return &event_flashes_[handle];
}

const AdvFlashUi::EventFlash* AdvFlashUi::GetEventFlash(int32_t handle) const {
  return const_cast<AdvFlashUi*>(this)->_Slot(handle);
}

int32_t AdvFlashUi::GetUsedEventFlashCount() const {
  int32_t count = 0;
  for (const EventFlash& flash : event_flashes_) count += flash.used ? 1 : 0;
  return count;
}

int32_t AdvFlashUi::PlayEventFlash(const char* path, const char* label, int32_t value, int32_t priority) {
  if (path == nullptr || label == nullptr) return -1;
  for (int32_t handle = 0; handle < kEventFlashCount; ++handle) {
    EventFlash& flash = event_flashes_[handle];
    if (flash.used) continue;
    std::memset(&flash, 0, sizeof(flash));
    if (!CopyBounded(flash.path, sizeof(flash.path), path) || !CopyBounded(flash.label, sizeof(flash.label), label)) {
      KtLog(KtLogLevel::kWarning, "AdvFlashUi: event flash path or label too long: %.80s", path);
      std::memset(&flash, 0, sizeof(flash));
      return -1;
    }
    flash.used = true;
    event_states_[handle] = kElementShown;
    flash.value = value;
    flash.priority = priority;
    _LoadEventFlash(handle);
    return handle;
  }
  return -1;
}

void AdvFlashUi::PlayEventFlashLabel(int32_t handle, const char* label) {
  EventFlash* flash = _Slot(handle);
  if (flash == nullptr || label == nullptr) return;
  if (!CopyBounded(flash->label, sizeof(flash->label), label)) {
    KtLog(KtLogLevel::kWarning, "AdvFlashUi: event flash label too long: %.80s", label);
    return;
  }
  _PlayEventLabel(handle);
}

void AdvFlashUi::DestroyEventFlash(int32_t handle) {
  if (EventFlash* flash = _Slot(handle)) {
    _ReleaseEventFlash(handle);
    std::memset(flash, 0, sizeof(*flash));
  }
}

void AdvFlashUi::SetFlashMode(int32_t handle, const char* name, float a, float b, float c) {
  EventFlash* flash = _Slot(handle);
  if (flash == nullptr || name == nullptr) return;
  if (std::strcmp(name, "flmodePos") == 0) {
    flash->pos[0] = a;
    flash->pos[1] = b;
  } else if (std::strcmp(name, "flmodeRot") == 0) {
    flash->rot = a;
  } else if (std::strcmp(name, "flmodeZoom") == 0) {
    flash->zoom[0] = a;
    flash->zoom[1] = b;
  } else if (std::strcmp(name, "flmodeAlpha") == 0) {
    flash->alpha = a;
  } else if (std::strcmp(name, "flmodeColor") == 0) {
    flash->color[0] = a;
    flash->color[1] = b;
    flash->color[2] = c;
  } else if (std::strcmp(name, "flmodeVib") == 0) {
    flash->vib[0] = static_cast<int32_t>(a);
    flash->vib[1] = static_cast<int32_t>(b);
  } else if (std::strcmp(name, "flcameapriority") == 0) {
    flash->camera_priority[0] = a;
    flash->camera_priority[1] = b;
  }
  _SetEventMode(handle, name, a, b, c);
}
