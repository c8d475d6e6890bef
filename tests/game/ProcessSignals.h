// What /proc tells of a process's threads and the signals they take: a
// status file's field, a signal's bit in a mask, the threads beside the
// main one that could take a quit signal, whether all are stopped.
#pragma once

#include <dirent.h>
#include <signal.h>
#include <sys/types.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace processsignals {

// The value after `key` on the line of a status file under /proc that
// begins with it; "" where none does.
inline std::string StatusField(const std::string& status, const char* key) {
    std::ifstream file(status);
    std::string line;
    while (std::getline(file, line))
        if (line.rfind(key, 0) == 0) return line.substr(std::strlen(key));
    return "";
}

// Whether the bit of `signal` is set in a signal mask as /proc writes it.
inline bool HasSignal(const std::string& mask, int signal) {
    return !mask.empty() && ((std::stoull(mask, nullptr, 16) >> (signal - 1)) & 1u) != 0;
}

// Whether the signal waits to be taken by the process `pid` (its bit in
// /proc's pending masks, the process's own or its main thread's).
inline bool SignalPending(pid_t pid, int signal) {
    const std::string status = "/proc/" + std::to_string(pid) + "/status";
    return HasSignal(StatusField(status, "SigPnd:"), signal) || HasSignal(StatusField(status, "ShdPnd:"), signal);
}

// The threads of the process `pid` but its main one.
inline std::vector<std::string> OtherThreads(pid_t pid) {
    std::vector<std::string> threads;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* folder = ::opendir(tasks.c_str());
    if (!folder) return threads;
    while (const dirent* entry = ::readdir(folder)) {
        const int tid = std::atoi(entry->d_name);
        if (tid > 0 && tid != pid) threads.push_back(tasks + "/" + entry->d_name);
    }
    ::closedir(folder);
    return threads;
}

// The names of the threads of the process `pid`, but its main one, that do
// not hold back all of INT, TERM and HUP: each could take one of them.
inline std::string OtherTakers(pid_t pid) {
    std::string takers;
    for (const std::string& thread : OtherThreads(pid)) {
        const std::string blocked = StatusField(thread + "/status", "SigBlk:");
        bool holds = true;
        for (const int signal : {SIGINT, SIGTERM, SIGHUP}) holds = holds && HasSignal(blocked, signal);
        if (!holds) takers += (takers.empty() ? "" : ", ") + StatusField(thread + "/status", "Name:\t");
    }
    return takers;
}

// Whether every thread of the process `pid` is stopped (by SIGSTOP).
inline bool AllStopped(pid_t pid) {
    std::vector<std::string> threads = OtherThreads(pid);
    threads.push_back("/proc/" + std::to_string(pid));
    for (const std::string& thread : threads)
        if (StatusField(thread + "/status", "State:").find('T') == std::string::npos) return false;
    return true;
}

}  // namespace processsignals
