#include "tool_common.h"

int HcaCommand(int, char**) { return ToolError("hca: not available yet"); }
