#pragma once
// Transform is declared with GameObject (the two are defined together).
#include "engine/core/game_object.h"
