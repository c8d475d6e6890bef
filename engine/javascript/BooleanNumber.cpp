#include "engine/javascript/Library.h"

void JS_InitBoolean() {}
void JS_InitNumber() {}
