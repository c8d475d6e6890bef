// Re-entrant locks, started threads, thread priorities and the main-thread mark.
#include "engine/platform/Mutex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace mutex_thread {

int CurrentThreadNice() {
    // A nice value of -1 is valid and is also the error return. Clearing errno first is what lets
    // the two be told apart.
    errno = 0;
    return getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)));
}

int CurrentThreadPolicy() {
    // This stays -1, which is no real policy, if the query fails.
    int policy = -1;
    sched_param sp{};
    pthread_getschedparam(pthread_self(), &policy, &sp);
    return policy;
}

// The argument given to Start arrives in m_argument, and the return value ends up in m_exitCode
// once the thread is joined.
uint32_t ReturnAtOnce(Thread* self) {
    *static_cast<int*>(self->m_argument) += 1;
    return 42;
}

// The routine may be over before Start returns. If Start set the running flag after the thread had
// cleared it, the flag would stay set for good.
TEST(ThreadTest, RoutineThatReturnsAtOnceLeavesRunningFlagClearAfterJoin) {
    Thread thread;
    int calls = 0;
    ASSERT_TRUE(thread.Start(ReturnAtOnce, &calls, "Quick Thread", kThreadPriorityNormal));
    thread.Join();
    EXPECT_FALSE(thread.m_running.load());
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(thread.m_exitCode, 42u);
    EXPECT_EQ(thread.m_lastError, 0u);
}

// Entered is set by the routine and release by the test. Both are atomic because the two threads
// poll them while the other may be writing.
struct Gate {
    std::atomic<bool> entered{false};
    std::atomic<bool> release{false};
};

uint32_t WaitAtGate(Thread* self) {
    Gate* gate = static_cast<Gate*>(self->m_argument);
    gate->entered.store(true);
    while (!gate->release.load()) Thread_Sleep(1);
    return 0;
}

TEST(ThreadTest, SecondStartBeforeJoinIsRefusedAndRecordIsReusableAfterJoin) {
    Thread thread;
    int calls = 0;
    ASSERT_TRUE(thread.Start(ReturnAtOnce, &calls, "Quick Thread", kThreadPriorityNormal));
    // The first routine may already have finished here, but the record counts as in use until
    // Join. That calls is still 1 afterwards shows that the refused start ran nothing.
    EXPECT_FALSE(thread.Start(ReturnAtOnce, &calls, "Quick Thread", kThreadPriorityNormal));
    EXPECT_NE(thread.m_lastError, 0u);
    thread.Join();
    EXPECT_EQ(calls, 1);
    ASSERT_TRUE(thread.Start(ReturnAtOnce, &calls, "Quick Thread", kThreadPriorityNormal));
    thread.Join();
    EXPECT_EQ(calls, 2);
}

TEST(ThreadTest, RunningFlagIsSetWhileTheRoutineRuns) {
    Thread thread;
    Gate gate;
    ASSERT_TRUE(thread.Start(WaitAtGate, &gate, "Gate Thread", kThreadPriorityNormal));
    while (!gate.entered.load()) Thread_Sleep(1);
    // The routine can't return until release is set, so the flag is read while it is certain to be
    // running.
    EXPECT_TRUE(thread.m_running.load());
    gate.release.store(true);
    thread.Join();
    EXPECT_FALSE(thread.m_running.load());
}

TEST(ThreadTest, JoinWithoutStartReturns) {
    Thread thread;
    thread.Join();
    EXPECT_FALSE(thread.m_running.load());
    EXPECT_EQ(thread.m_handle, nullptr);
}

// A started thread holds back the process's quit signals (INT, TERM, HUP)
// from its start, so that they go to the main thread alone; it holds back
// no other, and the starter's own mask is as it was.
uint32_t RecordMask(Thread* self) {
    // With a null new set, pthread_sigmask changes nothing and only writes out the current mask.
    // The test uses the same call to read its own.
    pthread_sigmask(SIG_BLOCK, nullptr, static_cast<sigset_t*>(self->m_argument));
    return 0;
}

TEST(ThreadTest, AStartedThreadLeavesTheQuitSignalsToTheMainThread) {
    sigset_t before, seen, after;
    ASSERT_EQ(pthread_sigmask(SIG_BLOCK, nullptr, &before), 0);
    Thread thread;
    ASSERT_TRUE(thread.Start(RecordMask, &seen, "Mask Thread", kThreadPriorityNormal));
    thread.Join();
    // Reading the mask after the join shows any change that Start made for the new thread and did
    // not undo in this one.
    ASSERT_EQ(pthread_sigmask(SIG_BLOCK, nullptr, &after), 0);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        EXPECT_TRUE(sigismember(&seen, signal)) << signal;
        EXPECT_EQ(sigismember(&after, signal), sigismember(&before, signal)) << signal;
    }
    // A new thread inherits its creator's mask, so these signals must be exactly as blocked or
    // open as they were here before the start.
    for (const int signal : {SIGALRM, SIGPIPE, SIGSEGV, SIGUSR1})
        EXPECT_EQ(sigismember(&seen, signal), sigismember(&before, signal)) << signal;
}

