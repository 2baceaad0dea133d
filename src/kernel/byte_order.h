#pragma once
// The byte-order loads and stores live with the platform layer, whose texture
// and shader decoders read bytes too; this is their name for the layers above.
#include "platform/byte_order.h"
