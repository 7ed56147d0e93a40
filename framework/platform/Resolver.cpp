/*
 * Host lookups run on a single detached worker thread, started by the first Start, which takes
 * queued jobs in order. Owner and worker share one Shared block through shared_ptr, so the worker
 * can outlive the resolver. Each lookup runs with the mutex released, and its answer is posted to
 * the EventQueue unless Forget marked the task. The destructor sets stopped and empties the queue,
 * and the worker returns at its next check.
 */
#include "framework/platform/Resolver.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unordered_set>
#include <utility>

#include "framework/platform/EventQueue.h"
#include "framework/platform/Sockets.h"

namespace platform {

// Shared by the owner and the worker, which may outlive the owner while a lookup is still running.
struct ThreadResolver::Shared {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::pair<uint64_t, std::string>> jobs;
    // Tasks the worker has already taken whose answers must not be posted; the worker erases each
    // one as it finishes.
    std::unordered_set<uint64_t> forgotten;
    // Starts at 1, so 0 never names a task; Forget also uses it to ignore numbers never handed
    // out.
    uint64_t nextTask = 1;
    bool started = false;
    bool stopped = false;
    LookupFunction lookup;

    static void Work(std::shared_ptr<Shared> self)
    {
        std::unique_lock lock(self->mutex);
        for (;;) {
            // Stopped is checked before jobs, so queued work never runs once the owner has gone.
            self->wake.wait(lock, [&] { return self->stopped || !self->jobs.empty(); });
            if (self->stopped) return;
            auto [task, host] = std::move(self->jobs.front());
            self->jobs.pop_front();
            // Released for the lookup itself, so that Start and Forget never wait behind a slow
            // system lookup.
            lock.unlock();
            uint32_t address = 0;
            int32_t error = self->lookup(host, &address);
            // An answer of success always carries an address; a zero address is reported as no
            // data.
            if (error == kSockOk && address == 0) error = kSockNoData;
            lock.lock();
            // The owner stopped during the lookup: the result is dropped unposted.
            if (self->stopped) return;
            // Posted under the lock, so that nothing is posted once the owner has stopped us.
            if (self->forgotten.erase(task) == 0)
                EventQueue::Get().PostMessage(kMsgLookupAnswer, task,
                                              gLookupAnswerParam(error, error ? 0 : address));
        }
    }
};

ThreadResolver::ThreadResolver(LookupFunction lookup) : shared_(std::make_shared<Shared>())
{
    shared_->lookup = lookup ? std::move(lookup) : LookupFunction(&ThreadResolver::SystemLookup);
}

ThreadResolver::~ThreadResolver()
{
    {
        std::lock_guard lock(shared_->mutex);
        shared_->stopped = true;
        // Cleared so that a worker woken by the notify finds nothing left to run.
        shared_->jobs.clear();
    }
    shared_->wake.notify_all();
}

int32_t ThreadResolver::Start(const std::string& host, uint64_t* task)
{
    *task = 0;
    {
        std::lock_guard lock(shared_->mutex);
        if (shared_->stopped) return kSockNotInitialised;
        *task = shared_->nextTask++;
        shared_->jobs.emplace_back(*task, host);
        if (!shared_->started) {
            // Detached: a lookup the system keeps waiting on must not hold up the end of the run.
            std::thread(&Shared::Work, shared_).detach();
            shared_->started = true;
        }
    }
    shared_->wake.notify_one();
    return kSockOk;
}

void ThreadResolver::Forget(uint64_t task)
{
    std::lock_guard lock(shared_->mutex);
    for (auto it = shared_->jobs.begin(); it != shared_->jobs.end(); ++it) {
        if (it->first == task) {
            shared_->jobs.erase(it);
            return;
        }
    }
    // The task is not queued, so it is running or done; it is marked so its answer is not posted.
    if (task != 0 && task < shared_->nextTask) shared_->forgotten.insert(task);
}

int32_t ThreadResolver::SystemLookup(const std::string& host, uint32_t* address)
{
    *address = 0;
    if (host.empty()) return kSockHostNotFound;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int rc = ::getaddrinfo(host.c_str(), nullptr, &hints, &found);
    if (rc != 0) {
        switch (rc) {
        case EAI_NONAME: return kSockHostNotFound;
        case EAI_AGAIN: return kSockTryAgain;
#ifdef EAI_NODATA
        case EAI_NODATA: return kSockNoData;
#endif
        // The host has addresses, but none in the IPv4 family that the hints ask for.
        case EAI_ADDRFAMILY: return kSockNoData;
        default: return kSockNoRecovery;
        }
    }
    for (addrinfo* a = found; a; a = a->ai_next) {
        if (a->ai_family == AF_INET && a->ai_addr) {
            *address = reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr.s_addr;
            break;
        }
    }
    ::freeaddrinfo(found);
    return *address ? kSockOk : kSockNoData;
}

Resolver& Resolver::Real()
{
    static ThreadResolver resolver;
    return resolver;
}

} // namespace platform
