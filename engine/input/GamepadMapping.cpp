// Controller mappings: the text form (one product per line: GUID, name, then
// element:value items), the hardware list that pads look their product up
// in, and the text a mapping prints as.
#include <strings.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/code/Console.h"
#include "engine/input/Gamepad.h"
#include "engine/io/LoadSavePaths.h"
#include "engine/platform/MemoryManager.h"

// Turns mapping text into GamepadMapping objects and finds the one that fits a product's GUID.
// Gamepad_ParseMappingText cuts the text into lines, Gamepad_ParseMappingString splits off GUID
// and name, and ParseItems fills the elements through ParseValue. Results go to the head of one
// list, which owns them until Gamepad_FreeHardwareMappings, and Gamepad_FindMapping searches from
// the head, so a later line overrides an earlier one for the same product. A name's position here
// is its index in a mapping's values, and DInput_ApplyMapping relies on that order.
const char* const GamepadElementName[kGamepadElementCount] = {
    "a",         "b",          "x",    "y",      "leftshoulder", "rightshoulder", "lefttrigger",
    "righttrigger", "guide",   "start", "leftstick", "rightstick", "dpup",        "dpdown",
    "dpleft",    "dpright",    "leftx", "lefty",  "rightx",       "righty",        "back",
};

namespace {

// Mappings are looked up for the platform the engine reports as its own.
inline constexpr int32_t kRunningPlatform = kMappingWindows;

GamepadMapping* g_hardware = nullptr;

// The source needs no terminator, so a slice of a longer text will do. The caller owns the copy
// and releases it with MM_FREE.
char* CopyBytes(const char* text, size_t length) {
    char* copy = static_cast<char*>(MM_ALLOC(length + 1, false));
    if (!copy) return nullptr;
    std::memcpy(copy, text, length);
    copy[length] = '\0';
    return copy;
}

// A decimal number without sign at *p; false when there is no digit or it
// leaves int range. *p moves past the digits, *digits counts them.
bool ReadNumber(const char** p, int32_t* out, int32_t* digits) {
    const char* s = *p;
    int64_t value = 0;
    int32_t n = 0;
    bool overflow = false;
    while (*s >= '0' && *s <= '9') {
        // After an overflow the remaining digits are still skipped and counted but no longer
        // added, so the 64-bit value cannot overflow either. 2147483647 is accepted, 2147483648 is
        // not.
        if (!overflow) {
            value = value * 10 + (*s - '0');
            if (value > INT32_MAX) overflow = true;
        }
        ++s;
        ++n;
    }
    *p = s;
    if (digits) *digits = n;
    if (n == 0 || overflow) return false;
    *out = static_cast<int32_t>(value);
    return true;
}

// One element's value; false leaves the element as it is.
bool ParseValue(const char* text, GamepadMappingValue* out) {
    // Built aside and copied out only on success, so a value that fails halfway leaves the
    // element's earlier one whole.
    GamepadMappingValue value;
    const char* p = text;
    if (*p == '+') {
        value.flags |= 1;
        ++p;
    } else if (*p == '-') {
        value.flags |= 2;
        ++p;
    }
    const char kind = *p++;
    int32_t digits = 0;
    switch (kind) {
        case 'a':
            if (!ReadNumber(&p, &value.index, &digits)) return false;
            // "a1~" gets flag 4, but "a12~" does not, as it has two digits. Text left after the
            // number is ignored.
            if (digits == 1 && *p == '~') value.flags |= 4;
            value.kind = 1;
            break;
        case 'b':
            if (!ReadNumber(&p, &value.index, &digits)) return false;
            value.kind = 2;
            break;
        case 'h':
            // The hat number is a single digit followed by a dot: "h0.4" gives hat 0 with mask 4,
            // while "h10.1" is refused.
            if (*p < '0' || *p > '9' || p[1] != '.') return false;
            value.index = *p - '0';
            p += 2;
            if (!ReadNumber(&p, &value.hatMask, &digits)) return false;
            value.kind = 3;
            break;
        default:
            // Reached only for an unknown source letter, including none at all; a bad number
            // returns false without a message.
            Console_Output()->Output("Unable to parse gamepad mapping value - %s\n", text);
            return false;
    }
    *out = value;
    return true;
}

int32_t ParsePlatform(const char* text) {
    if (strcasecmp(text, "mac os x") == 0) return kMappingMacOSX;
    if (strcasecmp(text, "linux") == 0) return kMappingLinux;
    if (strcasecmp(text, "android") == 0) return kMappingAndroid;
    // An unknown platform name counts as Windows, which is also the platform that lookups use.
    return kMappingWindows;
}

// Apart from letter case, these are the names ParsePlatform reads, so a printed platform parses
// back to the same value.
const char* PlatformName(int32_t platform) {
    switch (platform) {
        case kMappingMacOSX: return "Mac OS X";
        case kMappingAndroid: return "android";
        case kMappingLinux: return "linux";
        default: return "Windows";
    }
}

int32_t ElementIndex(const char* name) {
    for (int32_t i = 0; i < kGamepadElementCount; ++i) {
        if (strcasecmp(name, GamepadElementName[i]) == 0) return i;
    }
    return -1;
}

// The items after GUID and name, parsed in place.
void ParseItems(char* items, GamepadMapping* mapping) {
    char* item = items;
    while (item) {
        char* comma = std::strchr(item, ',');
        // Cut before the search for ':', so a colon of the next item cannot be taken for this
        // one's.
        if (comma) *comma = '\0';
        char* colon = std::strchr(item, ':');
        // Also the normal end of a line with a trailing comma, as GamepadMapping_ToString writes
        // it: the last item is then empty.
        if (!colon) return;  // an item without ':' ends the line
        *colon = '\0';
        const char* value = colon + 1;
        if (*value != '\0') {
            if (strcasecmp(item, "platform") == 0) {
                mapping->platform = ParsePlatform(value);
            } else {
                const int32_t element = ElementIndex(item);
                // An unknown element name is skipped and the line goes on. When an element appears
                // twice the later good value wins: "a:b0,a:b3" leaves button 3.
                if (element >= 0) ParseValue(value, &mapping->values[element]);
            }
        }
        item = comma ? comma + 1 : nullptr;
    }
}

void FormatGuid(const uint8_t guid[16], char text[33]) {
    // Each call writes two digits and a terminator that the next one overwrites; the last
    // terminator lands on text[32], hence the 33 bytes.
    for (int i = 0; i < 16; ++i) std::snprintf(text + 2 * i, 3, "%02x", guid[i]);
}

}  // namespace

