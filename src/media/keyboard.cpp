#include "media/keyboard.h"

#include "media/keyboard_server.h"

KtKeyboard::KtKeyboard() {
  if (KtKeyboardServer* server = KtKeyboardServer::GetInstance()) server->_Add(this);
}

KtKeyboard::~KtKeyboard() {
  if (KtKeyboardServer* server = list_link.owner) server->_Remove(this);
}

void KtKeyboard::Update(const KtKeySet& keys) {
  for (int32_t i = 0; i < 4; ++i) {
    const uint32_t before = previous_held_.words[i];
    held_[i].store(keys.words[i], std::memory_order_relaxed);
    pressed_[i].store(keys.words[i] & ~before, std::memory_order_relaxed);
    released_[i].store(before & ~keys.words[i], std::memory_order_relaxed);
  }
  previous_held_ = keys;
}
