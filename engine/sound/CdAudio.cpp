// The CD built-ins over the media-control back-end, which on this platform
// finds no disc.
#include "engine/sound/CdAudio.h"

#include <cstdio>
#include <cstring>

namespace {

// Drives a CD device by text commands and reads its state from short text replies. Queries and
// transport actions open the device, directly or through the presence test, and ask for a disc
// before they act. All replies land in one buffer, so an answer must be used before the next
// command goes out. The time format is state held by the device: functions that need milliseconds
// switch to it and set tmsf again before they finish.
CdMediaBackend g_backend;
// One reply buffer shared by every command, as the device answers briefly.
char g_reply[20];

const char* Send(const char* command) {
    // Cleared first, so with no back-end, or one that writes nothing, the reply is "", which
    // parses to 0 and matches no state word.
    g_reply[0] = '\0';
    if (g_backend.send) g_backend.send(command, g_reply, static_cast<int32_t>(sizeof g_reply));
    // Ends the text even if the back-end filled all 20 bytes, since callers run string functions
    // over it.
    g_reply[sizeof g_reply - 1] = '\0';
    return g_reply;
}

// Leading decimal digits of a text; 0 when there are none.
int32_t LeadingInt(const char* text) {
    // Held in 64 bits so that ten times a value near the limit still fits: "2147483648" returns
    // 2147483647 and does not wrap.
    int64_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        value = value * 10 + (*text - '0');
        if (value > INT32_MAX) return INT32_MAX;
    }
    return static_cast<int32_t>(value);
}

// Two digits of the reply from `at`, when the reply is long enough to hold them.
int32_t Field(const char* reply, size_t at) {
    // A field at 6 needs at least 8 characters; a shorter reply gives 0 instead of stale bytes
    // from beyond its end.
    if (std::strlen(reply) < at + 2) return 0;
    const char digits[3] = {reply[at], reply[at + 1], '\0'};
    return LeadingInt(digits);
}

}  // namespace

void CD_SetBackend(const CdMediaBackend* backend) { g_backend = backend ? *backend : CdMediaBackend{}; }
bool CD_HasBackend() { return g_backend.send != nullptr; }

// Sends two commands of its own, so a reply pointer fetched before this call no longer holds its
// text afterwards.
bool CD_IsPresent() {
    Send("open cdaudio");
    return std::strcmp(Send("status cdaudio media present"), "true") == 0;
}

void CD_Init() {
    Send("close cdaudio");
    Send("open cdaudio");
}

void CD_OpenDoor() {
    Send("open cdaudio");
    Send("set cdaudio door open");
}

void CD_CloseDoor() {
    Send("open cdaudio");
    Send("set cdaudio door closed");
}

int32_t CD_NumberOfTracks() {
    Send("open cdaudio");
    if (!CD_IsPresent()) return 0;
    return LeadingInt(Send("status cdaudio number of tracks"));
}

int32_t CD_Length() {
    Send("open cdaudio");
    Send("set cdaudio time format ms wait");
    int32_t length = 0;
    if (CD_IsPresent()) length = LeadingInt(Send("status cdaudio length wait"));
    Send("set cdaudio time format tmsf wait");
    return length;
}

int32_t CD_TrackLength(int32_t track) {
    Send("open cdaudio");
    // With no disc the track count is 0, so every track number is refused here, before the time
    // format is changed.
    if (track <= 0 || track > CD_NumberOfTracks()) return 0;
    Send("set cdaudio time format milliseconds wait");
    int32_t length = 0;
    if (CD_IsPresent()) {
        char command[256];
        std::snprintf(command, sizeof command, "status cdaudio length track %d", track);
        length = LeadingInt(Send(command));
    }
    Send("set cdaudio time format tmsf wait");
    return length;
}

