// The game's data file, described from its manifest: objects with their
// events bound to the compiled function table's rows, placeholder sprites,
// tile sets, fonts and sounds, the shaders and room 0.
#pragma once

#include <string>

#include "tools/datafile/GameDescription.h"

struct GameDataInputs {
    std::string manifestDir;   // game/manifest
    std::string regularFont;   // a TrueType face for the fonts
    std::string boldFont;      // its bold face
};

// Builds the description; false with *error naming the file and line at fault.
bool GameData_Describe(const GameDataInputs& in, GameDescription* desc, std::string* error);
