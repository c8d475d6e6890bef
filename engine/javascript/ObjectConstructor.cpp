#include "engine/javascript/Library.h"

void JS_InitObject() {}
