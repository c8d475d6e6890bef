// The shop's keepers and what they keep: the ice block with a dead partner
// and its revival tag, the penguin that cracks the ice and the shards it
// leaves, the eagle's looks and steal counter, and the numbered tiles in
// front of the stands. The move state of the shop has not landed: the tests
// write what it would write (the tag's player, a tile's selected, the
// penguin's cracking animation, the shards) between frames.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/object/Instance.h"
#include "game/GameCodeRefs.h"
#include "game/GameMediaRefs.h"
#include "game/common/GameScript.h"
#include "tests/game/generator/GeneratorSupport.h"
#include "tests/game/common/RunStateSupport.h"
#include "tests/game/common/GameTestSupport.h"

namespace shop_keepers {

namespace var = game::var;
namespace builtin = game::builtin;
using controllerstep::Num;
using script::Get;
using script::GetGlobal;
using script::Set;
using script::SetGlobal;
constexpr int32_t kIce = game::object::o_shop_ice;
constexpr int32_t kOutline = game::object::o_shop_ice_outline;
constexpr int32_t kPenguin = game::object::o_shop_penguin;
constexpr int32_t kIcePart = game::object::o_ice_part;
constexpr int32_t kTile = game::object::o_shop_eagle_tile;
constexpr int32_t kEagle = game::object::o_shop_eagle;
constexpr int32_t kTag = game::object::o_shop_ice_price;
constexpr int32_t kTagShadow = game::object::o_shop_ice_price_shadow;
constexpr uint64_t kHalfSpeedStep = 1000000 / 30;  // dtr 2

using gametest::Find;
inline std::vector<CInstance*> Live(int32_t object) {
    std::vector<CInstance*> found;
    for (int32_t id : gameharness::LiveInstances(object))
        if (CInstance* i = InstanceHash::Find(id)) found.push_back(i);
    return found;
}
inline CInstance* First(int32_t object) {
    std::vector<CInstance*> all = Live(object);
    return all.empty() ? nullptr : all[0];
}
using gametest::Make;
using gametest::DestroyAll;
using gametest::Number;
using gametest::Text;
inline std::string Round2(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}

// ---------------------------------------------------------------------------
// The ice block's Create: who is frozen and who the tag prices for

struct IceCase {
    const char* name;
    double skins[4];
    double lives[4];
    double bags[4];
    double tutorial;
    const char* expected;
};

// The block, the frozen hero and the offer; then the tag (price, free, its
// sprite, its shadow's, their places) or "no tag"; then the outline.
std::string DescribeIce(CInstance* ice) {
    std::string out = "block " + Num(Get(ice, var::sprite_index)) + " hero " +
                      Num(Get(ice, var::revive_char_sprite)) + " revive " + Num(GetGlobal(var::player_to_revive));
    std::vector<CInstance*> tags = Live(kTag), shadows = Live(kTagShadow);
    if (tags.empty()) {
        out += ", no tag" + std::string(shadows.empty() ? "" : " but a shadow");
    } else {
        CInstance* tag = tags[0];
        CInstance* shadow = Find(Get(tag, var::shadow));
        out += ", tag " + Num(Get(tag, var::price)) + " free " + Num(Get(tag, var::free)) + " sprite " +
               Num(Get(tag, var::sprite_index)) + " at " + Num(tag->x) + "," + Num(tag->y) + "," + Num(tag->depth);
        out += shadow ? " shadow " + Num(Get(shadow, var::sprite_index)) + " at " + Num(shadow->x) + "," +
                            Num(shadow->y) + "," + Num(shadow->depth)
                      : " no shadow";
        out += ", player " + Num(Get(tag, var::player)) + " stop " + Num(Get(tag, var::stop_updating));
    }
    CInstance* outline = Find(Get(ice, var::outline));
    out += outline && outline->objectIndex == kOutline
               ? ", outline " + Num(outline->x) + "," + Num(outline->y) + "," + Num(outline->depth)
               : ", no outline";
    return out;
}

TEST(ShopIce, TheLowestDeadSlotIsFrozenAndTheLowestLivingOnePays) {
    const IceCase cases[] = {
        {"nobody dead", {0, 1, -1, -1}, {3, 4, -1, -1}, {0, 0, 0, 0}, 0,
         "block 659 hero 3321 revive -1, no tag, outline 326,172,-220"},
        {"hero 8 dead, 21 hit points pay", {0, 8, -1, -1}, {21, 0, -1, -1}, {0, 0, 0, 0}, 0,
         "block 658 hero 832 revive 1, tag 10 free 0 sprite 672 at 346,217,-221 shadow 673 at 347,218,3, "
         "player -4 stop 0, outline 326,172,-220"},
        {"20 hit points, hero 9", {9, 2, -1, -1}, {0, 20, -1, -1}, {0, 0, 0, 0}, 0,
         "block 658 hero 843 revive 0, tag 10 free 0 sprite 672 at 346,217,-221 shadow 673 at 347,218,3, "
         "player -4 stop 0, outline 326,172,-220"},
        {"two dead: the lower one, 1 hit point", {3, 1, 9, -1}, {0, 1, -2, -1}, {0, 0, 0, 0}, 0,
         "block 658 hero 766 revive 0, tag 0 free 0 sprite 674 at 346,217,-221 shadow 671 at 347,218,3, "
         "player -4 stop 0, outline 326,172,-220"},
        {"dead but nobody living", {0, 7, -1, -1}, {0, 0, -1, -1}, {0, 0, 0, 0}, 0,
         "block 658 hero 733 revive 0, no tag, outline 326,172,-220"},
        {"hero 7, 9 hit points", {7, 5, -1, -1}, {0, 9, -1, -1}, {0, 0, 0, 0}, 0,
         "block 658 hero 810 revive 0, tag 4 free 0 sprite 670 at 346,217,-221 shadow 671 at 347,218,3, "
         "player -4 stop 0, outline 326,172,-220"},
        {"the blood bag", {4, 5, -1, -1}, {30, 0, -1, -1}, {1, 0, 0, 0}, 0,
         "block 658 hero 788 revive 1, tag 0 free 1 sprite 670 at 346,217,-221 shadow 671 at 347,218,3, "
         "player -4 stop 0, outline 326,172,-220"},
        {"the dead one's blood bag is not the payer's", {4, 5, -1, -1}, {30, 0, -1, -1}, {0, 1, 0, 0}, 0,
         "block 658 hero 788 revive 1, tag 15 free 0 sprite 672 at 346,217,-221 shadow 673 at 347,218,3, "
         "player -4 stop 0, outline 326,172,-220"},
        {"the tutorial", {1, 6, -1, -1}, {0, 2, -1, -1}, {0, 0, 0, 0}, 1,
         "block 658 hero 744 revive 0, tag 0 free 1 sprite 670 at 346,217,-221 shadow 671 at 347,218,3, "
         "player -4 stop 0, outline 326,172,-220"},
        {"empty slots are neither dead nor paying", {-1, 2, -1, 6}, {0, 0, 5, 3}, {0, 0, 0, 0}, 0,
         "block 658 hero 755 revive 1, tag 1 free 0 sprite 670 at 346,217,-221 shadow 671 at 347,218,3, "
         "player -4 stop 0, outline 326,172,-220"},
        {"a custom hero with a frozen picture", {0, 11, -1, -1}, {6, 0, -1, -1}, {0, 0, 0, 0}, 0,
         "block 658 hero 3501 revive 1, tag 3 free 0 sprite 670 at 346,217,-221 shadow 671 at 347,218,3, "
         "player -4 stop 0, outline 326,172,-220"},
        {"the first custom hero", {10, 0, -1, -1}, {0, 6, -1, -1}, {0, 0, 0, 0}, 0,
         "block 658 hero 3500 revive 0, tag 3 free 0 sprite 670 at 346,217,-221 shadow 671 at 347,218,3, "
         "player -4 stop 0, outline 326,172,-220"},
        {"a custom hero without one", {12, 0, -1, -1}, {0, 6, -1, -1}, {0, 0, 0, 0}, 0,
         "block 658 hero 3321 revive 0, tag 3 free 0 sprite 670 at 346,217,-221 shadow 671 at 347,218,3, "
         "player -4 stop 0, outline 326,172,-220"},
        {"a hero index the table lacks", {-3, 0, -1, -1}, {0, 6, -1, -1}, {0, 0, 0, 0}, 0,
         "block 658 hero 3321 revive 0, tag 3 free 0 sprite 670 at 346,217,-221 shadow 671 at 347,218,3, "
         "player -4 stop 0, outline 326,172,-220"},
    };
    gentest::GeneratorRun run;
    run.body = [&cases, &run](CInstance* c) {
        run.Report("built-in heroes = " +
                   Num(script::GetOf(game::object::o_MainController, var::collectibles_count, 4)));
        const double map = script::BuiltinReal(c, c, builtin::ds_map_create);
        SetGlobal(var::custom_characters, map);
        for (int32_t n = 0; n < 2; ++n) {
            script::Value m(map), k((std::to_string(n) + "_frozen").c_str()), v(double(3500 + n)), r;
            script::Builtin(c, c, r, builtin::ds_map_set, m, k, v);
        }
        {
            // Another key of hero 2's, not its frozen picture.
            script::Value m(map), k("2_idle"), v(3999.0), r;
            script::Builtin(c, c, r, builtin::ds_map_set, m, k, v);
        }
        for (const IceCase& tc : cases) {
            for (int32_t i = 0; i < 4; ++i) {
                SetGlobal(var::set_player_skin, tc.skins[i], i);
                SetGlobal(var::p_lives, tc.lives[i], i);
                SetGlobal(var::inv_blood_bag, tc.bags[i], i);
            }
            SetGlobal(var::tutorial, tc.tutorial);
            SetGlobal(var::player_to_revive, -1);
            CInstance* ice = Find(Make(c, kIce, 340, 204));
            run.Report(std::string(tc.name) + ": " + (ice ? DescribeIce(ice) : "no block"));
            for (int32_t object : {kIce, kOutline, kTag, kTagShadow}) DestroyAll(c, object);
        }
        // Without a level generator: a tile has no number, the counter
        // works, and a tag whose shadow is gone still follows its player.
        for (int32_t i = 0; i < 4; ++i) {
            SetGlobal(var::set_player_skin, i < 2 ? i : -1, i);
            SetGlobal(var::p_lives, i == 0 ? 0 : 5, i);
            SetGlobal(var::inv_blood_bag, 0, i);
        }
        script::Value r;
        CInstance* tile = Find(Make(c, kTile, 100, 100, 2));
        if (tile) {
            Set(tile, var::selected, 1, 2);
            script::Script(tile, tile, r, game::row::ShopEagleTile);
            run.Report("lone tile = " + Num(Get(tile, var::tile_number)) + " sprite " +
                       Num(Get(tile, var::sprite_index)) + " lit " + Num(Get(tile, var::image_index)));
        }
        CInstance* ice = Find(Make(c, kIce, 340, 204));
        CInstance* tag = First(kTag);
        CInstance* payer = Find(Make(c, 337, 0, 0));  // any instance with a payer's values
        if (ice && tag && payer) {
            Set(payer, var::player_lives, 30);
            Set(payer, var::player_number, 1);
            Set(tag, var::player, payer->id);
            DestroyAll(c, kTagShadow);
            Set(tag, var::shadow, -1);
            script::Script(tag, tag, r, game::row::ShopIcePrice);
            run.Report("lone tag = " + Num(Get(tag, var::price)) + " sprite " + Num(Get(tag, var::sprite_index)));
            // A payer that is gone leaves the price as it was.
            DestroyAll(c, 337);
            Set(tag, var::price, 77);
            script::Script(tag, tag, r, game::row::ShopIcePrice);
            run.Report("payer gone = " + Num(Get(tag, var::price)) + " sprite " + Num(Get(tag, var::sprite_index)));
        }
        for (int32_t object : {kIce, kOutline, kTag, kTagShadow, kTile}) DestroyAll(c, object);
        SetGlobal(var::tutorial, 0);
        SetGlobal(var::player_to_revive, -1);
    };
    std::string expected = "built-in heroes = 10\n";
    for (const IceCase& tc : cases) expected += std::string(tc.name) + ": " + tc.expected + "\n";
    expected += "lone tile = -1 sprite -1 lit 1\nlone tag = 15 sprite 672\npayer gone = 77 sprite 672\n";
    EXPECT_EQ(run.Go(), expected);
}

// ---------------------------------------------------------------------------
// The shop the generator built, in a running level: the tag following its
// player, the tiles, the eagle's counter, the crack and the shards

// Frames of the timeline (the level is entered in frame 3).
constexpr int32_t kEnter = 3;
constexpr int32_t kCrackStart = 12;             // the move state starts the penguin's crack
constexpr int32_t kPauseFrom = 14, kPauseTo = 17;  // paused in these frames
constexpr int32_t kStealSet = 20;               // the counter put just short of its wrap
constexpr int32_t kLooksFrom = 22;              // the looks cycles begin
// Enough timed cycles that each of the four looks comes, whatever else in
// the shop draws from the engine's generator first.
constexpr int32_t kLookCycles = 24, kCycleFrames = 4;

inline bool PausedIn(int32_t f) { return f >= kPauseFrom && f <= kPauseTo; }

// The tag's hit points by frame, as the payer's own step would leave them,
// with the blood bag, the purchase's stop and the ice cube written too.
struct TagWrite {
    int32_t frame;
    double lives, bag, stop, iceCube;
};
constexpr TagWrite kTagWrites[] = {
    {4, 7, 0, 0, 0}, {5, 20, 0, 0, 0}, {6, 1, 0, 0, 0}, {7, 21, 1, 0, 0},
    {8, 9, 0, 0, 0}, {9, 30, 0, 1, 0}, {10, 30, 0, 1, 1}, {11, 20, 0, 0, 0},
};

// A tile's selected entries by frame: (tile, slot, value).
struct TileWrite {
    int32_t frame, tile, slot;
    double value;
};
constexpr TileWrite kTileWrites[] = {
    {4, 0, 0, 1}, {5, 0, 2, 1}, {6, 0, 0, 0}, {7, 0, 2, 0}, {8, 1, 3, 1},
    {9, 1, 3, 0}, {15, 2, 1, 1}, {16, 2, 1, 0}, {18, 1, 0, 2},
};

std::map<std::string, std::string> KeepersRun(bool halfSpeed) {
    runstatetest::LevelRun run;
    run.level.players = 2;
    run.leaveMenuScene = true;  // the keepers' looks are drawn from the level's seed alone
    run.entrySeed = 99;
    if (halfSpeed) {
        run.harness.SetStepTime(kHalfSpeedStep);
        *run.dtr = 2;
    }
    const int32_t frames = kLooksFrom + kLookCycles * kCycleFrames + 2;
    struct Seen {
        CInstance *ice = nullptr, *tag = nullptr, *penguin = nullptr, *eagle = nullptr, *tiles[3] = {};
        CInstance *lookPenguin = nullptr, *lookEagle = nullptr, *oddTile = nullptr;
        double tagId = -1, surface = -1;
        bool broken = false;
        int32_t brokenFrame = -1;
        std::vector<double> shards;
        std::map<int32_t, double> lookSound[2];  // by frame: the sound each look keeper asked for
        std::string lookLog[2];
        std::string steal, lit, crack, pausedPenguin;
        double lastSprite[2] = {0, 0};
    };
    Seen seen;
    run.harness.WatchScript(game::row::PlaySound, [&run, &seen](CInstance* self, CInstance*, int argc,
                                                                ScriptValue** args) {
        if (!self || argc < 4) return;
        const double sound = ScriptValue_ToReal(*args[0]);
        std::string call = Num(sound) + " " + Num(ScriptValue_ToReal(*args[1])) + " " +
                           Num(ScriptValue_ToReal(*args[2])) + " " + Num(ScriptValue_ToReal(*args[3]));
        if (self == seen.lookPenguin || self == seen.lookEagle)
            seen.lookSound[self == seen.lookEagle ? 1 : 0][run.harness.FramesStarted() - 1] = sound;
        else if (self->objectIndex == kPenguin || self->objectIndex == kEagle)
            run.harness.Report("keeper sound = " + call);
    });
    // The shards' motion, as each one's Create hands it over.
    run.harness.WatchScript(game::row::BounceParticlesCreate, [&run](CInstance* self, CInstance*, int argc,
                                                                      ScriptValue** args) {
        if (!self || self->objectIndex != kIcePart) return;
        std::string call;
        for (int i = 0; i < argc; ++i) call += (i ? " " : "") + Round2(ScriptValue_ToReal(*args[i]));
        run.harness.Report("motion " + Num(self->id) + " = " + call);
    });
    run.setUp = [&run, &seen](int32_t, CInstance* c) {
        gentest::LevelSpec s = gentest::Spec(5, 2, 1, 2, 2);
        s.players = 2;
        s.setUp = [] {
            SetGlobal(var::set_player_skin, 0, 0);
            SetGlobal(var::set_player_skin, 8, 1);
            SetGlobal(var::set_player_skin, -1, 2);
            SetGlobal(var::set_player_skin, -1, 3);
            SetGlobal(var::p_lives, 0, 1);
            SetGlobal(var::inv_blood_bag, 0, 0);
            SetGlobal(var::player_to_revive, -1);
        };
        if (!gentest::Build(c, s)) return run.harness.Report("no generator");
        seen.ice = First(kIce);
        seen.tag = First(kTag);
        seen.tagId = seen.tag ? seen.tag->id : -1;
        seen.penguin = First(kPenguin);
        seen.eagle = First(kEagle);
        for (CInstance* t : Live(kTile)) {
            const double n = Get(t, var::tile_number);
            if (n >= 0 && n <= 2) seen.tiles[int32_t(n)] = t;
            run.harness.Report("tile " + Num(n) + " = " + Num(Get(t, var::sprite_index)) + " at " + Num(t->x) +
                               " image " + Num(Get(t, var::image_index)) + " speed " +
                               Num(Get(t, var::delta_image_speed)));
        }
        if (CInstance* fan = First(game::object::o_shop_fan))
            run.harness.Report("fan = " + Num(Get(fan, var::delta_image_speed)) + " " + Num(Get(fan, var::pause_started)));
        for (CInstance* k : {seen.penguin, seen.eagle}) {
            if (!k) continue;
            std::string anims;
            for (int32_t i = 0; i < (k == seen.penguin ? 5 : 6); ++i)
                anims += " " + Num(Get(k, var::anim, i)) + "/" + Num(Get(k, var::anim_speed, i));
            run.harness.Report(std::string(k == seen.penguin ? "penguin" : "eagle") + " = " +
                               Num(Get(k, var::sprite_index)) + " " + Num(Get(k, var::delta_image_speed)) + " depth " +
                               Num(k->depth) + " alarms " + Num(Get(k, var::delta_alarms)) + " change " +
                               Num(Get(k, var::change_anim)) + " crack " + Num(Get(k, var::shop_ice_crack)) +
                               " old " + Num(Get(k, var::old_anim)) + " steal " +
                               Num(Get(k, var::steal_anim_frame)) + anims);
            run.harness.Report(std::string(k == seen.penguin ? "penguin" : "eagle") + " wait = " +
                               Num(Get(k, var::delta_alarm, 0)));
        }
        if (seen.ice) run.harness.Report("ice = " + DescribeIce(seen.ice));
        // The player object stores itself on the tag when it lands in the shop.
        if (seen.tag && run.PlayerIn(0)) Set(seen.tag, var::player, run.PlayerIn(0)->id);
        // A tile of a number no stand has keeps the object's own picture.
        if (CInstance* gen = First(game::object::o_LevelGenerator)) {
            Set(gen, var::eagle_tile_number, 5);
            seen.oddTile = Find(Make(c, kTile, 500, 600, 2));
            if (seen.oddTile)
                run.harness.Report("odd tile = " + Num(Get(seen.oddTile, var::tile_number)) + " sprite " +
                                   Num(Get(seen.oddTile, var::sprite_index)));
        }
        // Two more keepers, off the floor, only for their looks.
        seen.lookPenguin = Find(Make(c, kPenguin, 900, 600));
        seen.lookEagle = Find(Make(c, kEagle, 1000, 600));
    };
    run.beforeStep = [&run, &seen, halfSpeed](int32_t f, CInstance* c) {
        if (f <= kEnter) return;
        SetGlobal(var::paused, PausedIn(f) ? 1 : 0);
        CInstance* p0 = run.PlayerIn(0);
        CInstance* gen = First(game::object::o_LevelGenerator);
        CInstance* tag = Find(seen.tagId);
        // What the previous frame left.
        if (tag && f > kEnter + 1 && f <= kTagWrites[std::size(kTagWrites) - 1].frame + 1)
            run.harness.Report("tag " + Num(f - 1) + " = " + Num(Get(tag, var::price)) + " free " +
                               Num(Get(tag, var::free)) + " sprite " + Num(Get(tag, var::sprite_index)) + " shadow " +
                               Num(script::GetOf(int32_t(Get(tag, var::shadow)), var::sprite_index)));
        std::string lit;
        for (CInstance* t : seen.tiles) lit += t ? Num(Get(t, var::image_index)) : "x";
        seen.lit += (seen.lit.empty() ? "" : " ") + lit;
        if (seen.eagle) seen.steal += (seen.steal.empty() ? "" : " ") + Round2(Get(seen.eagle, var::steal_anim_frame));
        if (seen.penguin && !seen.broken && f > kCrackStart) {
            seen.crack += (seen.crack.empty() ? "" : " ") + Round2(Get(seen.penguin, var::image_index)) + "/" +
                          Num(Get(seen.penguin, var::shop_ice_crack));
        }
        // The tag's writes for this frame.
        for (const TagWrite& w : kTagWrites) {
            if (w.frame != f || !p0) continue;
            Set(p0, var::player_lives, w.lives);
            SetGlobal(var::inv_blood_bag, w.bag, 0);
            if (tag) Set(tag, var::stop_updating, w.stop);
            if (gen) Set(gen, var::ice_cube_working, w.iceCube);
        }
        for (const TileWrite& w : kTileWrites)
            if (w.frame == f && seen.tiles[w.tile]) Set(seen.tiles[w.tile], var::selected, w.value, w.slot);
        // The move state starts the crack.
        if (f == kCrackStart && seen.penguin) {
            Set(seen.penguin, var::sprite_index, Get(seen.penguin, var::anim, 4));
            Set(seen.penguin, var::delta_image_speed, Get(seen.penguin, var::anim_speed, 4));
            Set(seen.penguin, var::image_index, 0);
            Set(seen.penguin, var::delta_alarm, 240, 0);
        }
        if (f >= kPauseFrom && f <= kPauseTo + 2 && seen.penguin)
            seen.pausedPenguin += (seen.pausedPenguin.empty() ? "" : " ") +
                                  Round2(Get(seen.penguin, var::image_index)) + "/" +
                                  Num(Get(seen.penguin, var::delta_alarm, 0));
        // ... and once the penguin says so, the ice breaks.
        if (!seen.broken && seen.penguin && script::Eq(Get(seen.penguin, var::shop_ice_crack), 1) && seen.ice) {
            seen.broken = true;
            seen.brokenFrame = f;
            SetGlobal(var::player_to_revive, -1);
            Set(seen.ice, var::sprite_index, game::sprite::s_move_shop_revive_empty_block);
            script::SetOf(int32_t(Get(seen.ice, var::outline)), var::visible, 0);
            seen.surface = tag ? Get(tag, var::ice_price_surf) : -1;
            DestroyAll(p0 ? p0 : c, kTag);
            DestroyAll(p0 ? p0 : c, kTagShadow);
            run.harness.Report("surface freed = " +
                               Num(script::BuiltinReal(c, c, builtin::surface_exists, seen.surface) ? 0 : 1) +
                               " was " + Num(seen.surface >= 0 ? 1 : 0));
            for (int32_t k = 0; k < 8; ++k) seen.shards.push_back(Make(p0 ? p0 : c, kIcePart, seen.ice->x - 1, seen.ice->y - 2));
            std::string parts;
            for (double id : seen.shards)
                if (CInstance* s = Find(id))
                    parts += " " + Num(s->x - seen.ice->x + 1) + "," + Num(s->y - seen.ice->y + 2) + "," +
                             Num(Get(s, var::sprite_index)) + "," + Num(Get(s, var::rot_speed));
            run.harness.Report("shards =" + parts);
        }
        if (seen.broken && f == seen.brokenFrame + 3) {
            // Each shard turned rot_speed x dtr in each of its 3 steps.
            std::string turned;
            for (double id : seen.shards)
                if (CInstance* s = Find(id))
                    turned += std::fabs(Get(s, var::image_angle) - 3 * Get(s, var::rot_speed) * (halfSpeed ? 2 : 1)) < 0.01
                                  ? "y"
                                  : "n" + Num(Get(s, var::image_angle)) + "/" + Num(Get(s, var::rot_speed));
            run.harness.Report("shards turned = " + turned);
        }
        if (seen.oddTile && f == 5) Set(seen.oddTile, var::selected, 1, 3);
        if (seen.oddTile && f == 6) run.harness.Report("odd tile lit = " + Num(Get(seen.oddTile, var::image_index)));
        if (f == kStealSet && seen.eagle) Set(seen.eagle, var::steal_anim_frame, 47.75);
        // The looks: a cycle runs the timer out, then ends the playing
        // animation; every fourth cycle only ends it.
        if (f >= kLooksFrom && f < kLooksFrom + kLookCycles * kCycleFrames) {
            const int32_t cycle = (f - kLooksFrom) / kCycleFrames, at = (f - kLooksFrom) % kCycleFrames;
            const bool timed = cycle % 4 != 3;
            CInstance* keepers[2] = {seen.lookPenguin, seen.lookEagle};
            for (int32_t k = 0; k < 2; ++k) {
                CInstance* kp = keepers[k];
                if (!kp) continue;
                if (at == 0) {
                    seen.lastSprite[k] = Get(kp, var::sprite_index);
                    if (timed) Set(kp, var::delta_alarm, 1, 0);
                } else if (at == 1) {
                    seen.lookLog[k] += (seen.lookLog[k].empty() ? "" : " ") + std::string(timed ? "T" : "E") +
                                       Num(Get(kp, var::change_anim));
                    // Just short of the animation's end.
                    const double last = script::BuiltinReal(kp, kp, builtin::sprite_get_number,
                                                            Get(kp, var::sprite_index));
                    Set(kp, var::image_index, last - 0.01);
                } else if (at == 3) {
                    double sound = -1;
                    for (int32_t g = f - 3; g < f; ++g)
                        if (seen.lookSound[k].count(g)) sound = seen.lookSound[k][g];
                    seen.lookLog[k] += ":" + Num(seen.lastSprite[k]) + ">" + Num(Get(kp, var::sprite_index)) + "@" +
                                       Num(Get(kp, var::delta_image_speed)) + "w" + Num(Get(kp, var::delta_alarm, 0)) +
                                       "s" + Num(sound) + "o" + Num(Get(kp, var::old_anim));
                    seen.lookSound[k].clear();
                }
            }
        }
        if (f == kLooksFrom + kLookCycles * kCycleFrames + 1) {
            run.harness.Report("tiles = " + seen.lit);
            run.harness.Report("steal = " + seen.steal);
            run.harness.Report("crack = " + seen.crack);
            run.harness.Report("paused penguin = " + seen.pausedPenguin);
            run.harness.Report("penguin looks = " + seen.lookLog[0]);
            run.harness.Report("eagle looks = " + seen.lookLog[1]);
            if (seen.penguin)
                run.harness.Report("penguin after = " + Num(Get(seen.penguin, var::sprite_index)) + " " +
                                   Num(Get(seen.penguin, var::delta_image_speed)) + " crack " +
                                   Num(Get(seen.penguin, var::shop_ice_crack)));
            // What the ice block and the tag drew, by frame.
            std::map<int32_t, std::string> drawn;
            for (const gameharness::DrawCall& d : run.harness.draws) {
                const bool isTag = d.instance == int32_t(seen.tagId);
                const bool isIce = seen.ice && d.instance == seen.ice->id;
                if ((!isTag && !isIce) || d.function == "draw_self") continue;
                if (d.function.rfind("draw_set_", 0) == 0 || d.function == "draw_clear_alpha") continue;
                std::string call = d.function;
                for (double n : d.numbers) call += " " + Num(n);
                if (!d.text.empty()) call += " '" + d.text + "'";
                if (d.function == "draw_surface" && !d.numbers.empty()) call = "draw_surface " + Num(d.numbers[1]) + " " + Num(d.numbers[2]);
                drawn[d.frame] += (drawn[d.frame].empty() ? "" : "; ") + call;
            }
            for (int32_t g = kEnter; g <= 12; ++g) run.harness.Report("drawn " + Num(g) + " = " + drawn[g]);
            if (seen.broken) run.harness.Report("drawn after = " + drawn[seen.brokenFrame + 1]);
        }
    };
    return controllerstep::Lines(run.Run(frames));
}

// The looks of one keeper, cycle by cycle: "T1:from>to@speed w wait s sound o old".
struct Look {
    bool timed = false;
    double change = 0, from = 0, to = 0, speed = 0, wait = 0, sound = -1, old = 0;
};
std::vector<Look> Looks(const std::string& log) {
    std::vector<Look> out;
    size_t at = 0;
    while (at < log.size()) {
        const size_t end = log.find(' ', at) == std::string::npos ? log.size() : log.find(' ', at);
        const std::string item = log.substr(at, end - at);
        Look l;
        l.timed = item[0] == 'T';
        std::sscanf(item.c_str() + 1, "%lf:%lf>%lf@%lfw%lfs%lfo%lf", &l.change, &l.from, &l.to, &l.speed, &l.wait,
                    &l.sound, &l.old);
        out.push_back(l);
        at = end + 1;
    }
    return out;
}

void CheckKeepers(bool halfSpeed) {
    SCOPED_TRACE(halfSpeed ? "dtr 2" : "dtr 1");
    const double d = halfSpeed ? 2 : 1;

    const auto lines = KeepersRun(halfSpeed);
    // The generator's tiles and keepers as their Creates leave them.
    EXPECT_EQ(Text(lines, "tile 0"), "667 at 177 image 0 speed 0");
    EXPECT_EQ(Text(lines, "tile 1"), "668 at 207 image 0 speed 0");
    EXPECT_EQ(Text(lines, "tile 2"), "669 at 237 image 0 speed 0");
    EXPECT_EQ(Text(lines, "fan"), "0.25 0");
    EXPECT_EQ(Text(lines, "odd tile"), "5 sprite -1");
    EXPECT_EQ(Text(lines, "odd tile lit"), "1");
    EXPECT_EQ(Text(lines, "penguin"), "608 0.04 depth -184 alarms 1 change 0 crack 0 old 0 steal 0 "
                                      "608/0.04 609/0.15 610/0.1 611/0.15 607/0.2");
    EXPECT_EQ(Text(lines, "eagle"), "632 0.13 depth -140 alarms 1 change 0 crack 0 old 0 steal 0 "
                                    "632/0.13 633/0.13 634/0.2 635/0.2 636/0.25 637/0.2");
    const double pw = Number(lines, "penguin wait"), ew = Number(lines, "eagle wait");
    EXPECT_TRUE(pw >= 180 && pw <= 300 && pw == std::round(pw)) << pw;
    EXPECT_TRUE(ew >= 180 && ew <= 360 && ew == std::round(ew)) << ew;
    // Slot 1 (hero 8) frozen; slot 0's 1 hit point prices nothing.
    EXPECT_EQ(Text(lines, "ice"), "block 658 hero 832 revive 1, tag 0 free 0 sprite 674 at 346,217,-221 shadow 671 at "
                                  "347,218,3, player -4 stop 0, outline 326,172,-220");
    // The tag follows its player until the purchase stops it; the ice cube
    // shows no price at all.
    EXPECT_EQ(Text(lines, "tag 4"), "3 free 0 sprite 670 shadow 671");
    EXPECT_EQ(Text(lines, "tag 5"), "10 free 0 sprite 672 shadow 673");
    EXPECT_EQ(Text(lines, "tag 6"), "0 free 0 sprite 674 shadow 671");
    EXPECT_EQ(Text(lines, "tag 7"), "0 free 1 sprite 670 shadow 671");
    EXPECT_EQ(Text(lines, "tag 8"), "4 free 1 sprite 670 shadow 671");
    EXPECT_EQ(Text(lines, "tag 9"), "4 free 1 sprite 670 shadow 671");
    EXPECT_EQ(Text(lines, "tag 10"), "4 free 1 sprite 674 shadow 671");
    EXPECT_EQ(Text(lines, "tag 11"), "10 free 1 sprite 672 shadow 673");
    // The frozen hero inside the block; the number only from the frame after
    // the surface was made (frame 4 makes it), at x + 3 for one digit, at x
    // for two; nothing when there is nothing to pay or the ice cube is held.
    const std::string hero = "draw_sprite 832 0 337 192";
    EXPECT_EQ(Text(lines, "drawn 3"), hero);
    EXPECT_EQ(Text(lines, "drawn 4"), hero);
    EXPECT_EQ(Text(lines, "drawn 5"), hero + "; draw_text 0 2 '10'; draw_surface 346 206");
    EXPECT_EQ(Text(lines, "drawn 6"), hero);
    EXPECT_EQ(Text(lines, "drawn 7"), hero + "; draw_text 0 2 '0'; draw_surface 349 206");
    EXPECT_EQ(Text(lines, "drawn 8"), hero + "; draw_text 0 2 '4'; draw_surface 349 206");
    EXPECT_EQ(Text(lines, "drawn 10"), hero);
    EXPECT_EQ(Text(lines, "drawn 11"), hero + "; draw_text 0 2 '10'; draw_surface 346 206");
    // After the revival the block is empty and draws no hero.
    EXPECT_EQ(Text(lines, "drawn after"), "");
    EXPECT_EQ(Text(lines, "surface freed"), "1 was 1");

    // Tiles lit while anyone is on them, paused or not; 2 is no one.
    double selected[3][4] = {};
    std::string tiles;
    const int32_t last = kLooksFrom + kLookCycles * kCycleFrames + 1;
    for (int32_t f = kEnter + 1; f <= last; ++f) {
        std::string lit;
        for (int32_t t = 0; t < 3; ++t) {
            bool on = false;
            for (int32_t p = 0; p < 4; ++p) on = on || selected[t][p] == 1;
            lit += on ? "1" : "0";
        }
        tiles += (tiles.empty() ? "" : " ") + lit;
        for (const TileWrite& w : kTileWrites)
            if (w.frame == f) selected[w.tile][w.slot] = w.value;
    }
    EXPECT_EQ(Text(lines, "tiles"), tiles);

    // The steal counter: 0.2 x dtr a step, still while paused, back to 0 at 48.
    std::string steal;
    double v = 0;
    for (int32_t f = kEnter; f < last; ++f) {
        if (f == kStealSet) v = 47.75;
        if (!PausedIn(f)) v = v + 0.2 * d < 48 ? v + 0.2 * d : 0;
        steal += (steal.empty() ? "" : " ") + Round2(v);
    }
    EXPECT_EQ(Text(lines, "steal"), steal);

    // The crack: the index moves 0.2 x dtr a frame but while paused, and the
    // penguin tells the crack from the first step that finds it past 7.
    const std::string crack = Text(lines, "crack");
    std::vector<std::pair<double, double>> seenCrack;
    for (size_t at = 0; at < crack.size();) {
        double index = 0, cracked = 0;
        std::sscanf(crack.c_str() + at, "%lf/%lf", &index, &cracked);
        seenCrack.emplace_back(index, cracked);
        const size_t next = crack.find(' ', at);
        at = next == std::string::npos ? crack.size() : next + 1;
    }
    ASSERT_GT(seenCrack.size(), 3u) << crack;
    EXPECT_EQ(seenCrack.back().second, 1) << crack;
    int32_t still = 0;
    for (size_t k = 0; k < seenCrack.size(); ++k) {
        EXPECT_EQ(seenCrack[k].second, seenCrack[k].first > 7 ? 1 : 0) << k << ": " << crack;
        if (k == 0) continue;
        const double step = seenCrack[k].first - seenCrack[k - 1].first;
        if (std::fabs(step) < 1e-6) ++still;
        else EXPECT_NEAR(step, 0.2 * d, 1e-3) << k << ": " << crack;
    }
    // A paused frame's own advance has already run when its step pauses, and
    // the first frame after holds still until its step lets go: as many
    // still frames as paused ones, one late.
    EXPECT_EQ(still, kPauseTo - kPauseFrom + 1) << crack;
    // The timer stands still through the pause and runs on after it.
    // (the pause protocol holds the alarm aside meanwhile).
    const std::string index = Round2(0.44 * d), held = index + "/-1 ";
    EXPECT_EQ(Text(lines, "paused penguin"),
              Round2(0.24 * d) + "/" + Num(240 - 2 * d) + " " + held + held + held + held + index + "/" + Num(240 - 3 * d));
    // The cracking animation ends back in the idle loop; the crack stays.
    EXPECT_EQ(Text(lines, "penguin after"), "608 0.04 crack 1");

    // Eight shards about the block's foot, each one spinning its own way.
    const std::string shards = Text(lines, "shards");
    int32_t count = 0;
    for (size_t at = 0; at < shards.size();) {
        double dx = 0, dy = 0, sprite = 0, spin = 0;
        ASSERT_EQ(std::sscanf(shards.c_str() + at, "%lf,%lf,%lf,%lf", &dx, &dy, &sprite, &spin), 4) << shards;
        EXPECT_TRUE(dx >= -6 && dx <= 6 && dy >= -6 && dy <= 6 && dx == std::round(dx) && dy == std::round(dy))
            << shards;
        EXPECT_TRUE(sprite >= game::sprite::s_shop_ice_shards_1 && sprite <= game::sprite::s_shop_ice_shards_4) <<
            shards;
        EXPECT_TRUE(std::fabs(spin) >= 4 && std::fabs(spin) <= 10 && spin == std::round(spin)) << shards;
        ++count;
        const size_t next = shards.find(' ', at);
        at = next == std::string::npos ? shards.size() : next + 1;
    }
    EXPECT_EQ(count, 8) << shards;
    EXPECT_EQ(Text(lines, "shards turned"), "yyyyyyyy");
    int32_t motions = 0;
    for (const auto& [key, call] : lines) {
        if (key.rfind("motion ", 0) != 0) continue;
        ++motions;
        double dir, spd, bounces, height, up, down, destroy, shrink;
        ASSERT_EQ(std::sscanf(call.c_str(), "%lf %lf %lf %lf %lf %lf %lf %lf", &dir, &spd, &bounces, &height, &up,
                              &down, &destroy, &shrink), 8) << call;
        EXPECT_TRUE(dir >= 0 && dir <= 360 && spd >= 0.4 && spd <= 0.8 && up >= 0.87 && up <= 0.9 && down >= 1.08 &&
                    down <= 1.12) << call;
        EXPECT_EQ(Round2(bounces) + " " + Round2(height) + " " + Round2(destroy) + " " + Round2(shrink),
                  "2.00 42.00 0.00 0.03") << call;
    }
    EXPECT_EQ(motions, 8);

    // The penguin's looks: after its timer a pick of 0 to 3 (the idle one
    // too) at the end of what plays, sound 45 with look 3; without the timer
    // the end returns to idle.
    const double speeds[4] = {0.04, 0.15, 0.1, 0.15};
    std::set<double> picked;
    for (const Look& l : Looks(Text(lines, "penguin looks"))) {
        SCOPED_TRACE(Text(lines, "penguin looks"));
        EXPECT_EQ(l.change, l.timed ? 1 : 0);
        const int32_t r = int32_t(l.to) - 608;
        ASSERT_TRUE(r >= 0 && r <= 3);
        EXPECT_NEAR(l.speed, speeds[r], 1e-6);
        if (!l.timed) {
            EXPECT_EQ(r, 0);
            continue;
        }
        picked.insert(l.to);
        EXPECT_EQ(l.sound, r == 3 ? game::sound::snd_move_shop_revive_hum : -1);
        EXPECT_TRUE(l.wait >= 180 - 4 * d && l.wait <= 300) << l.wait;
    }
    EXPECT_EQ(picked.size(), 4u);
    // The eagle's: 1 to 3, never the last one again, sound 46 with look 3.
    const double eagleSpeeds[4] = {0.13, 0.13, 0.2, 0.2};
    double old = 0;
    picked.clear();
    for (const Look& l : Looks(Text(lines, "eagle looks"))) {
        SCOPED_TRACE(Text(lines, "eagle looks"));
        EXPECT_EQ(l.change, l.timed ? 1 : 0);
        const int32_t r = int32_t(l.to) - 632;
        ASSERT_TRUE(r >= 0 && r <= 3);
        EXPECT_NEAR(l.speed, eagleSpeeds[r], 1e-6);
        if (!l.timed) {
            EXPECT_EQ(r, 0);
            EXPECT_EQ(l.old, old);
            continue;
        }
        EXPECT_NE(r, 0);
        EXPECT_NE(l.to, old);
        EXPECT_EQ(l.old, l.to);
        old = l.to;
        picked.insert(l.to);
        EXPECT_EQ(l.sound, r == 3 ? game::sound::snd_move_shop_guns_eagle_mutter : -1);
        EXPECT_TRUE(l.wait >= 180 - 4 * d && l.wait <= 360) << l.wait;
    }
    EXPECT_EQ(picked.size(), 3u);
    // The keepers on the floor never got to a look of their own.
    EXPECT_EQ(Text(lines, "keeper sound"), "missing");
}

TEST(ShopKeepers, TheTagTilesCounterAndCrackFollowTheShopAtDtr1) { CheckKeepers(false); }
TEST(ShopKeepers, TheTagTilesCounterAndCrackFollowTheShopAtDtr2) { CheckKeepers(true); }

}  // namespace shop_keepers
