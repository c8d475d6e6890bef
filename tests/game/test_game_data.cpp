// The game's generated data file (game/manifest through tools/gamedata) loads
// through the real start-up: the resource tables hold every index the code
// uses, names the code looks up by text resolve, room 0 starts with its
// controller, view and background layer, sprites keep the manifest's masks
// and per-game-frame playback, and objects keep the parents that give them
// the events they lack.
#include "tests/engine/runner/startup/RunnerGame.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>

#include <algorithm>
#include <climits>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "engine/code/Constants.h"
#include "engine/datafile/GameHeader.h"
#include "engine/draw/BackgroundTable.h"
#include "engine/font/Font.h"
#include "engine/font/FontTable.h"
#include "engine/graphics/Batch.h"
#include "engine/graphics/PngFile.h"
#include "engine/graphics/Shader.h"
#include "engine/graphics/Texture.h"
#include "engine/object/ObjectDef.h"
#include "engine/object/RoomInstances.h"
#include "engine/room/LayerElementTypes.h"
#include "engine/room/Layers.h"
#include "engine/runner/RunLoop.h"
#include "engine/runner/StepPasses.h"
#include "engine/sound/AudioMain.h"
#include "engine/sprite/SpriteTable.h"
#include "game/RunnerProgram.h"
#include "host/gl/SDLWindowServer.h"
#include "host/gpu/RecordingGPUDevice.h"
#include "tests/game/GameRunnerProcess.h"
#include "tests/game/WindowRunSupport.h"
#include "tests/game/common/GameTestSupport.h"

// Last: Xlib's macros (None, Status, ...) reach only what follows.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace game_data {

// What the probe saw while the game ran.
struct Seen {
    bool ran = false;
    std::string displayName;  // the window's title
    std::string selfObject;
    std::vector<std::string> persistentObjects;  // names of the objects marked persistent
    std::string controllerParent;
    std::vector<std::string> parents;       // one per g_parentLookups entry: the parent's name, "-" none, "?" no object
    std::vector<std::string> bossChildren;  // the objects whose parent is o_Boss, in index order
    std::vector<std::string> loops;         // objects whose parent chain does not end
    // Where o_MainController's and o_Player's End Step come from, which they do not define.
    struct Inherited {
        bool own = true;
        int32_t code = -2, definingObject = -2;
    };
    Inherited controllerEndStep, playerEndStep;
    int32_t deltaEndStepCode = -3, deltaIndex = -3;
    int32_t mudPuddleSprite = -2;  // o_mud_puddle's own sprite
    int32_t objects = 0, sprites = 0, sounds = 0;
    std::vector<std::pair<std::string, double>> assets;  // name, asset_get_index's value (-1: none)
    bool viewsEnabled = false, view0Visible = false;
    float viewWidth = 0, viewHeight = 0;
    int32_t portWidth = 0, portHeight = 0;
    bool backgroundLayer = false;
    int32_t backgroundSprite = -2;
    struct SpriteSeen {
        bool found = false, precise = false, storedMasks = false;
        int32_t index = -1;
        float playbackSpeed = 0;
        int32_t playbackSpeedType = -1, frames = 0;
    };
    std::vector<SpriteSeen> sprites_;  // one per g_spriteLookups entry
    struct FontSeen {
        int32_t lineHeight = -1, widthA = -1, widthZero = -1, widthSpace = -1;
        bool bullet = false;  // holds the log's bullet U+2022
    };
    std::vector<FontSeen> fonts;  // fonts 0 to 5
    struct TileSetSeen {
        int32_t tileWidth = 0, tileHeight = 0, tileCount = 0;
    };
    std::vector<TileSetSeen> tileSets;  // tile sets 0 to 7
};
Seen g_seen;
// font_cjk: the characters to look up, the text to draw, and what was found.
struct CjkSeen {
    bool font = false;
    std::vector<int32_t> missing;  // characters without a glyph of their own
    int32_t quads = 0;             // glyph quads the drawn text made
    int32_t inked = 0;             // of them, quads over drawn texels of the font's page
};
CjkSeen g_cjk;
std::vector<int32_t> g_cjkCodes;
std::string g_cjkText;
std::vector<std::string> g_lookups;
std::vector<std::string> g_spriteLookups;
std::vector<std::string> g_parentLookups;
// Set: the probe ends the game with the number of the game's shaders that did not build (10 more when
// there are not three).
bool g_checkShaders = false;

double LookUp(const std::string& name) {
    ScriptValue result;
    result.InitUnset();
    const bool found = Asset_FindByName(name.c_str(), result);
    const double value = found ? ScriptValue_ToReal(result) : -1.0;
    result.Free();
    return value;
}

// Calls a built-in by its name as compiled code does.
void CallNamed(CInstance* self, const char* name, std::vector<ScriptValue> args) {
    int index = -1;
    ASSERT_TRUE(Function_FindIndex(name, &index)) << name;
    std::vector<ScriptValue*> pointers;
    for (ScriptValue& v : args) pointers.push_back(&v);
    ScriptValue result;
    result.InitUnset();
    CallBuiltinByIndex(self, self, result, int(args.size()), index, pointers.data());
    result.Free();
    for (ScriptValue& v : args) v.Free();
}
ScriptValue Number(double d) {
    ScriptValue v;
    v.InitUnset();
    v.SetReal(d);
    return v;
}
ScriptValue Text(const std::string& text) {
    ScriptValue v;
    v.InitUnset();
    v.SetString(text.c_str());
    return v;
}

