// The language chunk (LANG): text keys and, per language, its name, region and
// one text per key, kept for the language manager.
#pragma once

#include <cstdint>

#include "engine/datafile/DataReader.h"

struct LanguageRecord {
    const char* name;     // in the image, or null
    const char* region;
    const char** texts;   // keyCount texts, in key order
};

struct LanguageTable {
    int32_t state = -1;   // -1: no table; 0: a table
    int32_t languageCount = 0;
    int32_t keyCount = 0;
    const char** keys = nullptr;
    LanguageRecord* languages = nullptr;
};

const LanguageTable& Language_Get();
// Reads the chunk; false only for a corrupt chunk.
bool Language_Load(DataChunk& chunk);
void Language_Free();
