// The layer built-ins (layer_* and instance_activate_layer /
// instance_deactivate_layer) and the registrar of the layer module, which
// also registers the background, sprite, tile and tilemap element built-ins.
#pragma once

// Adds every built-in of the layer module to the built-in table.
void Layers_RegisterBuiltins();
