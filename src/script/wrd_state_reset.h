#pragma once
// The reset of a story record is the save image's own operation; the record
// itself is the machine's (script_vm/wrd_script_state.h), which knows nothing
// of the save image.
#include <cstdint>

#include "script_vm/wrd_script_state.h"

// SaveData::InitScriptState on the struct: 0 clears (keeping the state
// number), 1 also keeps what both story lines share, 2 only stamps the
// version and sets the resume marker, negative only stamps the version.
void WrdResetState(WrdScriptState* state, int32_t kind);
