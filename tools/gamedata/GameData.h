// The game's data file, described from its manifest: objects with their
// events bound to the compiled function table's rows, placeholder sprites,
// tile sets, fonts and sounds, the shaders and room 0.
#pragma once

#include <string>
#include <vector>

#include "tools/datafile/GameDescription.h"
#include "tools/datafile/WriteResources.h"
#include "tools/gamedata/Art.h"

struct GameDataInputs {
    std::string manifestDir;   // game/manifest
    std::string regularFont;   // a TrueType face for the fonts
    std::string boldFont;      // its bold face
    std::string cjkFont;       // the face of the fonts whose face is cjk
    std::string textDir;       // where the texts a font shows (the `texts` column) are
};

// Builds the description; false with *error naming the file and line at fault.
bool GameData_Describe(const GameDataInputs& in, GameDescription* desc, std::string* error);

// The fonts of fonts.tsv, rendered: each with its glyph sheet, which the data
// file places on a texture page as the font's region.
struct RenderedFont {
    FontDesc font;
    Picture sheet;
};
bool GameData_Fonts(const GameDataInputs& in, std::vector<RenderedFont>* fonts, std::string* error);
