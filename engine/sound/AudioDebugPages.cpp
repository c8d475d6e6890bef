// The debug overlay's audio pages: the active sources and the chosen sync
// group.
#include "engine/sound/AudioDebugPages.h"

#include <cstdarg>
#include <cstdio>

#include "engine/platform/Mutex.h"
#include "engine/platform/Timing.h"
#include "engine/sound/ALBuffer.h"
#include "engine/sound/ALContext.h"
#include "engine/sound/ALSource.h"
#include "engine/sound/AudioMain.h"
#include "engine/sound/OggAudio.h"
#include "engine/sound/OggSyncGroup.h"

namespace {

// Two overlay pages are drawn here through callbacks copied into g_draw, so both return at once
// until AudioDebug_SetDraw has installed at least a text callback. The sources page walks the
// current context's source list under the context's lock, one row per source and one box per
// queued buffer. The sync page asks the stream code for its debug group, reads that group's
// source, prints a row per channel and ends with the timeline. Between frames only the callbacks,
// the last shown stream length and the timeline records are kept.
AudioDebugDraw g_draw;
// True only while a text callback is installed. The other callbacks are optional and are tested
// where they are used, but Text calls its own without a test, so both pages check this flag first.
bool g_installed = false;
// The stream length the sync page showed last. While the group's source is
// in its initial state (not started, or rewound) the page reads no length
// and shows this one again.
int64_t g_shownTotal = 0;

// The timeline records (none are ever added) and the lock they share.
Mutex g_timelineLock{"OggMutex"};
SyncTimelineRecord* g_timeline = nullptr;
int32_t g_timelineCount = 0;

// Declared separately to carry the attribute: the format is the fifth parameter and its arguments
// start at the sixth, so a change to the parameter list must change both numbers.
void Text(float x, float y, uint32_t outline, uint32_t colour, const char* format, ...)
    __attribute__((format(printf, 5, 6)));
void Text(float x, float y, uint32_t outline, uint32_t colour, const char* format, ...) {
    char line[512];
    va_list args;
    va_start(args, format);
    // Bounded by the buffer: a longer line is cut to 511 characters and its terminator.
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    g_draw.text(x, y, outline, colour, line);
}

void Box(float x, float y, float w, float h, uint32_t colour) {
    if (g_draw.rectangle) g_draw.rectangle(x, y, w, h, colour);
}

// Without a width callback each width is 0, so the columns of the sources page all start at x =
// 10.
float Width(const char* text) { return g_draw.textWidth ? g_draw.textWidth(text, 255) : 0.0f; }

// 0 doubles as "no row": the sources page skips such a source, which leaves out those still in
// their initial state.
uint32_t RowColour(int32_t state) {
    switch (state) {
    case AL_PLAYING: return 0xFFFFFFFFu;
    case AL_PAUSED: return 0xFF00FFFFu;
    case AL_STOPPED: return 0xFF0000FFu;
    default: return 0;
    }
}

// The voice of a source's slot (source id - 1) when that slot is in use;
// legacy and sync-group sources lie beyond the voice table.
bool VoiceSlotInUse(int32_t sourceId) {
    // Source 1 belongs to slot 0. Id 0 gives slot -1 and is turned away by the range test.
    const int32_t slot = sourceId - 1;
    if (slot < 0 || slot >= Audio_VoiceCount()) return false;
    const CSoundVoice* voice = Audio_GetVoice(slot);
    return voice && voice->inUse;
}

void SyncTimeline_Prune() {
    MutexLock lock(g_timelineLock);
    const int64_t now = static_cast<int64_t>(Timing_Time());
    int32_t kept = 0;
    // Compacts in place: kept never passes i, so no record is overwritten before it has been read.
    // Records that ended more than two seconds ago (2000000 microseconds) drop out and the rest
    // keep their order.
    for (int32_t i = 0; i < g_timelineCount; ++i)
        if (g_timeline[i].end >= now - 2000000) g_timeline[kept++] = g_timeline[i];
    g_timelineCount = kept;
}

void SyncTimeline_Draw() {
    if (g_timelineCount == 0 || !g_draw.windowSize) return;
    int32_t width = 0, height = 0;
    g_draw.windowSize(&width, &height);
    // Two seconds span the window's width. At 1000 pixels the scale is 1 and a record that began
    // one second ago starts 500 pixels left of the right margin; at 2000 pixels it starts 1000
    // pixels left of it.
    const float scale = static_cast<float>(width) / 1000.0f;
    const int64_t now = static_cast<int64_t>(Timing_Time());
    for (int32_t i = 0; i < g_timelineCount; ++i) {
        const SyncTimelineRecord& r = g_timeline[i];
        const float x = static_cast<float>(width - 10) - static_cast<float>(now - r.start) / 2000.0f * scale;
        const float length = static_cast<float>(r.end - r.start) / 2000.0f * scale;
        Box(x, static_cast<float>(height - 50), length, g_draw.lineHeight, r.colour);
    }
}

}  // namespace

