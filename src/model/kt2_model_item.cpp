#include "model/kt2_model_item.h"

void Kt2ModelItem::SetUp(const Kt2ResourceItem*, const Kt2ResourceItem*) {}

bool Kt2ModelItem::AttachResource(const Kt2ResourceItem* resource) {
  if (!resources_.Append(resource)) return false;
  current_ = resource;
  return true;
}

int32_t Kt2ModelItem::DetachResource(const Kt2ResourceItem* resource) {
  if (resources_.Remove(resource) == 0) return 0;
  current_ = resources_.GetLast() != nullptr ? resources_.GetLast()->value : nullptr;
  return 1;
}
