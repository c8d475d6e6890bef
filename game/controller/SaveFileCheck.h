// The check of gamedata.sav's bytes before the ini reader reads them: which
// lines can be trusted, the section each key belongs in, and whether the
// file is damaged. What comes out is a text the reader reads line by line
// as the check meant it, so that a damaged line can take no whole line with
// it; a whole file the game wrote comes out as it is.
#pragma once

#include <string>
#include <string_view>

namespace controller::savecheck {

// What the check asks of the game's keys.
class KeyRules {
public:
    virtual ~KeyRules() = default;
    // The section a key of the game's belongs in; null for any other key.
    virtual const char* SectionOf(std::string_view key) = 0;
    // Whether the reader takes the value of `line` (a whole line of `key`)
    // as it stands, not its key's default; true for a key that is not the
    // game's.
    virtual bool Usable(std::string_view key, std::string_view line) = 0;
};

// What can be trusted of the file's bytes.
struct Checked {
    bool damaged = false;  // empty, a NUL, a last line without its line end, a line the reader would
                           // misread or drop, a CR alone, a key away from its section, a key or section
                           // twice, or (found later) a key every save writes missing, a binding that
                           // names no key or a number that is no number
    bool holdsGameKey = false;  // a whole line of a key of the game's: the file is a save
    std::string text;           // its whole lines, each key of the game's in its own section, each once
};

Checked CheckBytes(const std::string& bytes, KeyRules& rules);

}  // namespace controller::savecheck
