// Path resources: point edits, node building, length and position lookup.
#include "engine/path/PathResource.h"
