#include "media/keyboard.h"

#include "media/keyboard_server.h"

KtKeyboard::KtKeyboard() {
  if (KtKeyboardServer* server = KtKeyboardServer::GetInstance()) server->_Add(this);
}

KtKeyboard::~KtKeyboard() {
  if (KtKeyboardServer* server = list_link.owner) server->_Remove(this);
}

void KtKeyboard::Update(const KtKeySet& keys) {
  previous_held_ = held_;
  held_ = keys;
  for (int32_t i = 0; i < 4; ++i) {
    pressed_.words[i] = held_.words[i] & ~previous_held_.words[i];
    released_.words[i] = previous_held_.words[i] & ~held_.words[i];
  }
}
