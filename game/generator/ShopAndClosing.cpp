// The generator's last steps: the shop furnished, the layouts' fixed
// objects, the entities spawned, the ambience and the report to the controller.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "game/GameMediaRefs.h"
#include "game/GeneratorCalls.h"
#include "game/LayoutsCalls.h"
#include "game/RunCalls.h"
#include "game/ShopCalls.h"
#include "game/WeaponsCalls.h"
#include "game/common/GameScript.h"
#include "game/common/TileCodes.h"
#include "game/generator/GeneratorSteps.h"

namespace generator {

namespace {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr double kGridKind = 5;  // ds_exists kinds
constexpr double kMapKind = 1;

// Objects, by their indices in the game data.
constexpr int32_t kController = game::object::o_MainController;
constexpr int32_t kShopGun = game::object::o_shop_gun;
constexpr int32_t kEagleTile = game::object::o_shop_eagle_tile;
constexpr int32_t kShopkeeper = game::object::o_shop_eagle;
constexpr int32_t kGiftChest = game::object::o_gift_chest;
constexpr int32_t kShopEyes = game::object::o_shop_eyes;
constexpr int32_t kVignette = game::object::o_vinette;
constexpr int32_t kButterfly = game::object::o_swamp_butterfly;
constexpr int32_t kDestruct = game::object::o_Destruct;
constexpr int32_t kLampLight = game::object::o_shop_lamp_light;

struct Placed {
    game::ObjectIndex object;
    double x, y, depth;
};

// The shop's walls, then its furniture and the keepers' corners, each in order.
constexpr Placed kShopWalls[] = {
    {game::object::o_shop_wall_top, 160, 96, -111},      // o_shop_wall_top
    {game::object::o_shop_wall_bottom, 160, 240, -256},  // o_shop_wall_bottom
    {game::object::o_shop_wall_left, 144, 96, -256},     // o_shop_wall_left
    {game::object::o_shop_wall_right, 384, 96, -256},    // o_shop_wall_right
};
constexpr Placed kFurniture[] = {
    {game::object::o_shop_crow_things, 160, 206, 0},              // o_shop_crow_things
    {game::object::o_shop_crow_chair, 174, 196, 0},               // o_shop_crow_chair
    {game::object::o_shop_crow, 194, 177, 0},                     // o_shop_crow
    {game::object::o_shop_ice_puddle, 309, 198, 4},               // o_shop_ice_puddle
    {game::object::o_shop_ice, 340, 204, 0},                      // o_shop_ice
    {game::object::o_shop_penguin_chair_shadow, 352, 171, 3},     // o_shop_penguin_chair_shadow
    {game::object::o_shop_penguin_chair, 362, 161, 0},            // o_shop_penguin_chair
    {game::object::o_shop_penguin_chair_handle, 360, 178, -368},  // o_shop_penguin_chair_handle
    {game::object::o_shop_fan, 372, 187, 0},                      // o_shop_fan
    {game::object::o_shop_penguin, 364, 174, 0},                  // o_shop_penguin
    {game::object::o_shop_eagle_table_top, 211, 100, 0},          // o_shop_eagle_table_top
    {game::object::o_shop_eagle_table_bottom, 160, 132, -152},    // o_shop_eagle_table_bottom
    {game::object::o_shop_eagle_table_shadow, 160, 112, 3},       // o_shop_eagle_table_shadow
};

// A lamp with its shadow at the lamp's place and its light a little off it.
struct Lamp {
    game::ObjectIndex lamp, shadow;
    double x, y, lightDx, lightDy, lightDepth;
};
constexpr Lamp kLamps[] = {
    {game::object::o_shop_lamp_top, game::object::o_shop_lamp_top_shadow, 287, 113, 0, -9,
     -14000},  // o_shop_lamp_top, its shadow
    {game::object::o_shop_lamp_left, game::object::o_shop_lamp_left_shadow, 160, 173, 11, -12, 0},  // o_shop_lamp_left
    {game::object::o_shop_lamp_right, game::object::o_shop_lamp_right_shadow, 383, 152, -10, -13,
     0},  // o_shop_lamp_right
};

constexpr double kAmbienceDepth = -14990;

// The area's ambience objects after the butterflies' count: one each.
struct Ambience {
    game::ObjectIndex object;
    double x, y, depth;
};
constexpr Ambience kGraveyard[] = {{game::object::o_graveyard_fog, 0, 0, kAmbienceDepth}};       // o_graveyard_fog
constexpr Ambience kRedForest[] = {{game::object::o_redforest_sunlight, 0, 0, kAmbienceDepth}};  // o_redforest_sunlight
constexpr Ambience kLake[] = {{game::object::o_driedoutlake_flakes, 0, 0, kAmbienceDepth}};  // o_driedoutlake_flakes
constexpr Ambience kDungeonDark[] = {{game::object::o_dungeon_dark, 0, 0, kAmbienceDepth}};  // o_dungeon_dark
constexpr Ambience kRift[] = {
    {game::object::o_rift_rain, 0, 0, kAmbienceDepth},  // o_rift_rain
    {game::object::o_rift_clouds, 0, 0, -14991},        // o_rift_clouds
    {game::object::o_rift_dark, 32, 32, -4992},         // o_rift_dark
};

// The plants the reaper does not let grow.
constexpr const char* kReaped[] = {"o_swamp_roots",        "o_graveyard_bush_00", "o_redforest_plant",
                                   "o_driedoutlake_plant", "o_dungeon_wood",      "o_rift_bush"};

// Whether any player slot holds the artefact: the first entry equal to 1 decides.
bool AnyHolds(const VariableRefEntry& artefact) {
    for (int32_t slot = 0; slot < 4; ++slot)
        if (script::Eq(script::GetGlobal(artefact, slot), 1)) return true;
    return false;
}

double GunId(int32_t slot) { return script::GetGlobal(var::shop_gun, slot); }

void SetBought(double gun) { script::SetOf(static_cast<int32_t>(gun), var::bought, 1); }

void FurnishShop(CInstance* self, CInstance* other) {
    using namespace script;
    Value r;
    for (const Placed& p : kShopWalls)
        script::BuiltinReal(self, other, builtin::instance_create_depth, p.x, p.y, p.depth, p.object);
    for (const Lamp& l : kLamps) {
        const double lamp = script::BuiltinReal(self, other, builtin::instance_create_depth, l.x, l.y, 0, l.lamp);
        SetOf(static_cast<int32_t>(lamp), var::depth, -GetOf(static_cast<int32_t>(lamp), var::y));
        script::BuiltinReal(self, other, builtin::instance_create_depth, l.x, l.y, 3, l.shadow);
        script::BuiltinReal(self, other, builtin::instance_create_depth, l.x + l.lightDx, l.y + l.lightDy, l.lightDepth,
                            kLampLight);
    }
    for (const Placed& p : kFurniture)
        script::BuiltinReal(self, other, builtin::instance_create_depth, p.x, p.y, p.depth, p.object);

    weapons::GunsVarList(self, other, r);
    const double pick = run::irand(self, other, {.n = 5});
    for (int32_t slot = 0; slot < 3; ++slot) {
        SetGlobal(var::shop_select_gun, shop::ShopAssignGun(self, other, {.stand = slot, .pick = pick}));
        SetGlobal(var::shop_gun,
                  script::BuiltinReal(self, other, builtin::instance_create_depth, 178 + 30 * slot, 98, -120, kShopGun),
                  slot);
    }
    SetGlobal(var::shop_select_gun, 0);

    // Each tile's Create takes its number from the generator.
    for (int32_t k = 0; k < 3; ++k) {
        Set(self, var::eagle_tile_number, k);
        script::BuiltinReal(self, other, builtin::instance_create_depth, 177 + 30 * k, 160, 2, kEagleTile);
    }

    const bool emptyBox = AnyHolds(var::artefact_empty_box);
    if (Eq(GetGlobal(var::steal_gun), 1) || emptyBox) {
        // Every gun already taken, and no keeper to sell them.
        for (int32_t slot = 0; slot < 3; ++slot) SetBought(GunId(slot));
    } else {
        script::BuiltinReal(self, other, builtin::instance_create_depth, 193, 107, -140, kShopkeeper);
        if (AnyHolds(var::artefact_scrap)) {
            // One gun stays for sale, the drawn one.
            const double k = run::irand(self, other, {.n = 2});
            for (int32_t slot = 0; slot < 3; ++slot)
                if (!Eq(k, slot)) SetBought(GunId(slot));
        }
    }

    if (AnyHolds(var::artefact_ice_cube)) Set(self, var::ice_cube_working, 1);

    if (Eq(GetGlobal(var::loop_number), 1)) {
        SetGlobal(var::shop_do_nothing, GetGlobal(var::shop_do_nothing) + 1);
        if (Eq(GetGlobal(var::shop_do_nothing), 3)) {
            SetGlobal(var::shop_do_nothing, 0);
            const auto chest = static_cast<int32_t>(
                script::BuiltinReal(self, other, builtin::instance_create_depth, 292, 139, -140, kGiftChest));
            SetOf(chest, var::loot_coins, 0);
            SetOf(chest, var::loot_keys, 0);
            SetOf(chest, var::loot_hearts, 0);
            SetOf(chest, var::loot_items, 100);
            SetOf(chest, var::loot_artefacts, 0);
            SetOf(chest, var::loot_abilities, 0);
        }
    }
    SetGlobal(var::shop_do_not_enter, 0);
}

template <size_t N>
void CreateAll(CInstance* self, CInstance* other, const Ambience (&list)[N]) {
    for (const Ambience& a : list)
        script::BuiltinReal(self, other, builtin::instance_create_depth, a.x, a.y, a.depth, a.object);
}

void AddAmbience(CInstance* self, CInstance* other) {
    using namespace script;
    const double area = GetGlobal(var::world_number);
    if (Eq(area, 0)) {
        const double n = run::irand_range(self, other, {.low = 5, .high = 7});
        for (int32_t k = 0; Lt(k, n); ++k)
            script::BuiltinReal(self, other, builtin::instance_create_depth, 0, 0, kAmbienceDepth, kButterfly);
    } else if (Eq(area, 1)) {
        CreateAll(self, other, kGraveyard);
    } else if (Eq(area, 2)) {
        CreateAll(self, other, kRedForest);
    } else if (Eq(area, 3)) {
        CreateAll(self, other, kLake);
    } else if (Eq(area, 4)) {
        CreateAll(self, other, kDungeonDark);
    } else if (Eq(area, 5)) {
        CreateAll(self, other, kRift);
    }
}

void Reap(CInstance* self, CInstance* other) {
    using namespace script;
    With(self, other, kDestruct, [&] {
        Value name, r;
        Builtin(self, other, name, builtin::object_get_name, Get(self, var::object_index));
        const char* text = name->Kind() == kKindString ? name->GetStringText() : nullptr;
        if (!text) return;
        for (const char* reaped : kReaped) {
            if (std::strcmp(text, reaped) == 0) {
                Builtin(self, other, r, builtin::instance_destroy);
                return;
            }
        }
    });
}

}  // namespace

void CloseGeneration(CInstance* self, CInstance* other, GenLocals& locals) {
    using namespace script;
    Value r;
    const double location = GetGlobal(var::level_location);

    if (Eq(GetGlobal(var::world_number), kDungeon)) {
        if (Truth(BuiltinReal(self, other, builtin::ds_exists, locals.boulderIdGrid, kGridKind)))
            Builtin(self, other, r, builtin::ds_grid_destroy, locals.boulderIdGrid);
        if (Truth(BuiltinReal(self, other, builtin::ds_exists, locals.boulderMap, kMapKind)))
            Builtin(self, other, r, builtin::ds_map_destroy, locals.boulderMap);
    }

    if (Eq(location, kShop)) FurnishShop(self, other);

    if (Eq(location, kSingleLayout) || Eq(location, kBossLevel))
        layouts::AdditionalObjectsForMaps(self, other, r, {.map = Get(self, var::map_number)});

    generator::SpawnEntities(self, other, r);

    if (!Eq(location, kShop)) {
        AddAmbience(self, other);
    } else {
        const double n = run::irand_range(self, other, {.low = 8, .high = 9});
        for (int32_t k = 0; Lt(k, n); ++k)
            script::BuiltinReal(self, other, builtin::instance_create_depth, 0, 0, -14980, kShopEyes);
    }

    if (!Eq(location, kShop))
        script::BuiltinReal(self, other, builtin::instance_create_depth, 16, 16, -14996, kVignette);

    if (AnyHolds(var::artefact_reaper)) Reap(self, other);

    // The loading waits for this flag; it is raised only while the loading
    // screen is up and the level has not been reported yet.
    if (Eq(GetOf(kController, var::start_loading), 0) && Eq(GetOf(kController, var::loading_screen_complete), 1) &&
        Eq(GetOf(kController, var::reset_complete), 0))
        SetOf(kController, var::reset_complete, 1);
}

}  // namespace generator
