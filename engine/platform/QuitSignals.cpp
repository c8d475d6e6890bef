// The hold on the quit signals around a thread's start.
#include "engine/platform/QuitSignals.h"

#include <pthread.h>

QuitSignalsHeldBack::QuitSignalsHeldBack() {
    sigset_t quits;
    sigemptyset(&quits);
    for (const int signal : kQuitSignals) sigaddset(&quits, signal);
    pthread_sigmask(SIG_BLOCK, &quits, &before_);
}

QuitSignalsHeldBack::~QuitSignalsHeldBack() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
