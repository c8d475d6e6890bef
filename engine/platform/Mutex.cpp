// Re-entrant futex lock and pthread-backed threads.
#include "engine/platform/Mutex.h"

#include <cerrno>
#include <ctime>
#include <linux/futex.h>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "engine/platform/QuitSignals.h"

namespace {

std::atomic<uint64_t> g_nextToken{1};
thread_local int t_mainThreadMark = 0;

long Futex(std::atomic<uint32_t>* addr, int op, uint32_t val) {
    return syscall(SYS_futex, reinterpret_cast<uint32_t*>(addr), op | FUTEX_PRIVATE_FLAG, val, nullptr, nullptr, 0);
}

}  // namespace

uint64_t Thread_NewToken() { return g_nextToken.fetch_add(1, std::memory_order_relaxed); }

void SpinMutex::LockSlow() {
    for (unsigned spins = 0;; ++spins) {
        uint32_t expected = 0;
        if (m_word.load(std::memory_order_relaxed) == 0 &&
            m_word.compare_exchange_weak(expected, 1, std::memory_order_acquire, std::memory_order_relaxed))
            return;
        if (spins < 200)
            __builtin_ia32_pause();
        else
            sched_yield();
    }
}

void Mutex::Init(const char*) {
    // The name is only a label for the reader of the code; it is not kept.
    m_word.store(0, std::memory_order_relaxed);
    m_owner.store(0, std::memory_order_relaxed);
    m_depth = 0;
}

// Lock and TryLock differ only when another thread holds the word: one
// waits for it, the other gives up. A template, so each keeps its own
// straight-line fast path.
template <bool kWait>
inline bool Mutex::Acquire() {
    const uint64_t me = Thread_CurrentToken();
    if (m_owner.load(std::memory_order_relaxed) == me) {
        ++m_depth;
        return true;
    }
    uint32_t expected = 0;
    if (!m_word.compare_exchange_strong(expected, 1, std::memory_order_acquire, std::memory_order_relaxed)) {
        if constexpr (kWait)
            LockSlow();
        else
            return false;
    }
    m_owner.store(me, std::memory_order_relaxed);
    m_depth = 1;
    return true;
}

bool Mutex::Lock() { return Acquire<true>(); }

bool Mutex::TryLock() { return Acquire<false>(); }

void Mutex::LockSlow() {
    // Spin briefly before sleeping: holders keep the lock for a few instructions.
    for (int i = 0; i < 100; ++i) {
        uint32_t expected = 0;
        if (m_word.load(std::memory_order_relaxed) == 0 &&
            m_word.compare_exchange_weak(expected, 1, std::memory_order_acquire, std::memory_order_relaxed))
            return;
        __builtin_ia32_pause();
    }
    while (m_word.exchange(2, std::memory_order_acquire) != 0)
        Futex(&m_word, FUTEX_WAIT, 2);
}

int Mutex::Unlock() {
    if (--m_depth != 0)
        return 0;
    m_owner.store(0, std::memory_order_relaxed);
    if (m_word.exchange(0, std::memory_order_release) == 2)
        Futex(&m_word, FUTEX_WAKE, 1);
    return 0;
}

Thread::Thread() = default;

Thread::~Thread() {
    if (m_handle) {
        pthread_t* t = static_cast<pthread_t*>(m_handle);
        pthread_detach(*t);
        delete t;
    }
}

static void* Thread_StartRoutine(void* arg) {
    Thread* thread = static_cast<Thread*>(arg);
    t_mainThreadMark = 0;
    if (thread->m_priority == kThreadPriorityBelowNormal) {
        // Relative to the creator's nice value, so a niced process stays ordered.
        const id_t tid = static_cast<id_t>(syscall(SYS_gettid));
        errno = 0;
        int nice = getpriority(PRIO_PROCESS, tid);
        if (errno == 0) setpriority(PRIO_PROCESS, tid, nice + 5 > 19 ? 19 : nice + 5);
    }
    thread->m_exitCode = thread->m_routine(thread);
    thread->m_running.store(false, std::memory_order_release);
    return nullptr;
}

bool Thread::Start(ThreadRoutine routine, void* argument, const char* name, int priority) {
    if (m_handle) {
        // One record runs one thread at a time: a second start before Join is refused.
        m_lastError = EBUSY;
        return false;
    }
    m_argument = argument;
    m_routine = routine;
    m_priority = priority;
    m_running.store(true, std::memory_order_release);
    pthread_t* t = new pthread_t;
    int err;
    {
        // The process's quit signals stay with the main thread.
        const QuitSignalsHeldBack held;
        err = pthread_create(t, nullptr, Thread_StartRoutine, this);
    }
    if (err != 0) {
        delete t;
        m_lastError = static_cast<uint32_t>(err);
        m_running.store(false, std::memory_order_release);
        return false;
    }
    m_handle = t;
    if (name) {
        char shortName[16] = {};  // the kernel keeps 15 characters
        for (int i = 0; i < 15 && name[i]; ++i) shortName[i] = name[i];
        pthread_setname_np(*t, shortName);
    }
    // Linux gives unprivileged threads no higher static priority; "time critical"
    // is best effort and "below normal" lowers the nice value of the thread alone.
    if (priority == kThreadPriorityTimeCritical) {
        sched_param sp{};
        sp.sched_priority = sched_get_priority_min(SCHED_RR);
        pthread_setschedparam(*t, SCHED_RR, &sp);  // refused without the capability; that is fine
    }
    return true;
}

void Thread::Join() {
    if (!m_handle) return;
    pthread_t* t = static_cast<pthread_t*>(m_handle);
    pthread_join(*t, nullptr);
    delete t;
    m_handle = nullptr;
}

void Thread_Sleep(uint32_t milliseconds) {
    timespec ts{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {}
}

void Thread_MarkMainThread() { t_mainThreadMark = 1; }
void Thread_SetTlsValue(int value) { t_mainThreadMark = value; }
bool Thread_IsMainThread() { return t_mainThreadMark == 1; }
