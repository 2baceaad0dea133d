#pragma once
// The particles' picture: a soft white dot, 32 x 32 RGBA8, opaque in its
// centre and fading to nothing at a radius of half the edge (the particles
// tint it with their vertex colours and add it to the scene). The sample game
// writes it as "particle.srd" (content/make_particle_texture.cpp); tests draw
// with it.
#include "writers/rgba_picture.h"

RgbaPicture DrawParticlePicture();
