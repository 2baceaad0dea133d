#pragma once
// CasinoWindow: the casino window of maps 240 and 241. Made by Prepare, opened
// and stepped until open, closed (its flash released) and destroyed; the
// story closes it when a scene ends. Its flash comes with its own work; until
// then it is open after its first update.
#include <cstdint>

class CasinoWindow {
 public:
  static CasinoWindow* GetInstance();  // null unless prepared
  // Creates it unless it exists.
  static CasinoWindow* Prepare();
  // Deletes it and clears the singleton.
  static void Destroy();

  void Open() { opening_ = 1; }
  void Update() {
    if (opening_ != 0) open_ = 1;
    opening_ = 0;
  }
  int32_t IsOpen() const { return open_; }
  // Releases its flash.
  void Close() { open_ = opening_ = 0; }

 private:
  CasinoWindow() = default;
  int32_t opening_ = 0;
  int32_t open_ = 0;
};
