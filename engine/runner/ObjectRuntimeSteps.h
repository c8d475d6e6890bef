// The loader's object-runtime steps (see GameDataSteps).
#pragma once

// Connects the object runtime to the engine, installs the script table as its
// script source and builds the standard library.
void Runner_SetupObjectRuntime();
// Builds the global "resource" object from the game data file's name tables.
void Runner_BuildObjectRuntimeResources();