// font_cjk's glyphs for the wanted characters; then the text drawn in it on
// the recording device, each glyph quad checked against the font's page.
void ProbeCjk(CInstance* self) {
    constexpr int32_t kFontCjk = 5;
    CFontTK* font = Font_Get(kFontCjk);
    g_cjk.font = font != nullptr;
    if (!font) return;
    for (const int32_t code : g_cjkCodes) {
        const FontGlyph* g = font->FindGlyph(code);
        if (!g || g->character != code) g_cjk.missing.push_back(code);
    }
    RecordingGPUDevice* device = RecordingGPUDevice_Last();
    if (!device) return;
    Batch_Flush();
    const int32_t before = device->DrawCount();
    CallNamed(self, "draw_set_font", {Number(kFontCjk)});
    CallNamed(self, "draw_text", {Number(20), Number(40), Text(g_cjkText)});
    Batch_Flush();
    const TextureSlot* slot = Texture_GetSlot(font->TextureSlot());
    if (!slot || !slot->texture || !slot->texture->source) return;
    int32_t w = 0, h = 0;
    const uint8_t* page = ReadPNG_Open(slot->texture->source, int32_t(slot->texture->sourceSize), &w, &h, false);
    if (!page) return;
    for (int32_t i = before; i < device->DrawCount(); ++i) {
        if (device->DrawAt(i).draw.stride != sizeof(BatchVertex)) continue;
        const std::vector<BatchVertex> v = device->DrawVertices<BatchVertex>(i);
        for (size_t q = 0; q + 6 <= v.size(); q += 6) {
            float u0 = 1, v0 = 1, u1 = 0, v1 = 0;
            for (size_t k = q; k < q + 6; ++k) {
                u0 = std::min(u0, v[k].u), u1 = std::max(u1, v[k].u);
                v0 = std::min(v0, v[k].v), v1 = std::max(v1, v[k].v);
            }
            ++g_cjk.quads;
            bool inked = false;
            for (int32_t y = int32_t(v0 * float(h)); y < int32_t(v1 * float(h)) && !inked; ++y)
                for (int32_t x = int32_t(u0 * float(w)); x < int32_t(u1 * float(w)) && !inked; ++x)
                    inked = x >= 0 && y >= 0 && x < w && y < h && page[(size_t(y) * size_t(w) + size_t(x)) * 4 + 3] != 0;
            if (inked) ++g_cjk.inked;
        }
    }
    ReadPNG_Close();
}

// Every event row of the table: the first one that runs looks the game over and ends it.
void Probe(CInstance* self, CInstance*) {
    if (g_seen.ran) return;
    g_seen.ran = true;
    if (!g_cjkCodes.empty()) ProbeCjk(self);
    const double objectIndex = rungame::ReadBuiltIn(self, "object_index");
    const char* objectName = Object_GetName(int32_t(objectIndex));
    g_seen.selfObject = objectName ? objectName : "";
    g_seen.objects = Object_Count();
    for (int32_t i = 0; i < g_seen.objects; ++i) {
        const ObjectDef* def = Object_Get(i);
        if (def && (def->flags & kObjectFlagPersistent)) g_seen.persistentObjects.emplace_back(def->Name());
        if (def && g_seen.selfObject == def->Name() && def->parent) g_seen.controllerParent = def->parent->Name();
        if (def && std::string(def->Name()) == "o_mud_puddle") g_seen.mudPuddleSprite = def->spriteIndex;
    }
    for (const std::string& name : g_parentLookups) {
        const ObjectDef* def = Object_Get(Object_FindIndex(name.c_str()));
        g_seen.parents.push_back(!def ? "?" : def->parent ? def->parent->Name() : "-");
    }
    for (int32_t i = 0; i < g_seen.objects; ++i) {
        const ObjectDef* def = Object_Get(i);
        if (!def) continue;
        if (def->parent && std::string(def->parent->Name()) == "o_Boss") g_seen.bossChildren.emplace_back(def->Name());
        int32_t steps = 0;
        for (const ObjectDef* up = def->parent; up && steps <= g_seen.objects; up = up->parent) ++steps;
        if (steps > g_seen.objects) g_seen.loops.emplace_back(def->Name());
    }
    auto endStepOf = [](const char* name) {
        Seen::Inherited seen;
        if (const ObjectDef* def = Object_Get(Object_FindIndex(name))) {
            seen.own = def->FindOwnEvent(kEventStep, kStepEnd) != nullptr;
            if (const ObjectEvent* e = def->FindEvent(kEventStep, kStepEnd)) {
                seen.code = e->codeIndex;
                seen.definingObject = e->definingObject;
            }
        }
        return seen;
    };
    g_seen.controllerEndStep = endStepOf("o_MainController");
    g_seen.playerEndStep = endStepOf("o_Player");
    g_seen.deltaIndex = Object_FindIndex("o_Delta");
    if (const ObjectDef* delta = Object_Get(g_seen.deltaIndex))
        if (const ObjectEvent* e = delta->FindOwnEvent(kEventStep, kStepEnd)) g_seen.deltaEndStepCode = e->codeIndex;
    g_seen.sprites = Sprite_Count();
    g_seen.sounds = Audio_SoundCount();
    for (const std::string& name : g_lookups) g_seen.assets.emplace_back(name, LookUp(name));
    for (const std::string& name : g_spriteLookups) {
        Seen::SpriteSeen seen;
        const int32_t index = Sprite_FindIndex(name.c_str());
        if (const CSprite* sprite = index >= 0 ? Sprite_Get(index) : nullptr) {
            seen.found = true;
            seen.index = index;
            seen.precise = sprite->precise;
            seen.storedMasks = sprite->storedMaskCount > 0;
            seen.playbackSpeed = sprite->playbackSpeed;
            seen.playbackSpeedType = sprite->playbackSpeedType;
            seen.frames = sprite->frameCount;
        }
        g_seen.sprites_.push_back(seen);
    }
    if (const char* name = GameHeader_Get().displayName) g_seen.displayName = name;
    for (int32_t i = 0; i < 6; ++i) {
        Seen::FontSeen seen;
        if (CFontTK* font = Font_Get(i)) {
            seen.lineHeight = font->maxHeight;
            seen.widthA = font->GetCharWidth('A');
            seen.widthZero = font->GetCharWidth('0');
            seen.widthSpace = font->GetCharWidth(' ');
            seen.bullet = font->FindGlyph(0x2022) != nullptr;
        }
        g_seen.fonts.push_back(seen);
    }
    for (int32_t i = 0; i < 8; ++i) {
        Seen::TileSetSeen seen;
        if (const BackgroundImage* b = Background_Get(i)) {
            seen.tileWidth = b->tileWidth;
            seen.tileHeight = b->tileHeight;
            seen.tileCount = b->tileCount;
        }
        g_seen.tileSets.push_back(seen);
    }
    Room* room = Runner_CurrentRoom();
    if (room) {
        g_seen.viewsEnabled = room->viewsEnabled != 0;
        g_seen.view0Visible = room->views[0].visible != 0;
        g_seen.viewWidth = room->views[0].wview;
        g_seen.viewHeight = room->views[0].hview;
        g_seen.portWidth = room->views[0].wport;
        g_seen.portHeight = room->views[0].hport;
        if (RoomLayer* layer = Room_FindLayerByName(room, "Background")) {
            g_seen.backgroundLayer = true;
            for (LayerElement* e = layer->elements.first; e; e = e->next)
                if (e->kind == kLayerElementBackground) {
                    const auto* bg = static_cast<BackgroundElement*>(e);
                    g_seen.backgroundSprite = bg->data ? bg->data->sprite : -3;
                }
        }
    }
    if (g_checkShaders) {
        int failed = Shader_Count() == 3 ? 0 : 10;
        for (int32_t i = 0; i < Shader_Count(); ++i) {
            const ShaderDef* def = Shader_Get(i);
            if (!def || def->errorText || def->deviceShader < 0) ++failed;
        }
        rungame::EndGame(failed);
        return;
    }
    rungame::EndGame(0);
}

