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

// A sound row with stream 1 is played from an Ogg Vorbis file of its own
// beside the data file, up to this long; the data file names the file only.
inline constexpr double kStreamedSoundSeconds = 600;
// The file a streamed sound named `name` plays from.
std::string GameData_StreamedSoundFile(const std::string& name);
// Writes the samples of the streamed sound `name` of the manifest's
// sounds.tsv as a 16-bit WAV file, for the encoder to turn into its Ogg
// file; false with *error naming what is wrong.
bool GameData_WriteStreamedSound(const std::string& manifestDir, const std::string& name, const std::string& wavPath,
                                 std::string* error);