void AudioDebug_SetDraw(const AudioDebugDraw* draw) {
    g_draw = draw ? *draw : AudioDebugDraw{};
    g_installed = draw && draw->text;
    if (!g_installed) g_shownTotal = 0;
}

int32_t SyncTimeline_Count() { return g_timelineCount; }

void AudioDebug_Draw() {
    if (!g_installed) return;
    ALCcontext_struct* context = alcGetCurrentContext();
    if (!context) return;
    // Held for the whole page, because the source list and each buffer queue are followed by their
    // links while drawing.
    MutexLock lock(ALCcontext_GetLock(context));
    const float w3 = Width("MMM"), w5 = Width("MMMMM"), w8 = Width("MMMMMMMM");
    const float line = g_draw.lineHeight;
    float y = 100.0f;
    Text(10, y, 0x0FF00000u, 0xFFFFFFFFu, "Audio Debug!");
    y += line;
    Text(10, y, 0x0FF00000u, 0xFFFFFFFFu, "Active Sources");
    y += line;
    for (ALsource_struct* s = context->sourceHead; s; s = s->next) {
        const uint32_t colour = RowColour(s->state);
        if (colour == 0) continue;
        const bool voice = VoiceSlotInUse(s->id);
        const ALbuffer_struct* current = s->currentBuffer;
        Text(10, y, 0x0FF00000u, colour, "%d", s->id);
        // Sources without a voice in use show -1 here and "none" as their name, even when they
        // have a current buffer.
        Text(w3 + 10, y, 0x0FF00000u, colour, "%d", voice && current ? current->id : -1);
        Text(2 * w3 + 10, y, 0x0FF00000u, colour, "%d", s->processed);
        Text(3 * w3 + 10, y, 0x0FF00000u, colour, "%d", s->queued);
        // Gain is shown as a whole number with 65536 for 1.0, so a gain of 0.5 reads 32768.
        Text(4 * w3 + 10, y, 0x0FF00000u, colour, "%d", static_cast<int32_t>(s->appliedGain * 65536.0f));
        Text(4 * w3 + w5 + 10, y, 0x0FF00000u, colour, "%-10s",
             voice && current && current->name ? current->name : "none");
        const float positionX = 4 * w3 + w5 + 2 * w8 + 10;
        Text(positionX, y, 0x0FF00000u, colour, "%08x", static_cast<uint32_t>(s->playPosition));
        float x = positionX + w8;
        for (const ALbuffer_struct* b = s->queueHead; b; b = b->queueNext) {
            Box(x, y, 100, line, colour);
            if (g_draw.plainText) {
                char id[16];
                snprintf(id, sizeof id, "%d", b->id);
                g_draw.plainText(x + 40, y, 0xFFFF0000u, id);
            }
            // A buffer of no frames has no place for the marker.
            if (b == current && b->frames > 0)
                Box(x + static_cast<float>(s->playPosition) * 100.0f / static_cast<float>(b->frames), y, 1, line,
                    0xFFFF0000u);
            // Boxes are 100 wide, which leaves a gap of 5 between neighbours.
            x += 105;
        }
        y += line;
    }
}