ScriptValue* PlaceholderScript(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0);
    return result;
}

class GameData : public rungame::RunnerGameTest {
protected:
    // The generated game on a table whose script rows are placeholders and
    // whose event rows are all the probe.
    int RunGenerated(bool windowed = false) {
        g_seen = Seen{};
        for (int32_t row = 0; row < kRows; ++row) {
            rungame::g_rowNames.push_back("row" + std::to_string(row));
            if (row < kScriptRows)
                rungame::g_rows.push_back({rungame::g_rowNames.back().c_str(), PlaceholderScript, nullptr});
            else
                rungame::g_rows.push_back({rungame::g_rowNames.back().c_str(), nullptr, Probe});
        }
        std::vector<std::string> args = {"runner", "-game", gametest::GeneratedDataFile()};
        if (!windowed) args.push_back("-headless");
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (windowed) return RunnerProgram_Main(int(args.size()), argv.data(), "runner", "0", rungame::FillLink);
        return Runner_Main(int(args.size()), argv.data(), rungame::FillLink);
    }
    static constexpr int32_t kScriptRows = 1466;
    static constexpr int32_t kRows = 3555;
};

double Found(const std::string& name) {
    for (const auto& [n, v] : g_seen.assets)
        if (n == name) return v;
    return -99;
}

TEST_F(GameData, TheGeneratedFileStartsWithItsControllerInRoomZero) {
    g_lookups = {};
    ASSERT_EQ(RunGenerated(), 0);
    ASSERT_TRUE(g_seen.ran) << "no event of the room's controller ran";
    EXPECT_EQ(g_seen.selfObject, "o_MainController");
    EXPECT_EQ(g_seen.displayName, "Quillfray") << "the window's title names the game";
    // Every index the game's code uses exists: objects up to 870, sprites to 3720, sounds to 893.
    EXPECT_GE(g_seen.objects, 871);
    EXPECT_GE(g_seen.sprites, 3721);
    EXPECT_GE(g_seen.sounds, 894);
}

TEST_F(GameData, RoomZeroHasItsViewAndBackgroundLayer) {
    g_lookups = {"s_room_background"};
    ASSERT_EQ(RunGenerated(), 0);
    EXPECT_TRUE(g_seen.viewsEnabled);
    EXPECT_TRUE(g_seen.view0Visible);
    EXPECT_EQ(g_seen.viewWidth, 480.0f);
    EXPECT_EQ(g_seen.viewHeight, 270.0f);
    EXPECT_EQ(g_seen.portWidth, 480);
    EXPECT_EQ(g_seen.portHeight, 270);
    EXPECT_TRUE(g_seen.backgroundLayer);
    EXPECT_GE(Found("s_room_background"), 0);
    EXPECT_EQ(double(g_seen.backgroundSprite), Found("s_room_background"));
}

// Objects at the indices the game's code relies on.
TEST_F(GameData, ObjectsKeepTheirFixedIndices) {
    const std::vector<std::pair<std::string, double>> fixed = {
        {"o_LevelObject", 403}, {"o_Destruct", 404}, {"o_LevelObject_Anim", 411}, {"o_Player", 432},
        {"o_PlayerMenu", 433},  {"o_Enemy", 652},    {"o_EnemyStatic", 656},      {"o_Boss", 770},
        {"o_MainController", 861}, {"o_LevelGenerator", 862}, {"o_MainMenuGenerator", 863},
        {"o_Delta", 867},       {"o_Daily", 869},    {"o_SwitchLeaderboardWait", 870},
        {"o_driedoutlake_wall_00", 160}, {"o_driedoutlake_wall_13", 173}, {"o_shop_penguin", 345},
        {"o_shop_eagle", 356},  {"o_swamp_boss_body_part", 673},
        // The area catalogues number every piece, the ones in the middle of a range too.
        {"o_swamp_solid_rock_00", 0}, {"o_swamp_wall_07", 12}, {"o_swamp_big_4x4_00", 42},
        {"o_graveyard_wall_06", 61}, {"o_redforest_wall_bush_02", 129}, {"o_dungeon_wall_05", 216},
        {"o_dungeon_big_3x2_01", 255}, {"o_rift_wall_00", 268}, {"o_rift_big_2x2_03", 300},
        {"o_rift_portal", 322}, {"o_shop_wall_00", 323}, {"o_bullet_crystal", 448},
        {"o_dungeon_boss", 711}, {"o_gift_chest", 792}, {"o_unlock_lock_text", 824},
    };
    g_lookups.clear();
    for (const auto& f : fixed) g_lookups.push_back(f.first);
    ASSERT_EQ(RunGenerated(), 0);
    for (const auto& [name, index] : fixed) EXPECT_EQ(Found(name), index) << name;
    // The controller and the services that outlive a level's sweep persist; the controller takes delta time
    // from its parent.
    std::vector<std::string> persistent = g_seen.persistentObjects;
    std::sort(persistent.begin(), persistent.end());
    EXPECT_EQ(persistent,
              (std::vector<std::string>{"o_GamepadController", "o_MainController", "o_music", "o_vibration"}));
    EXPECT_EQ(g_seen.controllerParent, "o_Delta");
}

