// The input record and playback file.
#include "engine/input/InputRecord.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/code/Console.h"
#include "engine/input/InputState.h"
#include "engine/system/WindowState.h"

namespace {

std::FILE* g_file = nullptr;
bool g_recording = false;
bool g_playingBack = false;
// Set once the playback file ran out: nothing more is read.
bool g_playbackEnded = false;
// One frame's bytes; the per-frame steps allocate nothing.
uint8_t g_frameBytes[kInputRecordFrameBytes];

class Writer {
public:
    explicit Writer(uint8_t* out) : m_at(out) {}
    void U32(uint32_t v) {
        m_at[0] = static_cast<uint8_t>(v);
        m_at[1] = static_cast<uint8_t>(v >> 8);
        m_at[2] = static_cast<uint8_t>(v >> 16);
        m_at[3] = static_cast<uint8_t>(v >> 24);
        m_at += 4;
    }
    void S32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    void Byte(uint8_t v) { *m_at++ = v; }
    void Bytes(const uint8_t* from, size_t n) {
        std::memcpy(m_at, from, n);
        m_at += n;
    }

private:
    uint8_t* m_at;
};

class Reader {
public:
    explicit Reader(const uint8_t* in) : m_at(in) {}
    uint32_t U32() {
        const uint32_t v = static_cast<uint32_t>(m_at[0]) | static_cast<uint32_t>(m_at[1]) << 8 |
                           static_cast<uint32_t>(m_at[2]) << 16 | static_cast<uint32_t>(m_at[3]) << 24;
        m_at += 4;
        return v;
    }
    int32_t S32() { return static_cast<int32_t>(U32()); }
    uint8_t Byte() { return *m_at++; }
    void Bytes(uint8_t* to, size_t n) {
        std::memcpy(to, m_at, n);
        m_at += n;
    }

private:
    const uint8_t* m_at;
};

// While playing back, the pointer the scripts read (mouse_x, the views'
// mouse) is the recorded one: the window's own would be whatever the desktop
// does now, and a game that aims with the mouse would part from the record.
bool RecordedMouse(int32_t device, int32_t* x, int32_t* y) {
    if (device != 0) return false;
    const InputState& state = IO_GetInputState();
    *x = state.lastWindowMouseX;
    *y = state.lastWindowMouseY;
    return true;
}

// The playback file open at its start, when it can hold a recording: a plain
// file of one whole frame at least (the frames carry no mark of their own, and
// a last frame cut short is left unplayed). Null otherwise, with the reason.
std::FILE* OpenRecordedFrames(const char* path, const char** fault) {
    if (!*path) {
        *fault = "no file was named";
        return nullptr;
    }
    std::FILE* f = std::fopen(path, "rb");
    if (!f) {
        *fault = std::strerror(errno);
        return nullptr;
    }
    struct stat st;
    if (::fstat(::fileno(f), &st) != 0 || !S_ISREG(st.st_mode))
        *fault = "it is not a file";
    else if (st.st_size == 0)
        *fault = "it is empty";
    else if (st.st_size < kInputRecordFrameBytes)
        *fault = "it is not a recording (it holds no whole frame)";
    else
        return f;
    std::fclose(f);
    return nullptr;
}

}  // namespace

void IO_EncodeRecordFrame(const InputState& s, uint8_t out[kInputRecordFrameBytes]) {
    Writer w(out);
    w.S32(s.keyboardLastChar);
    for (uint32_t c : s.keyboardString) w.U32(c);
    w.S32(s.keyboardLastKey);
    w.S32(s.keyboardKey);
    w.Bytes(s.keyDown, sizeof(s.keyDown));
    w.Bytes(s.keyReleased, sizeof(s.keyReleased));
    w.Bytes(s.keyPressed, sizeof(s.keyPressed));
    for (const InputMouseDevice& d : s.mouse) w.S32(d.lastButton);
    for (const InputMouseDevice& d : s.mouse) w.S32(d.button);
    for (const InputMouseDevice& d : s.mouse) w.Bytes(d.held, sizeof(d.held));
    for (const InputMouseDevice& d : s.mouse) w.Bytes(d.released, sizeof(d.released));
    for (const InputMouseDevice& d : s.mouse) w.Bytes(d.pressed, sizeof(d.pressed));
    for (const InputMouseDevice& d : s.mouse) w.Byte(d.wheelUp);
    for (const InputMouseDevice& d : s.mouse) w.Byte(d.wheelDown);
    w.S32(s.cursorScreenX);
    w.S32(s.cursorScreenY);
    w.S32(s.lastWindowMouseX);
    w.S32(s.lastWindowMouseY);
}