// The policy begins at a value that no thread can have, so a routine that never recorded anything
// fails the comparison.
struct SeenPriority {
    int nice = 0;
    int policy = -1;
};

uint32_t RecordPriority(Thread* self) {
    SeenPriority* seen = static_cast<SeenPriority*>(self->m_argument);
    seen->nice = CurrentThreadNice();
    seen->policy = CurrentThreadPolicy();
    return 0;
}

TEST(ThreadTest, UnknownPriorityStartsAtTheDefaultAndSucceeds) {
    const int baseNice = CurrentThreadNice();
    const int basePolicy = CurrentThreadPolicy();
    Thread thread;
    SeenPriority seen;
    // The value 7 is passed as a priority that Start does not know. It must neither refuse nor
    // guess: the thread runs with the starter's nice value and policy.
    ASSERT_TRUE(thread.Start(RecordPriority, &seen, "Priority Seven", 7));
    thread.Join();
    EXPECT_EQ(seen.nice, baseNice);
    EXPECT_EQ(seen.policy, basePolicy);
}

TEST(ThreadTest, BelowNormalPriorityLowersOnlyTheNewThread) {
    const int baseNice = CurrentThreadNice();
    Thread thread;
    SeenPriority seen;
    ASSERT_TRUE(thread.Start(RecordPriority, &seen, "Low Thread", kThreadPriorityBelowNormal));
    thread.Join();
    // A higher nice value means a lower priority, and 19 is the top. From 0 the thread must be
    // above 0; from 19 it can't rise, so the bound becomes 18 and 19 passes.
    EXPECT_GT(seen.nice, baseNice < 19 ? baseNice : 18);
    EXPECT_EQ(CurrentThreadNice(), baseNice);
}

TEST(ThreadTest, TimeCriticalPriorityStillStarts) {
    // Unprivileged processes may not get a real-time policy; the start must succeed regardless.
    Thread thread;
    SeenPriority seen;
    // Linux allows 15 characters in a thread name and this one has 26, so the name must not make
    // the start fail either.
    ASSERT_TRUE(thread.Start(RecordPriority, &seen, "A Name Longer Than Fifteen", kThreadPriorityTimeCritical));
    thread.Join();
    EXPECT_FALSE(thread.m_running.load());
}

TEST(MutexTest, SameThreadLocksTwiceAndOthersWaitUntilTheSecondUnlock) {
    Mutex mutex("TestMutex");
    ASSERT_TRUE(mutex.Lock());
    ASSERT_TRUE(mutex.Lock());

    // Stage keeps the two threads in step: 1 after the try against two holds, 2 once one hold is
    // released, 3 after the try against the remaining hold.
    std::atomic<int> stage{0};
    // Both start as true, so an attempt that never ran can't pass as a refused one.
    std::atomic<bool> triedWhileDoubleHeld{true}, triedWhileSingleHeld{true};
    std::atomic<bool> acquired{false};
    std::thread other([&] {
        triedWhileDoubleHeld = mutex.TryLock();
        stage = 1;
        while (stage.load() != 2) std::this_thread::yield();
        triedWhileSingleHeld = mutex.TryLock();
        stage = 3;
        mutex.Lock();  // blocks until the second unlock
        acquired = true;
        mutex.Unlock();
    });

    while (stage.load() != 1) std::this_thread::yield();
    EXPECT_FALSE(triedWhileDoubleHeld.load());
    // Unlock returns 0 for success even though this thread still holds the lock once.
    EXPECT_EQ(mutex.Unlock(), 0);
    stage = 2;
    while (stage.load() != 3) std::this_thread::yield();
    EXPECT_FALSE(triedWhileSingleHeld.load());
    // This gives the other thread time to reach its blocking Lock. A slow machine can't make a
    // correct lock fail here, since nothing can acquire it before the next unlock.
    Thread_Sleep(20);
    EXPECT_FALSE(acquired.load());  // still held once by this thread
    EXPECT_EQ(mutex.Unlock(), 0);
    other.join();
    EXPECT_TRUE(acquired.load());

    // Free again: this thread takes it at once.
    EXPECT_TRUE(mutex.TryLock());
    mutex.Unlock();
}

// Both lock kinds promise the same: re-entry on the owning thread, exclusion elsewhere.
template <typename Lock>
class ReentrantLockTest : public ::testing::Test {};
using LockKinds = ::testing::Types<Mutex, SpinMutex>;
// Each TYPED_TEST below is built once for Mutex and once for SpinMutex, so both must offer the
// same constructor, Lock and Unlock.
TYPED_TEST_SUITE(ReentrantLockTest, LockKinds);

