// Sprites checked against the placements the screens draw them at: an
// origin that puts the picture where the screen means it, a size that fits
// the room the screen leaves it, and a word that fits its picture.
#include "tools/gamedata/Placement.h"

#include <cstdlib>
#include <map>

#include "tools/gamedata/Art.h"

namespace {

// One row of the sprites table. bboxRight and bboxBottom are the last pixels inside the collision
// box, so they reach at most width - 1 and height - 1.
struct Sprite {
    int64_t index = -1;
    std::string name, art;
    int64_t width = 0, height = 0, xorigin = 0, yorigin = 0, bboxRight = 0, bboxBottom = 0;
};

std::string Describe(const Sprite& s) {
    return "sprite " + std::to_string(s.index) + " " + s.name + " (" + std::to_string(s.width) + "x" +
           std::to_string(s.height) + ", origin " + std::to_string(s.xorigin) + "," + std::to_string(s.yorigin) + ")";
}

// Takes the whole text or fails: "12a" stops at the a. Empty text is refused first, since strtoll
// would stop at its end at once and look like a success. A minus sign passes, so a caller that
// needs a range checks it. *value may be written even on false.
bool ParseNumber(const std::string& text, int64_t* value) {
    if (text.empty()) return false;
    char* end = nullptr;
    *value = std::strtoll(text.c_str(), &end, 10);
    return end && *end == 0;
}

// "WxH" as two numbers.
bool ParseSize(const std::string& text, int64_t* w, int64_t* h) {
    // "16x24" gives 16 and 24; "16x24x2" fails, as the second half keeps "x2". Both sides must be
    // above 0, because 0 means no box in Placement.
    const size_t x = text.find('x');
    return x != std::string::npos && ParseNumber(text.substr(0, x), w) && ParseNumber(text.substr(x + 1), h) &&
           *w > 0 && *h > 0;
}

// "X,Y" as two numbers.
bool ParsePoint(const std::string& text, int64_t* x, int64_t* y) {
    const size_t comma = text.find(',');
    return comma != std::string::npos && ParseNumber(text.substr(0, comma), x) &&
           ParseNumber(text.substr(comma + 1), y);
}

// How a row places its sprites.
struct Placement {
    // Corner and Stretched both want the origin 0,0, but Stretched also refuses a lettered word.
    // Point compares the origin with pointX and pointY.
    enum class Anchor { Corner, Centre, Stretched, Point } anchor = Anchor::Corner;
    int64_t pointX = 0, pointY = 0;  // Point: the origin the screen's layout counts on
    bool word = false;               // the sprite carries a word
    bool plain = false;              // the sprite carries none: texts are drawn over it
    bool atMost = false;            // the box bounds the size rather than giving it
    int64_t boxW = 0, boxH = 0;      // 0: no box
    std::string place;
};

// Reads the cells how, box and place into p. Flags are set here but not cleared, so p must come in
// freshly made. On false, *why holds the reason and p may be half filled.
bool ParsePlacement(const ManifestTable& t, size_t row, Placement* p, std::string* why) {
    const std::string how = t.Cell(row, "how");
    bool anchored = false;
    size_t at = 0;
    while (at < how.size()) {
        size_t end = how.find(' ', at);
        if (end == std::string::npos) end = how.size();
        const std::string word = how.substr(at, end - at);
        // Steps over the space; after the last word this lands past the end and stops the loop.
        // Two spaces in a row give an empty word, which is skipped.
        at = end + 1;
        if (word.empty()) continue;
        if (word == "word") {
            p->word = true;
            continue;
        }
        if (word == "plain") {
            p->plain = true;
            continue;
        }
        // The comma operator stores the message, then yields false as the return value.
        if (anchored) return *why = "how \"" + how + "\" names two anchors", false;
        anchored = true;
        if (word == "corner") p->anchor = Placement::Anchor::Corner;
        else if (word == "centre") p->anchor = Placement::Anchor::Centre;
        else if (word == "stretched") p->anchor = Placement::Anchor::Stretched;
        else if (word.compare(0, 7, "origin=") == 0 && ParsePoint(word.substr(7), &p->pointX, &p->pointY))
            p->anchor = Placement::Anchor::Point;
        else
            return *why = "how \"" + how + "\" is not corner, centre, stretched or origin=X,Y with word or plain",
                   false;
    }
    if (!anchored) return *why = "how \"" + how + "\" names no anchor (corner, centre, stretched or origin=X,Y)", false;
    if (p->word && p->plain) return *why = "how \"" + how + "\" asks for a word and for none", false;
    std::string box = t.Cell(row, "box");
    // "<=32x20" sets an upper bound and leaves "32x20" to parse; "32x20" alone is an exact size,
    // and "-" leaves boxW at 0.
    if (box.compare(0, 2, "<=") == 0) {
        p->atMost = true;
        box = box.substr(2);
    }
    if (box != "-" && !ParseSize(box, &p->boxW, &p->boxH))
        return *why = "box \"" + t.Cell(row, "box") + "\" is not WxH, <=WxH or -", false;
    p->place = t.Cell(row, "place");
    if (p->place.empty()) return *why = "the place is empty", false;
    return true;
}

// The sprites a row names: an index, a range "first-last" or a name.
bool RowSprites(const std::string& cell, const std::vector<Sprite>& all, const std::map<std::string, size_t>& byName,
                std::vector<size_t>* out) {
    int64_t first = 0, last = 0;
    const size_t dash = cell.find('-');
    // A plain number is tried first, then a range, then a name: "10-12" is sprites 10, 11 and 12,
    // while a name with a dash still reaches the lookup unless both sides are numbers. A name made
    // only of digits is read as an index.
    if (ParseNumber(cell, &first)) {
        last = first;
    } else if (dash != std::string::npos && ParseNumber(cell.substr(0, dash), &first) &&
               ParseNumber(cell.substr(dash + 1), &last)) {
        if (last < first) return false;
    } else {
        const auto it = byName.find(cell);
        if (it == byName.end()) return false;
        out->push_back(it->second);
        return true;
    }
    for (int64_t i = first; i <= last; ++i) {
        // Positions in all double as indexes, so the table must list its sprites from 0 up without
        // a gap. A sprite row dropped for a bad number shifts the later ones, and placements
        // naming those by index then fail here too.
        if (i < 0 || size_t(i) >= all.size() || all[size_t(i)].index != i) return false;
        out->push_back(size_t(i));
    }
    return true;
}

// What is wrong with the sprite in that placement, or "".
std::string Disagreement(const Sprite& s, const Placement& p) {
    ArtLettering lettering;
    // The anchor is checked first, then the box, then the word. The first mismatch is returned, so
    // one call gives at most one message.
    const bool lettered = Art_Lettering(s.art, int32_t(s.width), int32_t(s.height), &lettering);
    switch (p.anchor) {
        case Placement::Anchor::Corner:
            if (s.xorigin != 0 || s.yorigin != 0) return "is drawn by its corner, so its origin must be 0,0";
            break;
        case Placement::Anchor::Centre:
            // The halves are whole numbers: a 15x8 sprite needs the origin 7,4.
            if (s.xorigin != s.width / 2 || s.yorigin != s.height / 2)
                return "is drawn by its centre, so its origin must be " + std::to_string(s.width / 2) + "," +
                       std::to_string(s.height / 2);
            break;
        case Placement::Anchor::Stretched:
            if (s.xorigin != 0 || s.yorigin != 0) return "is stretched from its corner, so its origin must be 0,0";
            if (lettered) return "is stretched, so it must carry no word (it letters \"" + lettering.text + "\")";
            break;
        case Placement::Anchor::Point:
            if (s.xorigin != p.pointX || s.yorigin != p.pointY)
                return "is drawn by the point " + std::to_string(p.pointX) + "," + std::to_string(p.pointY) +
                       " of its picture, so that must be its origin";
            break;
    }
    // boxW alone tells whether there is a box, since ParseSize accepts no side of 0.
    if (p.boxW > 0) {
        const std::string box = std::to_string(p.boxW) + "x" + std::to_string(p.boxH);
        if (p.atMost && (s.width > p.boxW || s.height > p.boxH))
            return "must fit within the " + box + " box it is given";
        if (!p.atMost && (s.width != p.boxW || s.height != p.boxH)) return "must be " + box + ", the box it is given";
    }
    if (p.word && !lettered) return "is drawn as a word, but its art \"" + s.art + "\" letters none";
    if (p.plain && lettered)
        return "lies under texts, so it must carry no word (it letters \"" + lettering.text + "\")";
    return "";
}

// What is wrong with the sprite wherever it is drawn, or "".
std::string Flaw(const Sprite& s) {
    if (s.bboxRight >= s.width || s.bboxBottom >= s.height) return "has a collision box reaching outside the picture";
    ArtLettering l;
    if (!Art_Lettering(s.art, int32_t(s.width), int32_t(s.height), &l)) return "";
    // The margin comes off both sides: a width of 40 with a margin of 3 leaves 34, and a word of
    // exactly 34 still fits.
    const int64_t roomW = s.width - 2 * l.margin, roomH = s.height - 2 * l.margin;
    if (l.width <= roomW && l.glyphHeight <= roomH) return "";
    return "letters \"" + l.text + "\" " + std::to_string(l.width) + "x" + std::to_string(l.glyphHeight) +
           " px in its " + std::to_string(l.glyphWidth) + "x" + std::to_string(l.glyphHeight) +
           " glyphs, more than its " + std::to_string(roomW) + "x" + std::to_string(roomH) + " px of room";
}

}  // namespace

