// The graphics module's registrar: the display and window built-ins (and,
// as their subsystems come, the module's drawing built-ins) in their call
// numbering order.
#pragma once

// Adds the module's names to the built-in table.
void Function_Graphics_Init();
