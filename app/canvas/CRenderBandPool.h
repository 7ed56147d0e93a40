#pragma once
// CRenderBandPool: the small set of worker threads that whole-canvas renders split their rows over.
// Made once, on first use; the threads live for the rest of the run and sleep between renders. The
// calling (UI) thread hands out the bands, works on them itself and waits until all are done, so a
// render still returns only when every row is written. Each band writes only its own rows.
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class CRenderBandPool {
public:
    // The job of one band: band is 0..bands - 1, slot the thread running it (0 the caller,
    // 1..Threads() - 1 the workers), so that each slot may keep scratch rows of its own.
    using Job = std::function<void(int32_t band, int32_t slot)>;

    static constexpr int32_t kMaxThreads = 16;

    static CRenderBandPool& Shared();

    CRenderBandPool();
    ~CRenderBandPool();
    CRenderBandPool(const CRenderBandPool&) = delete;
    CRenderBandPool& operator=(const CRenderBandPool&) = delete;

    // Threads a run uses, the caller's included: 1..kMaxThreads; the processor count at first.
    int32_t Threads() const { return threads; }
    // Tests and benchmarks choose the number of threads; 1 renders on the caller alone.
    void SetThreads(int32_t count);

    // Runs job for every band and returns when all are done. Not re-entrant: UI thread only. A band
    // that throws (memory running out) ends the run, and its exception is thrown again here, on the
    // caller's thread, once no thread is working on the run any more.
    void Run(int32_t bands, const Job& job);

private:
    void WorkerLoop(int32_t slot);
    // Takes bands until none are left.
    void Drain(int32_t slot);

    int32_t threads = 1;
    std::mutex lock;
    std::condition_variable wake;
    std::condition_variable finished;
    std::vector<std::thread> workers;
    const Job* job = nullptr;
    int32_t bandCount = 0;
    int32_t nextBand = 0;       // guarded by lock
    int32_t participants = 0;   // workers taking part in the current run
    int32_t done = 0;           // workers that have finished it
    uint64_t generation = 0;
    bool stopping = false;
    std::exception_ptr failure; // the first band that threw in the current run; guarded by lock
};
