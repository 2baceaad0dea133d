#include "media/keyboard_server.h"

#include "media/keyboard.h"

KtKeyboardServer::KtKeyboardServer() = default;

KtKeyboardServer::~KtKeyboardServer() {
  while (first_ != nullptr) _Remove(first_);
  KtEngineServers& servers = KtGetEngineServers();
  if (servers.keyboard == this) servers.keyboard = nullptr;
}

void KtKeyboardServer::Update() {
  keys_.Clear();
  for (KtKeyboard* keyboard = first_; keyboard != nullptr; keyboard = keyboard->next_) keyboard->Update(keys_);
}

void KtKeyboardServer::_Add(KtKeyboard* keyboard) {
  keyboard->server_ = this;
  keyboard->previous_ = last_;
  keyboard->next_ = nullptr;
  if (last_ != nullptr) {
    last_->next_ = keyboard;
  } else {
    first_ = keyboard;
  }
  last_ = keyboard;
  ++count_;
}

void KtKeyboardServer::_Remove(KtKeyboard* keyboard) {
  if (keyboard->server_ != this) return;
  if (keyboard->previous_ != nullptr) {
    keyboard->previous_->next_ = keyboard->next_;
  } else {
    first_ = keyboard->next_;
  }
  if (keyboard->next_ != nullptr) {
    keyboard->next_->previous_ = keyboard->previous_;
  } else {
    last_ = keyboard->previous_;
  }
  keyboard->previous_ = keyboard->next_ = nullptr;
  keyboard->server_ = nullptr;
  --count_;
}
