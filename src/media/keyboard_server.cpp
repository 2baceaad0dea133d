#include "media/keyboard_server.h"

#include "media/keyboard.h"
#include "media/media_install.h"
#include "platform/input_device.h"

KtKeyboardServer::KtKeyboardServer() = default;

KtKeyboardServer::~KtKeyboardServer() {
  while (KtKeyboard* keyboard = first()) _Remove(keyboard);
  KtEngineServers& servers = KtGetEngineServers();
  if (servers.keyboard == this) servers.keyboard = nullptr;
}

void KtKeyboardServer::Update() {
  keys_.Clear();
  if (platform::InputDevice* device = KtMediaGetInputDevice()) device->PollKeys(keys_.words);
  std::lock_guard<std::mutex> hold(lock_);
  for (KtKeyboard* keyboard = keyboards_.first(); keyboard != nullptr; keyboard = keyboard->next()) keyboard->Update(keys_);
}

void KtKeyboardServer::_Add(KtKeyboard* keyboard) {
  std::lock_guard<std::mutex> hold(lock_);
  keyboards_.Append(this, keyboard);
}

void KtKeyboardServer::_Remove(KtKeyboard* keyboard) {
  std::lock_guard<std::mutex> hold(lock_);
  keyboards_.Remove(this, keyboard);
}
