// The signals by which a person or another program tells the process to
// quit, and the hold on them that every thread but the runner's main one
// keeps from its start.
#pragma once

#include <signal.h>

// INT (Ctrl+C), TERM, and HUP (the terminal that started the process closed).
inline constexpr int kQuitSignals[] = {SIGINT, SIGTERM, SIGHUP};

// While it lives, the calling thread holds back the quit signals, and so
// does every thread started meanwhile, from its first instruction (a new
// thread takes its starter's hold). A signal sent to the process then goes
// to the one thread that never holds them back, the main one, which takes
// them one at a time in the order the system hands them out: lowest number
// first of those that wait together. Every thread the engine starts starts
// under it (the libraries it draws and plays sound with hold back all such
// signals in their own threads).
class QuitSignalsHeldBack {
public:
    QuitSignalsHeldBack();
    ~QuitSignalsHeldBack();
    QuitSignalsHeldBack(const QuitSignalsHeldBack&) = delete;
    QuitSignalsHeldBack& operator=(const QuitSignalsHeldBack&) = delete;

private:
    sigset_t before_;
};
