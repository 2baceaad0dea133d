#include "tool_common.h"

int AcbRenderCommand(int, char**) { return ToolError("acb render: not available yet"); }