// Parents the game's code relies on: the delta-time base gives timers, animation and the pause protocol; the
// level's walls answer as o_LevelObject, breakables as o_Destruct, the area bosses as o_Boss.
TEST_F(GameData, ObjectsKeepTheParentsTheGameReliesOn) {
    const std::vector<std::pair<std::string, std::string>> links = {
        {"o_Delta", "-"},
        {"o_MainController", "o_Delta"},
        {"o_MainMenuGenerator", "o_Delta"},
        {"o_Player", "o_Delta"},
        {"o_Enemy", "o_Delta"},
        {"o_EnemyStatic", "o_Delta"},
        {"o_Boss", "o_Delta"},
        {"o_end_credits", "o_Delta"},
        {"o_tutorial_eagle_speak", "o_Delta"},
        {"o_smoke_small", "o_Delta"},
        {"o_bullet_crystal", "o_Delta"},
        {"o_turnip_bullet_wall", "o_Delta"},
        {"o_swamp_boss", "o_Boss"},
        {"o_graveyard_boss", "o_Boss"},
        {"o_redforest_boss", "o_Boss"},
        {"o_driedoutlake_boss", "o_Boss"},
        {"o_dungeon_boss", "o_Boss"},
        {"o_evil_teal", "o_Boss"},
        // The dungeon boss's tails are its targets while up: the weapons hit them as a boss.
        {"o_dungeon_boss_tail", "o_Boss"},
        {"o_LevelObject", "-"},
        {"o_LevelObject_Anim", "o_LevelObject"},
        {"o_Destruct", "o_LevelObject_Anim"},
        {"o_door", "o_LevelObject_Anim"},
        {"o_swamp_wall_00", "o_LevelObject"},
        {"o_rift_wall_07", "o_LevelObject"},
        {"o_dungeon_big_3x2_01", "o_LevelObject"},
        {"o_graveyard_statue_00", "o_LevelObject"},
        {"o_swamp_big_2x2_02", "o_LevelObject_Anim"},
        {"o_swamp_roots", "o_Destruct"},
        {"o_graveyard_bush_00", "o_Destruct"},
        {"o_redforest_plant", "o_Destruct"},
        {"o_driedoutlake_plant", "o_Destruct"},
        {"o_dungeon_wood", "o_Destruct"},
        {"o_rift_bush", "o_Destruct"},
        // Companions of a boss are not of its family: a read through o_Boss takes the first boss instance.
        {"o_redforest_boss_shadow", "o_Delta"},
        {"o_evil_teal_shadow", "o_Delta"},
    };
    g_lookups.clear();
    g_parentLookups.clear();
    for (const auto& link : links) g_parentLookups.push_back(link.first);
    ASSERT_EQ(RunGenerated(), 0);
    ASSERT_EQ(g_seen.parents.size(), links.size());
    for (size_t i = 0; i < links.size(); ++i) EXPECT_EQ(g_seen.parents[i], links[i].second) << links[i].first;
    std::vector<std::string> bosses = g_seen.bossChildren;
    std::sort(bosses.begin(), bosses.end());
    EXPECT_EQ(bosses, (std::vector<std::string>{"o_driedoutlake_boss", "o_dungeon_boss", "o_dungeon_boss_tail",
                                                "o_evil_teal", "o_graveyard_boss", "o_redforest_boss",
                                                "o_swamp_boss"}));
    EXPECT_TRUE(g_seen.loops.empty()) << (g_seen.loops.empty() ? "" : g_seen.loops.front());
    g_parentLookups.clear();
}

// An object receives the events of its parent that it does not define: the controller's and the player's End
// Step is o_Delta's row.
TEST_F(GameData, AnEventAnObjectLacksComesFromItsParentsRow) {
    g_lookups.clear();
    ASSERT_EQ(RunGenerated(), 0);
    ASSERT_GE(g_seen.deltaEndStepCode, kScriptRows) << "o_Delta defines its End Step";
    for (const Seen::Inherited* seen : {&g_seen.controllerEndStep, &g_seen.playerEndStep}) {
        EXPECT_FALSE(seen->own);
        EXPECT_EQ(seen->code, g_seen.deltaEndStepCode);
        EXPECT_EQ(seen->definingObject, g_seen.deltaIndex);
    }
}

// Names the code builds from a stem and looks up by text.
TEST_F(GameData, NamesLookedUpByTextResolve) {
    std::vector<std::string> names = {
        "s_item_coupon",  "s_item_coupon_outline", "s_item_coupon_shadow", "s_item_nut",
        "s_item_pistol",  "s_item_spear_bomb_shadow", "s_item_feather", "s_item_switch_outline",
        "s_artefact_poison_spearhead", "s_artefact_slag_outline", "s_artefact_slag_shadow",
        "s_swamp_boss_body_part00", "s_swamp_boss_body_part04_shadow", "s_swamp_boss_body_part13",
        "snd_custom_hit1", "snd_custom_menu_ready",
        "font_small", "sh_frozen", "sh_silhouette", "ts_rift",
    };
    for (const char* a : {"idle", "walk", "dead", "hit", "slide", "jump_ingame", "idle_sk", "walk_sk", "slide_sk",
                          "jump", "frozen", "menu", "tournament"})
        names.push_back(std::string("s_custom_") + a);
    for (int n = 0; n <= 7; ++n) {
        names.push_back("s_dungeon_boss_part" + std::to_string(n));
        names.push_back("s_dungeon_boss_part_shadow" + std::to_string(n));
    }
    for (int n = 0; n <= 4; ++n) {
        names.push_back("s_graveyard_boss_part" + std::to_string(n));
        names.push_back("s_graveyard_boss_part_shadow" + std::to_string(n));
    }
    for (int n = 0; n <= 12; ++n) {
        names.push_back("s_redforest_boss_crystal" + std::to_string(n));
        names.push_back("s_redforest_boss_crystal_shadow" + std::to_string(n));
    }
    for (int n = 0; n <= 9; ++n) {
        names.push_back("s_redforest_boss_end_part" + std::to_string(n));
        names.push_back("s_redforest_boss_end_part_shadow" + std::to_string(n));
    }
    g_lookups = names;
    g_lookups.push_back("s_item_no_such_key");
    ASSERT_EQ(RunGenerated(), 0);
    for (const std::string& name : names) EXPECT_GE(Found(name), 0) << name;
    EXPECT_EQ(Found("s_item_no_such_key"), -1);
    EXPECT_EQ(Found("font_small"), 0);
    EXPECT_EQ(Found("sh_frozen"), 0);
    EXPECT_EQ(Found("sh_silhouette"), 2);
    EXPECT_EQ(Found("ts_rift"), 5);
}

