#pragma once
// Our own picture of chapter 6's chain strip ("t_riron_zel-kchain_000.srd"'s
// texture), drawn in code: 64 x 64, four pattern rows of 16 texels, each a
// row of steel links (a ring seen flat, then one seen edge on) whose shine
// moves a little from row to row; clear between the links. For tests and the
// sample game.
#include <string>

class SrdWriter;

bool AddTheoryChainTexture(SrdWriter* writer, std::string* error);
