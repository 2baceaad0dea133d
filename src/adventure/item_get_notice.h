#pragma once
// ItemGetNotice: the "you got it" notice of an item (kind 0) or a costume
// (kind 1), started with the item's label and a value and stepped once a
// frame until it has closed. Its flash comes with its own work; until then it
// shows for a short fixed time.
#include <cstdint>

class ItemGetNotice {
 public:
  static constexpr int32_t kLabelSize = 64;
  static constexpr int32_t kShowFrames = 2;

  // The label is cut at 63 characters.
  void Start(int32_t kind, const char* label, int32_t value);
  void Update() {
    if (left_ > 0) --left_;
  }
  // 1 once the notice has closed.
  int32_t IsDone() const { return started_ != 0 && left_ == 0 ? 1 : 0; }
  int32_t GetKind() const { return kind_; }
  const char* GetLabel() const { return label_; }
  int32_t GetValue() const { return value_; }

 private:
  int32_t started_ = 0;
  int32_t left_ = 0;
  int32_t kind_ = 0;
  int32_t value_ = 0;
  char label_[kLabelSize] = {};
};
