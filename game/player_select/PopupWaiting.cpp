// The popup waiting for the keyboard: the keyboard controls take the next key
// pressed as the chosen binding's new key, the rename popup takes typed
// letters into the player's name. Back ends either wait.
#include <cstring>
#include <iterator>
#include <string>

#include "game/GameMediaRefs.h"
#include "game/SettingsCalls.h"
#include "game/player_select/PopupParts.h"

namespace popup_waiting {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr double kKeyboardControls = 1;
constexpr double kRename = 5;
constexpr double kAnyKey = 1;  // vk_anykey
constexpr double kKeyPrompt = game::sprite::s_popup_waiting_key_prompt;
constexpr double kWrongKeyPrompt = game::sprite::s_popup_waiting_wrong_key_prompt;
constexpr double kFrameStep = 0.05;
constexpr double kFrames = 2;
constexpr double kNameLength = 35;
constexpr const char* kNoName = ":(";

constexpr double kBackspace = 8;
constexpr double kEnter = 13;
constexpr double kDelete = 46;

// The bindings by number: the key, its shown name, and for the four moves
// their own arrow (0: any arrow no other binding holds may be taken).
struct Binding {
    const VariableRefEntry* key;
    const VariableRefEntry* text;
    double arrow;
};
const Binding kBindings[] = {
    {&var::bind_key_action, &var::bind_text_action, 0},
    {&var::bind_key_up, &var::bind_text_up, 38},
    {&var::bind_key_down, &var::bind_text_down, 40},
    {&var::bind_key_left, &var::bind_text_left, 37},
    {&var::bind_key_right, &var::bind_text_right, 39},
    {&var::bind_key_aim_up, &var::bind_text_aim_up, 0},
    {&var::bind_key_aim_down, &var::bind_text_aim_down, 0},
    {&var::bind_key_aim_left, &var::bind_text_aim_left, 0},
    {&var::bind_key_aim_right, &var::bind_text_aim_right, 0},
    {&var::bind_key_nmm_fire, &var::bind_text_nmm_fire, 0},
    {&var::bind_key_nmm_ability, &var::bind_text_nmm_ability, 0},
};

// Keys that type nothing into a name: moves, modifiers, locks, function keys.
constexpr double kIgnored[] = {9,  16, 19, 20, 27, 33,  34,  35,  36,  37,  38,  39,  40,  45,  91,  93,  112, 113,
                               114, 115, 116, 117, 118, 119, 120, 121, 122, 123, 144, 145, 162, 163, 164, 165};

// The binding numbered n, or none for a number outside the table.
const Binding* BindingOf(double n) {
    for (size_t i = 0; i < std::size(kBindings); ++i)
        if (script::Eq(n, double(i))) return &kBindings[i];
    return nullptr;
}

bool IsArrow(double key) { return script::Ge(key, 37) && script::Le(key, 40); }

bool Ignored(double key) {
    for (double k : kIgnored)
        if (script::Eq(key, k)) return true;
    return false;
}

bool KeyPressed(CInstance* self, CInstance* other) {
    return script::Truth(script::BuiltinReal(self, other, builtin::keyboard_check_pressed, kAnyKey));
}

// The key's shown name is ":(" when it has none.
bool Nameless(CInstance* self, CInstance* other, double key) {
    script::Value name;
    settings::SetKeyText(self, other, name, {.key_code = key});
    const char* text = name->Kind() == kKindString ? name->GetStringText() : nullptr;
    return text && std::strcmp(text, kNoName) == 0;
}

// The prompt's phase runs 0 to 2 and starts again at 0; true at the wrap.
bool Animate(CInstance* self, double dt) {
    using namespace script;
    const double phase = Get(self, var::rebind_key_frame);
    if (Lt(phase + kFrameStep * dt, kFrames)) {
        Set(self, var::rebind_key_frame, phase + kFrameStep * dt);
        return false;
    }
    Set(self, var::rebind_key_frame, 0);
    return true;
}

void Capture(CInstance* self, CInstance* other, double dt) {
    using namespace script;
    bool done = false;
    const double last = Get(self, var::keyboard_lastkey);
    // Asked every step, pressed or not, as the prompt always has.
    const double duplicate = settings::CheckDuplicateKey(self, other, {.key = last});
    const double n = GetGlobal(var::rebind_key_number);
    const Binding* binding = BindingOf(n);
    if (KeyPressed(self, other)) {
        const double key = Get(self, var::keyboard_lastkey);
        // A move takes only its own arrow.
        const bool foreignArrow = binding && binding->arrow > 0 && IsArrow(key) && !Eq(key, binding->arrow);
        if (!Nameless(self, other, key) && Eq(duplicate, 0) && !foreignArrow) {
            if (binding) SetGlobal(*binding->key, key);
            done = true;
            Value r;
            settings::PlaySound(
                self, other, r,
                {.sound = game::sound::snd_menu_confirm_forms_option, .priority = 10.0, .loop = 0.0, .pitch = -1.0});
        } else {
            Set(self, var::rebind_wrong_key, 1);
            Set(self, var::rebind_key_sprite, kWrongKeyPrompt);
            Set(self, var::rebind_key_frame, 0);
        }
    }
    if (popup::BackGiven(self)) done = true;
    if (done) {
        SetGlobal(var::waiting_key, 0);
        if (binding) {
            Value key, name;
            ReadGlobal(binding->key->slot, *key);
            settings::SetKeyText(self, other, name, {.key_code = key});
            Write(self, binding->text->slot, *name);
        }
        // The key that ended the wait must not move the cursor too.
        Set(self, var::yaxis_key, 1);
        Set(self, var::yaxis_key2, 1);
        Set(self, var::xaxis_key, 1);
        Set(self, var::xaxis_key2, 1);
        Set(self, var::switch_menu_item, 0);
        Set(self, var::rebind_wrong_key, 0);
        Set(self, var::rebind_key_sprite, kKeyPrompt);
    }
    if (Animate(self, dt) && Eq(Get(self, var::rebind_wrong_key), 1)) {
        Set(self, var::rebind_wrong_key, 0);
        Set(self, var::rebind_key_sprite, kKeyPrompt);
    }
}

void EndNameEntry(CInstance* self) {
    script::SetGlobal(var::waiting_key, 0);
    script::Set(self, var::pause_index_depth, 0);
    script::SetGlobal(var::popup_index, 0);
}

// The name as a text (a name that is not one reads as the engine shows it).
std::string NameText(CInstance* self, CInstance* other) {
    script::Value name;
    script::Read(self, var::user_name.slot, *name);
    if (name->Kind() != kKindString) {
        script::Value shown;
        script::Builtin(self, other, shown, builtin::string, name);
        return shown->Kind() == kKindString && shown->GetStringText() ? shown->GetStringText() : "";
    }
    return name->GetStringText() ? name->GetStringText() : "";
}

void NameEntry(CInstance* self, CInstance* other, double dt) {
    using namespace script;
    Value name, r;
    Read(self, var::user_name.slot, *name);
    const double length = BuiltinReal(self, other, builtin::string_length, name);
    if (KeyPressed(self, other)) {
        const double key = Get(self, var::keyboard_lastkey);
        if (Eq(key, kBackspace)) {
            if (Gt(length, 0)) {
                Builtin(self, other, r, builtin::string_copy, name, 1.0, length - 1);
                Write(self, var::user_name.slot, *r);
            }
        } else if (Eq(key, kEnter)) {
            EndNameEntry(self);
        } else if (Eq(key, kDelete)) {
            Value empty("");
            Write(self, var::user_name.slot, *empty);
        } else if (!Ignored(key) && Lt(length, kNameLength)) {
            Value typed;
            Read(self, var::keyboard_lastchar.slot, *typed);
            std::string text = NameText(self, other);
            if (typed->Kind() == kKindString && typed->GetStringText()) text += typed->GetStringText();
            Value longer(text.c_str());
            Write(self, var::user_name.slot, *longer);
        }
    }
    if (popup::BackGiven(self)) EndNameEntry(self);
    Animate(self, dt);
    Set(self, var::enter_letter_marker, BuiltinReal(self, other, builtin::round, Get(self, var::rebind_key_frame)));
}

}  // namespace popup_waiting

namespace popup {

void Waiting(CInstance* self, CInstance* other, PopupLocals& s) {
    using namespace popup_waiting;
    const double kind = script::GetGlobal(var::popup_content);
    if (script::Eq(kind, kKeyboardControls))
        Capture(self, other, s.dt);
    else if (script::Eq(kind, kRename))
        NameEntry(self, other, s.dt);
}

}  // namespace popup
