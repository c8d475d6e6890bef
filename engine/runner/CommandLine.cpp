// The command line, the launch URL and the Windows section of options.ini.
#include "engine/runner/CommandLine.h"

#include <cstdio>
#include <cstring>

#include "engine/code/Console.h"
#include "engine/code/IntegerHelpers.h"
#include "engine/code/RunState.h"
#include "engine/code/ScriptValue.h"
#include "engine/io/IniFile.h"
#include "engine/platform/MemoryManager.h"
#include "engine/platform/Timing.h"
#include "engine/runner/RunnerConsoles.h"
#include "engine/runstate/CommonServices.h"
#include "engine/system/RunnerPaths.h"

namespace {

// Turns one line of text into the run-wide settings, then lets options.ini fill in what that line
// left open. Runner_JoinArguments builds the line from main's arguments, and
// Runner_ParseCommandLine walks it token by token through Runner_NextCommandLineToken, which also
// records each token in the argument list. The token buffer and its refused flag are shared by all
// reads, so texts kept in the settings are copied out of it. Options_ReadWindowsSection must run
// after the parse, because it checks the SetByCommandLine marks that the parse leaves.
void ReplaceText(char** slot, const char* text) {
    if (*slot) MM_FREE(*slot);
    *slot = text ? String_Duplicate(text) : nullptr;
}

// Overwritten by each token read, so a pointer into it is good until the next read; the extra byte
// holds the terminator.
char g_token[kCommandLineTokenMax + 1];
// Whether the last token was refused for its length (the buffer then holds "").
bool g_tokenRefused = false;
// Whether the last parse refused the path given with -game for its length.
bool g_gamePathTooLong = false;

// A console file (-output, -debugoutput) that cannot be written is not
// switched to: the console says so and goes on as it was.
bool ConsoleFileWritable(const char* option, const char* path) {
    // Append mode tests for writing without emptying a file that is already there, though it
    // creates a missing one. An empty path is refused without being opened.
    if (std::FILE* f = *path ? std::fopen(path, "a") : nullptr) {
        std::fclose(f);
        return true;
    }
    Console_Output()->Output("%s: unable to write to \"%s\"; the console output stays as it was\n", option, path);
    return false;
}

// A port from 0 to 65535 written in decimal digits alone; else the server
// stays off and the console says why.
int32_t ParseDebugServerPort(const char* text) {
    // Wider than the result, and the loop stops once the value passes 65535, so a long run of
    // digits cannot overflow it: "655360" stops at 65536 with a digit left over and is refused.
    int64_t port = 0;
    const char* c = text;
    for (; *c >= '0' && *c <= '9' && port <= 65535; ++c) port = port * 10 + (*c - '0');
    // Refuses a text with no leading digit ("" or "-1"), one with anything after the digits
    // ("80a") and a value out of range ("70000").
    if (c == text || *c || port > 65535) {
        Console_Output()->Output("-debugserver needs a port from 0 to 65535, not \"%s\"\n", text);
        return -1;
    }
    return static_cast<int32_t>(port);
}

// Compared as unsigned, so bytes from 0x80 up, such as those of UTF-8 letters, do not count as
// blanks.
bool IsBlank(char c) { return static_cast<unsigned char>(c) < static_cast<unsigned char>('!'); }


// The launch URL's arguments: the token without "tkplayer://" or "tkplayer:"
// and without one trailing slash.
void StoreLaunchUrl(const char* token) {
    const char* rest = token + std::strlen("tkplayer:");
    if (std::strncmp(rest, "//", 2) == 0) rest += 2;
    size_t n = std::strlen(rest);
    if (n > 0 && rest[n - 1] == '/') --n;
    char* copy = static_cast<char*>(MM_ALLOC(n + 1, false));
    std::memcpy(copy, rest, n);
    copy[n] = 0;
    if (Runner_Settings().launchArguments) MM_FREE(Runner_Settings().launchArguments);
    Runner_Settings().launchArguments = copy;
}

}  // namespace




const char* Runner_CurrentToken() { return g_token; }


bool Runner_GamePathTooLong() { return g_gamePathTooLong; }

// A refused token is still appended, as the empty text left in the buffer, so it keeps its place
// in the argument list.
const char* Runner_NextCommandLineToken(const char* position) {
    g_tokenRefused = false;
    const char* next = Runner_ReadCommandLineToken(position, g_token, &g_tokenRefused);
    if (!next) return position + std::strlen(position);  // only blanks were left
    Runner_AppendArgument(g_token);
    return next;
}