// The six fonts hold the printable characters; the small and medium fonts
// keep the line heights the game lays its texts out by; the two small fonts
// hold the bullet the log's pages add.
TEST_F(GameData, FontsHoldTheirCharactersAndLineHeights) {
    g_lookups = {};
    ASSERT_EQ(RunGenerated(), 0);
    ASSERT_EQ(g_seen.fonts.size(), 6u);
    for (size_t i = 0; i < g_seen.fonts.size(); ++i) {
        const Seen::FontSeen& f = g_seen.fonts[i];
        EXPECT_GT(f.widthA, 0) << "font " << i;
        EXPECT_GT(f.widthZero, 0) << "font " << i;
        EXPECT_GT(f.widthSpace, 0) << "font " << i;
        EXPECT_GE(f.lineHeight, 6) << "font " << i;
        EXPECT_LE(f.lineHeight, 16) << "font " << i;
    }
    EXPECT_EQ(g_seen.fonts[0].lineHeight, 8);
    EXPECT_EQ(g_seen.fonts[2].lineHeight, 12);
    // The log's pages write the bullet themselves, in the small font of either script.
    EXPECT_TRUE(g_seen.fonts[0].bullet);
    EXPECT_TRUE(g_seen.fonts[5].bullet);
}

// The characters a language file shows: its UTF-8 text decoded, with the
// JSON escapes \uXXXX; control characters and the byte-order mark left out.
std::set<int32_t> LanguageCharacters(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    const std::string t((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::set<int32_t> codes;
    for (size_t i = 0; i < t.size();) {
        const auto b = uint8_t(t[i]);
        int32_t code = b;
        size_t length = 1;
        if (b == '\\' && i + 5 < t.size() && t[i + 1] == 'u') {
            code = int32_t(std::stoul(t.substr(i + 2, 4), nullptr, 16));
            length = 6;
        } else if (b == '\\') {
            length = 2;
            code = i + 1 < t.size() ? uint8_t(t[i + 1]) : 0;
        } else if (b >= 0xF0) {
            length = 4;
        } else if (b >= 0xE0) {
            length = 3;
        } else if (b >= 0xC0) {
            length = 2;
        }
        if (b >= 0xC0 && b != '\\') {
            code = b & (0x3F >> (length - 1));
            for (size_t k = 1; k < length && i + k < t.size(); ++k) code = (code << 6) | (uint8_t(t[i + k]) & 0x3F);
        }
        if (code >= 32 && code != 0x7F && code != 0xFEFF) codes.insert(code);
        i += length;
    }
    return codes;
}

// The files drawn in font_cjk: the three CJK languages, and English, whose
// texts stand in for the keys they lack.
const char* const kCjkTextFiles[] = {"en.txt", "jp.txt", "ko.txt", "zh-hans.txt"};

// font_cjk has a glyph of its own for every character of those files (the
// build's copies beside data.win), the CJK ones included; and a Japanese text
// drawn in it through the real start-up puts one glyph quad per character
// over drawn texels of the font's page.
TEST_F(GameData, TheCjkFontHoldsEveryCharacterOfItsLanguageFilesAndDrawsThem) {
    std::string folder = gametest::GeneratedDataFile();
    folder.erase(folder.rfind('/'));
    std::set<int32_t> codes;
    for (const char* name : kCjkTextFiles) {
        const std::set<int32_t> used = LanguageCharacters(folder + "/" + name);
        ASSERT_FALSE(used.empty()) << folder << "/" << name;
        codes.insert(used.begin(), used.end());
    }
    int32_t cjk = 0;
    for (const int32_t code : codes) cjk += code >= 0x3000 ? 1 : 0;
    EXPECT_GT(cjk, 100) << "the CJK files hold texts in their own scripts";
    g_cjkCodes.assign(codes.begin(), codes.end());
    g_cjkText = "\xE3\x82\xAA\xE3\x83\x97\xE3\x82\xB7\xE3\x83\xA7\xE3\x83\xB3";  // "options" in jp.txt
    ASSERT_TRUE(LanguageCharacters(folder + "/jp.txt").count(0x30AA));
    g_cjk = CjkSeen{};
    g_lookups = {};
    GPUDevice_SetFactory(RecordingGPUDevice_Factory);
    const int code = RunGenerated();
    GPUDevice_SetFactory(nullptr);
    g_cjkCodes.clear();
    ASSERT_EQ(code, 0);
    ASSERT_TRUE(g_cjk.font);
    std::string missing;
    for (const int32_t c : g_cjk.missing) missing += " " + std::to_string(c);
    EXPECT_TRUE(g_cjk.missing.empty()) << g_cjk.missing.size() << " characters without a glyph:" << missing;
    EXPECT_EQ(g_cjk.quads, 5);
    EXPECT_EQ(g_cjk.inked, 5);
}

// Floor tile sets 0 to 7 of 16 x 16 tiles, with as many tiles as the level
// builder uses: 32 for the areas and the cover layer, 64 in the dungeon, 20
// in the shop, and up to tile 53 in the rift.
TEST_F(GameData, TileSetsHoldTheTilesTheLevelsUse) {
    g_lookups = {};
    ASSERT_EQ(RunGenerated(), 0);
    ASSERT_EQ(g_seen.tileSets.size(), 8u);
    const int32_t atLeast[8] = {32, 32, 32, 32, 64, 54, 20, 32};
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(g_seen.tileSets[i].tileWidth, 16) << "tile set " << i;
        EXPECT_EQ(g_seen.tileSets[i].tileHeight, 16) << "tile set " << i;
        EXPECT_GE(g_seen.tileSets[i].tileCount, atLeast[i]) << "tile set " << i;
    }
}

// Sprites keep the manifest's masks; playback counts frames per game frame,
// so image_speed 1 shows one frame a step.
TEST_F(GameData, SpritesKeepTheirMasksAndPlayback) {
    struct Case {
        const char* name;
        bool precise;
    };
    const Case cases[] = {{"s_custom_idle", false}, {"s_redforest_boss_crystal3", true}, {"s_item_coupon", false},
                          {"s_dungeon_boss_part0", false}, {"s_mud_puddle", true}, {"s_enemy_bullet", true},
                          {"s_driedoutlake_wall_00", false}};
    g_lookups = {};
    g_spriteLookups.clear();
    for (const Case& c : cases) g_spriteLookups.push_back(c.name);
    ASSERT_EQ(RunGenerated(), 0);
    ASSERT_EQ(g_seen.sprites_.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const Seen::SpriteSeen& seen = g_seen.sprites_[i];
        ASSERT_TRUE(seen.found) << c.name;
        EXPECT_EQ(seen.precise, c.precise) << c.name;
        EXPECT_EQ(seen.storedMasks, c.precise) << c.name;
        EXPECT_EQ(seen.playbackSpeed, 1.0f) << c.name;
        EXPECT_EQ(seen.playbackSpeedType, kSpritePlaybackPerGameFrame) << c.name;
        EXPECT_GE(seen.frames, 1) << c.name;
        if (std::string(c.name) == "s_mud_puddle") {
            EXPECT_EQ(g_seen.mudPuddleSprite, seen.index);
        }
    }
    EXPECT_GE(g_seen.mudPuddleSprite, 0) << "enemies test their masks against the mud puddle's pixels";
    g_spriteLookups.clear();
}

// On a display, the three shaders build on the GPU (in a child process, so the
// window and device go with it).
TEST_F(GameData, ShadersBuildOnTheGpu) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display";
    g_lookups = {};
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        g_checkShaders = true;
        const int code = RunGenerated(true);
        std::fflush(nullptr);
        ::_exit(code);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "the game ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "shaders that did not build (10 more: not three shaders)";
}

