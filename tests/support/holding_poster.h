#pragma once
// A window-command poster that holds every post until the test runs them,
// as the window thread would at its next frame: install it with
// KtSetWindowCommandPoster(&poster) (and null again at the end), then
// RunAll() plays the held commands in posting order on copies of their payloads.
#include <cstdint>
#include <cstring>
#include <vector>

#include "kernel/window_command_poster.h"

namespace q7test {

class HoldingPoster final : public KtWindowCommandPoster {
 public:
  bool Post(Function function, const void* payload, size_t size) override {
    Held held{function, {}, size > 0 ? nullptr : const_cast<void*>(payload), size};
    held.bytes.resize((size + 15) / 16);
    if (size > 0) std::memcpy(held.bytes.data(), payload, size);
    commands_.push_back(std::move(held));
    return true;
  }
  // Runs the held commands, and those they post in turn, in posting order.
  void RunAll() {
    for (size_t i = 0; i < commands_.size(); ++i) {
      Held held = commands_[i];  // a copy: the list may grow while it runs
      held.function(held.pointer != nullptr ? held.pointer : static_cast<void*>(held.bytes.data()));
    }
    commands_.clear();
  }
  void Clear() { commands_.clear(); }
  size_t size() const { return commands_.size(); }
  // How many held commands carry a payload of exactly `bytes` bytes.
  int32_t CountPayloadsOfSize(size_t bytes) const {
    int32_t n = 0;
    for (const Held& held : commands_) n += held.size == bytes ? 1 : 0;
    return n;
  }

 private:
  struct alignas(16) Block {
    uint8_t b[16];
  };
  struct Held {
    Function function;
    std::vector<Block> bytes;
    void* pointer;
    size_t size;
  };
  std::vector<Held> commands_;
};

}  // namespace q7test
