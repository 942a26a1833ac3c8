// The process's table of live handlers and loopers, by token. Messengers and
// invokers name their target by token and find it here under the table's mutex,
// so a target that has gone is simply not found. Tokens are never reused.
//
// A looper stays in the table until it is deleted; once closed (its loop has ended
// or it is being deleted) messengers no longer find it, but it can still be
// locked, so that a lock taken while it closes fails safely rather than touching
// a looper that has gone.
#pragma once

#include <memory>
#include <mutex>
#include <unordered_map>

#include "SupportDefs.h"

class BHandler;
class BLooper;
class LooperPort;

class HandlerRegistry {
public:
    static HandlerRegistry& Default();

    int32 AddHandler(BHandler* handler);  // returns the handler's token
    void RemoveHandler(int32 token);

    void AddLooper(int32 token, BLooper* looper, std::shared_ptr<LooperPort> port);
    void RemoveLooper(int32 token);
    // Messengers fail from now on; Lock still finds the looper.
    void CloseLooper(int32 token);
    void SetLooperThread(int32 token, thread_id thread);

    struct Target {
        std::shared_ptr<LooperPort> port;
        BLooper* looper = nullptr;
        BHandler* handler = nullptr;  // nullptr for the looper's preferred handler
        thread_id thread = -1;        // the looper's thread, -1 while it does not run
    };
    // Finds a live looper (B_BAD_PORT_ID when gone) and, for a handler token, the
    // handler, which must still belong to it (B_BAD_HANDLER otherwise).
    status_t FindTarget(int32 looperToken, int32 handlerToken, Target* target);

    BLooper* LooperForThread(thread_id thread);
    // The port of a looper that has not been deleted, found by its address (a
    // looper that may have gone is never read), or null.
    std::shared_ptr<LooperPort> PortOf(const BLooper* looper);

private:
    HandlerRegistry();

    struct LooperEntry {
        BLooper* looper;
        std::shared_ptr<LooperPort> port;
        thread_id thread;
        bool closed;
    };

    std::mutex fMutex;
    int32 fNextToken;
    std::unordered_map<int32, BHandler*> fHandlers;
    std::unordered_map<int32, LooperEntry> fLoopers;
};
