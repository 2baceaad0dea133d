#pragma once
// The game's shared work block: 1500 zeroed bytes made once at start-up.
#include <cstddef>
#include <cstdint>

class GameWorkBlock {
 public:
  static constexpr size_t kSize = 1500;
  // Makes the block once (zeroed); later calls return the same one.
  static GameWorkBlock* Create();
  static GameWorkBlock* GetInstance();  // null before Create

  uint8_t* data() { return bytes_; }

 private:
  uint8_t bytes_[kSize] = {};
};
