// The JSON form of a game description, for the command-line writer. Names,
// never offsets: texture pages name their PNG files, regions name their page,
// code lists name the compiled functions.
//
// Top-level sections: "header", "options", "languages", "texturePages",
// "textureRegions", "code", "globalInitCode", "gameEndCode".
// Other modules add sections with DescriptionJson_RegisterSection; they are
// read after the header, so the header's versions are known to them.
#pragma once

#include <string>

#include "tools/datafile/GameDescription.h"

struct json_object;

// Parses one section's value into the description. baseDir is the folder of
// the description file (relative file names start there). False with *error set.
using DescriptionJsonSection = bool (*)(json_object* value, const std::string& baseDir, GameDescription* desc,
                                        std::string* error);
void DescriptionJson_RegisterSection(const char* key, DescriptionJsonSection parse);
void DescriptionJson_UnregisterSection(const char* key);

// Parses a description. False with a message naming the place of the problem.
bool DescriptionJson_Parse(const std::string& text, const std::string& baseDir, GameDescription* desc,
                           std::string* error);
bool DescriptionJson_ParseFile(const std::string& path, GameDescription* desc, std::string* error);
