// Mod folders through the real first-load state of the generated game: the
// settings files' defaults, rounding and bounds, the description's first
// gap, files that make no mod (missing, too large, behind a link), a
// hundred mods at most, the pictures and sounds with their placeholders, and
// the default texts after a language change.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/sprite/Sprite.h"
#include "engine/sprite/SpriteTable.h"
#include "game/GameCodeRefs.h"
#include "game/GameMediaRefs.h"
#include "game/common/GameScript.h"
#include "tests/game/PlayedRunSupport.h"
#include "tests/game/common/GameTestSupport.h"
#include "tests/game/controller/FirstLoadSupport.h"

namespace game_mods {

using first_load::FirstLoadRun;
using first_load::Num;
using first_load::SavePath;
namespace var = game::var;
namespace builtin = game::builtin;

// The entry string(n) + suffix of custom_characters as text ("(none)" when missing).
std::string Entry(double n, const std::string& suffix) {
    using namespace script;
    // The number goes through the game's own string builtin instead of C++ formatting, so the key
    // is spelled as the script spells it: n = 0 with "_hp" looks up "0_hp". A C++ conversion such
    // as std::to_string(0.0) would give "0.000000_hp" and find nothing.
    Value map, key, found;
    ReadGlobal(var::custom_characters.slot, *map);
    Value number;
    Builtin(nullptr, nullptr, number, builtin::string, n);
    const std::string k = std::string(number->GetStringText() ? number->GetStringText() : "") + suffix;
    Builtin(nullptr, nullptr, found, builtin::ds_map_find_value, map, k.c_str());
    // A string entry without text comes back as "", which keeps it apart from a missing key,
    // reported as "(none)". Callers that want a number parse the result again with std::stod,
    // which throws on "(none)".
    if (found->Kind() == kKindString) return found->GetStringText() ? found->GetStringText() : "";
    // Num shortens fractions to two decimals, so expected texts hold the shortened form:
    // mp_range=0.125 appears as 0.12 and mp_speed as 1.50, while whole numbers appear without
    // decimals.
    if (IsNumber(*found)) return Num(found.Real());
    return "(none)";
}

// Joins the loaded mods' names with single spaces in list order, which is also the order of their
// numbers. An empty list gives "", and an item without text shows as "?". Callers split the result
// at spaces, so test mods need names without any.
std::string ListNames() {
    using namespace script;
    Value list, item;
    ReadGlobal(var::custom_characters_list.slot, *list);
    const double size = BuiltinReal(nullptr, nullptr, builtin::ds_list_size, list);
    std::string names;
    for (double i = 0; i < size; i += 1) {
        Builtin(nullptr, nullptr, item, builtin::ds_list_find_value, list, i);
        names += (names.empty() ? "" : " ") + std::string(item->GetStringText() ? item->GetStringText() : "?");
    }
    return names;
}

// Looks the key up in the language map as it stands at the moment of the call, so after a language
// change the same key gives the new text.
std::string LanguageText(const char* key) {
    script::Value texts, text;
    script::ReadGlobal(var::lan_map.slot, *texts);
    script::Builtin(nullptr, nullptr, text, builtin::ds_map_find_value, texts, key);
    return text->GetStringText() ? text->GetStringText() : "(none)";
}

// A mod's texts, stats and modifiers, in the order they are read.
std::string Character(double n) {
    // Missing entries stay visible as "(none)". The two change flags rely on this: they read 1
    // when the mod shows the default text and "(none)" when its settings file brought its own.
    std::string text = "type " + Entry(n, "_mod_type") + ", name change " + Entry(n, "_des_name_change") + ", name \"" +
                       Entry(n, "_des_name_en") + "\", description change " + Entry(n, "_des_change") + ", lines " +
                       Entry(n, "_des_en_num") + ":";
    // Looks at twelve line numbers although ten are the most a mod keeps, so an eleventh or
    // twelfth line stored by mistake would show up in the text. Missing lines are skipped here,
    // and the separate line count tells how many the game believes it has.
    for (int32_t i = 0; i < 12; ++i) {
        const std::string line = Entry(n, "_des_en_" + std::to_string(i));
        // Lines over 24 characters are cut to their first six and their length, which still proves
        // where the game cut them: 200 times L becomes "LLLLLL..x200".
        if (line != "(none)") text += " [" + (line.size() > 24 ? line.substr(0, 6) + "..x" + std::to_string(line.size()) : line) + "]";
    }
    // The order here is the order in the expected texts, and each name with "_" in front is the
    // key's suffix, so a new stat needs a matching place in every expected string.
    for (const char* s : {"hp", "hp_max", "weapon", "ability", "mp_coins", "mp_keys", "mp_hearts", "mp_items",
                          "mp_artefacts", "mp_abilities", "mp_ability_cooldown", "mp_shop_price", "mp_reload",
                          "mp_range", "mp_damage", "mp_speed", "add_inv_time"})
        text += std::string(" ") + s + " " + Entry(n, std::string("_") + s);
    return text;
}

// Builds a settings file with all three sections, even when a section has no keys. Each argument
// has to end with a line break of its own, or the next section's heading would be glued to the
// last value.
std::string Ini(const std::string& info, const std::string& stats = "", const std::string& modifiers = "") {
    return "[info]\r\n" + info + "[stats]\r\n" + stats + "[modifiers]\r\n" + modifiers;
}

// Settings files through the first-load state, one mod each: the defaults
// of an empty file, rounding up and bounds, texts that do not begin with a
// number, "nan" and "inf", the description up to its first gap, the name's
// and lines' lengths, and the folders that make no mod, which leave their
// number to the next one.
TEST(GameMods, SettingsFilesBecomeCharactersWithDefaultsRoundingAndBounds) {
    FirstLoadRun run;
    std::string twelve;
    for (int32_t i = 0; i < 12; ++i)
        twelve += "des_en_" + std::to_string(i) + "=" + (i == 5 ? std::string(250, 'L') : "line " + std::to_string(i)) + "\r\n";
    // Thirteen names, of which none, large, linked_file and linked_folder make no mod, so nine
    // remain with the numbers 0 to 8. "empty" is listed twice on purpose: a repeated name gives a
    // second mod, here numbers 0 and 7.
    const std::string list =
        "empty\nbounds\nlow\nodd\ngap\nlate\nlong\nnone\nlarge\nlinked_file\nlinked_folder\nempty\nlast\n";
    // Rounding up comes before the upper bound: ability=2.01 gives 3, while 13.5 would give 14 and
    // is held at 13. hp=2.2 gives 3 and lifts hp_max=2 to 3 as well. Text such as "abc" counts as
    // 0, so mp_coins=abc gives 0, but "nan" and "inf" give the default, so mp_damage=nan gives 1.
    // The folder "real" is not listed; it is there as the target of the links, and its hp=7 would
    // show if a link were followed.
    run.files = {
        {"/mods/mods.txt", list},
        {"/mods/empty/config.ini", ""},
        {"/mods/bounds/config.ini",
         Ini("des_name_en=Bolt\r\ndes_en_0=Fast.\r\n", "hp=2.2\r\nhp_max=2\r\nweapon=99\r\nability=13.5\r\n",
             "mp_speed=5\r\nmp_reload=0\r\nmp_shop_price=2\r\nmp_range=0.125\r\nadd_inv_time=7\r\nmp_coins=-1\r\n")},
        {"/mods/low/config.ini",
         Ini("", "hp=50\r\nhp_max=abc\r\nweapon=-4\r\nability=2.01\r\n",
             "mp_coins=abc\r\nmp_damage=0\r\nmp_ability_cooldown=99\r\nmp_items=1.75\r\n")},
        {"/mods/odd/config.ini",
         Ini("", "hp=nan\r\nhp_max=inf\r\nweapon=-inf\r\nability=infinity\r\n", "mp_damage=nan\r\nmp_speed=-inf\r\n")},
        {"/mods/gap/config.ini", Ini("des_en_0=one\r\ndes_en_1=two\r\ndes_en_3=four\r\n")},
        {"/mods/late/config.ini", Ini("des_en_1=two\r\ndes_en_2=three\r\n")},
        {"/mods/long/config.ini", Ini("des_name_en=" + std::string(40, 'N') + "\r\n" + twelve)},
        {"/mods/large/config.ini", "[stats]\r\nhp=5\r\n;" + std::string(64 * 1024, 'x')},
        {"/mods/real/config.ini", "[stats]\r\nhp=7\r\n"},
        {"/mods/last/config.ini", Ini("des_name_en=Last\r\n")},
    };
    // A folder that exists but has no settings file, which is a different case from a name without
    // any folder.
    run.folders = {"/mods/none"};
    // The assignment replaces the hook that FirstLoadRun already had, so that hook is first copied
    // into inner and then called before the links are made. Leaving out inner() would drop the
    // run's own preparation.
    run.harness.beforeFirstRoom = [&run, inner = run.harness.beforeFirstRoom] {
        inner();
        std::error_code e;
        std::filesystem::create_directories(SavePath("/mods/linked_file"), e);
        std::filesystem::create_symlink(SavePath("/mods/real/config.ini"), SavePath("/mods/linked_file/config.ini"), e);
        // A link that could not be made would also lead to no mod, and the test would pass without
        // having tried it. The extra report line breaks the comparison with the expected text
        // instead.
        if (e) run.harness.Report("no file link");
        std::filesystem::create_directory_symlink(SavePath("/mods/real"), SavePath("/mods/linked_folder"), e);
        if (e) run.harness.Report("no folder link");
    };
    // The hook runs once per frame, and the check lets a single frame report, so each line appears
    // once in the output.
    run.harness.beforeFrame = [&](int32_t frame) {
        if (frame != 1) return;
        run.harness.Report("list " + ListNames());
        // The bound is the number of mods the list should give. A tenth mod would not be described
        // here, but its name would appear in the list line above.
        for (double n = 0; n < 9; n += 1) run.harness.Report(Num(n) + ": " + Character(n));
    };
    const std::string custom = "\"Custom hero\"", line = "[A hero from a mod.]";
    // Begins with a space and ends without a line break because it is appended straight after the
    // description lines. add_inv_time is the one value after the stats that defaults to 0, since
    // the mp_ values default to 1.
    const std::string defaults =
        " hp 3 hp_max 3 weapon 0 ability 0 mp_coins 1 mp_keys 1 mp_hearts 1 mp_items 1 mp_artefacts 1 "
        "mp_abilities 1 mp_ability_cooldown 1 mp_shop_price 1 mp_reload 1 mp_range 1 mp_damage 1 mp_speed 1 "
        "add_inv_time 0";
    // Mod 1 shows the limits at one end and mod 2 those at the other: weapon 99 becomes 56 and -4
    // becomes 0, mp_speed 5 becomes 1.50, mp_damage 0 becomes 0.10. In mod 4 des_en_2 is missing,
    // so des_en_3 is not read and two lines remain. Mod 5 has no des_en_0 and therefore gets the
    // default description, although later lines exist.
    EXPECT_EQ(run.Run(2),
              "list empty bounds low odd gap late long empty last\n"
              "0: type 0, name change 1, name " + custom + ", description change 1, lines 1: " + line + defaults + "\n"
              "1: type 0, name change (none), name \"Bolt\", description change (none), lines 1: [Fast.] hp 3 hp_max 3 "
              "weapon 56 ability 13 mp_coins 0 mp_keys 1 mp_hearts 1 mp_items 1 mp_artefacts 1 mp_abilities 1 "
              "mp_ability_cooldown 1 mp_shop_price 1 mp_reload 0.30 mp_range 0.12 mp_damage 1 mp_speed 1.50 "
              "add_inv_time 3\n"
              "2: type 0, name change 1, name " + custom + ", description change 1, lines 1: " + line +
              " hp 20 hp_max 20 weapon 0 ability 3 mp_coins 0 mp_keys 1 mp_hearts 1 mp_items 1.75 mp_artefacts 1 "
              "mp_abilities 1 mp_ability_cooldown 10 mp_shop_price 1 mp_reload 1 mp_range 1 mp_damage 0.10 mp_speed 1 "
              "add_inv_time 0\n"
              "3: type 0, name change 1, name " + custom + ", description change 1, lines 1: " + line + defaults + "\n"
              "4: type 0, name change 1, name " + custom + ", description change (none), lines 2: [one] [two]" +
              defaults + "\n"
              "5: type 0, name change 1, name " + custom + ", description change 1, lines 1: " + line + defaults + "\n"
              "6: type 0, name change (none), name \"" + std::string(32, 'N') +
              "\", description change (none), lines 10: [line 0] [line 1] [line 2] [line 3] [line 4] [LLLLLL..x200] "
              "[line 6] [line 7] [line 8] [line 9]" + defaults + "\n"
              "7: type 0, name change 1, name " + custom + ", description change 1, lines 1: " + line + defaults + "\n"
              "8: type 0, name change (none), name \"Last\", description change 1, lines 1: " + line + defaults + "\n")
        << run.harness.output;
}

// A hundred mods at most: of 101 listed names the last is not loaded, and a
// list file over 64 KB is not read at all; a name of 65 characters is no name.
TEST(GameMods, TheModsListTakesAHundredModsOfNamesUpTo64Characters) {
    // The expected text is the number of mods loaded, then the first name and the first three
    // characters of the last name. For an empty list it is the number alone.
    struct Case {
        const char* name;
        int32_t names;
        size_t padding;  // comment bytes after the names
        const char* expected;
    };
    // In the second case 99 short names leave one free place. The 65-character name comes first
    // and must not take it, so the last name begins with n64; had the longer one been accepted,
    // n65 would stand there.
    const Case cases[] = {
        {"101 names", 101, 0, "100 m0 m99"},
        {"99 names and long ones", 99, 0, "100 m0 " "n64"},
        {"a list of 64 KB", 3, 64 * 1024, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FirstLoadRun run;
        std::string list;
        for (int32_t i = 0; i < c.names; ++i) {
            const std::string name = "m" + std::to_string(i);
            list += name + "\n";
            // Every listed name has a settings file, so a mod that does not load was stopped by
            // the limit under test and not by a missing file.
            run.files.push_back({"/mods/" + name + "/config.ini", ""});
        }
        if (c.names == 99) {
            // Three characters and 61 more make 64, the longest name taken; 62 more make 65, one
            // too many.
            const std::string n64 = "n64" + std::string(61, 'x'), n65 = "n65" + std::string(62, 'x');
            list += n65 + "\n" + n64 + "\n";
            run.files.push_back({"/mods/" + n64 + "/config.ini", ""});
            run.files.push_back({"/mods/" + n65 + "/config.ini", ""});
        }
        // The padding is one comment line after the names, so the three names stay valid and near
        // the start: 9 bytes of names and 65538 of padding make 65547, just over the 65536
        // allowed. A reader that merely cut the file short would still load three mods and fail
        // the case.
        if (c.padding) list += ";" + std::string(c.padding, 'x') + "\n";
        run.files.push_back({"/mods/mods.txt", list});
        run.harness.beforeFrame = [&](int32_t frame) {
            if (frame != 1) return;
            const std::string names = ListNames();
            std::string shown = std::to_string(first_load::g_modLoads.size());
            if (!names.empty()) {
                shown += " " + names.substr(0, names.find(' '));
                // With a single name rfind finds no space, and npos + 1 wraps to 0, so the whole
                // name is taken.
                std::string last = names.substr(names.rfind(' ') + 1);
                shown += " " + last.substr(0, 3);
            }
            run.harness.Report(shown);
        };
        EXPECT_EQ(run.Run(2), std::string(c.expected) + "\n") << run.harness.output;
    }
}

// A PNG of w x h opaque pixels in a colour of `seed`'s own (the image data
// deflated in stored blocks, so no compressor is needed).
std::string Png(uint32_t w, uint32_t h, uint8_t seed) {
    // CRC-32 as PNG requires, one bit at a time. The expression 0u - (crc & 1u) is all ones when
    // the lowest bit is set and zero otherwise, so the polynomial is mixed in without a branch.
    const auto crcOf = [](const std::string& bytes) {
        uint32_t crc = 0xFFFFFFFFu;
        for (unsigned char c : bytes) {
            crc ^= c;
            for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
        return crc ^ 0xFFFFFFFFu;
    };
    // PNG stores its numbers with the highest byte first, whatever the order of the machine.
    const auto be = [](uint32_t v) {
        return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    };
    // The length counts the data alone, while the checksum covers the type and the data. Mixing
    // these up gives a file that decoders reject.
    const auto chunk = [&](const std::string& type, const std::string& data) {
        return be(uint32_t(data.size())) + type + data + be(crcOf(type + data));
    };
    // Each row begins with a filter byte, 0 for unfiltered, followed by four bytes per pixel. A
    // picture of 128 x 32 gives 32 * (1 + 512) = 16416 bytes.
    std::string raw;
    for (uint32_t y = 0; y < h; ++y) {
        raw += '\0';
        for (uint32_t x = 0; x < w; ++x) raw += std::string{char(seed), char(x * 7), char(y * 5), char(255)};
    }
    std::string z = "\x78\x01";
    // Adler-32 over the uncompressed bytes, which the zlib format wants at the end of the stream.
    // The sum a starts at 1, not 0.
    uint32_t a = 1, b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    // A stored block holds at most 65535 bytes, so larger pictures need several. 1024 x 32 pixels
    // give 131104 bytes, which become blocks of 65535, 65535 and 34. The test for at == 0 still
    // writes one block when there is no data.
    for (size_t at = 0; at < raw.size() || at == 0; at += 65535) {
        const size_t n = std::min<size_t>(65535, raw.size() - at);
        // Marks the last block with 1; without it a decoder would go on reading the checksum as
        // another block.
        z += char(at + n >= raw.size() ? 1 : 0);
        // The block's length and its complement go lowest byte first, unlike the numbers in the
        // PNG chunks and the closing checksum.
        z += std::string{char(n & 0xFF), char(n >> 8), char(~n & 0xFF), char((~n >> 8) & 0xFF)};
        z += raw.substr(at, n);
        if (raw.empty()) break;
    }
    z += be(b << 16 | a);
    // After the size come 8 bits per channel, colour type 6 for red, green, blue and alpha, and
    // zeros for the standard compression, the standard filtering and no interlacing.
    const std::string header = be(w) + be(h) + std::string{8, 6, 0, 0, 0};
    return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", z) + chunk("IEND", "");
}

// A sprite as the tests read it: frames, size, origin, box, masks and speed.
std::string SpriteText(double index, double placeholder) {
    // The placeholder is a sprite too, so it has to be recognised by its index before the lookup;
    // otherwise it would be described as "new".
    if (index == placeholder) return "placeholder";
    const CSprite* s = Sprite_Get(static_cast<int32_t>(index));
    if (!s) return "none " + Num(index);
    return "new " + std::to_string(s->frameCount) + " of " + std::to_string(s->width) + "x" +
           std::to_string(s->height) + " at " + std::to_string(s->xOrigin) + "," + std::to_string(s->yOrigin) +
           " box " + std::to_string(s->bbox.left) + "," + std::to_string(s->bbox.top) + "," +
           std::to_string(s->bbox.right) + "," + std::to_string(s->bbox.bottom) + (s->separateMasks ? " separate" : " shared") + " speed " +
           Num(s->playbackSpeed) + "/" + std::to_string(s->playbackSpeedType);
}

// Each name serves twice: "_idle" is the suffix of the mod's entry and "s_custom_idle" the name of
// the placeholder asset. The order is that of the expected text. The sounds work alike, with
// "_snd_" and "snd_custom_".
const char* const kAnimations[] = {"idle",    "walk",     "dead", "hit",    "slide", "jump_ingame", "idle_sk",
                                   "walk_sk", "slide_sk", "jump", "frozen", "menu",  "tournament"};
const char* const kSounds[] = {"hit1",           "hit2",          "hit3",        "die",       "enter_through_door",
                               "jumps_out_hatch", "landing_hatch", "menu_switch", "menu_ready"};

// Each picture and sound of a mod: a usable PNG becomes a sprite cut into
// the animation's frames with its origin, the fixed box (or the automatic
// one) and speed 1 per game frame; a file missing, behind a link, too large,
// over 1024 x 256, not a PNG or too narrow for its frames gets the
// placeholder, as does a sound that is missing, linked, over 8 MB or not an
// Ogg file. A mod of a settings file alone has every placeholder.
TEST(GameMods, PicturesAndSoundsBecomeSpritesAndStreamsOrTheirPlaceholders) {
    FirstLoadRun run;
    // The length is given because the text contains a zero byte, at which a plain literal would
    // end. With the zeros added it is 64 bytes that begin like an Ogg page but hold no sound.
    const std::string ogg = std::string("OggS\0\x02", 6) + std::string(58, '\0');
    // Each bad file fails for one reason. slide.png is a good picture with a megabyte of zeros
    // behind it, so its size alone rules it out, and hit3.ogg is made the same way. The bounds are
    // tried from both sides: 1024 wide and 256 high are taken, 1025 and 257 are not. walk_sk.png
    // has no file at all.
    run.files = {
        {"/mods/mods.txt", "art\nplain\n"},
        {"/mods/art/config.ini", ""},
        {"/mods/plain/config.ini", ""},
        {"/mods/art/idle.png", Png(128, 32, 1)},
        {"/mods/art/walk.png", Png(3, 32, 2)},                    // four frames of width 0
        {"/mods/art/dead.png", "not a picture at all, only words"},
        {"/mods/art/hit.png", Png(1025, 32, 3)},                  // too wide
        {"/mods/art/slide.png", Png(32, 32, 4) + std::string(1024 * 1024, '\0')},  // over 1 MB
        {"/mods/art/jump_ingame.png", Png(128, 32, 5).substr(0, 20)},  // cut inside its header
        {"/mods/art/idle_sk.png", Png(1024, 32, 6)},              // the widest
        {"/mods/art/slide_sk.png", Png(32, 257, 7)},              // too high
        {"/mods/art/jump.png", Png(19 * 32, 64, 8)},
        {"/mods/art/frozen.png", Png(32, 256, 9)},                // the highest
        {"/mods/art/tournament.png", Png(64, 64, 10)},
        {"/mods/art/other.png", Png(64, 64, 11)},
        {"/mods/art/hit1.ogg", ogg},
        {"/mods/art/hit2.ogg", "RIFF" + std::string(60, '\0')},  // not an Ogg file
        {"/mods/art/hit3.ogg", ogg + std::string(8 * 1024 * 1024, '\0')},  // over 8 MB
        {"/mods/art/enter_through_door.ogg", "Og"},
        {"/mods/art/menu_ready.ogg", ogg},
    };
    run.harness.beforeFirstRoom = [&run, inner = run.harness.beforeFirstRoom] {
        inner();
        std::error_code e;
        // The links point to files that are good in themselves: hit1.ogg becomes a stream under
        // its own name, so die.ogg can get the placeholder only because it is a link.
        std::filesystem::create_symlink(SavePath("/mods/art/other.png"), SavePath("/mods/art/menu.png"), e);
        std::filesystem::create_symlink(SavePath("/mods/art/hit1.ogg"), SavePath("/mods/art/die.ogg"), e);
        if (e) run.harness.Report("no link");
    };
    run.harness.beforeFrame = [&](int32_t frame) {
        if (frame != 1) return;
        for (double n = 0; n < 2; n += 1) {
            std::string line = Num(n) + ":";
            for (const char* a : kAnimations) {
                script::Value placeholder;
                // The placeholder's index is looked up by name, so the test does not depend on the
                // order of the assets in the generated game.
                script::Builtin(nullptr, nullptr, placeholder, builtin::asset_get_index,
                                (std::string("s_custom_") + a).c_str());
                line += std::string("\n  ") + a + " " + SpriteText(std::stod(Entry(n, std::string("_") + a)),
                                                                 placeholder.Real());
            }
            for (const char* s : kSounds) {
                script::Value placeholder;
                script::Builtin(nullptr, nullptr, placeholder, builtin::asset_get_index,
                                (std::string("snd_custom_") + s).c_str());
                const double value = std::stod(Entry(n, std::string("_snd_") + s));
                // Values from 300000 up are taken as streams. Anything else that is not the
                // placeholder is printed with its number, so a wrong index shows in the failure.
                line += std::string("\n  ") + s + " " +
                        (value == placeholder.Real() ? std::string("placeholder")
                         : value >= 300000          ? std::string("stream")
                                                    : "other " + Num(value));
            }
            run.harness.Report(line);
        }
    };
    const std::string placeholders =
        "\n  idle placeholder\n  walk placeholder\n  dead placeholder\n  hit placeholder\n  slide placeholder"
        "\n  jump_ingame placeholder\n  idle_sk placeholder\n  walk_sk placeholder\n  slide_sk placeholder"
        "\n  jump placeholder\n  frozen placeholder\n  menu placeholder\n  tournament placeholder"
        "\n  hit1 placeholder\n  hit2 placeholder\n  hit3 placeholder\n  die placeholder"
        "\n  enter_through_door placeholder\n  jumps_out_hatch placeholder\n  landing_hatch placeholder"
        "\n  menu_switch placeholder\n  menu_ready placeholder";
    // idle.png is 128 wide and cut into 4 frames of 32; jump.png is 608 wide and cut into 19. The
    // fixed box 10,9,21,22 does not grow with the picture: it is the same for idle_sk's frames of
    // 256 x 32. Jump and tournament have boxes that fill the frame, because their pictures are
    // fully opaque, and origins of their own.
    EXPECT_EQ(run.Run(2),
              "0:\n  idle new 4 of 32x32 at 16,16 box 10,9,21,22 shared speed 1/1"
              "\n  walk placeholder\n  dead placeholder\n  hit placeholder\n  slide placeholder"
              "\n  jump_ingame placeholder"
              "\n  idle_sk new 4 of 256x32 at 16,16 box 10,9,21,22 shared speed 1/1"
              "\n  walk_sk placeholder\n  slide_sk placeholder"
              "\n  jump new 19 of 32x64 at 16,48 box 0,0,31,63 shared speed 1/1"
              "\n  frozen new 1 of 32x256 at 16,16 box 10,9,21,22 shared speed 1/1"
              "\n  menu placeholder"
              "\n  tournament new 1 of 64x64 at 0,0 box 0,0,63,63 shared speed 1/1"
              "\n  hit1 stream\n  hit2 placeholder\n  hit3 placeholder\n  die placeholder"
              "\n  enter_through_door placeholder\n  jumps_out_hatch placeholder\n  landing_hatch placeholder"
              "\n  menu_switch placeholder\n  menu_ready stream\n"
              "1:" + placeholders + "\n")
        << run.harness.output;
}

// After a language change the mods whose settings left out the name or the
// description show the new language's texts; a name or line of their own is
// kept.
TEST(GameMods, ALanguageChangeRenewsOnlyTheDefaultTexts) {
    FirstLoadRun run;
    run.files = {
        {"/mods/mods.txt", "plain\nnamed\n"},
        {"/mods/plain/config.ini", ""},
        {"/mods/named/config.ini", Ini("des_name_en=Own\r\ndes_en_0=Mine.\r\n")},
    };
    run.harness.beforeFrame = [&](int32_t frame) {
        CInstance* ctrl = gametest::Controller();
        if (frame != 2 || !ctrl) return;
        // Kept from before the change, since the comparison with the language map alone would also
        // hold if the language had never changed.
        const std::string before = Entry(0, "_des_name_en") + " / " + Entry(0, "_des_en_0");
        gametest::UseLanguage(ctrl, 2);
        script::Value r;
        // The script runs after the new language is in place, because it is the new language's
        // texts that the default entries must take on.
        script::Script(ctrl, ctrl, r, game::row::ReloadCustomDes);
        const bool renewed = Entry(0, "_des_name_en") == LanguageText("custom") &&
                             Entry(0, "_des_en_0") == LanguageText("custom_des_0");
        run.harness.Report(std::string(before != Entry(0, "_des_name_en") + " / " + Entry(0, "_des_en_0") ? "changed"
                                                                                                      : "same") +
                           (renewed ? ", the new language's" : ", not the language's") + "; " +
                           Entry(0, "_des_name_en") + " / " + Entry(0, "_des_en_0") + "; " + Entry(1, "_des_name_en") +
                           " / " + Entry(1, "_des_en_0"));
    };
    // The German texts are written out as well, so the test does not rest on comparing one map
    // with another. The second mod's "Own" and "Mine." must come through unchanged.
    EXPECT_EQ(run.Run(3), "changed, the new language's; Eigener Held / Ein Held aus einer Mod.; Own / Mine.\n")
        << run.harness.output;
}

// A played first start with a mod: the menus by key presses, the player
// browses to the mod's hero (skin 10, after the ten built-in ones), whose
// figure wears the mod's own picture; the info key opens the collection
// log's custom hero page for it, drawn with the mod's name, hit points and
// weapon; the player shuts it, readies, and the run starts with the mod's
// lives and gun, whose shots fly when the player fires.
TEST(GameMods, AModsHeroIsChosenAtPlayerSelectAndPlaysWithItsLivesAndGun) {
    FirstLoadRun run;
    run.files = {
        {"/mods/mods.txt", "gull\n"},
        {"/mods/gull/config.ini", Ini("des_name_en=Gull\r\ndes_en_0=Loud.\r\n", "hp=6\r\nhp_max=8.5\r\nweapon=12\r\n")},
        {"/mods/gull/idle.png", Png(128, 32, 40)},
        {"/mods/gull/menu.png", Png(64, 64, 41)},
    };
    played_run_test::MenuDriver menus(run.harness, 10);
    menus.heroInfo = true;
    bool shown = false, pageLooked = false;
    // firedAt is the frame in which the run was first seen, and -1 until then; it divides the
    // hook's last part into reporting the player and waiting for shots. bullet is the object
    // number of the gun's shots, -1 if there is no gun.
    int32_t firedAt = -1, bullet = -1;
    run.harness.beforeFrame = [&](int32_t frame) {
        auto& h = run.harness;
        menus.Tick(frame);
        CInstance* c = gametest::Controller();
        if (!c) return;
        const double state = script::Get(c, var::state);
        CInstance* figure = menuscene::MenuPlayer(menuscene::Generator(), 0);
        // The state alone is not enough: the figure must exist, wear skin 10 and be active, which
        // takes some frames of browsing. The flag keeps this to one report, and the test checks
        // for exactly one "select:" line.
        if (!shown && script::Eq(state, played_run_test::kSelectState) && figure &&
            script::Eq(script::Get(figure, var::skin), 10) && script::Truth(script::Get(figure, var::active))) {
            shown = true;
            const double idle = std::stod(Entry(0, "_idle"));
            h.Report("select: skin 10, the mod's idle picture " +
                     std::string(script::Eq(script::Get(figure, var::sprite_index), idle) ? "worn" : "not worn") +
                     ", named " + Entry(0, "_des_name_en"));
        }
        // The hero's page as the log draws it, a few frames after it came down.
        if (!pageLooked && menus.infoPage != -2) {
            pageLooked = true;
            std::string texts;
            script::Value wepName, des;
            script::Read(c, var::log_custom_char_wep_name.slot, *wepName);
            script::Read(c, var::log_custom_char_des.slot, *des);
            const std::string weapon = wepName->GetStringText() ? wepName->GetStringText() : "";
            const double wep = script::Get(c, var::log_custom_char_wep);
            bool nameRow = false, weaponRow = false, lines = false, picture = false;
            // The hit points are the rounded ones: hp_max=8.5 in the settings file appears as 9.
            // The word after them comes from the current language.
            const std::string row = "Gull   6/9 " + LanguageText("hp");
            for (const gameharness::DrawCall& d : h.draws) {
                if (d.frame < frame - 3) continue;
                if (d.function == "draw_text" && d.text == row) nameRow = true;
                // Without the check for an empty name, any empty text drawn would count as the
                // weapon's row.
                if (d.function == "draw_text_ext" && !weapon.empty() && d.text == weapon) weaponRow = true;
                if (d.function == "draw_text_ext" && d.text == "\xe2\x80\xa2Loud.") lines = true;
                // The first number of a drawn sprite is compared with the page's weapon picture;
                // wep >= 0 keeps a negative, unset value from matching.
                if (d.function == "draw_sprite" && !d.numbers.empty() && d.numbers[0] == wep && wep >= 0) picture = true;
            }
            h.Report("info: page " + Num(menus.infoPage) + ", name row " + (nameRow ? "drawn" : "missing") +
                     ", weapon " + (picture ? "picture" : "no picture") + " and name " +
                     (weaponRow && weapon == LanguageText(("weapon_name_" + Num(script::ScriptReal(c, c, game::row::WeaponLogNumber, 12))).c_str())
                          ? "of gun 12"
                          : "[" + weapon + "]") +
                     ", description " + (lines ? "drawn" : "missing"));
        }
        // Emptied at the end of the menu checks in each frame, so the page check sees recent
        // drawing and the record does not grow through the whole run.
        h.draws.clear();
        if (!script::Eq(state, played_run_test::kGameState)) return;
        const std::vector<int32_t> players = gameharness::LiveInstances(game::object::o_Player);
        // Exactly one player must be alive; with none or several the hook waits for a later frame.
        CInstance* p = players.size() == 1 ? InstanceHash::Find(players[0]) : nullptr;
        if (!p) return;
        if (firedAt < 0) {
            h.Report("run: hero " + Num(menus.hero) + ", lives " + Num(script::Get(p, var::player_lives)) + " of " +
                     Num(script::Get(p, var::player_lives_max)) + ", gun " + Num(script::Get(p, var::gun)) +
                     ", idle picture " +
                     (script::Eq(script::Get(p, var::sprite_index), std::stod(Entry(0, "_idle"))) ? "worn" : "not worn"));
            CInstance* gun = gametest::Find(script::Get(p, var::player_gun));
            bullet = gun ? int32_t(script::Get(gun, var::bullet)) : -1;
            // The fire button held a while.
            firedAt = frame;
            // Forgets everything created so far, so the count below covers just what appears after
            // this frame.
            h.created.clear();
            // The button goes down 30 frames from now and the count is taken after 150, which
            // leaves about 120 frames for a shot to appear.
            h.MouseDown(frame + 30, played_run_test::kMouseLeft);
            return;
        }
        if (frame < firedAt + 150) return;
        size_t shots = 0;
        for (const gameharness::InstanceRecord& r : h.created) shots += r.object == bullet;
        h.Report(std::string("fired: ") + (bullet >= 0 && shots > 0 ? "the gun's shots fly" : "no shot of " + Num(bullet)));
        h.FinishAfterThisFrame();
    };
    // 4000 is the limit on frames; a run that goes well ends itself earlier, once the shots have
    // been counted.
    EXPECT_EQ(run.harness.RunInChild(gametest::GeneratedDataFile(), 4000), 0) << run.harness.output;
    const std::vector<std::string> lines = played_run_test::Reported(run.harness.report, "select:");
    EXPECT_EQ(lines.size(), 1u) << run.harness.report;
    EXPECT_NE(run.harness.report.find("select: skin 10, the mod's idle picture worn, named Gull\n"), std::string::npos)
        << run.harness.report;
    // The weapon's name is not compared with a fixed word: the hook looks it up in the language
    // map through the log number of gun 12, and prints the name it found in brackets if the two
    // differ.
    EXPECT_NE(run.harness.report.find("info: page 1145, name row drawn, weapon picture and name of gun 12, "
                                      "description drawn\n"),
              std::string::npos)
        << run.harness.report;
    EXPECT_NE(run.harness.report.find("run: hero 10, lives 6 of 9, gun 12, idle picture worn\n"), std::string::npos)
        << run.harness.report;
    EXPECT_NE(run.harness.report.find("fired: the gun's shots fly\n"), std::string::npos) << run.harness.report;
}

}  // namespace game_mods
