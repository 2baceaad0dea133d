#pragma once
// A model written from a readable description: the text form behind
// `q7tool model build` and the model fixtures of tests. One statement a line,
// words separated by blanks, '#' starts a comment; names are single words.
//
//   material NAME color R G B [A]            colour components 0-1 (the "Color" attribute, and
//                                            an 8 x 8 texture of it, rim darker, as its colour map)
//   material NAME texture FILE.png           a texture (relative to the description) through
//                                            a texture information item, sampler "colorMap"
//   material ... [shaders VS PS]             shader names (default "model_default_vs"/"_ps")
//   mesh NAME box SX SY SZ [options]         a box of that size around the origin
//   mesh NAME sphere RADIUS [SEGMENTS] [...] a UV sphere (SEGMENTS 4-64, default 16)
//   mesh NAME plane SX SZ [options]          a plane in x/z facing +y
//   mesh NAME strip LENGTH WIDTH SEGMENTS [...] a strip along +x, for skinning
//   mesh NAME vertices N X Y Z ... [options] N points (a multiple of 3) as a triangle list
//   mesh NAME cloth CLOTH [width W] [...]    a skinned surface on the piece's particles, each
//                                            vertex on its particle's joint (a strand: a ribbon
//                                            W wide across x, default 0.05)
//     options: material M, group G (mask group; default "default"), double-sided,
//              joints A B (skinned: weights run from A at the low x end to B at the high end),
//              along x|y|z (the axis the weights of joints A B run along instead of x),
//              at X Y Z (the vertices moved by that much; skinned meshes lie in model space)
//   joint NAME [parent P] [at X Y Z]         a skeleton joint (parents first)
//        [limits MINX MAXX MINY MAXY MINZ MAXZ]  rotation limits in degrees (default the full turn)
//   light NAME KIND [color R G B] [intensity I] [range NEAR FAR] [cone DEGREES]
//                                            KIND: ambient, directional, point, spot
//   tree NAME [attach NODE]                  starts a scene tree (nodes after it belong to it);
//                                            without one the nodes go to the tree "scene"
//   node NAME [parent P] [translate X Y Z] [rotate X Y Z] [scale X Y Z] [hidden] [static]
//        [shared] [mesh M]... [light L]... [collision C]...
//                                            rotate: degrees about x, then y, then z; one root a tree
//   group NAME                               declares a mask group (meshes declare theirs too)
//   animation DURATION                       frames; the keys below belong to it
//   key NODE TIME translate X Y Z | rotate X Y Z | scale X Y Z
//                                            NODE a node (scene-node track) or a joint (joint track)
//   visible NODE TIME 0|1                    a visibility key
//   skeleton NAME [attach JOINT]             joints after it belong to this skeleton (before the
//                                            first, to "skeleton"); attach: it hangs from a joint
//                                            of another skeleton (its roots' positions stay absolute)
//   cloth NAME COLUMNS ROWS root JOINT [ring] [attach CLOTH] [thickness T] [damping D]
//        [gravity G] [stiffness BEND SHEAR STRUCTURAL] [root-share S] [wind SCALE FLOOR]
//        [box X0 Y0 Z0 X1 Y1 Z1] [identity-rotations]
//                                            a cloth piece of COLUMNS x ROWS particles hanging
//                                            from JOINT; attach: its partner piece (a strand on a cape)
//   pin CLOTH COLUMN ROW JOINT|- [mobility M] [distance D]
//                                            the joint particle (COLUMN, ROW) starts on and drives
//   capsule CLOTH JOINT_A JOINT_B RADIUS [extend EA EB]
//                                            a body capsule the cloth stays out of
//   attribute ITEM NAME WORD...              a named attribute of a material, a tree or "scene":
//                                            WORD an integer (or 0x...) or a float (with a '.')
//                                            of 4 bytes, "@TEXT" a pointer to TEXT, "@" a null one
//   node-attribute NODE NAME VALUE [VALUE2]  a node's value of a per-node attribute of its tree
//                                            (one word per node; unnamed nodes take the value the
//                                            game reads when the attribute is absent; VALUE2: the
//                                            light-map name of "OpbbLighMapData")
//   volumetree NAME [depth D]                a "$OVT" volume tree (depth: the level count stored,
//                                            default the deepest level)
//   volumenode LEVEL [items N]               its next node in pre-order, N 16-byte item records
//   volumeentry NAME [second NAME2]          its next named entry
//   collision NAME box SX SY SZ [at X Y Z] [turn DEGREES] [flags F]
//                                            a box (all six faces) of the collision mesh NAME
//   collision NAME plane SX SZ [at X Y Z] [turn DEGREES] [flags F]
//                                            a plane in x/z facing +y of it; each line adds a
//                                            shape (at most 15 a mesh), under one root entry;
//                                            turn: about the vertical through its centre, as a
//                                            node's rotate turns; flags: the mesh's flags word
//                                            (its surface kind, "Op2MapCollisionParameter"),
//                                            the same on each line that gives it
//   sampler MATERIAL SAMPLER color R G B [A] | texture FILE.png...
//                                            a texture of the material under the sampler name
//                                            SAMPLER (one picture a file; model_description_samplers.h)
//   pattern MATERIAL SAMPLER TIME INDEX      after an animation line: the sampler shows its
//                                            picture INDEX (from 0) at TIME
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "writers/srd_writer.h"

// Reads a picture as RGBA8 rows (the tool passes a PNG reader).
using ModelPictureReader =
    std::function<bool(const std::string& path, uint32_t* width, uint32_t* height, std::vector<uint8_t>* rgba,
                       std::string* error)>;

// The container (with its companions) for a description. False with one
// line "line N: what is wrong" (or a writer's reason) on a fault.
bool BuildModelFromDescription(const std::string& text, const std::string& base_directory,
                               const ModelPictureReader& read_picture, SrdImages* out, std::string* error);

// The 64-bit packed form of a unit quaternion (x, y, z, w): the largest
// component dropped (made positive), the other three in 20 bits each.
uint64_t PackModelQuaternion(float x, float y, float z, float w);
// The packed form of a turn about x, then y, then z (degrees), as rotation keys store it.
uint64_t PackModelRotationDegrees(const float (&degrees)[3]);
