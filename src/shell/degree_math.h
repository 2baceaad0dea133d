#pragma once
// The degree helpers moved to the kernel, where the input layer reads them too.
#include "kernel/degree_math.h"