void Runner_ParseCommandLine(const char* commandLine) {
    RunnerSettings& s = Runner_Settings();
    // Only the settings in this block go back to their defaults. Others, such as trace, software
    // or the vertex buffer method, keep what an earlier parse gave them.
    s.debugMode = false;
    s.externalCallsOff = false;
    s.recordInput = false;
    s.playbackInput = false;
    s.noAudio = false;
    s.inAWindow = false;
    DebugFlags = 0;
    s.codeExecution = true;
    g_gamePathTooLong = false;
    // Leaves the argument list of an earlier parse in place, since the list is cleared below this
    // point.
    if (!commandLine) return;

    Runner_ClearArguments();
    const char* p = commandLine;
    // Reads an option's value into a copy; an option at the end of the line takes "".
    auto value = [&p]() -> const char* {
        // Taken before the value is read, because that read appends the value and the option is
        // then no longer the last argument.
        const char* option = Runner_Argument(Runner_ArgumentCount() - 1);
        p = Runner_NextCommandLineToken(p);
        if (g_tokenRefused)
            Console_Output()->Output("%s: the value is longer than %d characters and is not used\n", option ? option : "",
                                     kCommandLineTokenMax);
        return g_token;
    };
    while (*p) {
        p = Runner_NextCommandLineToken(p);
        // An empty token at the end of the line means trailing blanks. An empty quoted token in
        // the middle matches no option and the loop goes on.
        if (!g_token[0] && !*p) break;
        // Points at the shared buffer, so after value() it shows the option's value and not its
        // name. That does no harm here, as the branch has been chosen by then.
        const char* t = g_token;
        if (std::strcmp(t, "-debug") == 0) {
            // Depends on order: once a data file path is set, whether earlier or by a -game before
            // it on the line, -debug does nothing.
            if (!Runner_DataFilePath()) {
                s.debugMode = true;
                DebugFlags = kDebugFlagTimings;
            }
        } else if (std::strcmp(t, "-trace") == 0) {
            s.trace = true;
        } else if (std::strcmp(t, "-vmtrace") == 0) {
            s.vmTrace = true;
        } else if (std::strcmp(t, "-ext") == 0) {
            s.externalCallsOff = true;
        } else if (std::strcmp(t, "-noerrors") == 0) {
            g_ErrorsShown = false;
        } else if (std::strcmp(t, "-oldexec") == 0) {
            s.codeExecution = false;
        } else if (std::strcmp(t, "-noaudio") == 0) {
            s.noAudio = true;
        } else if (std::strcmp(t, "-inawindow") == 0) {
            s.inAWindow = true;
        } else if (std::strcmp(t, "-game") == 0) {
            Runner_SetDataFilePath(value());
            // Must directly follow value(), since the next token read clears the refused flag.
            // With several -game options the last one decides.
            g_gamePathTooLong = g_tokenRefused;
        } else if (std::strcmp(t, "-exit") == 0) {
            ReplaceText(&s.exitTarget, value());
        } else if (std::strcmp(t, "-dir") == 0) {
            ReplaceText(&s.dir, value());
        } else if (std::strcmp(t, "-zndebugpath") == 0) {
            ReplaceText(&s.zndebugPath, value());
        } else if (std::strcmp(t, "-record") == 0) {
            s.recordInput = true;
            ReplaceText(&s.recordFile, value());
        } else if (std::strcmp(t, "-playback") == 0) {
            s.playbackInput = true;
            ReplaceText(&s.playbackFile, value());
        } else if (std::strcmp(t, "-steam") == 0) {
            s.sandboxMode = true;
        } else if (std::strcmp(t, "-software") == 0) {
            s.software = true;
        } else if (std::strcmp(t, "-intel") == 0) {
            s.intelFlag1 = true;
            s.intelFlag2 = true;
        } else if (std::strcmp(t, "-audiodebug") == 0) {
            DebugFlags += kDebugFlagAudio;
        } else if (std::strcmp(t, "-networkdebug") == 0) {
            s.networkDebug = true;
        } else if (std::strcmp(t, "-debugserver") == 0) {
            s.debugServerPort = ParseDebugServerPort(value());
        } else if (std::strcmp(t, "-vanillaGFX") == 0) {
            s.vanillaGFX = true;
        } else if (std::strcmp(t, "-output") == 0) {
            // The file name still lies in the token buffer; ReplaceText copies it before the next
            // token overwrites it.
            if (const char* file = value(); ConsoleFileWritable("-output", file)) {
                ReplaceText(&s.outputFile, file);
                RunnerConsoles_Apply();
            }
        } else if (std::strcmp(t, "-debugoutput") == 0) {
            if (const char* file = value(); ConsoleFileWritable("-debugoutput", file)) {
                ReplaceText(&s.debugOutputFile, file);
                RunnerConsoles_Apply();
            }
        } else if (std::strcmp(t, "-headless") == 0) {
            g_Headless = true;
        } else if (std::strcmp(t, "-profiledump") == 0) {
            // Takes two values in a fixed order, file then interval: "-profiledump out.txt 60"
            // stores "out.txt" and 60. The file name is copied before the second read reuses the
            // buffer.
            ReplaceText(&s.profileDumpFile, value());
            s.profileDumpInterval = String_ToLong32(value(), nullptr, 10);
        } else if (std::strncmp(t, "tkplayer:", std::strlen("tkplayer:")) == 0) {
            StoreLaunchUrl(t);
        } else if (std::strcmp(t, "-sleepmargin") == 0) {
            Timing_SetSleepMargin(String_ToLong32(value(), nullptr, 10));
            s.sleepMarginSetByCommandLine = true;
        } else if (std::strcmp(t, "-multivb") == 0) {
            s.vertexBufferMethod = kVertexBufferMulti;
            s.vertexBufferSetByCommandLine = true;
        } else if (std::strcmp(t, "-novb") == 0) {
            s.vertexBufferMethod = kVertexBufferNone;
            s.vertexBufferSetByCommandLine = true;
        } else if (std::strcmp(t, "-compresstextures") == 0) {
            s.compressTextures = true;
        } else if (std::strcmp(t, "-manualvsync") == 0) {
            s.manualVsync = true;
            s.manualVsyncSetByCommandLine = true;
        } else if (std::strcmp(t, "-nodirectinput") == 0) {
            s.noDirectInput = true;
        }
    }
}