// The top-level windows on the X server `d` that are shown (mapped and viewable).
std::vector<::Window> ShownWindows(Display* d) {
    std::vector<::Window> shown;
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) return shown;
    for (unsigned c = 0; c < count; ++c) {
        XWindowAttributes seen{};
        if (XGetWindowAttributes(d, children[c], &seen) && seen.map_state == IsViewable) shown.push_back(children[c]);
    }
    if (children) XFree(children);
    return shown;
}

// A digest of what the window shows now; 0 when it cannot be read.
uint64_t PictureOf(Display* d, ::Window w) {
    XWindowAttributes seen{};
    if (!XGetWindowAttributes(d, w, &seen) || seen.width <= 0 || seen.height <= 0) return 0;
    XImage* image = XGetImage(d, w, 0, 0, unsigned(seen.width), unsigned(seen.height), AllPlanes, ZPixmap);
    if (!image) return 0;
    uint64_t digest = 1469598103934665603ull;
    for (int y = 0; y < image->height; ++y)
        for (int x = 0; x < image->width; ++x) digest = (digest ^ XGetPixel(image, x, y)) * 1099511628211ull;
    XDestroyImage(image);
    return digest;
}

// Waits for the game's window on the X server `display` to be shown, as it
// is once its first frames are settled, and then for it to show two
// pictures more than it showed first (the main menu's scene moves): frames
// are being drawn. False at the deadline.
bool WaitForFramesInAShownWindow(const std::string& display) {
    Display* d = XOpenDisplay((":" + display).c_str());
    if (!d) return false;
    ::Window shown = 0;
    uint64_t last = 0;
    int pictures = 0;
    const bool drawn = gamerunner::WaitUntil([&] {
        if (shown == 0) {
            const std::vector<::Window> windows = ShownWindows(d);
            if (windows.empty()) return false;
            shown = windows.front();
        }
        const uint64_t now = PictureOf(d, shown);
        if (now != 0 && now != last) {
            last = now;
            ++pictures;
        }
        return pictures >= 3;
    });
    XCloseDisplay(d);
    return drawn;
}

// The runner `pid` has been told its display is gone: it ends in order
// (exit 0, as for a closed window), its save written, well within the
// deadline rather than waiting for the lost server or being ended by Xlib.
// What it printed must hold `said` where that is given.
void ExpectEndedInOrderWithItsSave(pid_t pid, const std::string& folder, const std::string& printed,
                                   const char* said = nullptr) {
    int status = 0;
    const bool ended = gamerunner::WaitForEnd(pid, &status);
    // The save needs no display: the game's end writes it (the save area holds none before).
    const bool saved = gamerunner::SaveWritten(folder);
    const std::string output = e2e::ReadFile(printed);
    EXPECT_EQ(std::system((std::string("rm -rf '") + folder + "'").c_str()), 0);
    ASSERT_TRUE(ended) << "the runner still ran at the deadline after its display went\n" << output;
    EXPECT_EQ(gamerunner::Ending(status), "exit 0") << output;
    if (said) { EXPECT_NE(output.find(said), std::string::npos) << output; }
    EXPECT_TRUE(saved) << "no gamedata.sav was written";
}

// The game in a window on a private X server that is then taken away, once
// the window is shown and its frames drawn: the runner ends in order, its
// save written, instead of waiting for the lost server or being ended by
// Xlib. Where the loss is met varies from run to run, so a few runs. (A loss
// met inside one of Xlib's own requests that reads on past its failed reply,
// as SDL's ask for the keyboard's modifier map at a focus's return, still
// ends the process there: the README names it.)
TEST(GameOnADisplay, AWindowedRunWhoseDisplayServerDiesEnds) {
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        e2e::PrivateXServer server;
        if (!server.Start()) {
            if (std::getenv("ENGINE_REQUIRE_GL")) FAIL() << "no X server could be started";
            GTEST_SKIP() << "no Xvfb to run a window on";
        }
        const std::string folder = gameharness::NewScratchFolder("game_display");
        ASSERT_FALSE(folder.empty());
        const std::string log = std::string(folder) + "/debug.log", printed = folder + "/printed.txt";
        const pid_t pid = gamerunner::Start(server.Display(), folder, {}, {"-debugoutput", log}, printed);
        ASSERT_NE(pid, 0);
        EXPECT_TRUE(gamerunner::WaitForText(log, "Entering main loop.")) << e2e::ReadFile(log);
        ASSERT_TRUE(WaitForFramesInAShownWindow(server.Display())) << "the game's window never showed its frames";
        server.Kill();
        ExpectEndedInOrderWithItsSave(pid, folder, printed);
    }
}

