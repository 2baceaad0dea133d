#include "adventure/item_get_notice.h"

#include <cstdio>

void ItemGetNotice::Start(int32_t kind, const char* label, int32_t value) {
  started_ = 1;
  left_ = kShowFrames;
  kind_ = kind;
  value_ = value;
  std::snprintf(label_, sizeof(label_), "%s", label != nullptr ? label : "");
}
