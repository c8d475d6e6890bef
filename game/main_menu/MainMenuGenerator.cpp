// o_MainMenuGenerator, the main menu's object: its Create builds the living
// scene behind the stone sign and the four menu figures, starts the menu's
// ambience and resets the per-menu values; its alarms serve the start
// countdown and the credits; its Destroy frees the surfaces it holds. The
// menu's input runs in the controller, its drawing in the Draw script.
#include <cstdint>
#include <iterator>

#include "game/GameMediaRefs.h"
#include "game/MainMenuCalls.h"
#include "game/common/GameScript.h"

namespace main_menu_object {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr double kController = game::object::o_MainController;
constexpr double kBackground = game::object::o_main_menu_background;
constexpr double kStoneBottom = game::object::o_main_menu_stone_bottom;
constexpr double kPondAnimals = game::object::o_pond_animals;
constexpr double kWaterShimmer = game::object::o_water_shimmer;
constexpr double kFisher = game::object::o_fisher_mm;
constexpr double kDuck = game::object::o_duck_mm_running;
constexpr double kChickenOne = game::object::o_chicken1_mm;
constexpr double kChickenTwo = game::object::o_chicken2_mm;
constexpr double kTextBubble = game::object::o_text_bubble;
constexpr double kTextBubbleTwo = game::object::o_text_bubble2;
constexpr double kWorldDust = game::object::o_menu_world_dust;
constexpr double kPlayerMenu = game::object::o_PlayerMenu;

constexpr double kAmbience = game::sound::snd_menu_ambience;
constexpr double kAmbiencePriority = 20;
constexpr double kFisherImageSpeed = 0.07;

// The pictures of the tournament settings, by setting value.
constexpr game::SpriteIndex kHearts[] = {
    game::sprite::s_main_menu_generator_hearts_1, game::sprite::s_main_menu_generator_hearts_2,
    game::sprite::s_main_menu_generator_hearts_3, game::sprite::s_main_menu_generator_hearts_4,
    game::sprite::s_main_menu_generator_hearts_5, game::sprite::s_main_menu_generator_hearts_6,
    game::sprite::s_main_menu_generator_hearts_7};
constexpr game::SpriteIndex kRounds[] = {
    game::sprite::s_main_menu_generator_rounds_1, game::sprite::s_main_menu_generator_rounds_2,
    game::sprite::s_main_menu_generator_rounds_3, game::sprite::s_main_menu_generator_rounds_4,
    game::sprite::s_main_menu_generator_rounds_5};
constexpr game::SpriteIndex kAreas[] = {
    game::sprite::s_main_menu_generator_areas_1, game::sprite::s_main_menu_generator_areas_2,
    game::sprite::s_main_menu_generator_areas_3, game::sprite::s_main_menu_generator_areas_4,
    game::sprite::s_main_menu_generator_areas_5, game::sprite::s_main_menu_generator_areas_6,
    game::sprite::s_main_menu_generator_areas_7};

struct Place {
    double x, y;
};
// The explicit size ties the table to the creation loop. An entry beyond 17 fails to compile, but
// a missing one is filled with {0, 0} and puts a shimmer in the room's top left corner, so change
// the count and the table together.
constexpr int32_t kShimmers = 17;
constexpr Place kShimmerPlaces[kShimmers] = {
    {142, 429}, {173, 391}, {199, 408}, {223, 352}, {249, 401}, {308, 355}, {355, 377}, {68, 225}, {122, 229},
    {177, 216}, {225, 197}, {203, 161}, {182, 125}, {311, 81},  {388, 90},  {461, 58},  {425, 134}};

// Create and Destroy both loop to this count over menu_p_stone, so each stone surface slot that
// Create marks empty is also visited when the object goes.
constexpr int32_t kFigures = 4;
// Ordered by player number: entry i is where the figure created with player_number i stands, and
// the same i later becomes its place. Figure 2, for example, stands at (330, 695).
constexpr Place kFigurePlaces[kFigures] = {{126, 756}, {220, 695}, {330, 695}, {419, 756}};
constexpr double kFigureDepth = -2;
constexpr int32_t kChallenges = 10;

// The scene objects after the shimmers, in the order they are made.
struct SceneInstance {
    // Same order as the arguments of instance_create_depth.
    double x, y, depth, object;
};
// A lower depth is drawn in front. The bubbles at -9997 therefore cover the birds at 0 and -1, and
// the dust at -9998 covers the bubbles.
constexpr SceneInstance kLaterScene[] = {{128, 450, 0, kDuck},           {160, 456, -1, kChickenOne},
                                         {162, 442, -9997, kTextBubble},  {242, 780, -1, kChickenTwo},
                                         {228, 769, -9997, kTextBubbleTwo}, {0, 0, -9998, kWorldDust}};

// Frees the surface the variable holds when it still exists: -1 and a surface
// the device lost are passed over.
void FreeIfThere(CInstance* self, CInstance* other, const VariableRefEntry& v, int32_t element = NoArrayIndex) {
    using namespace script;
    // The number read here may name a surface that is already gone, because surfaces live in
    // volatile video memory. The existence test has to come before the free.
    Value surface, r;
    Read(self, v.slot, *surface, element);
    if (!Truth(BuiltinReal(self, other, builtin::surface_exists, surface))) return;
    // The variable keeps its old number after the free. That suits Destroy, where the object ends;
    // a caller that goes on using the variable has to write -1 itself.
    Builtin(self, other, r, builtin::surface_free, surface);
}

}  // namespace main_menu_object

