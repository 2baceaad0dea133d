#pragma once
// The argument battle's pictures of the sample game (make_flash_textures),
// under OUT_DIR/theory_arming/: "texture.srd", stage 1's corridor (the
// walls, floor, ceiling and far end of a long hall of arches, the argument's
// way to its end, plain and in fever), and
// "t_riron_zel-kchain_000.srd", the link picture of chapter 6's chains
// (writers/theory_chain_texture.h).
#include <string>

bool WriteTheoryArmingTextures(const std::string& out_dir);
