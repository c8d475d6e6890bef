// One sound of a mod as a stream; a missing file, or one too large or not
// an Ogg file, gets the placeholder of that sound.
#include <cstdint>
#include <string>

#include "game/ModsCalls.h"
#include "game/mods/ModParts.h"

ScriptValue* tsl_Script_ModLoadSound(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                     ScriptValue** args) {
    const mods::ModLoadSoundParams params(argc, args);
    using namespace script;
    namespace builtin = game::builtin;
    Frame frame(__func__);
    result->SetReal(0.0);
    const std::string folder = mods::TextArg(params.folder()), name = mods::TextArg(params.name());

    frame.Line(1);
    const std::string path = folder + "/" + name + ".ogg";
    frame.Line(2);
    uint8_t head[4] = {};
    Value sound;
    if (mods::FileHead(self, other, path, mods::kMostSoundBytes, 4, head) && head[0] == 'O' && head[1] == 'g' &&
        head[2] == 'g' && head[3] == 'S')
        Builtin(self, other, sound, builtin::audio_create_stream, path.c_str());
    else
        Builtin(self, other, sound, builtin::asset_get_index, ("snd_custom_" + name).c_str());
    frame.Line(3);
    mods::Store(self, other, params.number(), ("_snd_" + name).c_str(), sound.Get());
    return result;
}