// Order matters here: plain values and empty surface markers come first, then the scene, then the
// figures that read this object's player_number, then the controller and global resets. The page
// texts come last.
ScriptValue* tsl_Script_MainMenuGeneratorCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                ScriptValue**) {
    using namespace script;
    using namespace main_menu_object;
    Frame frame(__func__);
    result->SetReal(0.0);
    Value r;
    frame.Line(1);
    // Runs the parent object's Create first, so the values written below win over whatever the
    // parent sets.
    Builtin(self, other, r, builtin::event_inherited);
    frame.Line(2);
    Set(self, var::delta_alarms, 2);
    Set(self, var::menu_index_count, 0);
    Set(self, var::menu_tournament, 0);
    frame.Line(3);
    // The setting value is the array index, while the sprite names count from one: value 0 maps to
    // hearts_1 and value 6 to hearts_7. Rounds run from 0 to 4 and areas from 0 to 6.
    for (int32_t i = 0; i < int32_t(std::size(kHearts)); ++i) Set(self, var::hearts, kHearts[i], i);
    for (int32_t i = 0; i < int32_t(std::size(kRounds)); ++i) Set(self, var::rounds, kRounds[i], i);
    for (int32_t i = 0; i < int32_t(std::size(kAreas)); ++i) Set(self, var::areas, kAreas[i], i);
    frame.Line(4);
    // -1 stands for "no surface yet". Destroy reads these variables even if nothing was ever
    // drawn, so they need a value from the start.
    Set(self, var::menu_stone_surf, -1);
    Set(self, var::menu_stone_sdw_surf, -1);
    Set(self, var::menu_credits_surf, -1);
    // Stays 0 until alarm 1 fires and sets it to 1.
    Set(self, var::credits_can_move, 0);
    for (int32_t i = 0; i < kFigures; ++i) Set(self, var::menu_p_stone, -1, i);
    // The shimmer loop reads the count before its first write there, so it has to start at 0.
    Set(self, var::shimmer_count, 0);
    Set(self, var::shimmer_x, 0);
    Set(self, var::shimmer_y, 0);
    frame.Line(5);
    // Depth 10 is the largest used in this script, which puts the background behind the other
    // instances created here.
    script::BuiltinReal(self, other, builtin::instance_create_depth, 0, 0, 10, kBackground);
    script::BuiltinReal(self, other, builtin::instance_create_depth, 209, 452, -201, kStoneBottom);
    script::BuiltinReal(self, other, builtin::instance_create_depth, 274, 370, 1, kPondAnimals);
    frame.Line(6);
    {
        Value voice;
        // The last argument makes the sound loop. The handle goes into a global because the sound
        // outlives this object, and code that stops it later needs the handle.
        Builtin(self, other, voice, builtin::audio_play_sound, kAmbience, kAmbiencePriority, 1);
        WriteGlobal(var::menu_ambient.slot, *voice);
    }
    // Each shimmer learns its number after its Create, as the creator sets it.
    frame.Line(7);
    // The running number is kept on the object rather than taken from the pass: the first shimmer
    // gets 0, the last gets 16, and shimmer_count ends at 17. shimmer_x and shimmer_y end on the
    // last place, (425, 134).
    for (int32_t pass = 0; pass < kShimmers; ++pass) {
        const double count = Get(self, var::shimmer_count);
        const Place& at = kShimmerPlaces[pass];
        Set(self, var::shimmer_x, at.x);
        Set(self, var::shimmer_y, at.y);
        const double shimmer =
            script::BuiltinReal(self, other, builtin::instance_create_depth, Get(self, var::shimmer_x),
                                Get(self, var::shimmer_y), 2, kWaterShimmer);
        SetOf(static_cast<int32_t>(shimmer), var::shimmer_number, count);
        Set(self, var::shimmer_count, count + 1);
    }
    frame.Line(8);
    // Creating the instance runs its Create at once, so this speed is written afterwards and
    // replaces any value set there.
    SetOf(static_cast<int32_t>(script::BuiltinReal(self, other, builtin::instance_create_depth, 270, 79, -1, kFisher)),
          var::delta_image_speed, kFisherImageSpeed);
    frame.Line(9);
    for (const SceneInstance& s : kLaterScene)
        script::BuiltinReal(self, other, builtin::instance_create_depth, s.x, s.y, s.depth, s.object);
    // A figure's Create copies this object's player_number, so it is set first.
    frame.Line(10);
    for (int32_t i = 0; i < kFigures; ++i) {
        Set(self, var::player_number, i);
        const Place& at = kFigurePlaces[i];
        // The figure's Create has finished before its id is stored, so during that event
        // menu_player[i] does not yet refer to it. After the loop player_number stays at 3.
        Set(self, var::menu_player,
            script::BuiltinReal(self, other, builtin::instance_create_depth, at.x, at.y, kFigureDepth, kPlayerMenu), i);
    }
    frame.Line(11);
    // A second pass, so place is assigned only once all four figures exist and their ids are
    // stored. Code in a figure's Create cannot rely on the value given here.
    for (int32_t i = 0; i < kFigures; ++i)
        SetOf(static_cast<int32_t>(Get(self, var::menu_player, i)), var::place, i);
    // The loading state waits for this sign that the menu stands again behind its screen.
    frame.Line(12);
    // All three conditions are needed: no loading is being started, the loading screen is fully
    // up, and the sign has not been given yet. When the menu is created without a loading screen,
    // reset_complete is left alone.
    if (Eq(GetOf(kController, var::start_loading), 0) && Eq(GetOf(kController, var::loading_screen_complete), 1) &&
        Eq(GetOf(kController, var::reset_complete), 0))
        SetOf(kController, var::reset_complete, 1);
    frame.Line(13);
    // These are globals, so they survive from an earlier menu or game and have to be reset on each
    // Create. The skin entry of each of the four players goes back to -1.
    SetGlobal(var::menu_keyboard_free, 1);
    SetGlobal(var::players, 0);
    for (int32_t i = 0; i < kFigures; ++i) SetGlobal(var::set_player_skin, -1, i);
    frame.Line(14);
    for (int32_t i = 0; i < kChallenges; ++i) Set(self, var::challenge_icon, 0, i);
    frame.Line(15);
    // Destroy frees these two as well, so they get the same empty marker as the stone and credits
    // surfaces.
    Set(self, var::log_surf, -1);
    Set(self, var::log_inner_surf, -1);
    frame.Line(16);
    // Replaces the menu_index_count of 0 set above with the current page's last position, for
    // example 4 for the main page on desktop and 3 on console. If menu_content names no page, the
    // 0 stays.
    main_menu::MainMenuContent(self, other, r);
    return result;
}

