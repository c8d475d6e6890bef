// The scan for asset numbers typed by hand: the game's sources name every
// sprite, sound and object by its manifest name (game::sprite::..., ...), so
// a number where one is meant is refused. Where one is meant: an argument of
// a built-in that takes one, a parameter of a typed script entry declared to
// hold one, a value written to sprite_index, mask_index or object_index or
// compared with what they hold (read there, or through a local that holds the
// read), a variable or field whose name says it holds a sprite or a sound
// (sprite, sound, hitSprite, ...) compared with a value or bounding a loop
// (==, !=, <, <=, >, >=, a for loop's start), a local given a manifest name
// or one of these and compared in its function, the choices of a choose
// given to any of these, a constant or table entry that reaches one of them, a constant,
// array or table column whose type says it holds one (game::SpriteIndex,
// game::SoundIndex, game::ObjectIndex) or whose name does (sprite, hitSound,
// object, ...; rows held in std::vector, std::array or a list count as a
// table), and the argument of a helper whose parameter reaches one of these,
// its defaulted parameters left out or not. A negative number (-1, -4: none) and
// 0 (a missing value) name no asset and pass, as do offsets added to a named
// asset.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace gametable {

enum class AssetKind { None, Sprite, Sound, Object };

// "sprite", "sound", "object"; None for any other word.
AssetKind AssetKindOf(const std::string& word);
const char* AssetWord(AssetKind kind);

// Where the sources mean an asset.
struct AssetRules {
    // Built-ins by name: the kind of each argument (None where it is no asset).
    std::map<std::string, std::vector<AssetKind>> builtinArguments;
    // Typed script entries by script name: each parameter's name and kind, in order.
    std::map<std::string, std::vector<std::pair<std::string, AssetKind>>> scriptParameters;
    // The variables that hold an asset: the engine's sprite_index, mask_index
    // and object_index, and the game's own that variables.tsv marks.
    std::map<std::string, AssetKind> variables = {
        {"sprite_index", AssetKind::Sprite}, {"mask_index", AssetKind::Sprite}, {"object_index", AssetKind::Object}};
};

// Reads the assets column of builtins.tsv: for a built-in that takes an
// asset, its arguments' kinds in order apart by spaces (`sprite`, `sound`,
// `object`, or `-` for an argument that is none); false with a message on an
// unknown word.
bool ReadBuiltinAssets(const std::string& builtinsTsv, AssetRules& rules, std::string& error);
// Reads the asset column of variables.tsv: `sprite`, `sound` or `object` for
// a variable that holds one; false with a message on an unknown word.
bool ReadVariableAssets(const std::string& variablesTsv, AssetRules& rules, std::string& error);

// A number typed where an asset is meant.
struct AssetLiteral {
    std::string file;
    int line = 0, column = 0;  // 1-based
    std::string number;        // as written
    AssetKind kind = AssetKind::None;
    std::string where;         // what means the asset, e.g. "draw_sprite argument 1"
};

// The scanned files by path, with their texts: a constant or table declared
// in a file that another includes ("game/...") is resolved there.
using SourceTexts = std::map<std::string, std::string>;

// Every number typed where an asset is meant in the given files, in file and
// position order.
std::vector<AssetLiteral> FindAssetLiterals(const SourceTexts& sources, const AssetRules& rules);

// "file:line:column: the sprite 3311 is typed by hand (...): ..." per literal.
std::string DescribeAssetLiterals(const std::vector<AssetLiteral>& found);

}  // namespace gametable
