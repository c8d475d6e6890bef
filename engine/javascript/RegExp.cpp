#include "engine/javascript/Library.h"

void JS_RegExp_Init() {}
