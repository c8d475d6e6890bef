// Shared by the audio engine tests of groups and emitters: byte images of a
// data file's SOND/AUDO/AGRP chunks and of group files, and a fixture with
// the audio engine started on a current library context (no device thread).
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/io/LoadSavePaths.h"
#include "engine/platform/Fatal.h"
#include "engine/sound/ALSource.h"
#include "engine/sound/AudioEmitter.h"
#include "engine/sound/AudioGroup.h"
#include "engine/sound/AudioMain.h"
#include "tests/engine/sound/SoundTestSupport.h"

namespace audiotest {

// Little-endian byte writer with patchable offsets.
struct Bytes {
    std::vector<uint8_t> data;
    uint32_t Size() const { return static_cast<uint32_t>(data.size()); }
    uint32_t U32(uint32_t v) {
        const uint32_t at = Size();
        for (int i = 0; i < 4; ++i) data.push_back(static_cast<uint8_t>(v >> (8 * i)));
        return at;
    }
    void U16(uint32_t v) {
        data.push_back(static_cast<uint8_t>(v));
        data.push_back(static_cast<uint8_t>(v >> 8));
    }
    void F32(float f) {
        uint32_t v;
        std::memcpy(&v, &f, 4);
        U32(v);
    }
    void Tag(const char* t) {
        for (int i = 0; i < 4; ++i) data.push_back(static_cast<uint8_t>(t[i]));
    }
    uint32_t Text(const std::string& s) {
        const uint32_t at = Size();
        for (char c : s) data.push_back(static_cast<uint8_t>(c));
        data.push_back(0);
        return at;
    }
    void Append(const std::vector<uint8_t>& more) {
        for (uint8_t c : more) data.push_back(c);
    }
    void Patch(uint32_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) data[at + i] = static_cast<uint8_t>(v >> (8 * i));
    }
};

// A 16-bit mono WAV image of `frames` frames at 8000 Hz.
inline std::vector<uint8_t> WavImage(uint32_t frames) {
    Bytes w;
    w.Tag("RIFF");
    w.U32(36 + frames * 2);
    w.Tag("WAVE");
    w.Tag("fmt ");
    w.U32(16);
    w.U16(1);
    w.U16(1);
    w.U32(8000);
    w.U32(16000);
    w.U16(2);
    w.U16(16);
    w.Tag("data");
    w.U32(frames * 2);
    for (uint32_t i = 0; i < frames; ++i) w.U16(i * 37u);
    return w.data;
}

// Appends an AUDO-style list (count, offsets counted from the start of `b`,
// then entries of byte count + bytes) and returns where the list starts.
inline uint32_t AppendAudioList(Bytes& b, const std::vector<std::vector<uint8_t>>& entries) {
    const uint32_t list = b.U32(static_cast<uint32_t>(entries.size()));
    std::vector<uint32_t> slots;
    for (size_t i = 0; i < entries.size(); ++i) slots.push_back(b.U32(0));
    for (size_t i = 0; i < entries.size(); ++i) {
        b.Patch(slots[i], b.Size());
        b.U32(static_cast<uint32_t>(entries[i].size()));
        b.Append(entries[i]);
    }
    return list;
}

// A group file "audiogroup<n>.dat": 8 header bytes, "AUDO", chunk size, list.
inline std::vector<uint8_t> GroupFile(const std::vector<std::vector<uint8_t>>& entries, const char* tag = "AUDO") {
    Bytes b;
    b.U32(0x4d524f46);
    b.U32(0);
    b.Tag(tag);
    const uint32_t size = b.U32(0);
    AppendAudioList(b, entries);
    b.Patch(size, b.Size() - 16);
    return b.data;
}

struct SoundSpec {
    std::string name;
    int32_t group = 0;
    int32_t audioIndex = 0;
    float gain = 1.0f;
    int32_t kind = 0;
};

// The three chunks of a game's sounds inside one image standing in for the data file.
struct GameImage {
    Bytes file;
    uint32_t sond = 0, sondSize = 0;
    uint32_t audo = 0, audoSize = 0;
    uint32_t agrp = 0, agrpSize = 0;
};