// Leaves next alone; Gamepad_FreeHardwareMappings walks the list.
GamepadMapping::~GamepadMapping() {
    MM_FREE(guid);
    MM_FREE(name);
}

GamepadMapping* Gamepad_ParseMappingString(const char* text) {
    if (!text) return nullptr;
    char* copy = CopyBytes(text, std::strlen(text));
    if (!copy) return nullptr;
    char* first = std::strchr(copy, ',');
    char* second = first ? std::strchr(first + 1, ',') : nullptr;
    // Two commas are required, so "guid,name" alone is refused, while "guid,name," gives a mapping
    // with no elements set.
    if (!second) {
        MM_FREE(copy);
        return nullptr;
    }
    *first = '\0';
    *second = '\0';
    auto* mapping = new GamepadMapping;
    mapping->guid = CopyBytes(copy, static_cast<size_t>(first - copy));
    mapping->name = CopyBytes(first + 1, static_cast<size_t>(second - first - 1));
    // Set before the items are parsed, so that a platform item can replace it and a line without
    // one belongs to the running platform.
    mapping->platform = kRunningPlatform;
    ParseItems(second + 1, mapping);
    MM_FREE(copy);
    return mapping;
}

int32_t Gamepad_ParseMappingText(const char* text, int32_t length) {
    if (!text || length <= 0) return 0;
    int32_t added = 0;
    int32_t i = 0;
    while (i < length) {
        while (i < length && (text[i] == '\r' || text[i] == '\n')) ++i;
        const int32_t start = i;
        while (i < length && text[i] != '\r' && text[i] != '\n') ++i;
        // The first test catches line breaks at the very end of the text. A '#' starts a comment
        // only as the first character of a line.
        if (i == start || text[start] == '#') continue;
        char* line = CopyBytes(text + start, static_cast<size_t>(i - start));
        // Out of memory: the mappings added so far stay registered and are counted.
        if (!line) break;
        GamepadMapping* mapping = Gamepad_ParseMappingString(line);
        if (mapping) {
            // The list owns the mapping from here on, so only the line is freed below.
            Gamepad_AddHardwareMapping(mapping);
            ++added;
        } else {
            Console_Debug()->Output("Unable to parse mapping string - %s\n", line);
        }
        MM_FREE(line);
    }
    return added;
}