void IO_DecodeRecordFrame(const uint8_t in[kInputRecordFrameBytes], InputState& s) {
    Reader r(in);
    s.keyboardLastChar = r.S32();
    for (uint32_t& c : s.keyboardString) c = r.U32();
    // A record may hold no 0 at all: the text ends at entry 1024 whatever it says.
    s.keyboardString[kKeyboardStringAssignedMax] = 0;
    s.keyboardLastKey = r.S32();
    s.keyboardKey = r.S32();
    r.Bytes(s.keyDown, sizeof(s.keyDown));
    r.Bytes(s.keyReleased, sizeof(s.keyReleased));
    r.Bytes(s.keyPressed, sizeof(s.keyPressed));
    for (InputMouseDevice& d : s.mouse) d.lastButton = r.S32();
    for (InputMouseDevice& d : s.mouse) d.button = r.S32();
    for (InputMouseDevice& d : s.mouse) r.Bytes(d.held, sizeof(d.held));
    for (InputMouseDevice& d : s.mouse) r.Bytes(d.released, sizeof(d.released));
    for (InputMouseDevice& d : s.mouse) r.Bytes(d.pressed, sizeof(d.pressed));
    for (InputMouseDevice& d : s.mouse) d.wheelUp = r.Byte();
    for (InputMouseDevice& d : s.mouse) d.wheelDown = r.Byte();
    s.cursorScreenX = r.S32();
    s.cursorScreenY = r.S32();
    s.lastWindowMouseX = r.S32();
    s.lastWindowMouseY = r.S32();
}

void IO_OpenRecording(const char* recordFile, const char* playbackFile) {
    IO_CloseRecording();
    if (playbackFile) {
        const char* fault = nullptr;
        g_file = OpenRecordedFrames(playbackFile, &fault);
        if (!g_file) {
            // Nothing is switched: the game runs on live input.
            Console_Output()->Output("-playback: unable to play back input from \"%s\": %s\n", playbackFile, fault);
            return;
        }
        g_playingBack = true;
        Window_SetMouseSource(RecordedMouse);
    } else if (recordFile) {
        g_file = std::fopen(recordFile, "w+b");
        g_recording = g_file != nullptr;
        if (!g_recording)
            Console_Output()->Output("-record: unable to record input to \"%s\": %s\n", recordFile,
                                     *recordFile ? std::strerror(errno) : "no file was named");
    }
    // Each frame goes to the file as it is written.
    if (g_file) std::setvbuf(g_file, nullptr, _IONBF, 0);
}

void IO_CloseRecording() {
    if (g_file) std::fclose(g_file);
    g_file = nullptr;
    Window_SetMouseSource(nullptr);
    g_recording = false;
    g_playingBack = false;
    g_playbackEnded = false;
}

bool IO_Recording() { return g_recording; }
bool IO_PlayingBack() { return g_playingBack; }

void IO_RecordFrame() {
    if (!g_recording || !g_file) return;
    IO_EncodeRecordFrame(IO_GetInputState(), g_frameBytes);
    std::fwrite(g_frameBytes, 1, sizeof(g_frameBytes), g_file);
    std::fflush(g_file);
}

void IO_PlaybackFrame() {
    if (!g_playingBack || !g_file || g_playbackEnded) return;
    // A frame cut short is not applied: playback ends where the whole frames end.
    if (std::fread(g_frameBytes, 1, sizeof(g_frameBytes), g_file) != sizeof(g_frameBytes)) {
        g_playbackEnded = true;
        return;
    }
    IO_DecodeRecordFrame(g_frameBytes, IO_MutableInputState());
    IO_RecountKeyboardString();
}