// Works in three passes: read the sprites, hold each placement row against the sprites it names,
// then test each sprite on its own. The last pass must follow the rows, because its messages list
// the places gathered from them. A bad row is reported and skipped, so the rest are still checked.
bool Placement_Check(const ManifestTable& sprites, const ManifestTable& placements,
                     std::vector<std::string>* failures) {
    // The list may come in with earlier failures; only growth past this count makes the result
    // false.
    const size_t before = failures->size();
    std::vector<Sprite> all;
    std::map<std::string, size_t> byName;
    for (size_t i = 0; i < sprites.rows.size(); ++i) {
        Sprite s;
        bool ok = true;
        s.index = sprites.Number(i, "index", -1, &ok);
        s.name = sprites.Cell(i, "name");
        s.art = sprites.Cell(i, "art");
        s.width = sprites.Number(i, "width", 0, &ok);
        s.height = sprites.Number(i, "height", 0, &ok);
        s.xorigin = sprites.Number(i, "xorigin", 0, &ok);
        s.yorigin = sprites.Number(i, "yorigin", 0, &ok);
        s.bboxRight = sprites.Number(i, "bbox_right", 0, &ok);
        s.bboxBottom = sprites.Number(i, "bbox_bottom", 0, &ok);
        if (!ok) {
            failures->push_back(sprites.path + ": row " + std::to_string(i + 1) + ": a size or origin is not a number");
            continue;
        }
        // all.size() is the position s is about to take, so this must come before the push. Of two
        // sprites with one name, the later keeps it.
        byName[s.name] = all.size();
        all.push_back(s);
    }
    // The places each sprite is drawn at, to name with a flaw of its own.
    std::map<size_t, std::string> placesOf;
    for (size_t r = 0; r < placements.rows.size(); ++r) {
        const std::string where = placements.path + ": row " + std::to_string(r + 1) + ": ";
        Placement p;
        std::string why;
        std::vector<size_t> named;
        if (!ParsePlacement(placements, r, &p, &why)) {
            failures->push_back(where + why);
            continue;
        }
        const std::string cell = placements.Cell(r, "sprites");
        if (!RowSprites(cell, all, byName, &named)) {
            failures->push_back(where + "sprites \"" + cell + "\" names no sprite of " + sprites.path);
            continue;
        }
        for (size_t k : named) {
            const std::string wrong = Disagreement(all[k], p);
            if (!wrong.empty()) failures->push_back(Describe(all[k]) + " " + wrong + "; placed: " + p.place);
            // The first row naming a sprite creates an empty text here, and later rows join theirs
            // with "; ". The place is noted even when the sprite disagrees with it.
            std::string& places = placesOf[k];
            places += (places.empty() ? "" : "; ") + p.place;
        }
    }
    for (size_t k = 0; k < all.size(); ++k) {
        const std::string flaw = Flaw(all[k]);
        if (flaw.empty()) continue;
        // Uses find, so that a sprite no row names is told apart and gets its own wording.
        const auto it = placesOf.find(k);
        failures->push_back(Describe(all[k]) + " " + flaw +
                            (it == placesOf.end() ? std::string("; drawn where no placement names it")
                                                  : "; placed: " + it->second));
    }
    return failures->size() == before;
}