void COggAudio_DrawSyncDebug() {
    if (!g_installed) return;
    const int32_t g = COggAudio_DebugGroup();
    if (g == -1) return;
    const float line = g_draw.lineHeight;
    SyncGroupDebugInfo info;
    // When the group gives no information, info is not used and only the number of groups is
    // shown.
    if (!COggAudio_SyncGroupInfo(g, &info)) {
        Text(10, 100, 0xFF000000u, 0xFFFFFFFFu, "Audio Sync Count %d", COggAudio_SyncGroupCount());
        return;
    }
    float y = 100.0f;
    Text(10, y, 0xFF000000u, 0xFFFFFFFFu, "Audio Sync Count %d Debug %d, %d channels, %d fails",
         COggAudio_SyncGroupCount(), g, info.added, info.restarts);
    y += 2 * line;
    int32_t queued = 0, offset = 0, state = 0;
    alGetSourcei(info.source, AL_BUFFERS_QUEUED, &queued);
    alGetSourcei(info.source, AL_SAMPLE_OFFSET, &offset);
    alGetSourcei(info.source, AL_SOURCE_STATE, &state);
    SyncChannelDebugInfo first;
    // The first channel's sound sets the width of a sample frame for the marker below. The call
    // must succeed before first is read, and a count of 1 stands in for a missing sound or one
    // with no channels.
    const int32_t channels =
        COggAudio_SyncChannelInfo(g, 0, &first) && first.sound && first.sound->channels > 0 ? first.sound->channels : 1;
    for (int32_t i = 0; i < queued; ++i) {
        const float x = 10.0f + 105.0f * static_cast<float>(i);
        Box(x, y, 100, line, 0xFFFFFFFFu);
        // The offset counts sample frames, and 2 * channels turns it into bytes of 16-bit samples.
        // In stereo, offset 2048 is 8192 of 16384 bytes, so the marker stands 50 pixels into the
        // first box.
        if (i == 0) Box(x + static_cast<float>(offset) * 100.0f * 2.0f * channels / 16384.0f, y, 1, line, 0xFF0000FFu);
    }
    Text(10, y, 0xFF000000u, 0xFFFFFFFFu, "%d buffers queued", queued);
    y += 2 * line;
    for (int32_t i = 0; i < info.added; ++i) {
        SyncChannelDebugInfo c;
        if (!COggAudio_SyncChannelInfo(g, i, &c)) continue;
        CSoundAsset* sound = const_cast<CSoundAsset*>(c.sound);
        // Done before the length and rate are read below. A rate that is still 0 afterwards is
        // printed as 44100.
        if (sound && sound->sampleRate == 0) COggAudio_PrepareStream(sound);
        // One value serves all rows: each row overwrites it before printing, so in the initial
        // state every row repeats what the last written row left.
        if (state == AL_PLAYING || state == AL_PAUSED || state == AL_STOPPED)
            g_shownTotal = sound ? sound->totalFrames : 0;
        uint32_t colour = sound && sound->gain > 0.01f ? 0xFF00FF00u : 0xFF0000FFu;
        if (state == AL_INITIAL) colour = 0xFF00FFFFu;
        else if (state == AL_PAUSED) colour = 0xFFFF0000u;
        else if (state == AL_STOPPED) colour = 0xFFFF00FFu;
        // A channel whose stream has no frames has no place in the group's loop.
        const long long inLoop = c.length > 0 ? static_cast<long long>(info.framesQueued % c.length) : 0;
        Text(10, y, 0xFF000000u, colour, "Channel %d : %s : %lld bytes %d channels %d hz synclen %lld (%lld)", i,
             sound && sound->name ? sound->name : "NULL", static_cast<long long>(g_shownTotal),
             sound ? sound->channels : 1, sound && sound->sampleRate > 0 ? sound->sampleRate : 44100,
             static_cast<long long>(c.length), inLoop);
        y += line;
    }
    SyncTimeline_Prune();
    SyncTimeline_Draw();
}
