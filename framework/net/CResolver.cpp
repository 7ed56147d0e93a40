/*
 * Keeps the run's pending host-name lookups in one list. Add starts a platform lookup and records
 * its task id with the callback, user pointer and asking socket. Dispatch matches an answer
 * message's task id to its request, calls the callback unless Cancel has marked the request, and
 * then deletes the request. Release forgets every platform lookup before freeing the requests,
 * while the destructor only frees them.
 */
#include "framework/net/CResolver.h"

#include "framework/core/gResult.h"
#include "framework/net/gNetSupport.h"
#include "framework/platform/EventQueue.h"
#include "framework/platform/Resolver.h"

int32_t CResolver::Add(const gCString& host, CResolveCallback callback, void* user, CTCPSocket* socket,
                       int32_t* error)
{
    auto* request = new CResolveReq;
    if (!request) return kResultCreateFailed;
    uint64_t task = 0;
    // Only a lookup that started gets a task id; on refusal the raw error goes to *error and the
    // caller gets its mapped fatality.
    if (const int32_t e = platform::Resolver::Get().Start(gNetBytesFromText(host), &task)) {
        if (error) *error = e;
        delete request;
        return GetErrFatality(e);
    }
    request->task = task;
    request->user = user;
    request->socket = socket;
    request->callback = callback;
    (void)request->host.Assign(host);
    // If the list cannot take the request, the lookup that already started is forgotten, so no
    // answer arrives for a request that no longer exists.
    if (requests.Add(request) != kResultSuccess) {
        platform::Resolver::Get().Forget(task);
        delete request;
        return kResultNoMemory;
    }
    return kResultSuccess;
}

void CResolver::Cancel(const CTCPSocket* socket)
{
    for (int32_t i = 0; i < requests.Count(); ++i)
        if (requests[i]->socket == socket) requests[i]->cancelled = 1;
}

int32_t CResolver::Dispatch(const platform::Event& message)
{
    CResolveReq* request = nullptr;
    for (int32_t i = 0; i < requests.Count(); ++i) {
        // wParam carries the task id; an answer whose request is no longer in the list, for
        // example after Release, is ignored.
        if (requests[i]->task == message.wParam) {
            request = requests[i];
            break;
        }
    }
    if (!request) return kResultSuccess;
    const int32_t error = platform::gLookupAnswerError(message.lParam);
    // Address 0 whenever the answer reports an error is how the callback learns of a failed
    // lookup.
    const uint32_t address = error ? 0 : platform::gLookupAnswerAddress(message.lParam);
    if (!request->cancelled && request->callback)
        (void)request->callback(request->host, address, request->user, request->socket);
    // The callback may have added or answered requests: find this one again.
    for (int32_t i = 0; i < requests.Count(); ++i) {
        if (requests[i] == request) {
            requests.RemoveAt(i);
            delete request;
            break;
        }
    }
    return kResultSuccess;
}

void CResolver::Release()
{
    for (int32_t i = 0; i < requests.Count(); ++i) {
        platform::Resolver::Get().Forget(requests[i]->task);
        delete requests[i];
    }
    requests.Release();
}

CResolver::~CResolver()
{
    // At the very end of the run the platform's resolver may be gone already: only free ours.
    for (int32_t i = 0; i < requests.Count(); ++i) delete requests[i];
    requests.Release();
}

CResolver& gResolver()
{
    // A function-local static: built on first use and destroyed at program exit, which is why the
    // destructor leaves the platform resolver alone.
    static CResolver resolver;
    return resolver;
}

void gCancelResolves(const CTCPSocket* socket) { gResolver().Cancel(socket); }

int32_t gResolverDispatch(const platform::Event& message) { return gResolver().Dispatch(message); }
