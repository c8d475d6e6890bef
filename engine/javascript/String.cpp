#include "engine/javascript/Library.h"

void JS_String_Init() {}
