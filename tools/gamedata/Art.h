// Placeholder pictures and sounds drawn by the game's own generator: each art
// kind has its own shape, each sprite its own colour, and every frame of an
// animation differs from the one before so that playback shows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Picture {
    int32_t width = 0, height = 0;
    std::vector<uint8_t> rgba;  // rows top to bottom

    Picture(int32_t w, int32_t h) : width(w), height(h), rgba(size_t(w) * size_t(h) * 4, 0) {}
    void Set(int32_t x, int32_t y, uint32_t rgb, uint8_t alpha = 255);
    uint8_t Alpha(int32_t x, int32_t y) const { return rgba[(size_t(y) * size_t(width) + size_t(x)) * 4 + 3]; }
};

// The art kinds a sprite may ask for ("portrait_X" is a hero's portrait with
// the initial X, A to Z; "notice_X" an item notice's picture with the glyph
// X; "arrow_red", "arrow_blue", "arrow_green", "arrow_yellow" a player's
// marker; "bullet_<hue>" a bullet in red, orange, green, cyan, blue,
// purple, pink, white or black; "shadow" a dark ellipse; "gun" a held gun pointing left in a hue
// of its own, "gun_outline" the same with a white rim, "gun_unknown" a grey
// gun with a "?" on it (a weapon of no single kind), "gun_tip" a muzzle
// spark, "gun_flash" a see-through muzzle burst opening leftwards from the right edge,
// "blank" nothing; "crosshair_<style>_<colour>" a crosshair of style 0 to 7
// in red, blue, green, yellow or white; "dust_<area>" a dust puff in a light
// shade of the area's floor (swamp, graveyard, redforest, lake, dungeon,
// rift, shop); "mud" a brown puddle filling the picture as an ellipse;
// "ice" a pale block that melts from the top over its frames; "lock" a
// padlock, shut on frame 0 and open after; "star" a small bright star;
// "glimmer" a rising glint of gold, a twinkle on frames 0 and 1 and a
// shrinking mote on the later ones;
// the later guns' shots of ShotArt.h; the shop's keeper and wares of ShopArt.h;
// the scenes' living decor of SceneArt.h; the rift boss room's of RiftArt.h; the signs of SignArt.h; what a level shows a player to tell apart of LevelArt.h; the menus' panels of PanelArt.h;
// the families' pictures of FamilyArt.h
// (heroes, foes, walls, key caps, pickups, the logo); "catalogue_<id>_<XY>"
// the picture of pickup id <id> (or, from 2000 on, of a foe of the
// collection log: enemies 2000 on, bosses 2100 on) with the glyph XY (one or two capitals) in a
// hue of the id's own and a shape of its kind, with "_outline" the same
// ringed in white, with "_shadow" its dark silhouette);
// false for an unknown name.
bool Art_IsKind(const std::string& kind);
// The word a sprite of an art kind letters and the glyphs it takes at that
// size (a label's capitals, a portrait's initial, a pickup's glyph), so that
// a check can tell whether the word fits the box; false for a kind that
// carries no word.
struct ArtLettering {
    std::string text;
    int32_t glyphWidth = 0, glyphHeight = 0;  // one glyph at its smallest
    int32_t width = 0;                        // the word: its glyphs and the gaps between them
    int32_t margin = 0;                       // pixels the picture keeps free on each side
};
bool Art_Lettering(const std::string& kind, int32_t width, int32_t height, ArtLettering* out);
// Capitals, digits and "?" (a space leaves a gap) in 5 x 7 letters, or 3 x 5
// small ones, each pixel `scale` wide, the first letter's top-left at (left, top).
void Art_Text(Picture& pic, const std::string& text, int32_t left, int32_t top, int32_t scale, bool small,
              uint32_t colour);
int32_t Art_TextWidth(const std::string& text, int32_t scale, bool small);
// Frame `frame` of `frames` of a sprite of that kind; `seed` picks the colour.
Picture Art_Draw(const std::string& kind, int32_t width, int32_t height, int32_t frame, int32_t frames,
                 uint32_t seed);
// The rows of the 5 x 7 capital, digit or "?" `c` (the leftmost column in bit 4); null for others.
// The floor colour of area 0 to 5 (swamp, graveyard, redforest, lake,
// dungeon, rift) or 6 (the shop); Art_AreaFloorNamed takes the area's name.
uint32_t Art_AreaFloor(int32_t area);
bool Art_AreaFloorNamed(const std::string& name, uint32_t& colour);
// Fills the ellipse round (cx, cy) with half axes (rx, ry) in pixels (pixel
// centres inside it), and the box from (x0, y0) to (x1, y1) inclusive.
void Art_Ellipse(Picture& pic, double cx, double cy, double rx, double ry, uint32_t colour, uint8_t alpha = 255);
void Art_Box(Picture& pic, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour, uint8_t alpha = 255);
// The colours a and b mixed, t of b (0 to 1).
uint32_t Art_Mixed(uint32_t a, uint32_t b, double t);
// Each drawn pixel beside an undrawn one (or the picture's edge) in the
// colour `darken` makes of its own, its alpha kept, so a shape shows on any ground.
void Art_Rim(Picture& pic, uint32_t (*darken)(uint32_t));
// Six capital hex digits ("RRGGBB") as a colour; false for anything else.
bool Art_HexColour(const std::string& text, uint32_t& colour);
const uint8_t* Art_Glyph5x7(char c);
// The same in the 3 x 5 small letters (the leftmost column in bit 2).
const uint8_t* Art_Glyph3x5(char c);
// Tile `tile` of a floor set (16 x 16) laid out as an area's set; tile 0 is empty.
Picture Art_Tile(uint32_t colour, int32_t tile);

// What a floor tile shows, so that a person can tell the kinds of ground
// apart: its ground, the rails running over it, the bar that ends them.
enum class TileGround { Empty, Floor, ShadowFloor, Stone, ShadowStone, Dirt, ShadowDirt, Solid, Cover, Crack };
enum class TileRails { None, Across, Down, Both };  // across: left to right
enum class TileBar { None, Top, Bottom, Left, Right };
struct TileLook {
    TileGround ground = TileGround::Empty;
    TileRails rails = TileRails::None;
    TileBar bar = TileBar::None;
    int32_t cover = -1;  // a cover tile: the area it covers
};
// How a tile set arranges its tiles: "area" (1-29 the floors, as their codes
// less 1, 30-32 the solids), "dungeon" (an area's, then 33-48 the tracks and
// 49-64 their ends, each four ordered top, bottom, left, right), "rift" (an
// area's, then 35-53 the rift's opening), "shop" (the floors) or "cover"
// (tile k covers area k - 1); false for others.
bool Art_IsTileLayout(const std::string& layout);
TileLook Art_TileLookOf(const std::string& layout, int32_t tile);
// Tile `tile` of a set of that layout drawn in `colour`; a cover tile takes
// the colour of the area it covers from `areaColours` (by area) when it has one.
Picture Art_LayoutTile(const std::string& layout, uint32_t colour, const std::vector<uint32_t>& areaColours,
                       int32_t tile);

// Sound kinds: "tone", "noise", "music", "song" (a tune for one long pass),
// "chime", "whoosh_up", "whoosh_down",
// "ambience", "thud", "beeps_up", "beeps_down", "click", "beep", "beep_high",
// "rise", "chirp", "warble"; false for others.
bool Art_IsSoundKind(const std::string& kind);
// A WAV image (16-bit mono) of the sound; `seed` varies pitch and rhythm.
std::vector<uint8_t> Art_Sound(const std::string& kind, double seconds, uint32_t seed);
