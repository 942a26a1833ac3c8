/*
 * Maps tokens to live handlers and loopers, with one mutex guarding both tables and the token
 * counter. Handlers get their tokens here, while loopers are entered under a token the caller
 * supplies. FindTarget joins the two tables to turn a pair of tokens into something a message can
 * be delivered to. A looper leaves in two steps, first closed and later removed.
 */
#include "HandlerRegistry.h"

#include "Handler.h"
#include "LooperPort.h"
#include "MessageData.h"

HandlerRegistry::HandlerRegistry() : fNextToken(1) {}

HandlerRegistry& HandlerRegistry::Default()
{
    // Never destroyed: loopers may still end while the process exits.
    static HandlerRegistry* registry = new HandlerRegistry;
    return *registry;
}

int32 HandlerRegistry::AddHandler(BHandler* handler)
{
    std::lock_guard<std::mutex> guard(fMutex);
    int32 token = fNextToken++;
    fHandlers[token] = handler;
    return token;
}

void HandlerRegistry::RemoveHandler(int32 token)
{
    std::lock_guard<std::mutex> guard(fMutex);
    fHandlers.erase(token);
}

void HandlerRegistry::AddLooper(int32 token, BLooper* looper, std::shared_ptr<LooperPort> port)
{
    std::lock_guard<std::mutex> guard(fMutex);
    // A new looper starts open and without a thread; SetLooperThread fills that in later.
    fLoopers[token] = LooperEntry{looper, std::move(port), -1, false};
}

void HandlerRegistry::RemoveLooper(int32 token)
{
    std::lock_guard<std::mutex> guard(fMutex);
    fLoopers.erase(token);
}

void HandlerRegistry::CloseLooper(int32 token)
{
    std::lock_guard<std::mutex> guard(fMutex);
    auto found = fLoopers.find(token);
    if (found != fLoopers.end())
        found->second.closed = true;
}

void HandlerRegistry::SetLooperThread(int32 token, thread_id thread)
{
    std::lock_guard<std::mutex> guard(fMutex);
    auto found = fLoopers.find(token);
    if (found != fLoopers.end())
        found->second.thread = thread;
}

status_t HandlerRegistry::FindTarget(int32 looperToken, int32 handlerToken, Target* target)
{
    std::lock_guard<std::mutex> guard(fMutex);
    auto looper = fLoopers.find(looperToken);
    if (looper == fLoopers.end() || looper->second.closed)
        return B_BAD_PORT_ID;
    BHandler* handler = nullptr;
    if (handlerToken != kTargetPreferred) {
        auto found = fHandlers.find(handlerToken);
        // A handler counts only while it belongs to the looper asked for. If handler 9 has moved
        // from looper 5 to looper 7, the pair 5 and 9 gives B_BAD_HANDLER.
        if (found == fHandlers.end() || found->second->Looper() != looper->second.looper)
            return B_BAD_HANDLER;
        handler = found->second;
    }
    // target is written only on success. Its shared port stays alive after the mutex is released;
    // the looper and handler are plain pointers and are not kept alive by it.
    target->port = looper->second.port;
    target->looper = looper->second.looper;
    target->handler = handler;
    target->thread = looper->second.thread;
    return B_OK;
}

BLooper* HandlerRegistry::LooperForThread(thread_id thread)
{
    std::lock_guard<std::mutex> guard(fMutex);
    for (const auto& entry : fLoopers) {
        // Closing leaves the thread id in the entry, so closed loopers must be skipped explicitly.
        if (entry.second.thread == thread && !entry.second.closed)
            return entry.second.looper;
    }
    return nullptr;
}

std::shared_ptr<LooperPort> HandlerRegistry::PortOf(const BLooper* looper)
{
    std::lock_guard<std::mutex> guard(fMutex);
    for (const auto& entry : fLoopers) {
        // Only addresses are compared, and closed loopers match too.
        if (entry.second.looper == looper)
            return entry.second.port;
    }
    return nullptr;
}
