// The object table as instances and the collision code see it, installed
// over the object definitions and their instance lists (object/ObjectInstances.h).
#pragma once

// Hands instances and the collision code this object table; Uninstall puts
// the previous tables back.
void ObjectInstances_Install();
void ObjectInstances_Uninstall();
