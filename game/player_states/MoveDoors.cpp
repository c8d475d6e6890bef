// The move state's level doors: the take prompt on an open door, or on a
// locked one while the player holds a key; a press goes through the open
// door (the door's own step takes the player in) or spends a key on the
// lock, which the broken lock may eat instead.
#include "game/EffectsCalls.h"
#include "game/GameMediaRefs.h"
#include "game/SettingsCalls.h"
#include "game/player_states/MoveStateParts.h"

namespace player_states {
namespace {

namespace var = game::var;
namespace builtin = game::builtin;

// Offers the door the player stands in and acts on the press. LevelDoors marks a usable door in
// m.door_enter, shows or hides the take button, and on a press branches on the door's locked
// value. GoThrough sets load_next and clears away the ability object, rope-loop coins and red
// wire, while UseKey spends one key and either unlocks the door or leaves it locked. The door
// instance, the globals indexed by player number and MoveLocals carry the state between them.
constexpr int32_t kDoor = game::object::o_door;
constexpr int32_t kPlayer = game::object::o_Player;
constexpr int32_t kGunView = game::object::o_gun_view;
constexpr int32_t kCoin = game::object::o_coin;
constexpr int32_t kRedWire = game::object::o_artefact_red_wire;
constexpr double kKeyUsed = game::sprite::s_move_doors_key_used;      // sprite over a door a key opened
constexpr double kKeyBroken = game::sprite::s_move_doors_key_broken;  // sprite over a lock that ate the key
constexpr double kCoinsLostPicture = game::sprite::s_rope_loop_picture;
constexpr double kKeyBrokenPicture = game::sprite::s_broken_lock_picture;
constexpr double kUnlockSound = game::sound::snd_move_doors_unlock;
constexpr double kKeyBrokenSound = game::sound::snd_move_doors_key_broken;
constexpr double kSoundPriority = 13;

bool Exists(CInstance* self, CInstance* other, int32_t object) {
    return script::Truth(script::BuiltinReal(self, other, builtin::instance_exists, object));
}

// Gives the door's instance id as a number, or the engine's noone (-4) when the player touches
// none, so callers need to know a door is there before using the result as a selector.
double DoorHere(CInstance* self, CInstance* other) {
    using namespace script;
    return BuiltinReal(self, other, builtin::instance_place, Get(self, var::x), Get(self, var::y), kDoor);
}

// The abilities whose object stays in the world: teddy, iron wings,
// trigger, fuser and assist.
bool LeavesObject(double ability) {
    using script::Eq;
    // GoThrough destroys the object only for these ability numbers, so a new ability with a
    // lasting object has to be added here.
    return Eq(ability, 6) || Eq(ability, 8) || Eq(ability, 9) || Eq(ability, 10) || Eq(ability, 12);
}

void Notice(CInstance* self, CInstance* other, double picture) {
    using namespace script;
    Value r;
    effects::SendToItemsEffect(
        self, other, r,
        {.side = Get(self, var::story_id), .sprite = picture, .number = 0, .duration = 4 * QfSpeed(), .merge = 0});
}

void Sound(CInstance* self, CInstance* other, double sound) {
    script::Value r;
    settings::PlayNewSound(self, other, r, {.sound = sound, .priority = kSoundPriority, .pitch = -1});
}

// The picture over the door that shows what the key did.
void KeyPicture(CInstance* self, CInstance* other, int32_t door, double sprite) {
    using namespace script;
    // Lower depth is drawn in front, so a door at depth 100 gets its picture at 90, shifted 16
    // pixels to the right of the door's x.
    const double view = BuiltinReal(self, other, builtin::instance_create_depth, GetOf(door, var::x) + 16,
                                    GetOf(door, var::y), GetOf(door, var::depth) - 10, kGunView);
    SetOf(static_cast<int32_t>(view), var::sprite_index, sprite);
}

void GoThrough(CInstance* self, CInstance* other, int32_t door) {
    using namespace script;
    MoveLine(1574);
    SetOf(door, var::player_near_door, self->id);
    MoveLine(1575);
    SetGlobal(var::load_next, 1);
    MoveLine(1576);
    Set(self, var::invincible, 1);
    MoveLine(1579);
    // An ability_object of -1 means there is none. For abilities outside the list the id is left
    // as it is.
    if (!Eq(Get(self, var::ability_object), -1) && LeavesObject(Get(self, var::ability))) {
        MoveLine(1580);
        CInstance* s = self;
        CInstance* o = other;
        With(s, o, static_cast<int32_t>(Get(self, var::ability_object)), [&] {
            Value r;
            Builtin(s, o, r, builtin::instance_destroy);
        });
        MoveLine(1581);
        // Cleared straight after the destroy, so the player does not keep the id of an instance
        // that is gone.
        Set(self, var::ability_object, -1);
    }
    // The rope loop takes every living carrier's coins while coins still lie
    // in the level.
    MoveLine(1585);
    if (Exists(self, other, kCoin)) {
        MoveLine(1586);
        // With moves s and o to the instance it visits. Working on copies keeps self as the player
        // who pressed.
        CInstance* s = self;
        CInstance* o = other;
        With(s, o, kPlayer, [&] {
            MoveLine(1587);
            const int32_t pn = static_cast<int32_t>(Get(s, var::player_number));
            // Failing the test ends this visit only, and the loop goes on to the next player.
            if (!Gt(Get(s, var::player_lives), 0) || !Eq(GetGlobal(var::artefact_rope_loop, pn), 1) ||
                !Gt(GetGlobal(var::inv_coins, pn), 0))
                return;
            MoveLine(1589);
            // Read before the purse is emptied, since coins_collected must fall by the same
            // amount: 12 held out of 30 collected leaves 0 and 18.
            const double lost = GetGlobal(var::inv_coins, pn);
            MoveLine(1590);
            SetGlobal(var::inv_coins, 0, pn);
            MoveLine(1591);
            SetGlobal(var::coins_collected, GetGlobal(var::coins_collected, pn) - lost, pn);
            MoveLine(1593);
            // Sent from s, so the notice carries the story_id of the player who lost the coins,
            // not of the one at the door.
            Notice(s, o, kCoinsLostPicture);
        });
    }
    MoveLine(1600);
    if (Exists(self, other, kRedWire)) {
        MoveLine(1601);
        Value r;
        // Given an object instead of an instance, instance_destroy removes every red wire in the
        // room.
        Builtin(self, other, r, builtin::instance_destroy, kRedWire);
    }
}

void UseKey(CInstance* self, CInstance* other, int32_t door) {
    using namespace script;
    const int32_t pn = static_cast<int32_t>(Get(self, var::player_number));
    MoveLine(1604);
    // irandom(99) draws 0 to 99 inclusive, so accepting up to 69 makes a 70 in 100 chance. The
    // draw is made only when the player has the artefact. On this branch locked keeps its value,
    // so another press tries again while keys remain.
    if (Eq(GetGlobal(var::artefact_broken_lock, pn), 1) &&
        Le(BuiltinReal(self, other, builtin::irandom, 99), 69)) {
        MoveLine(1607);
        SetGlobal(var::inv_keys, GetGlobal(var::inv_keys, pn) - 1, pn);
        MoveLine(1609);
        KeyPicture(self, other, door, kKeyBroken);
        MoveLine(1613);
        Sound(self, other, kKeyBrokenSound);
        MoveLine(1615);
        Notice(self, other, kKeyBrokenPicture);
        return;
    }
    MoveLine(1618);
    SetOf(door, var::locked, 0);
    MoveLine(1619);
    SetGlobal(var::inv_keys, GetGlobal(var::inv_keys, pn) - 1, pn);
    MoveLine(1621);
    KeyPicture(self, other, door, kKeyUsed);
    // The door's opening check comes at its next count-down.
    MoveLine(1624);
    // A longer wait is cut to 1, for example 40 becomes 1, while a value of 1 or less is left
    // alone so that a nearly finished or idle count is not restarted.
    if (Gt(GetOf(door, var::delta_alarm, 0), 1)) {
        MoveLine(1625);
        SetOf(door, var::delta_alarm, 1, 0);
    }
    MoveLine(1629);
    Sound(self, other, kUnlockSound);
}

bool Pressed(CInstance* self) {
    using namespace script;
    // The second action key counts only for the player who owns the keyboard; the first counts for
    // whoever this instance is.
    return Eq(Get(self, var::key_action), 1) ||
           (Eq(Get(self, var::key_action2), 1) && Eq(GetGlobal(var::with_keyboard), Get(self, var::player_number)));
}

}  // namespace

void LevelDoors(CInstance* self, CInstance* other, MoveLocals& m) {
    using namespace script;
    const int32_t takeButton = static_cast<int32_t>(Get(self, var::take_button));
    MoveLine(1553);
    // door_enter is set below but not cleared here, so it must not come in as 1 from an earlier
    // step.
    if (Truth(BuiltinReal(self, other, builtin::place_meeting, Get(self, var::x), Get(self, var::y), kDoor))) {
        MoveLine(1554);
        const int32_t door = static_cast<int32_t>(DoorHere(self, other));
        MoveLine(1555);
        if (Eq(GetOf(door, var::closed), 0)) {
            MoveLine(1556);
            m.door_enter = 1;
        } else {
            MoveLine(1559);
            const int32_t pn = static_cast<int32_t>(Get(self, var::player_number));
            // A closed door that is not locked gives no prompt, and neither does a locked one
            // without a key.
            if (Eq(GetOf(door, var::locked), 1) && Gt(GetGlobal(var::inv_keys, pn), 0)) {
                MoveLine(1560);
                m.door_enter = 1;
            }
        }
    }
    MoveLine(1566);
    if (!Eq(m.door_enter, 1)) {
        MoveLine(1637);
        // The button is shared with other prompts of the step, so it is hidden only when none of
        // them has claimed it through prompt_shown.
        if (Eq(m.prompt_shown, 0)) {
            MoveLine(1638);
            SetOf(takeButton, var::visible, 0);
        }
        return;
    }
    MoveLine(1567);
    SetOf(takeButton, var::visible, 1);
    MoveLine(1568);
    m.prompt_shown = 1;
    MoveLine(1569);
    if (!Pressed(self)) return;
    MoveLine(1571);
    // The door is looked up again because the first id was local to the block above; the player
    // has not moved in between.
    const int32_t door = static_cast<int32_t>(DoorHere(self, other));
    MoveLine(1572);
    if (Eq(GetOf(door, var::locked), 0))
        GoThrough(self, other, door);
    else
        UseKey(self, other, door);
    MoveLine(1633);
    SetOf(takeButton, var::visible, 0);
}

}  // namespace player_states
