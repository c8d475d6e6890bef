// Consoles: the objects that carry all debug and error output (the debug
// console, the output console that also takes the "ERROR!!! :: " lines, and the
// start-up trace console), the error stream that collects a report's text, and
// the writer of the optional event-stream file ("EVNT" records).
#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstdio>

#include "engine/platform/MemoryManager.h"

// The console interface. Output takes printf-style text.
class tagIConsole {
public:
    virtual ~tagIConsole() = default;
    // Answers true for every console of the engine; kept for the interface's shape.
    virtual bool Query(int first, int second) = 0;
    virtual void OutputV(const char* fmt, va_list args) __attribute__((format(printf, 2, 0))) = 0;

    void Output(const char* fmt, ...) __attribute__((format(printf, 2, 3)));

    static void* operator new(size_t size) { return MM_ALLOC(size, false); }
    static void operator delete(void* block) { MM_FREE(block); }
};

// A console that prints: standard output (or the stream given), the remote
// debugger when one is connected, the system debugger output when switched on,
// and the -output / -debugoutput file when one is set.
class TConsole final : public tagIConsole {
public:
    explicit TConsole(bool debugConsole) : m_debug(debugConsole) {}
    ~TConsole() override;
    TConsole(const TConsole&) = delete;
    TConsole& operator=(const TConsole&) = delete;

    bool Query(int, int) override { return true; }
    void OutputV(const char* fmt, va_list args) override __attribute__((format(printf, 2, 0)));

    bool IsDebugConsole() const { return m_debug; }
    // The file that every line is also appended to ("a+", opened and closed
    // per line); null stops that.
    void SetFile(const char* path);
    const char* File() const { return m_file; }
    // Where the standard-output copy goes (tests); null restores stdout.
    void SetStream(FILE* stream) { m_stream = stream; }

private:
    bool m_debug;
    char* m_file = nullptr;
    FILE* m_stream = nullptr;
};

// A console that discards everything.
class DummyConsole final : public tagIConsole {
public:
    bool Query(int, int) override { return true; }
    void OutputV(const char*, va_list) override {}
};

// Collects its output into one growable text (a fatal report is built in two
// of these). The text starts at 102400 bytes and grows without cutting.
class TErrStreamConsole final : public tagIConsole {
public:
    static constexpr int32_t kInitialCapacity = 102400;
    static constexpr int32_t kFormatArea = 16384;  // one Output is cut to fit this

    TErrStreamConsole();
    ~TErrStreamConsole() override;
    TErrStreamConsole(const TErrStreamConsole&) = delete;
    TErrStreamConsole& operator=(const TErrStreamConsole&) = delete;

    bool Query(int, int) override { return true; }
    void OutputV(const char* fmt, va_list args) override __attribute__((format(printf, 2, 0)));

    const char* Text() const { return m_text; }
    int32_t Length() const { return m_length; }
    int32_t Capacity() const { return m_capacity; }
    // Appends a text as it stands (no formatting, no cut).
    void Append(const char* text);

private:
    void AppendBytes(const char* text, int32_t n);

    int32_t m_capacity;
    int32_t m_length = 0;
    char* m_text;
};

// The three process-wide consoles. Until the runner sets its own, the debug
// and output consoles print to standard output and the trace console discards.
// The setters take a console the caller keeps alive; null restores the default.
tagIConsole* Console_Debug();
tagIConsole* Console_Output();
tagIConsole* Console_Trace();
tagIConsole* Console_SetDebug(tagIConsole* console);   // returns the previous one
tagIConsole* Console_SetOutput(tagIConsole* console);
tagIConsole* Console_SetTrace(tagIConsole* console);

// Hooks a console line reaches besides its stream and file. Both default to none.
using ConsoleRemoteHook = void (*)(const char* text);  // the remote debugger, when connected
ConsoleRemoteHook Console_SetRemoteHook(ConsoleRemoteHook hook);
// "OutputDebugOn" / "OutputDebugOff": lines also go to standard error.
void Console_SetSystemDebugOutput(bool on);
bool Console_SystemDebugOutput();

// ---------------------------------------------------------------------------
// Event stream: a file of records "EVNT", the text length (u32 little-endian)
// and the text bytes, written through a buffer that is appended to the file
// (opened and closed per flush) whenever the next piece would fill it.

// Starts the stream into a new (emptied) file; a capacity of 0 writes every
// piece straight to the file. False when the file cannot be created.
bool EventStream_Open(const char* path, int32_t bufferCapacity);
bool EventStream_IsOpen();
// Writes one record (the text is formatted into 512 bytes, so at most 511
// text bytes) when the stream is open.
void EventStream_Write(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// Appends what is buffered to the file.
void EventStream_Flush();
// Flushes and stops the stream.
void EventStream_Close();
