#include "adventure/adv_name_plate.h"

int32_t AdvNamePlate::Set(int32_t speaker, int32_t plate, int32_t third) {
  if (speaker == kUnchanged) return 0;
  if (speaker < 0) speaker = kNobody;
  if (speaker != speaker_ || third != third_) {
    const char* label = speaker == kNobody ? "fl_out" : (speaker_ == kNobody ? "fl_in" : "fl_change");
    speaker_ = speaker;
    plate_ = plate;
    third_ = third;
    ++changes_;
    flash_.Load();
    flash_.PlayLabel(label);
  }
  return 0;
}