// SDL waits for the server's word that the window is mapped as it shows it,
// and a window manager may be slow to give it (here one that takes the
// window's map request and never maps it). The game's connection is then
// killed during that wait: the wait ends, and the game ends in order, its save
// written, where Xlib's wait would read a lost connection for ever.
TEST(GameOnADisplay, AConnectionLostWhileTheWindowWaitsToBeShownEndsInOrder) {
    e2e::PrivateXServer server;
    if (!server.Start()) {
        if (std::getenv("ENGINE_REQUIRE_GL")) FAIL() << "no X server could be started";
        GTEST_SKIP() << "no Xvfb to run a window on";
    }
    Display* manager = XOpenDisplay((":" + server.Display()).c_str());
    ASSERT_NE(manager, nullptr);
    // The window manager: every map and configure request of a top-level window comes here.
    XSelectInput(manager, DefaultRootWindow(manager), SubstructureRedirectMask);
    XSync(manager, False);
    const std::string folder = gameharness::NewScratchFolder("game_display_show");
    ASSERT_FALSE(folder.empty());
    const std::string log = folder + "/debug.log", printed = folder + "/printed.txt";
    const pid_t pid = gamerunner::Start(server.Display(), folder, {}, {"-debugoutput", log}, printed);
    ASSERT_NE(pid, 0);
    // Configure requests are granted as asked; the first map request is held.
    ::Window shown = 0;
    gamerunner::WaitUntil([&] {
        while (shown == 0 && XPending(manager) > 0) {
            XEvent event;
            XNextEvent(manager, &event);
            if (event.type == MapRequest) shown = event.xmaprequest.window;
            if (event.type != ConfigureRequest) continue;
            const XConfigureRequestEvent& asked = event.xconfigurerequest;
            XWindowChanges changes{};
            changes.x = asked.x;
            changes.y = asked.y;
            changes.width = asked.width;
            changes.height = asked.height;
            changes.border_width = asked.border_width;
            changes.sibling = asked.above;
            changes.stack_mode = asked.detail;
            XConfigureWindow(manager, asked.window, static_cast<unsigned>(asked.value_mask), &changes);
            XFlush(manager);
        }
        return shown != 0;
    });
    ASSERT_NE(shown, 0u) << "the game never asked for its window to be shown\n" << e2e::ReadFile(printed);
    XKillClient(manager, shown);
    XSync(manager, False);
    ExpectEndedInOrderWithItsSave(pid, folder, printed, "the game ends in order");
    XCloseDisplay(manager);
}

// --- The connection lost at each moment of the start-up --------------------

SDLServerMoment g_killAt = SDLServerMoment::kWindowMade;
bool g_killed = false;

// Once the game reaches the moment, another client ends its connection to
// the X server (XKillClient, as xkill does): the game meets the loss at its
// next request, inside its own code or SDL's or the GL library's.
void KillTheConnectionAt(SDLServerMoment moment, const SDLServerWindow& w) {
    if (g_killed || moment != g_killAt || !w.Known()) return;
    g_killed = true;
    Display* game = static_cast<Display*>(w.display);
    XSync(game, False);  // the window that names the game's connection is the server's by now
    Display* killer = XOpenDisplay(DisplayString(game));
    if (!killer) return;
    XKillClient(killer, static_cast<XID>(w.window));
    XSync(killer, False);
    XCloseDisplay(killer);
    std::printf("the connection was killed\n");
    std::fflush(stdout);
}

