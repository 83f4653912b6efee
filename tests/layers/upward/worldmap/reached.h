#pragma once
// Included from below in this tree on purpose.
#include "foundation/reaches_up.h"
