// Consoles, the error stream and the event-stream writer.
#include "engine/code/Console.h"

#include <cstring>
#include <utility>

#include "engine/code/RunState.h"
#include "engine/code/ScriptValue.h"

// Sends formatted text to replaceable consoles, gathers report text in a growing buffer, and
// writes length-prefixed event records to a file. Output only packs its arguments and passes them
// to the virtual OutputV, where each console decides what becomes of the text. The process-wide
// consoles sit in slots that fall back to a built-in default. Error streams share one formatting
// area and event records another, so formatted text is copied out or written before the next call
// reuses the area. Event functions do nothing useful until EventStream_Open has set a path.
void tagIConsole::Output(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    OutputV(fmt, args);
    va_end(args);
}

// ---------------------------------------------------------------------------
// TConsole

namespace {

ConsoleRemoteHook g_remoteHook = nullptr;
bool g_systemDebugOutput = false;

// Writes the text with every CR LF or LF CR pair collapsed into one LF.
void WriteCollapsed(FILE* stream, const char* text) {
    // run marks the start of text not yet written, so plain stretches go out in one call. For
    // "a\r\nb" this writes "a", one LF, then "b". A lone CR or LF stays in the stretch unchanged,
    // and looking at p[1] at the last character only meets the terminator.
    const char* run = text;
    const char* p = text;
    while (*p) {
        if ((p[0] == '\r' && p[1] == '\n') || (p[0] == '\n' && p[1] == '\r')) {
            std::fwrite(run, 1, static_cast<size_t>(p - run), stream);
            std::fputc('\n', stream);
            p += 2;
            run = p;
        } else {
            ++p;
        }
    }
    std::fwrite(run, 1, static_cast<size_t>(p - run), stream);
}

}  // namespace

TConsole::~TConsole() { SetFile(nullptr); }

void TConsole::SetFile(const char* path) {
    if (m_file) MM_FREE(m_file);
    // The console keeps its own copy, so the caller's string need not outlive this call.
    m_file = path ? String_Duplicate(path) : nullptr;
}

void TConsole::OutputV(const char* fmt, va_list args) {
    if (fmt == nullptr) return;
    FILE* out = m_stream ? m_stream : stdout;
    if (!Version2Mode) {
        // Files before major version 2 see the text unshortened and unchanged.
        va_list copy;
        // A va_list can be walked only once, and the vsnprintf below still needs args, so the
        // direct print works on a copy.
        va_copy(copy, args);
        std::vfprintf(out, fmt, copy);
        va_end(copy);
    }
    // The hook, standard error and the file get at most 4095 characters: a line of 5000 loses its
    // last 905 there. In version 2 mode the stream prints from this same shortened text.
    char text[4096];
    std::vsnprintf(text, sizeof text, fmt, args);
    if (g_remoteHook) g_remoteHook(text);
    if (g_systemDebugOutput) std::fputs(text, stderr);
    if (m_file) {
        // Closing after each line puts the text in the file before the game continues. A file that
        // cannot be opened is skipped without stopping the other outputs.
        if (FILE* f = std::fopen(m_file, "a+")) {
            std::fputs(text, f);
            std::fclose(f);
        }
    }
    if (Version2Mode) WriteCollapsed(out, text);
    std::fflush(out);
}

ConsoleRemoteHook Console_SetRemoteHook(ConsoleRemoteHook hook) {
    return std::exchange(g_remoteHook, hook);
}

void Console_SetSystemDebugOutput(bool on) { g_systemDebugOutput = on; }
bool Console_SystemDebugOutput() { return g_systemDebugOutput; }

// ---------------------------------------------------------------------------
// The three process-wide consoles (function-local defaults, so they exist
// before any static initialiser of another file prints).

namespace {

struct ConsoleSlot {
    tagIConsole* fallback;
    tagIConsole* current;
};

ConsoleSlot& DebugSlot() {
    static TConsole fallback(true);
    static ConsoleSlot slot{&fallback, &fallback};
    return slot;
}
ConsoleSlot& OutputSlot() {
    static TConsole fallback(false);
    static ConsoleSlot slot{&fallback, &fallback};
    return slot;
}
ConsoleSlot& TraceSlot() {
    static DummyConsole fallback;
    static ConsoleSlot slot{&fallback, &fallback};
    return slot;
}

// A null console selects the fallback, so current is never null and users of the getters need no
// check. The returned pointer may be the fallback itself; passing it back later restores it.
tagIConsole* Swap(ConsoleSlot& slot, tagIConsole* console) {
    tagIConsole* old = slot.current;
    slot.current = console ? console : slot.fallback;
    return old;
}

}  // namespace

tagIConsole* Console_Debug() { return DebugSlot().current; }
tagIConsole* Console_Output() { return OutputSlot().current; }
tagIConsole* Console_Trace() { return TraceSlot().current; }
tagIConsole* Console_SetDebug(tagIConsole* console) { return Swap(DebugSlot(), console); }
tagIConsole* Console_SetOutput(tagIConsole* console) { return Swap(OutputSlot(), console); }
tagIConsole* Console_SetTrace(tagIConsole* console) { return Swap(TraceSlot(), console); }

// ---------------------------------------------------------------------------
// TErrStreamConsole

namespace {
char g_errStreamArea[TErrStreamConsole::kFormatArea];  // shared by every error stream
}

TErrStreamConsole::TErrStreamConsole()
    : m_capacity(kInitialCapacity), m_text(static_cast<char*>(MM_ALLOC(kInitialCapacity, false))) {
    // Makes Text() a valid empty string before anything has been output.
    m_text[0] = '\0';
}

