// The options chunk in its two layouts, and its named constants.
#include "engine/datafile/Options.h"

#include <cctype>
#include <cstring>

#include "engine/code/IntegerHelpers.h"
#include "engine/code/RunState.h"
#include "engine/code/ScriptValue.h"
#include "engine/datafile/GameHeader.h"
#include "engine/object/RoomInstances.h"
#include "engine/platform/MemoryManager.h"
#include "engine/platform/Timing.h"

namespace {

GameOptions g_options;
void (*g_drawColourHook)(uint32_t) = nullptr;

// Missing texts are kept as empty ones.
char* CopyText(const char* text) { return String_Duplicate(text ? text : ""); }

// strtoul in base 0 with a 32-bit unsigned long: saturates at 0xFFFFFFFF, and
// a leading minus negates modulo 2^32.
uint32_t ParseUnsigned32(const char* text) {
    const char* p = text;
    while (std::isspace(static_cast<unsigned char>(*p))) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    if (*p == '+' || *p == '-') return 0;  // a second sign is no number
    const uint64_t magnitude = String_ToULongLong(p, nullptr, 0);
    const uint32_t v = magnitude > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(magnitude);
    return negative && magnitude <= 0xFFFFFFFFull ? 0u - v : v;
}

int32_t IntegerValue(const char* text) { return String_ToLong32(text, nullptr, 10); }

void ForceFastCollision() {
    if (GameData_MajorAbove1()) {
        g_options.fastCollision = true;
        g_options.fastCollisionCompat = true;
    }
}

// The spatial index and the collision tests read the two switches as globals
// of the instance module.
void PublishCollisionSwitches() {
    FastCollision = g_options.fastCollision;
    FastCollisionCompatibility = g_options.fastCollisionCompat;
}

bool ReadConstants(DataChunk& chunk, uint64_t countAt) {
    DataReader& d = chunk.data;
    const uint32_t count = d.U32(countAt, "constant count");
    const uint64_t first = countAt + 4;
    if (!d.CheckArray(first, count, 8, "constants")) return false;

    // Resolve every text first, so that a corrupt reference changes nothing.
    uint32_t kept = count;
    for (uint32_t i = 0; i < count; ++i) {
        const char* name = chunk.file.String(d.U32(first + 8 * uint64_t(i)), "constant name");
        const char* value = chunk.file.String(d.U32(first + 8 * uint64_t(i) + 4), "constant value");
        if (chunk.file.Failed()) return false;
        if (!name) return chunk.file.Fail("constant %u has no name", i);
        if (!value) value = "";
        if (std::strcmp(name, "@@SleepMargin") == 0) {
            Timing_SetSleepMargin(IntegerValue(value));
            --kept;
        } else if (std::strcmp(name, "@@DrawColour") == 0) {
            g_options.drawColour = ParseUnsigned32(value);
            g_options.drawColourSet = true;
            if (g_drawColourHook) g_drawColourHook(g_options.drawColour);
            --kept;
        }
    }

    Option_FreeConstants();
    if (kept == 0) return true;
    g_options.constantNames = static_cast<char**>(MM_ALLOC(size_t(kept) * sizeof(char*), true));
    g_options.constantValues = static_cast<char**>(MM_ALLOC(size_t(kept) * sizeof(char*), true));
    int32_t n = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const char* name = chunk.file.String(d.U32(first + 8 * uint64_t(i)));
        const char* value = chunk.file.String(d.U32(first + 8 * uint64_t(i) + 4));
        if (!value) value = "";
        if (std::strcmp(name, "@@SleepMargin") == 0 || std::strcmp(name, "@@DrawColour") == 0) continue;
        g_options.constantNames[n] = CopyText(name);
        g_options.constantValues[n] = CopyText(value);
        ++n;
        if (std::strcmp(name, "VersionMajor") == 0) g_options.versionMajor = IntegerValue(value);
        if (std::strcmp(name, "VersionMinor") == 0) g_options.versionMinor = IntegerValue(value);
    }
    g_options.constantCount = n;
    return true;
}

