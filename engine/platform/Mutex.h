// Named re-entrant locks and named threads, the primitives every threaded part
// of the runner uses; plus the thread-local mark that tells the main thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <sys/single_threaded.h>

// A small per-thread token, never 0, unique among threads of the process.
uint64_t Thread_NewToken();
inline constinit thread_local uint64_t t_threadToken = 0;
inline uint64_t Thread_CurrentToken() {
    uint64_t t = t_threadToken;
    if (__builtin_expect(t == 0, 0)) t_threadToken = t = Thread_NewToken();
    return t;
}

// A re-entrant lock. Uncontended locking is one compare-and-swap; the owning
// thread re-enters without touching shared state. Waiters sleep on a futex.
class Mutex {
public:
    // Constant-initialisable, so a global lock is usable before static constructors run.
    constexpr explicit Mutex(const char* name = nullptr) noexcept { (void)name; }
    ~Mutex() = default;
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    // For storage that is not constructed (globals made on first use).
    void Init(const char* name);

    bool Lock();
    int Unlock();
    bool TryLock();

private:
    template <bool kWait>
    bool Acquire();
    void LockSlow();
    std::atomic<uint32_t> m_word{0};    // 0 free, 1 held, 2 held with waiters
    std::atomic<uint64_t> m_owner{0};   // owning thread's token, 0 when free
    uint32_t m_depth = 0;               // re-entry count, touched by the owner only
};

// A re-entrant lock for very short critical sections (the allocator): release
// is a plain store, and waiters spin, then yield. Not for locks held long.
class SpinMutex {
public:
    constexpr explicit SpinMutex(const char* name = nullptr) noexcept { (void)name; }
    SpinMutex(const SpinMutex&) = delete;
    SpinMutex& operator=(const SpinMutex&) = delete;

    bool Lock() {
        const uint64_t me = Thread_CurrentToken();
        if (m_owner.load(std::memory_order_relaxed) == me) {
            ++m_depth;
            return true;
        }
        uint32_t expected = 0;
        if (__libc_single_threaded) {
            // No other thread exists, and only this one could start one: the
            // lock word needs no atomic read-modify-write.
            m_word.store(1, std::memory_order_relaxed);
        } else if (!m_word.compare_exchange_strong(expected, 1, std::memory_order_acquire, std::memory_order_relaxed)) {
            LockSlow();
        }
        m_owner.store(me, std::memory_order_relaxed);
        m_depth = 1;
        return true;
    }
    int Unlock() {
        if (--m_depth != 0) return 0;
        m_owner.store(0, std::memory_order_relaxed);
        m_word.store(0, std::memory_order_release);
        return 0;
    }
    // True while the calling thread holds the lock.
    bool HeldByThisThread() const { return m_owner.load(std::memory_order_relaxed) == Thread_CurrentToken(); }

private:
    void LockSlow();
    std::atomic<uint32_t> m_word{0};
    std::atomic<uint64_t> m_owner{0};
    uint32_t m_depth = 0;
};

// RAII guard for a Mutex.
class MutexLock {
public:
    explicit MutexLock(Mutex& m) : m_m(m) { m_m.Lock(); }
    ~MutexLock() { m_m.Unlock(); }
    MutexLock(const MutexLock&) = delete;
    MutexLock& operator=(const MutexLock&) = delete;
private:
    Mutex& m_m;
};


struct Thread;
using ThreadRoutine = uint32_t (*)(Thread*);

enum ThreadPriority { kThreadPriorityBelowNormal = 0, kThreadPriorityNormal = 1, kThreadPriorityTimeCritical = 2 };

// A thread that runs one routine with one argument.
struct Thread {
    Thread();
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Starts the routine on a new thread; false (with m_lastError set) when it cannot.
    bool Start(ThreadRoutine routine, void* argument, const char* name, int priority);
    // Waits for the routine to return, without a time-out. Does nothing when not started.
    void Join();

    void* m_handle = nullptr;               // the native thread, owned
    uint32_t m_lastError = 0;               // errno of a failed start
    std::atomic<bool> m_running{false};     // set by Start, cleared when the routine returns
    void* m_argument = nullptr;
    ThreadRoutine m_routine = nullptr;
    uint32_t m_exitCode = 0;
    int m_priority = kThreadPriorityNormal;
    Mutex m_termMutex{"TermMutex"};
};

void Thread_Sleep(uint32_t milliseconds);

// The main-thread mark: 1 on the thread that called Thread_MarkMainThread, 0 on
// threads started by Thread::Start.
void Thread_MarkMainThread();
void Thread_SetTlsValue(int value);
bool Thread_IsMainThread();