// The generated game through the real start-up in a real window, its
// connection killed at one moment of the window's and the GL context's
// making, or of the run after: before the run has begun (nothing to save
// yet) the game stops at once with Xlib's report and exit code 1; once it
// has begun the game ends in order, exit 0, its save written. Never a crash.
TEST(GameOnADisplay, AConnectionLostAtAnyMomentOfTheStartEndsTheGameWithoutACrash) {
    if (!windowrun::DisplayNamed()) {
        if (std::getenv("ENGINE_REQUIRE_GL")) FAIL() << "no display";
        GTEST_SKIP() << "no display";
    }
    using M = SDLServerMoment;
    const struct {
        const char* name;
        M moment;
        bool runBegun;
    } cases[] = {
        {"the window made", M::kWindowMade, false},       {"the window guarded", M::kWindowGuarded, false},
        {"the window ready", M::kWindowReady, false},     {"the context asked", M::kContextAsked, false},
        {"the context made", M::kContextMade, false},     {"the device made", M::kDeviceMade, false},
        {"the run begun", M::kRunBegun, true},            {"the window shown", M::kWindowShown, true},
        {"the first present", M::kPresent, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gameharness::detail::g_scratchSaveRoot.FreshForRun();
        g_killAt = c.moment;
        g_killed = false;
        const SDLServerMomentHook before = SDLServer_SetMomentHook(KillTheConnectionAt);  // the child inherits it
        gameharness::GameHarness h;
        gametest::UseGameTable(h);
        windowrun::GLWindowHost host;
        h.ShowIn(&host);
        const int code = h.RunInChild(gametest::GeneratedDataFile(), 600);
        SDLServer_SetMomentHook(before);
        const bool saved = gamerunner::SaveWritten(gameharness::detail::g_scratchSaveRoot.Root());
        ASSERT_NE(h.output.find("the connection was killed"), std::string::npos) << h.output;
        ASSERT_LT(code, 128) << "ended by signal " << code - 128 << "\n" << h.output;
        if (c.runBegun) {
            EXPECT_EQ(code, 0) << h.output;
            EXPECT_NE(h.output.find("broken (explicit kill or server shutdown): the game ends in order"),
                      std::string::npos)
                << h.output;
            EXPECT_TRUE(saved) << "no gamedata.sav was written";
        } else {
            EXPECT_EQ(code, 1) << h.output;
            EXPECT_NE(h.output.find("broken (explicit kill or server shutdown): the game stops, its run not yet begun"),
                      std::string::npos)
                << h.output;
        }
    }
}

// A display whose GL the game cannot draw with: told to speak GLX through
// the X server (indirect), which the server refuses as SDL's GL library
// tries a context while the window is made. The start ends with the
// engine's own report of a device it could not make (the box's text
// printed, as -noerrors asks) and exit code 1, never with Xlib's own end of
// the process.
TEST(GameOnADisplay, AStartOnADisplayWhoseGLIsRefusedEndsWithTheFailedStartReport) {
    e2e::PrivateXServer server;
    if (!server.Start()) {
        if (std::getenv("ENGINE_REQUIRE_GL")) FAIL() << "no X server could be started";
        GTEST_SKIP() << "no Xvfb to run a window on";
    }
    const std::string folder = gameharness::NewScratchFolder("game_display_gl");
    ASSERT_FALSE(folder.empty());
    const std::string printed = folder + "/printed.txt";
    const pid_t pid = gamerunner::Start(server.Display(), folder, {"LIBGL_ALWAYS_INDIRECT=1"},
                                        {"-noerrors", "-noaudio"}, printed);
    ASSERT_NE(pid, 0);
    int status = 0;
    const bool ended = gamerunner::WaitForEnd(pid, &status);
    const std::string said = e2e::ReadFile(printed);
    EXPECT_EQ(std::system((std::string("rm -rf '") + folder + "'").c_str()), 0);
    ASSERT_TRUE(ended) << "the runner still ran at the deadline:\n" << said;
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << ":\n" << said;
    EXPECT_EQ(WEXITSTATUS(status), 1) << said;
    EXPECT_EQ(said.find("X Error of failed request"), std::string::npos) << said;
    const std::string report =
        "Win32 function failed: HRESULT: 0x80004005\n\nCall: D3D11CreateDevice at line 230 in file /Display.cpp\n\n"
        "The window system made no OpenGL 3.3 core context: ";
    const size_t at = said.find(report);
    ASSERT_NE(at, std::string::npos) << said;
    // Then what the server or SDL said of it, and the console's line.
    EXPECT_NE(said.find('\n', at + report.size()), at + report.size()) << said;
    EXPECT_NE(said.find("Failed to start the graphics device\n", at), std::string::npos) << said;
    std::printf("%s", said.substr(at).c_str());
}

// A loopback listener: its port, and whether a connection came to it.
class LoopbackListener {
public:
    LoopbackListener() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof at;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 || ::listen(fd_, 4) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&at), &size) != 0)
            return;
        port_ = ntohs(at.sin_port);
    }
    ~LoopbackListener() { Close(); }
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;

    int Port() const { return port_; }
    std::string Address() const { return "http://127.0.0.1:" + std::to_string(port_); }
    // Takes one connection and ends it; false when none came by the deadline.
    bool TakeOne() {
        pollfd wait{fd_, POLLIN, 0};
        const auto deadline = std::chrono::duration_cast<std::chrono::milliseconds>(gamerunner::kDeadline);
        if (::poll(&wait, 1, static_cast<int>(deadline.count())) != 1) return false;
        const int client = ::accept(fd_, nullptr, nullptr);
        if (client >= 0) ::close(client);
        return client >= 0;
    }
    // Stops listening: a connection to the port is then refused.
    void Close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
    int port_ = 0;
};

// Where the console lines of a start go: a seed server that does not answer
// is named on the debug console alone ("HttpError:..." on a line of its
// own), which -debugoutput turns on (standard output and its file); the
// game's own console, copied by -output, never holds it. A headless run of
// the game's runner with its first seed server refusing and the second one
// the test's, which is asked only once the first's failure has been named.
TEST(GameConsoles, AFailedSeedRequestIsNamedOnTheDebugConsoleOnALineOfItsOwn) {
    for (const bool debugOutput : {true, false}) {
        SCOPED_TRACE(debugOutput ? "with -debugoutput" : "without -debugoutput");
        const std::string folder = gameharness::NewScratchFolder("game_consoles");
        ASSERT_FALSE(folder.empty());
        LoopbackListener refusing, second;
        refusing.Close();
        ASSERT_NE(refusing.Port(), 0);
        ASSERT_NE(second.Port(), 0);
        const std::string printed = folder + "/printed.txt", log = folder + "/debug.log", copy = folder + "/copy.txt";
        std::vector<std::string> args = {"-headless", "-noaudio", "-output", copy};
        if (debugOutput) args.insert(args.end(), {"-debugoutput", log});
        const pid_t pid = gamerunner::Start("9999", folder,
                                            {"QUILLFRAY_SEED_SERVER=" + refusing.Address(),
                                             "QUILLFRAY_SEED_SERVER_SECOND=" + second.Address()},
                                            args, printed);
        ASSERT_NE(pid, 0);
        const bool asked = second.TakeOne();
        ::kill(pid, SIGTERM);
        int status = 0;
        const bool ended = gamerunner::WaitForEnd(pid, &status);
        const std::string said = e2e::ReadFile(printed), logged = e2e::ReadFile(log), copied = e2e::ReadFile(copy);
        EXPECT_EQ(std::system((std::string("rm -rf '") + folder + "'").c_str()), 0);
        ASSERT_TRUE(asked) << "the second seed server was never asked:\n" << said;
        ASSERT_TRUE(ended) << said;
        const std::string line = "\nHttpError:HttpSendRequest: ";
        if (debugOutput) {
            EXPECT_NE(said.find(line), std::string::npos) << said;
            EXPECT_NE(logged.find(line), std::string::npos) << logged;
            // The display's resize is said on a line of its own.
            const size_t resize = logged.find("Resizing swap chain...");
            ASSERT_NE(resize, std::string::npos) << logged;
            EXPECT_EQ(logged.compare(resize, 23, "Resizing swap chain...\n"), 0) << logged;
        } else {
            EXPECT_EQ(said.find("HttpError"), std::string::npos) << said;
            EXPECT_EQ(said.find("Resizing swap chain"), std::string::npos) << said;
        }
        EXPECT_EQ(copied.find("HttpError"), std::string::npos) << copied;
        EXPECT_NE(copied.find("Attempting to set gamepadcount"), std::string::npos) << copied;
    }
}

}  // namespace game_data