// The start countdown ran out: the player selection starts the game on get_start.
ScriptValue* tsl_Script_MainMenuGeneratorAlarm(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace main_menu_object;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    // The alarm alone does not start the game: if set_start is no longer 1 when the countdown
    // ends, nothing is written and get_start keeps its value.
    if (Eq(GetOf(kController, var::set_start), 1)) SetOf(kController, var::get_start, 1);
    return result;
}

ScriptValue* tsl_Script_MainMenuGeneratorAlarm1(CInstance* self, CInstance*, ScriptValue* result, int,
                                                ScriptValue**) {
    using namespace script;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    // Create set this to 0, and nothing in this script sets it back, so a repeated alarm changes
    // nothing.
    Set(self, game::var::credits_can_move, 1);
    return result;
}

// Only the surfaces go: the scene, the figures and the ambience are left to
// whoever ends the menu.
ScriptValue* tsl_Script_MainMenuGeneratorDestroy(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                 ScriptValue**) {
    using namespace script;
    using namespace main_menu_object;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    // The order of these calls does not matter, since each surface is tested on its own and one
    // that was never built is passed over.
    FreeIfThere(self, other, var::menu_stone_surf);
    FreeIfThere(self, other, var::menu_credits_surf);
    FreeIfThere(self, other, var::menu_stone_sdw_surf);
    for (int32_t i = 0; i < kFigures; ++i) FreeIfThere(self, other, var::menu_p_stone, i);
    FreeIfThere(self, other, var::log_surf);
    FreeIfThere(self, other, var::log_inner_surf);
    return result;
}

// The event handlers from here on only open their own trace frame and forward to the script of the
// same name, so changes in behaviour belong in the scripts.
void tsl_Object_o_MainMenuGenerator_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    main_menu::MainMenuGeneratorCreate(self, other);
}

void tsl_Object_o_MainMenuGenerator_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    main_menu::MainMenuGeneratorAlarm(self, other);
}

void tsl_Object_o_MainMenuGenerator_Alarm_1(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    main_menu::MainMenuGeneratorAlarm1(self, other);
}

void tsl_Object_o_MainMenuGenerator_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    main_menu::MainMenuGeneratorDraw(self, other);
}

void tsl_Object_o_MainMenuGenerator_Destroy_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    main_menu::MainMenuGeneratorDestroy(self, other);
}
