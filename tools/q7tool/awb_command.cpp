#include "tool_common.h"

int AwbCommand(int, char**) { return ToolError("awb: not available yet"); }