TYPED_TEST(ReentrantLockTest, OtherThreadWaitsForTheSecondUnlock) {
    TypeParam lock("TestLock");
    lock.Lock();
    lock.Lock();

    std::atomic<bool> started{false}, acquired{false};
    std::thread other([&] {
        // Set before the lock call, so the main thread knows that the attempt is about to begin;
        // the sleep covers the rest.
        started = true;
        lock.Lock();
        acquired = true;
        lock.Unlock();
    });
    while (!started.load()) std::this_thread::yield();
    Thread_Sleep(20);
    EXPECT_FALSE(acquired.load());
    lock.Unlock();
    Thread_Sleep(20);
    EXPECT_FALSE(acquired.load());  // one unlock is not enough
    lock.Unlock();
    other.join();
    EXPECT_TRUE(acquired.load());
}

TYPED_TEST(ReentrantLockTest, ExcludesOtherThreadsUnderContention) {
    TypeParam lock("ContendedLock");
    constexpr int kThreads = 6;
    constexpr int kRounds = 20000;
    long counter = 0;  // deliberately not atomic: only the lock protects it
    int insideNow = 0;
    bool overlapped = false;
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t) {
        workers.emplace_back([&] {
            for (int i = 0; i < kRounds; ++i) {
                lock.Lock();
                // Each thread adds one on entry and takes it off before the outer unlock, so any
                // value but 1 here means that two threads were inside together.
                if (++insideNow != 1) overlapped = true;
                lock.Lock();  // re-entry inside the held lock
                ++counter;
                // This ends only the inner hold. If it freed the lock, the decrement that follows
                // would race with the next thread's entry.
                lock.Unlock();
                --insideNow;
                lock.Unlock();
            }
        });
    }
    for (auto& w : workers) w.join();
    // Six threads of 20000 rounds make 120000; an increment lost to a race would leave the total
    // short.
    EXPECT_EQ(counter, static_cast<long>(kThreads) * kRounds);
    EXPECT_FALSE(overlapped);
}

TEST(MutexTest, GuardReleasesOnScopeExit) {
    Mutex mutex("GuardedMutex");
    {
        MutexLock guard(mutex);
        bool taken = true;
        // The try must come from another thread, since the owner would simply get in again.
        // Joining at once makes the result ready to read.
        std::thread([&] { taken = mutex.TryLock(); }).join();
        EXPECT_FALSE(taken);
    }
    bool taken = false;
    std::thread([&] {
        taken = mutex.TryLock();
        // The thread that took the lock has to release it, before it ends and the mutex goes out
        // of scope.
        if (taken) mutex.Unlock();
    }).join();
    EXPECT_TRUE(taken);
}

TEST(MutexTest, InitResetsAnUnusedLock) {
    // Globals made on first use are initialised in place; the lock must work afterwards.
    static Mutex lateLock;
    // Init gives the name to a lock that was made without one, at a point where no thread holds
    // it.
    lateLock.Init("LateMutex");
    EXPECT_TRUE(lateLock.Lock());
    bool taken = true;
    std::thread([&] { taken = lateLock.TryLock(); }).join();
    EXPECT_FALSE(taken);
    EXPECT_EQ(lateLock.Unlock(), 0);
}

// Writes 1 or 0, while the caller starts from -1, so a routine that never ran can't be mistaken
// for an unmarked thread.
uint32_t ReportMainMark(Thread* self) {
    *static_cast<int*>(self->m_argument) = Thread_IsMainThread() ? 1 : 0;
    return 0;
}

TEST(MainThreadMarkTest, OnlyTheMarkedThreadIsMain) {
    Thread_MarkMainThread();
    EXPECT_TRUE(Thread_IsMainThread());

    int seenInStarted = -1;
    Thread thread;
    ASSERT_TRUE(thread.Start(ReportMainMark, &seenInStarted, "Mark Thread", kThreadPriorityNormal));
    thread.Join();
    EXPECT_EQ(seenInStarted, 0);

    bool seenInPlainThread = true;
    std::thread([&] { seenInPlainThread = Thread_IsMainThread(); }).join();
    EXPECT_FALSE(seenInPlainThread);

    EXPECT_TRUE(Thread_IsMainThread());  // starting threads leaves the mark here alone
    // The mark is the thread's own TLS value: 0 removes it and 1 sets it, just as
    // Thread_MarkMainThread does.
    Thread_SetTlsValue(0);
    EXPECT_FALSE(Thread_IsMainThread());
    Thread_SetTlsValue(1);
    EXPECT_TRUE(Thread_IsMainThread());
}

uint32_t ClaimMainThenReport(Thread* self) {
    // A started thread that marked itself keeps its own mark; the starter's is untouched.
    Thread_MarkMainThread();
    *static_cast<int*>(self->m_argument) = Thread_IsMainThread() ? 1 : 0;
    return 0;
}

TEST(MainThreadMarkTest, MarkIsPerThread) {
    // This thread gives up its mark first; otherwise a claim that leaked over from the started
    // thread would go unseen in the last check.
    Thread_SetTlsValue(0);
    int seen = -1;
    Thread thread;
    ASSERT_TRUE(thread.Start(ClaimMainThenReport, &seen, "Claim Thread", kThreadPriorityNormal));
    thread.Join();
    EXPECT_EQ(seen, 1);
    EXPECT_FALSE(Thread_IsMainThread());
}

}  // namespace mutex_thread
