/*
 * Defines FileRows_Ini with an empty body, so calling it changes nothing.
 */
#include "engine/runner/FileBuiltins.h"

void FileRows_Ini() {}
