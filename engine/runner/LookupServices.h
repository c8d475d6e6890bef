// What the runner's tables answer to the lookups of the modules below it: a
// name as a script (it hides a built-in of that name) or as any asset, the
// running code and its self, the script sharing a code entry's bytecode, a
// path index as geometry to follow, and the object table with each object's
// instances for selectors by object (`with (obj)`, `obj.x`).
#pragma once

// Installs the runner's lookups; false puts the stand-ins back.
void Runner_InstallLookups(bool on);
