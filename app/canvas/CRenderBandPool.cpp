/*
 * Spreads the bands of one render over a pool of threads that are started once and then reused.
 * Run publishes the job under the mutex, resets the band counter and bumps a generation number,
 * then wakes the workers. The caller takes bands too, through the same Drain as the workers, and
 * then waits until every worker taking part has counted itself done. Each band is taken exactly
 * once through the shared nextBand counter. The first exception thrown by any band is stored and
 * thrown again to the caller.
 */
#include "app/canvas/CRenderBandPool.h"

#include <algorithm>
#include <utility>

CRenderBandPool& CRenderBandPool::Shared()
{
    static CRenderBandPool pool;
    return pool;
}

CRenderBandPool::CRenderBandPool()
{
    const int32_t cores = int32_t(std::thread::hardware_concurrency());
    // hardware_concurrency may report 0, so the clamp keeps the count at 1 or more.
    threads = std::clamp(cores, 1, kMaxThreads);
}

CRenderBandPool::~CRenderBandPool()
{
    {
        std::lock_guard<std::mutex> guard(lock);
        // stopping is set under the mutex so that no worker can test its wait condition and then
        // miss the notify.
        stopping = true;
    }
    wake.notify_all();
    for (std::thread& t : workers) t.join();
}

void CRenderBandPool::SetThreads(int32_t count) { threads = std::clamp(count, 1, kMaxThreads); }

void CRenderBandPool::Drain(int32_t slot)
{
    for (;;) {
        int32_t band = 0;
        {
            std::lock_guard<std::mutex> guard(lock);
            // nextBand is read and advanced under the mutex, so each band index reaches exactly
            // one thread.
            if (nextBand >= bandCount) return;
            band = nextBand++;
        }
        try {
            (*job)(band, slot);
        } catch (...) {
            // A band that fails (memory that ran out) ends the run: the bands not yet taken are not
            // begun, and the first failure goes to the caller once every thread has stopped.
            std::lock_guard<std::mutex> guard(lock);
            if (!failure) failure = std::current_exception();
            nextBand = bandCount;
            return;
        }
    }
}

void CRenderBandPool::WorkerLoop(int32_t slot)
{
    uint64_t seen = 0;
    for (;;) {
        {
            std::unique_lock<std::mutex> guard(lock);
            // A worker runs once for each new generation it has not yet seen, so a repeated notify
            // never runs a job twice.
            wake.wait(guard, [&] { return stopping || generation != seen; });
            if (stopping) return;
            seen = generation;
            // Workers beyond this run's helpers skip it and do not count towards done, because the
            // caller waits only for participants.
            if (slot > participants) continue;
        }
        Drain(slot);
        {
            std::lock_guard<std::mutex> guard(lock);
            ++done;
        }
        finished.notify_one();
    }
}

void CRenderBandPool::Run(int32_t bands, const Job& work)
{
    if (bands <= 0) return;
    // For example, with 8 threads and 3 bands there are 2 helpers (slots 1 and 2) plus the caller.
    // With 1 band or 1 thread the loop below runs every band on the caller alone.
    const int32_t helpers = std::min(threads, bands) - 1;
    if (helpers <= 0) {
        for (int32_t band = 0; band < bands; ++band) work(band, 0);
        return;
    }
    {
        std::lock_guard<std::mutex> guard(lock);
        // The workers are made once and kept; a later run asking for more adds the missing ones.
        while (int32_t(workers.size()) < helpers) {
            const int32_t slot = int32_t(workers.size()) + 1;
            workers.emplace_back([this, slot] { WorkerLoop(slot); });
        }
        job = &work;
        bandCount = bands;
        nextBand = 0;
        participants = helpers;
        done = 0;
        ++generation;
    }
    wake.notify_all();
    Drain(0);
    std::unique_lock<std::mutex> guard(lock);
    // Only helpers that have returned from Drain have counted, so once this wait ends no thread
    // still reads job.
    finished.wait(guard, [&] { return done == participants; });
    // job points at the caller's work argument, so it is cleared before Run returns.
    job = nullptr;
    if (std::exception_ptr failed = std::exchange(failure, nullptr)) {
        guard.unlock();
        std::rethrow_exception(failed);
    }
}