void CD_Play(int32_t first, int32_t last) {
    if (!CD_IsPresent()) return;
    // Under tmsf the bare numbers in the play command are track numbers; under milliseconds they
    // would be times.
    Send("set cdaudio time format tmsf wait");
    if (last < first) return;
    if (first <= 0) first = 1;
    // On a disc of 10 tracks, 2 to 4 sends "from 2 to 5". With last at 10 there is no track 11 to
    // name, so the end is left out and play runs to the end of the disc.
    char command[256];
    // The end track is exclusive: play to the start of the one after.
    if (last < CD_NumberOfTracks())
        std::snprintf(command, sizeof command, "play cdaudio from %d to %d", first, last + 1);
    else
        std::snprintf(command, sizeof command, "play cdaudio from %d", first);
    Send(command);
}

void CD_Pause() {
    if (CD_IsPresent()) Send("pause cdaudio");
}

void CD_Resume() {
    // A play command without a start point goes on from the current position.
    if (CD_IsPresent()) Send("play cdaudio");
}

void CD_Stop() {
    if (CD_IsPresent()) Send("stop cdaudio");
}

bool CD_IsPlaying() {
    Send("open cdaudio");
    if (!CD_IsPresent()) return false;
    return std::strcmp(Send("status cdaudio mode"), "playing") == 0;
}

bool CD_IsPaused() {
    Send("open cdaudio");
    if (!CD_IsPresent()) return false;
    // Both compares may use this pointer because no command is sent between them. A stopped disc
    // counts as paused too.
    const char* mode = Send("status cdaudio mode");
    return std::strcmp(mode, "paused") == 0 || std::strcmp(mode, "stopped") == 0;
}

int32_t CD_Track() {
    Send("open cdaudio");
    Send("set cdaudio time format tmsf wait");
    if (!CD_IsPresent()) return 0;
    // Under tmsf the position begins with the track: "03:01:25:10" gives 3.
    return Field(Send("status cdaudio position"), 0);
}

int32_t CD_Position() {
    Send("open cdaudio");
    Send("set cdaudio time format milliseconds wait");
    int32_t position = 0;
    if (CD_IsPresent()) position = LeadingInt(Send("status cdaudio position"));
    Send("set cdaudio time format tmsf wait");
    return position;
}

int32_t CD_TrackPosition() {
    Send("open cdaudio");
    Send("set cdaudio time format tmsf wait");
    if (!CD_IsPresent()) return 0;
    // For "03:01:25:10" the result is 1 * 60000 + 25 * 1000 = 85000; frames are dropped, so it
    // moves in whole seconds.
    const char* reply = Send("status cdaudio position");
    // tt:mm:ss:ff
    return Field(reply, 3) * 60000 + Field(reply, 6) * 1000;
}

void CD_SetPosition(int32_t milliseconds) {
    if (!CD_IsPresent()) return;
    Send("set cdaudio time format milliseconds wait");
    char command[256];
    // A playing disc plays on from the new place, while any other is only moved there and stays
    // silent. The query leaves the time format alone, so milliseconds still apply to the command.
    if (CD_IsPlaying())
        std::snprintf(command, sizeof command, "play cdaudio from %d", milliseconds);
    else
        std::snprintf(command, sizeof command, "seek cdaudio to %d", milliseconds);
    Send(command);
    Send("set cdaudio time format tmsf");
}

void CD_SetTrackPosition(int32_t milliseconds) {
    if (!CD_IsPresent()) return;
    const int32_t track = CD_Track();
    if (track <= 0) return;
    char position[64];
    // On track 3, 85000 becomes "3:1:25"; the part below a second is lost.
    std::snprintf(position, sizeof position, "%d:%d:%d", track, milliseconds / 60000, milliseconds % 60000 / 1000);
    Send("set cdaudio time format tmsf wait");
    char command[256];
    std::snprintf(command, sizeof command, "%s%s", CD_IsPlaying() ? "play cdaudio from " : "seek cdaudio to ",
                  position);
    Send(command);
    Send("set cdaudio time format tmsf");
}

const char* MCI_Command(const char*) { return ""; }
