// Script runtime errors: the one routine every part of the value runtime
// raises its errors through. A runtime error is fatal: it is reported in full
// (Error_Report) and the process ends through the replaceable fatal handler,
// or the game ends when another game launched it.
#pragma once

#include <cstdarg>

// Set by the remote debugger while it evaluates a watch expression: errors
// then only raise g_ErrorRaised and the raising routine goes on with its
// fallback value.
inline bool g_DebuggerEvaluating = false;
// An error happened during a debugger evaluation; Code_Execute clears it.
inline bool g_ErrorRaised = false;

// The longest message: longer ones are cut to this many characters.
inline constexpr int kRuntimeErrorMaxLength = 1023;

// Formats the message printf-style (cut at 1023 characters), reports it as
// fatal and hands it to the fatal handler. Returns during debugger evaluation,
// when the game was launched by another game (the game ends instead), and
// when the fatal handler returns (tests); the caller then continues with its
// fallback value.
void Error_Runtime(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void Error_RuntimeV(const char* fmt, va_list args) __attribute__((format(printf, 1, 0)));
