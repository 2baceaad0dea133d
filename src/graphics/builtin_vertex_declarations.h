#pragma once
// The 22 built-in vertex declarations of immediate 2D and 3D drawing: a two-
// or three-float position, then any of colour (four unorm8), texture coordinate
// (two floats), normal (three floats) and point size (one float), packed in
// that order in one stream. The stream has no data: the drawing code gives the
// vertices per draw (KtEnv::SetVertexStream). They exist from the "Prim"
// module's soft init (after the graphic server) to its soft final; the
// accessors give null outside that time.
#include <cstdint>

class Kt2VertexDeclaration;

constexpr int32_t kKtBuiltinVertexDeclarationCount = 22;

// Builds the 22 (once; again only after a release). False when one could not be made.
bool CreateBuiltinVertexDeclarations();
// Deletes them in table order and clears the slots.
void ReleaseBuiltinVertexDeclarations();

// Declaration `index` (0 to 21, in the order of the accessors below); null outside or before creation.
Kt2VertexDeclaration* GetBuiltinVertexDeclaration(int32_t index);
// Its accessor's name without "GetVertexDeclaration" ("P2CT"); null outside.
const char* GetBuiltinVertexDeclarationName(int32_t index);

Kt2VertexDeclaration* GetVertexDeclarationP2();
Kt2VertexDeclaration* GetVertexDeclarationP2C();
Kt2VertexDeclaration* GetVertexDeclarationP2CN();
Kt2VertexDeclaration* GetVertexDeclarationP2CS();
Kt2VertexDeclaration* GetVertexDeclarationP2CT();
Kt2VertexDeclaration* GetVertexDeclarationP2CTN();
Kt2VertexDeclaration* GetVertexDeclarationP2CTNS();
Kt2VertexDeclaration* GetVertexDeclarationP2CTS();
Kt2VertexDeclaration* GetVertexDeclarationP2N();
Kt2VertexDeclaration* GetVertexDeclarationP2S();
Kt2VertexDeclaration* GetVertexDeclarationP2T();
Kt2VertexDeclaration* GetVertexDeclarationP3();
Kt2VertexDeclaration* GetVertexDeclarationP3C();
Kt2VertexDeclaration* GetVertexDeclarationP3CN();
Kt2VertexDeclaration* GetVertexDeclarationP3CS();
Kt2VertexDeclaration* GetVertexDeclarationP3CT();
Kt2VertexDeclaration* GetVertexDeclarationP3CTN();
Kt2VertexDeclaration* GetVertexDeclarationP3CTNS();
Kt2VertexDeclaration* GetVertexDeclarationP3CTS();
Kt2VertexDeclaration* GetVertexDeclarationP3N();
Kt2VertexDeclaration* GetVertexDeclarationP3S();
Kt2VertexDeclaration* GetVertexDeclarationP3T();