bool LoadNewLayout(DataChunk& chunk, bool inAWindow) {
    DataReader& d = chunk.data;
    const uint64_t b = chunk.offset;
    if (d.U32(b + 4, "options layout version") != 2) return false;
    const uint32_t f = d.U32(b + 8, "option flags");
    if (d.Failed()) return false;
    auto bit = [f](int n) { return ((f >> n) & 1u) != 0; };
    GameOptions& o = g_options;
    o.fullScreen = bit(0) && !inAWindow;
    o.option1 = bit(1);
    o.newAudio = bit(2);
    o.option3 = bit(3);
    o.showCursor = bit(4);
    o.option5 = bit(5);
    o.option6 = bit(6);
    o.changeDisplayMode = bit(7);
    o.option8 = bit(8);
    o.altEnter = bit(9);
    o.option10 = bit(10);
    o.option11 = bit(11);
    o.option12 = bit(12);
    o.option13 = bit(13);
    o.option14 = bit(14);
    o.freezeWhenInactive = bit(15);
    o.option16 = bit(16);
    o.option17 = bit(17);
    o.option18 = bit(18);
    o.option20 = bit(20);
    o.abortOnAllErrors = bit(21);
    o.option22 = bit(22);
    if (GameData_FormatVersion() > 4) o.option23 = bit(23);
    o.frontTouch = bit(24);
    o.rearTouch = bit(25);
    o.fastCollision = bit(26);
    o.fastCollisionCompat = bit(27);
    o.fileSandboxOff = bit(28);
    o.optionNumber1 = d.I32(b + 16, "option number");
    o.windowColour = d.I32(b + 20, "window colour");
    o.colourDepthCode = d.I32(b + 24, "colour depth");
    o.resolutionCode = d.I32(b + 28, "resolution");
    o.frequencyCode = d.I32(b + 32, "frequency");
    o.optionNumber2 = d.I32(b + 36, "option number");
    o.optionNumber3 = d.I32(b + 40, "option number");
    o.loadingImage = d.U32(b + 52, "loading image");
    o.optionNumber4 = d.U32(b + 56, "option number") != 0 ? 1 : 0;
    return ReadConstants(chunk, b + 60);
}

bool LoadOldLayout(DataChunk& chunk, bool inAWindow) {
    DataReader& d = chunk.data;
    const uint64_t b = chunk.offset;
    auto flag = [&](uint32_t at) { return d.U32(b + at, "option") != 0; };
    auto number = [&](uint32_t at) { return d.I32(b + at, "option"); };
    GameOptions& o = g_options;
    o.fullScreen = flag(0) && !inAWindow;
    o.option1 = flag(4);
    o.newAudio = flag(8);
    o.option3 = flag(12);
    o.showCursor = flag(16);
    o.optionNumber1 = number(20);
    o.option5 = flag(24);
    o.option6 = flag(28);
    o.windowColour = number(32);
    o.changeDisplayMode = flag(36);
    o.colourDepthCode = number(40);
    o.resolutionCode = number(44);
    o.frequencyCode = number(48);
    o.option8 = flag(52);
    o.optionNumber2 = number(56);
    o.altEnter = flag(60);
    o.option10 = flag(64);
    o.option11 = flag(68);
    o.option12 = flag(72);
    o.option13 = flag(76);
    o.option14 = flag(80);
    o.optionNumber3 = number(84);
    o.freezeWhenInactive = flag(88);
    o.option16 = flag(92);
    o.loadingImage = d.U32(b + 104, "loading image");
    o.option17 = flag(108);
    o.optionNumber4 = d.U32(b + 112, "option number") != 0 ? 1 : 0;
    o.option18 = flag(116);
    o.option20 = flag(124);
    o.abortOnAllErrors = flag(128);
    o.option22 = flag(132);
    if (GameData_FormatVersion() > 4) o.option23 = flag(136);
    o.frontTouch = false;
    o.rearTouch = false;
    if (d.Failed()) return false;
    return ReadConstants(chunk, b + 140);
}

}  // namespace

const GameOptions& Option_Get() { return g_options; }

void Option_SetDrawColourHook(void (*hook)(uint32_t colour)) { g_drawColourHook = hook; }

void Option_FreeConstants() {
    for (int32_t i = 0; i < g_options.constantCount; ++i) {
        MM_FREE(g_options.constantNames[i]);
        MM_FREE(g_options.constantValues[i]);
    }
    MM_FREE(g_options.constantNames);
    MM_FREE(g_options.constantValues);
    g_options.constantNames = nullptr;
    g_options.constantValues = nullptr;
    g_options.constantCount = 0;
}

void Option_ResetDefaults() {
    Option_FreeConstants();
    const GameOptions kept = g_options;
    g_options = GameOptions{};
    g_options.newAudio = kept.newAudio;
    g_options.frontTouch = kept.frontTouch;
    g_options.rearTouch = kept.rearTouch;
    g_options.fastCollision = kept.fastCollision;
    g_options.drawColourSet = kept.drawColourSet;
    g_options.drawColour = kept.drawColour;
    ForceFastCollision();
    PublishCollisionSwitches();
    g_AbortOnAllErrors = false;
}

void Option_ResetProcessDefaults() {
    Option_FreeConstants();
    g_options = GameOptions{};
    PublishCollisionSwitches();
}

bool Option_Load(DataChunk& chunk, bool inAWindow) {
    const int32_t first = chunk.data.I32(chunk.offset, "options");
    if (chunk.data.Failed()) return false;
    const bool ok = first < 0 ? LoadNewLayout(chunk, inAWindow) : LoadOldLayout(chunk, inAWindow);
    if (ok) {
        ForceFastCollision();
        PublishCollisionSwitches();
        g_AbortOnAllErrors = g_options.abortOnAllErrors;
    }
    return ok;
}
