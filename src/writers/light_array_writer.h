#pragma once
// The block of scene-light records a stage package carries (".lar"): a
// 16-byte header whose word at offset 8 counts the records, then 144-byte
// records. Written from a description, one light a line:
//
//   light KIND [key=value ...]
//
// KIND is ambient, cylinder, directional, point, spot or a number (kept as
// given, so fixtures can hold kinds the game does not know). Keys, with the
// record's defaults in brackets: color=R,G,B,A [1,1,1,1], euler=X,Y,Z [0],
// position=X,Y,Z[,W] [0,0,0,1], position2=X,Y,Z[,W] [0,0,0,1],
// attenuation=K0,K1,K2,S [1,0,0.001,0.1], direction=X,Y,Z [0] (sets the
// use-direction word to 1 unless usedirection= says otherwise),
// intensity [1], cone [0], dispersion [0], penumbra [-1], range [0],
// cutoff [0.1], freeze [0], order [0], usedirection [0], priority [0],
// animation [-1].
#include <cstdint>
#include <string>
#include <vector>

bool BuildLightArrayFromDescription(const std::string& text, std::vector<uint8_t>* out, std::string* error);