TErrStreamConsole::~TErrStreamConsole() { MM_FREE(m_text); }

void TErrStreamConsole::OutputV(const char* fmt, va_list args) {
    if (fmt == nullptr) return;
    int n = std::vsnprintf(g_errStreamArea, sizeof g_errStreamArea, fmt, args);
    if (n < 0) return;
    // vsnprintf returns the length the full text would have had. A text of 20000 characters gives
    // 20000, but only 16383 are in the area, so the count is lowered before the bytes are copied.
    if (n >= kFormatArea) n = kFormatArea - 1;
    AppendBytes(g_errStreamArea, n);
}

void TErrStreamConsole::Append(const char* text) {
    if (text == nullptr) return;
    const size_t n = std::strlen(text);
    // Limits the length to a value that fits int32_t before the cast.
    AppendBytes(text, static_cast<int32_t>(n < INT32_MAX / 2 ? n : INT32_MAX / 2));
}

void TErrStreamConsole::AppendBytes(const char* text, int32_t n) {
    // The spare 2 leaves room for the terminator. With capacity 102400, length 102000 and n 400,
    // the sum 102402 triggers growth by 1424 to 103824. The block may move, so a pointer taken
    // from Text() earlier is not valid after an append.
    if (m_length + n + 2 >= m_capacity) {
        m_capacity += n + 1024;
        m_text = static_cast<char*>(MM_REALLOC(m_text, static_cast<size_t>(m_capacity)));
    }
    std::memcpy(m_text + m_length, text, static_cast<size_t>(n));
    m_length += n;
    m_text[m_length] = '\0';
}

// ---------------------------------------------------------------------------
// Event stream

namespace {

struct EventStreamWriter {
    char* buffer = nullptr;
    int32_t used = 0;
    char* path = nullptr;
    int32_t capacity = 0;
};
EventStreamWriter g_events;
char g_eventArea[512];

// Binary append keeps length bytes and line ends exactly as given. If the file cannot be opened,
// these bytes are dropped.
void AppendToFile(const char* bytes, size_t n) {
    if (n == 0) return;
    if (FILE* f = std::fopen(g_events.path, "ab")) {
        std::fwrite(bytes, 1, n, f);
        std::fclose(f);
    }
}

void WritePiece(const void* bytes, int32_t n) {
    if (g_events.capacity <= 0) {
        AppendToFile(static_cast<const char*>(bytes), static_cast<size_t>(n));
        return;
    }
    // Flushing first keeps file order when a large piece bypasses the buffer. With capacity 16 and
    // 8 bytes used, a piece of 8 flushes and is then buffered, while a piece of 20 flushes and
    // goes straight to the file. The test uses >=, so used stays below capacity.
    if (g_events.used + n >= g_events.capacity) EventStream_Flush();
    if (n >= g_events.capacity) {
        AppendToFile(static_cast<const char*>(bytes), static_cast<size_t>(n));
        return;
    }
    std::memcpy(g_events.buffer + g_events.used, bytes, static_cast<size_t>(n));
    g_events.used += n;
}

}  // namespace

bool EventStream_Open(const char* path, int32_t bufferCapacity) {
    // The previous stream ends even if the new path is then refused, so a false return leaves no
    // stream open.
    EventStream_Close();
    if (path == nullptr || *path == '\0') return false;
    // Opening for writing empties the file and proves it can be created; later writes reopen it by
    // path to append.
    FILE* f = std::fopen(path, "wb");
    if (f == nullptr) return false;
    std::fclose(f);
    g_events.path = String_Duplicate(path);
    g_events.capacity = bufferCapacity > 0 ? bufferCapacity : 0;
    g_events.buffer = g_events.capacity ? static_cast<char*>(MM_ALLOC(static_cast<size_t>(g_events.capacity), false)) : nullptr;
    g_events.used = 0;
    return true;
}

bool EventStream_IsOpen() { return g_events.path != nullptr; }

void EventStream_Write(const char* fmt, ...) {
    if (!EventStream_IsOpen() || fmt == nullptr) return;
    va_list args;
    va_start(args, fmt);
    int n = std::vsnprintf(g_eventArea, sizeof g_eventArea, fmt, args);
    va_end(args);
    if (n < 0) return;
    // The length must be cut before it is encoded, or the prefix would promise more bytes than
    // follow. A text of 600 bytes is recorded as 511.
    if (n >= static_cast<int>(sizeof g_eventArea)) n = static_cast<int>(sizeof g_eventArea) - 1;
    const uint32_t length = static_cast<uint32_t>(n);
    // Shifting fixes the byte order on any machine: a length of 300 is stored as 44, 1, 0, 0.
    const unsigned char lengthBytes[4] = {static_cast<unsigned char>(length), static_cast<unsigned char>(length >> 8),
                                          static_cast<unsigned char>(length >> 16), static_cast<unsigned char>(length >> 24)};
    WritePiece("EVNT", 4);
    WritePiece(lengthBytes, 4);
    WritePiece(g_eventArea, n);
}

void EventStream_Flush() {
    // Without a buffer used stays 0, so an unbuffered stream returns here.
    if (!EventStream_IsOpen() || g_events.used == 0) return;
    AppendToFile(g_events.buffer, static_cast<size_t>(g_events.used));
    g_events.used = 0;
}

void EventStream_Close() {
    if (!EventStream_IsOpen()) return;
    // The flush needs both the buffer and the path, so it comes before they are freed.
    EventStream_Flush();
    if (g_events.buffer) MM_FREE(g_events.buffer);
    MM_FREE(g_events.path);
    // Clearing path marks the stream closed, which makes a second close harmless.
    g_events = EventStreamWriter{};
}