int32_t Gamepad_AddMappingsFromFile(const char* name) {
    if (!name) return 0;
    size_t length = 0;
    // A file in the save area takes precedence over one of the same name in the bundle.
    char* bytes = LoadSave_SaveFileExists(name) ? LoadSave_ReadSaveFile(name, &length)
                                                : LoadSave_ReadBundleFile(name, &length);
    if (!bytes) return 0;
    const int32_t n = Gamepad_ParseMappingText(bytes, length > INT32_MAX ? INT32_MAX : static_cast<int32_t>(length));
    MM_FREE(bytes);
    return n;
}

// Takes ownership, so the mapping must come from `new`. Adding one that is already listed would
// bend the list into a loop or cut entries off.
void Gamepad_AddHardwareMapping(GamepadMapping* mapping) {
    if (!mapping) return;
    mapping->registered = true;
    mapping->next = g_hardware;
    g_hardware = mapping;
}

GamepadMapping* Gamepad_HardwareMappings() { return g_hardware; }

GamepadMapping* Gamepad_FindMapping(const uint8_t guid[16]) {
    if (!guid) return nullptr;
    char text[33];
    FormatGuid(guid, text);
    for (GamepadMapping* m = g_hardware; m; m = m->next) {
        // Entries for other platforms stay in the list but are never returned. Case is ignored, so
        // a GUID written in capitals still matches the lower-case text.
        if (m->platform == kRunningPlatform && m->guid && strcasecmp(m->guid, text) == 0) return m;
    }
    return nullptr;
}

// The caller frees the result with MM_FREE. A mapping with just element "a" on button 0 ends in
// ",platform:Windows,a:b0,".
char* GamepadMapping_ToString(const GamepadMapping* mapping) {
    if (!mapping) return nullptr;
    std::string text;
    text += mapping->guid ? mapping->guid : "";
    text += ',';
    text += mapping->name ? mapping->name : "";
    text += ",platform:";
    text += PlatformName(mapping->platform);
    text += ',';
    char value[48];
    for (int32_t i = 0; i < kGamepadElementCount; ++i) {
        const GamepadMappingValue& v = mapping->values[i];
        switch (v.kind) {
            case 1: std::snprintf(value, sizeof value, "a%d", v.index); break;
            case 2: std::snprintf(value, sizeof value, "b%d", v.index); break;
            case 3: std::snprintf(value, sizeof value, "h%d.%d", v.index, v.hatMask); break;
            // Goes on with the next element, so one without a source is left out of the text.
            default: continue;
        }
        text += GamepadElementName[i];
        text += ':';
        text += value;
        text += ',';
    }
    return CopyBytes(text.data(), text.size());
}

// Every pointer that Gamepad_FindMapping or Gamepad_HardwareMappings gave out is dead after this.
void Gamepad_FreeHardwareMappings() {
    while (g_hardware) {
        GamepadMapping* next = g_hardware->next;
        delete g_hardware;
        g_hardware = next;
    }
}
