#pragma once
// srd dump's lines for a "$OVT" block: the tree as the model renderer reads it.
#include <cstdint>
#include <string>

#include "resource/resource_item.h"

// The item line's tail ("  type 24  \"NAME\"") and, indented, the header, one
// line a node (level, parent) and one an entry (names); a damaged block gives
// one line saying why it is refused. `block` is read from (relocations apply).
std::string SrdVolumeTreeText(uint8_t* block, const uint8_t* end, const Kt2ResourceBases& bases, int indent);