inline GameImage BuildGame(const std::vector<SoundSpec>& sounds, const std::vector<std::string>& groupNames,
                           const std::vector<std::vector<uint8_t>>& group0Entries) {
    GameImage g;
    Bytes& b = g.file;
    b.Tag("FORM");
    b.U32(0);
    std::vector<uint32_t> names, files, groups;
    for (const SoundSpec& s : sounds) {
        names.push_back(b.Text(s.name));
        files.push_back(b.Text(s.name + ".wav"));
    }
    for (const std::string& n : groupNames) groups.push_back(n.empty() ? 0 : b.Text(n));
    // SOND entries: name, kind, extension, file name, effects, volume, pan, group, audio index.
    std::vector<uint32_t> entries;
    for (size_t i = 0; i < sounds.size(); ++i) {
        entries.push_back(b.Size());
        b.U32(names[i]);
        b.U32(static_cast<uint32_t>(sounds[i].kind));
        b.U32(0);
        b.U32(files[i]);
        b.U32(0);
        b.F32(sounds[i].gain);
        b.F32(0.0f);
        b.U32(static_cast<uint32_t>(sounds[i].group));
        b.U32(static_cast<uint32_t>(sounds[i].audioIndex));
    }
    std::vector<uint32_t> groupEntries;
    for (uint32_t off : groups) groupEntries.push_back(b.U32(off));
    g.sond = b.U32(static_cast<uint32_t>(entries.size()));
    for (uint32_t e : entries) b.U32(e);
    g.sondSize = b.Size() - g.sond;
    g.agrp = b.U32(static_cast<uint32_t>(groupEntries.size()));
    for (uint32_t e : groupEntries) b.U32(e);
    g.agrpSize = b.Size() - g.agrp;
    g.audo = AppendAudioList(b, group0Entries);
    g.audoSize = b.Size() - g.audo;
    return g;
}

// Console lines printed through DebugConsole_Output (the loader thread may print too).
inline std::mutex g_consoleLock;
inline std::string g_console;
inline void CaptureConsole(const char* text) {
    std::lock_guard<std::mutex> lock(g_consoleLock);
    g_console += text;
}
inline std::string TakeConsole() {
    std::lock_guard<std::mutex> lock(g_consoleLock);
    std::string out;
    out.swap(g_console);
    return out;
}

inline std::string g_bundleFolder;
inline const char* BundleFolder() { return g_bundleFolder.c_str(); }

// The audio engine on a current context without a device thread, with a
// private bundle folder for group files.
class AudioEngineTest : public soundtest::CurrentContextTest {
protected:
    void SetUp() override {
        soundtest::CurrentContextTest::SetUp();
        previousHook = DebugOutput_SetHook(CaptureConsole);
        TakeConsole();
        char pattern[] = "/tmp/audio_engine_test_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        g_bundleFolder = folder + "/";
        LoadSavePathSources sources;
        sources.gameDirectory = BundleFolder;
        previousSources = LoadSave_SetPathSources(sources);
        Audio_SetDisabled(false);
        Audio_SetNewAudio(true);
        Audio_Init(nullptr);
    }
    void TearDown() override {
        Audio_Quit();
        Audio_FreeEmitters();
        Audio_SetDefaultListenerMask(1);
        Audio_SetNewAudio(false);
        LoadSave_SetPathSources(previousSources);
        std::filesystem::remove_all(folder);
        DebugOutput_SetHook(previousHook);
        soundtest::CurrentContextTest::TearDown();
    }

    // Reads the chunks the way the data-file loader does, then readies group 0.
    void Load(GameImage image) {
        game = std::move(image);
        const GameImage& g = game;
        const uint8_t* base = g.file.data.data();
        const size_t size = g.file.data.size();
        ASSERT_TRUE(Audio_Load(base + g.sond, g.sondSize, base, size));
        ASSERT_TRUE(AudioGroup_Load(base + g.agrp, g.agrpSize, base, size));
        ASSERT_TRUE(Audio_WAVs(base + g.audo, g.audoSize, base, size, 0));
        Audio_PrepareSounds();
    }

    // Ticks until the group is Loaded (its loader thread runs meanwhile); false when it never gets there.
    bool TickUntilLoaded(int32_t group) {
        for (int i = 0; i < 5000; ++i) {
            Audio_Tick();
            if (AudioGroup_GetState(group) == kAudioGroupLoaded) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    void WriteBundleFile(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::ofstream out(folder + "/" + name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    ALsource_struct* SourceOfVoice(int32_t voiceId) {
        CSoundVoice* voice = Audio_FindVoice(voiceId);
        return voice ? ALsource_Find(context, Audio_GetSource(voice->sourceIndex)) : nullptr;
    }

    GameImage game;   // the sounds' data entries point into it
    std::string folder;
    DebugOutputHook previousHook = nullptr;
    LoadSavePathSources previousSources;
};

}  // namespace audiotest
