/*
 * Keeps messages in order of arrival, with fLocker guarding the list and fArrivalMutex guarding a
 * separate count of additions. AddMessage stores the message before it raises the count, so a
 * woken thread can already find it. A waiter should read Arrivals() first, then look in the queue,
 * and pass that number to WaitForArrival; an addition in between then ends the wait at once.
 */
#include "MessageQueue.h"

#include <algorithm>
#include <chrono>

#include "Message.h"
#include "ReplySlot.h"

BMessageQueue::BMessageQueue() : fLocker("message queue"), fArrivals(0) {}

BMessageQueue::~BMessageQueue()
{
    // The queue owns what is still in it. Swapping the list out lets the messages be deleted
    // without holding the lock.
    std::deque<BMessage*> left;
    fLocker.Lock();
    left.swap(fMessages);
    fLocker.Unlock();
    for (BMessage* message : left)
        delete message;
}

void BMessageQueue::AddMessage(BMessage* message)
{
    if (message == nullptr)
        return;
    fLocker.Lock();
    fMessages.push_back(message);
    fLocker.Unlock();

    std::lock_guard<std::mutex> guard(fArrivalMutex);
    fArrivals++;
    fArrived.notify_all();
}

// Only unlinks the message; it is not deleted and no longer belongs to the queue. An unknown
// pointer is ignored.
void BMessageQueue::RemoveMessage(BMessage* message)
{
    BAutolock lock(fLocker);
    auto found = std::find(fMessages.begin(), fMessages.end(), message);
    if (found != fMessages.end())
        fMessages.erase(found);
}

BMessage* BMessageQueue::NextMessage()
{
    BAutolock lock(fLocker);
    if (fMessages.empty())
        return nullptr;
    BMessage* message = fMessages.front();
    fMessages.pop_front();
    return message;
}

int32 BMessageQueue::CountMessages() const
{
    BAutolock lock(fLocker);
    return (int32)fMessages.size();
}

bool BMessageQueue::IsEmpty() const
{
    return CountMessages() == 0;
}

BMessage* BMessageQueue::FindMessage(int32 index) const
{
    BAutolock lock(fLocker);
    if (index < 0 || (size_t)index >= fMessages.size())
        return nullptr;
    return fMessages[index];
}

BMessage* BMessageQueue::FindMessage(uint32 what, int32 index) const
{
    BAutolock lock(fLocker);
    if (index < 0)
        return nullptr;
    for (BMessage* message : fMessages) {
        // index counts down only on messages with this what, so index 1 returns the second match.
        if (message->what == what && index-- == 0)
            return message;
    }
    return nullptr;
}

bool BMessageQueue::Lock()
{
    return fLocker.Lock();
}

void BMessageQueue::Unlock()
{
    fLocker.Unlock();
}

bool BMessageQueue::IsLocked() const
{
    return fLocker.IsLocked();
}

uint64 BMessageQueue::Arrivals() const
{
    std::lock_guard<std::mutex> guard(fArrivalMutex);
    return fArrivals;
}

// Returns false if the timeout passes without an addition. A negative timeout counts as 0 and only
// checks.
bool BMessageQueue::WaitForArrival(uint64 seen, bigtime_t timeout)
{
    std::unique_lock<std::mutex> lock(fArrivalMutex);
    auto arrived = [&] { return fArrivals != seen; };
    if (timeout >= kEndlessTimeout) {
        fArrived.wait(lock, arrived);
        return true;
    }
    return fArrived.wait_for(lock, std::chrono::microseconds(max_c<bigtime_t>(timeout, 0)), arrived);
}
