// Writes the fuzzer's seed files: writer-made data files that cover every
// chunk the loader reads, in several format versions, and a group file.
//
//   fuzz_datafile_seeds FOLDER
#include <cstdio>
#include <fstream>
#include <string>

#include "tools/datafile/GameDescription.h"
#include "tools/datafile/PngImage.h"
#include "tools/datafile/WriteExtensions.h"
#include "tools/datafile/WavImage.h"
#include "tools/datafile/WriteResources.h"
#include "tools/datafile/WriteSounds.h"
#include "tools/datafile/fuzz/GroupFileGame.h"

namespace {

// A square image with every byte 0x80, so all four channels of each pixel are equal. Four bytes
// per pixel make the buffer size * size * 4, 64 bytes for size 4.
std::vector<uint8_t> Png(uint32_t size) {
    std::vector<uint8_t> pixels(size_t(size) * size * 4, 0x80);
    std::vector<uint8_t> png;
    Png_EncodeRGBA(pixels.data(), size, size, &png);
    return png;
}

// Least significant byte first, whatever the host's byte order: 0xD9020000 becomes 00 00 02 D9.
std::vector<uint8_t> Words(std::initializer_list<uint32_t> words) {
    std::vector<uint8_t> b;
    for (uint32_t w : words)
        for (int i = 0; i < 4; ++i) b.push_back(uint8_t(w >> (8 * i)));
    return b;
}

// One description with nearly every section filled, varied by its arguments: version and major go
// into the header, major 2 or more also adds the layer room, and the two flags choose the options
// layout and the audio option. Parts refer to each other by name, so renaming a sprite, region,
// object or code entry means changing its users too.
GameDescription Full(uint8_t version, uint32_t major, bool oldOptions, bool newAudio = false) {
    GameDescription d;
    d.header.formatVersion = version;
    d.header.majorVersion = major;
    d.header.displayName = "Seed";
    // Makes code0 to code7. The init, game end and object event code below is named from this
    // list, so it must reach at least code5.
    for (int i = 0; i < 8; ++i) d.codeNames.push_back("code" + std::to_string(i));
    d.options = OptionsDesc{};
    d.options->oldLayout = oldOptions;
    d.options->drawColour = "0xFF00FF";
    d.options->constants = {{"VersionMajor", "1"}, {"k", "v"}};
    d.languages = LanguagesDesc{{"a", "b"}, {{"English", "GB", {"A", "B"}}, {"Other", "XX", {"1", "2"}}}};
    d.texturePages.push_back({"p0", 0, 1, Png(4)});
    d.texturePages.push_back({"p1", 1, 0, Png(2)});
    TextureRegionDesc r;
    r.name = "r0";
    r.width = r.height = 2;
    r.page = "p1";
    d.textureRegions = {r};
    // The same description is reused with a new name and page, so r1 keeps the 2 by 2 size of r0.
    // The regions name the pages in the opposite order to the page list.
    r.name = "r1";
    r.page = "p0";
    d.textureRegions.push_back(r);
    d.globalInitCode = std::vector<std::string>{"code1"};
    d.gameEndCode = std::vector<std::string>{"code2", "code3"};

    ResourceSections s;
    s.scripts.push_back({"Seed", false, {}});
    SpriteDesc sp;
    sp.name = "spr";
    sp.frames = {"r0", "r1"};
    s.sprites.push_back(sp);
    ObjectDesc parent;
    parent.name = "o_parent";
    parent.sprite = "spr";
    ObjectEventDesc ev;
    ev.type = 3;
    ev.code = "code4";
    parent.events = {ev};
    ObjectDesc child;
    child.name = "o_child";
    child.parent = "o_parent";
    // o_parent serves the child twice, as its parent and as the other object of this event.
    ObjectEventDesc hit;
    hit.type = 4;
    hit.other = "o_parent";
    hit.code = "code5";
    child.events = {hit};
    s.objects = {parent, child};
    RoomDesc room;
    room.name = "r_main";
    RoomInstanceDesc inst;
    inst.object = "o_child";
    inst.id = 100001;
    room.instances = {inst};
    s.rooms = {room};
    // Only r_main is put in the room order; the layer room added below is in the room list alone.
    d.header.roomOrder = {"r_main"};
    if (major >= 2) {
        // A layer room: one layer of each type.
        RoomDesc layered;
        layered.name = "r_layers";
        layered.roomFormat = 2;
        RoomLayerDesc background;
        background.name = "Back";
        background.id = 1;
        background.type = kLayerTypeBackground;
        background.background.sprite = "spr";
        // Name and type are not set, so this layer keeps the defaults of RoomLayerDesc for both.
        RoomLayerDesc instances;
        instances.id = 2;
        instances.instanceIds = {100001, 100002};
        RoomLayerDesc assets;
        assets.name = "Assets";
        assets.id = 3;
        assets.type = kLayerTypeAssets;
        // resize adds default-valued elements, so the two tiles carry no settings of their own and
        // the one sprite only gets a name.
        assets.tiles.resize(2);
        assets.sprites.resize(1);
        assets.sprites[0].name = "graphic";
        RoomLayerDesc tiles;
        tiles.name = "Tiles";
        tiles.id = 4;
        tiles.type = kLayerTypeTiles;
        tiles.width = 2;
        tiles.height = 2;
        // One value per cell: width 2 times height 2 needs four. Change the three together.
        tiles.cells = {1, 2, 0x10000003u, 0};
        layered.layers = {background, instances, assets, tiles};
        s.rooms.push_back(layered);
    }
    AddResourceSections(d, s);

    ExtensionPackageDesc package;
    package.name = "Seed";
    package.secondName = "second";
    ExtensionFileDesc file;
    file.fileName = "libseed.so";
    file.initFunction = "seed_start";
    file.finalFunction = "seed_stop";
    ExtensionFunctionDesc mixed;
    mixed.name = "seed_mixed";
    mixed.id = 1;
    mixed.externalName = "mixed";
    mixed.argTypes = {0, 1, 0};
    mixed.returnType = 1;
    // The copy keeps the external name "mixed" and the return type; the assign below replaces the
    // three argument types with eighteen zeros, giving a much longer list than the first function
    // has.
    ExtensionFunctionDesc wide = mixed;
    wide.name = "seed_wide";
    wide.id = 4;
    wide.argTypes.assign(18, 0);
    file.functions = {mixed, wide};
    package.files = {file, ExtensionFileDesc{}};
    d.extraChunks.push_back(ExtensionChunk({package}));

    // Sounds of every kind, in the default group and another, read only
    // under the new-audio option.
    d.options->newAudio = newAudio;
    // A reference into d, so the groups and sounds added through it are part of the returned
    // description.
    AudioDesc& audio = DescriptionAudio(d);
    audio.groups = {AudioGroupDesc{"audiogroup_default"}, AudioGroupDesc{"music"}, AudioGroupDesc{}};
    SoundDesc wav;
    wav.name = "snd_wav";
    wav.extension = ".wav";
    wav.fileName = "snd_wav.wav";
    wav.volume = 0.5f;
    wav.data = Wav_Tone(440.0, 64, 8000, 0.5);
    audio.sounds.push_back(wav);
    SoundDesc stream;
    stream.name = "snd_stream";
    stream.kind = 100;
    stream.fileName = "snd_stream.ogg";
    audio.sounds.push_back(stream);
    // Copies the WAV bytes and file name along with the rest; only the name and group differ.
    // Index 1 counts from zero and so means "music".
    SoundDesc grouped = wav;
    grouped.name = "snd_grouped";
    grouped.group = ResourceRef::Index(1);
    audio.sounds.push_back(grouped);
    // Nothing but the flag is set, yet the entry still takes the fourth place in the sound list.
    SoundDesc absent;
    absent.absent = true;
    audio.sounds.push_back(absent);
    return d;
}

// A minimal game with one code entry, the same for each version but for the header's format
// version.
GameDescription Bytecode(uint8_t version) {
    GameDescription d;
    d.header.formatVersion = version;
    BytecodeLinkDesc b;
    // Five words make 20 bytes. Taken as byte offsets, the uses listed below fall on the first
    // word (0, variable v) and the third (8, function f), so changing the words means moving those
    // offsets too. Variables w and x list no use.
    b.entries.push_back({"a", Words({0xC0050000, 0, 0xD9020000, 0, 0x11000000}), 1, 0});
    b.functions.push_back({"f", {{"a", 8}}});
    b.variables.push_back({"v", -1, 0, {{"a", 0}}});
    b.variables.push_back({"w", -6, -6, {}});
    b.variables.push_back({"x", -6, -6, {}});
    d.bytecode = b;
    return d;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    struct Seed {
        const char* name;
        GameDescription desc;
    };
    // Every description is built before the first file is written. Each name becomes a file name
    // with ".win" added, so names must stay distinct or one seed would overwrite another.
    const Seed seeds[] = {
        {"v17_major2", Full(17, 2, false, true)}, {"v14_major1_old_options", Full(14, 1, true, true)},
        {"v10_major2", Full(10, 2, false)}, {"v8_major1", Full(8, 1, true)},
        {"v7", Full(7, 1, true)},           {"bytecode_v17", Bytecode(17)},
        {"bytecode_v14", Bytecode(14)},
    };
    for (const Seed& s : seeds) {
        std::string errors;
        if (!WriteGameDataFile(s.desc, folder + "/" + s.name + ".win", &errors)) {
            std::fprintf(stderr, "%s: %s", s.name, errors.c_str());
            // Stops at the first failure; seeds written before it stay in the folder.
            return 1;
        }
    }
    const std::vector<uint8_t> group = groupfuzz::File();
    std::ofstream out(folder + "/audiogroup1.dat", std::ios::binary);
    out.write(reinterpret_cast<const char*>(group.data()), static_cast<std::streamsize>(group.size()));
    // A failed open leaves the stream in a failed state and turns the write into a no-op, so this
    // one test covers both.
    return out ? 0 : 1;
}
