#pragma once
// What a resource item holds, in words, for srd dump: read by the game's own
// item classes, so the text shows what the game sees.
#include <cstdint>
#include <string>

class Kt2ResourceItem;
class Kt2Texture;

// "bc1", "rgba8", ... ("format N" for an id without a name).
std::string SrdFormatName(uint32_t formatId);
// One line (without the newline) describing a read item: its kind, then its
// main counts and names.
std::string SrdItemText(const Kt2ResourceItem& item);
