// The table of the ten best scores with their names, the highscore_* and
// draw_highscore built-ins, and its file "hiscore.dat" in the save area:
// cleared early in start-up, loaded while the built-ins are registered and
// written back at shut-down when an insertion changed it. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct SharedString;

inline constexpr int32_t kHighScorePlaces = 10;
// Longer names end the reading of the file; saved names are cut to it.
inline constexpr uint32_t kHighScoreNameLimit = 256;
inline constexpr const char* kHighScoreFileName = "hiscore.dat";

// What the display built-ins store; no routine reads it back.
struct HighScoreSettings {
    int32_t background = -1;
    bool border = false;
    int32_t colourBackground = 0;
    int32_t colourNew = 0;
    int32_t colourOther = 0;
    SharedString* fontName = nullptr;  // "Times New Roman" once set up
    int32_t fontSize = 0;
    SharedString* caption = nullptr;   // "Top Ten Players"
    SharedString* nobody = nullptr;    // the name of empty places, "<nobody>"
    SharedString* escape = nullptr;    // "press <Escape> to close"
};
const HighScoreSettings& HighScore_Settings();

// Early start-up: the settings' defaults where none are set yet, then every
// place gets the empty-place name and 0 (not marked as changed).
void HighScore_Init();
// Reads the file from the save area (a missing, foreign or truncated one
// leaves the table as it is) and marks the table unchanged.
void HighScore_Load();
// Shut-down: writes the file when the table changed since the load (the old
// file stays when the write fails; LoadSave_WriteSaveFile prints the line).
void HighScore_SaveIfChanged();
// The start-up's "Create Score Form" step: there is no form to make.
void HighScore_Form();
// Frees the names and the settings' texts (shut-down, tests).
void HighScore_Shutdown();

// Inserts below the stored values that are not smaller; nothing when none is smaller.
void HighScore_Add(const char* name, int32_t value);
void HighScore_Clear();
// Place 1 to 10; "" and 0 for any other place and for a place without a name.
const char* HighScore_Name(int32_t place);
int32_t HighScore_Value(int32_t place);
bool HighScore_Changed();

// The file's bytes: "HISC", the total length, then ten records of a name
// length n, n name bytes padded with 0xF0 to a multiple of 4, and the value
// (an entry without a name: n 0 and value 0). Parse applies a file to the
// table and returns how many places it read (-1 when the header is refused);
// it never reads past `size`.
int HighScore_Parse(const uint8_t* data, size_t size);
void HighScore_Serialise(std::vector<uint8_t>* out);

// Fills the highscore_* and draw_highscore names (registered by the
// interaction module, so after it) with their routines.
void HighScore_ReplaceBuiltins();
