#include "media/keyboard.h"

#include "media/keyboard_server.h"

KtKeyboard::KtKeyboard() {
  if (KtKeyboardServer* server = KtKeyboardServer::GetInstance()) server->_Add(this);
}

void KtKeyboard::Attach() {
  if (list_link.owner != nullptr) return;
  if (KtKeyboardServer* server = KtKeyboardServer::GetInstance()) server->_Add(this);
}

KtKeyboard::~KtKeyboard() {
  if (KtKeyboardServer* server = list_link.owner) server->_Remove(this);
}

void KtKeyboard::Update(const KtKeySet& keys) {
  KtKeySet pressed;
  for (int32_t i = 0; i < 4; ++i) {
    const uint32_t before = previous_held_.words[i];
    pressed.words[i] = keys.words[i] & ~before;
    held_[i].store(keys.words[i], std::memory_order_relaxed);
    pressed_[i].store(pressed.words[i], std::memory_order_relaxed);
    released_[i].store(before & ~keys.words[i], std::memory_order_relaxed);
    pending_pressed_[i].fetch_or(pressed.words[i], std::memory_order_relaxed);
    pending_released_[i].fetch_or(before & ~keys.words[i], std::memory_order_relaxed);
  }
  // A new press shows at once; an unchanged set repeats once the counter
  // runs below 0, so a frame later than the pad's rule for the same numbers.
  KtKeySet repeat = pressed;
  if (keys == previous_held_ && !keys.IsEmpty()) {
    if (--repeat_counter_ < 0) {
      repeat = keys;
      repeat_counter_ = repeat_interval_;
    }
  } else {
    repeat_counter_ = repeat_delay_;
  }
  for (int32_t i = 0; i < 4; ++i) {
    repeat_[i].store(repeat.words[i], std::memory_order_relaxed);
    pending_repeat_[i].fetch_or(repeat.words[i], std::memory_order_release);
  }
  previous_held_ = keys;
}

KtKeyboard::Edges KtKeyboard::TakeEdges() {
  Edges edges;
  for (int32_t i = 0; i < 4; ++i) {
    // The repeat word is written last by an update (with release): taking it
    // first (with acquire) sees at least that update's other two words.
    edges.repeat.words[i] = pending_repeat_[i].exchange(0, std::memory_order_acq_rel);
    edges.pressed.words[i] = pending_pressed_[i].exchange(0, std::memory_order_acq_rel);
    edges.released.words[i] = pending_released_[i].exchange(0, std::memory_order_acq_rel);
  }
  return edges;
}
