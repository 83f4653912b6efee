// A planted upward include: the layer check must reject this tree.
#include "worldmap/reached.h"
#include "engine/core/log.h"
