#include "tool_common.h"

int AcbCommand(int, char**) { return ToolError("acb: not available yet"); }