// Example: -game and my file.win become -game "my file.win", which the tokenizer splits back into
// the same two arguments.
bool Runner_JoinArguments(int argc, char** argv, char** outCommandLine, const char** badArgument) {
    *outCommandLine = nullptr;
    if (badArgument) *badArgument = nullptr;
    // One byte for the terminator, then for each argument its length plus three: a separating
    // blank and two quotes. This is an upper bound, so the writing loop needs no checks.
    size_t total = 1;
    for (int i = 0; i < argc; ++i) {
        if (std::strchr(argv[i], '"')) {
            if (badArgument) *badArgument = argv[i];
            return false;
        }
        total += std::strlen(argv[i]) + 3;
    }
    char* line = static_cast<char*>(MM_ALLOC(total, false));
    char* out = line;
    for (int i = 0; i < argc; ++i) {
        const char* a = argv[i];
        // An empty argument needs quotes too, or it would vanish between the blanks around it.
        bool quote = *a == 0;
        for (const char* c = a; *c && !quote; ++c) quote = IsBlank(*c);
        if (i > 0) *out++ = ' ';
        if (quote) *out++ = '"';
        const size_t n = std::strlen(a);
        std::memcpy(out, a, n);
        out += n;
        if (quote) *out++ = '"';
    }
    *out = 0;
    *outCommandLine = line;
    return true;
}


void Options_ReadWindowsSection(IniFile* ini) {
    if (!ini) return;
    RunnerSettings& s = Runner_Settings();
    if (!s.vertexBufferSetByCommandLine && ini->FindKey("Windows", "VertexBufferMethod")) {
        const int32_t method = ini->ReadInt("Windows", "VertexBufferMethod", kVertexBufferDefault);
        // A value outside the known methods is ignored and the current method stays.
        if (method >= kVertexBufferDefault && method <= kVertexBufferNone) s.vertexBufferMethod = method;
    }
    // The key can switch manual sync on but not off: 0 or a missing key leaves the setting as it
    // is.
    if (!s.manualVsyncSetByCommandLine && ini->ReadInt("Windows", "AlternateSyncMethod", 0) != 0) s.manualVsync = true;
    if (!s.sleepMarginSetByCommandLine && ini->FindKey("Windows", "SleepMargin")) {
        const int32_t margin = ini->ReadInt("Windows", "SleepMargin", kTimingDefaultSleepMargin);
        // A negative margin counts as 0.
        Timing_SetSleepMargin(margin < 0 ? 0 : margin);
    }
}
