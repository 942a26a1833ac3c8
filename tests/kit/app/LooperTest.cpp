// BLooper: order, locking, folding queued messages, handlers and quitting.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "Handler.h"
#include "Looper.h"
#include "Message.h"
#include "MessageQueue.h"
#include "Messenger.h"
#include "OS.h"
#include "Waiting.h"

using test::Deadline;
using test::Event;

namespace {

// Records what it receives; tells its owner when it was deleted.
class RecordingLooper : public BLooper {
public:
    // The event is optional and not owned. With null, the looper is deleted without telling
    // anyone.
    explicit RecordingLooper(Event* deleted = nullptr, const char* name = "recorder") : BLooper(name), fDeleted(deleted)
    {
    }
    ~RecordingLooper() override
    {
        if (fDeleted != nullptr)
            fDeleted->Notify();
    }

    void MessageReceived(BMessage* message) override
    {
        {
            // The inner scope ends the guard before Notify and Quit. Quit leads to the deletion of
            // this looper and fMutex with it, so the mutex must not be held by then.
            std::lock_guard<std::mutex> guard(fMutex);
            fCodes.push_back(message->what);
            // Both halves matter: the lock must be held, and held by the looper's own thread
            // rather than by some other one.
            fLockedInDispatch.push_back(IsLocked() && LockingThread() == Thread());
            int32 sender, sequence;
            // Messages lacking either field, such as 'stop', are left out of the sequences but
            // still recorded in fCodes.
            if (message->FindInt32("sender", &sender) == B_OK && message->FindInt32("sequence", &sequence) == B_OK)
                fSequences[sender].push_back(sequence);
        }
        received.Notify();
        if (message->what == 'stop')
            Quit();
        BLooper::MessageReceived(message);
    }

    std::vector<uint32> Codes()
    {
        // Returns a copy made under the mutex, so the caller can look at it while the looper goes
        // on recording.
        std::lock_guard<std::mutex> guard(fMutex);
        return fCodes;
    }

    Event received;
    std::mutex fMutex;
    std::vector<uint32> fCodes;
    std::vector<bool> fLockedInDispatch;
    std::map<int32, std::vector<int32>> fSequences;

private:
    Event* fDeleted;
};

}  // namespace

TEST(LooperTest, MessagesFromSeveralThreadsArriveInEachSendersOrder)
{
    Deadline deadline("FIFO across threads");
    Event deleted;
    RecordingLooper* looper = new RecordingLooper(&deleted);
    ASSERT_GT(looper->Run(), 0);

    // 4 senders with 500 messages apiece make the 2000 notifications waited for below.
    const int kSenders = 4, kEach = 500;
    std::vector<std::thread> senders;
    // The senders run at the same time, so their messages interleave in no fixed way. The test
    // therefore compares the order within one sender and says nothing about the order between two.
    for (int s = 0; s < kSenders; s++) {
        senders.emplace_back([looper, s] {
            for (int i = 0; i < kEach; i++) {
                BMessage message('seq ');
                message.AddInt32("sender", s);
                message.AddInt32("sequence", i);
                looper->PostMessage(&message);
            }
        });
    }
    for (std::thread& sender : senders)
        sender.join();
    // Notify comes after the recording in MessageReceived, so at a count of 2000 all sequences are
    // complete.
    ASSERT_TRUE(looper->received.WaitFor(kSenders * kEach));

    // Holding the looper's lock keeps it from dispatching while its vectors are read directly.
    looper->Lock();
    for (int s = 0; s < kSenders; s++) {
        const std::vector<int32>& sequence = looper->fSequences[s];
        ASSERT_EQ(sequence.size(), (size_t)kEach);
        for (int i = 0; i < kEach; i++)
            ASSERT_EQ(sequence[i], i) << "sender " << s;
    }
    for (bool locked : looper->fLockedInDispatch)
        ASSERT_TRUE(locked) << "every dispatch holds the looper's lock on the looper's thread";
    looper->Unlock();
    looper->PostMessage('stop');
    // The looper's destructor notifies an event on this stack, so the test must not return before
    // that has happened.
    EXPECT_TRUE(deleted.WaitFor());
}

TEST(LooperTest, LockIsRecursiveAndKeepsOtherThreadsOut)
{
    Deadline deadline("recursive locking");
    // This looper is never run; its lock works without a thread behind it.
    BLooper* looper = new BLooper("locked");
    ASSERT_TRUE(looper->Lock());
    ASSERT_TRUE(looper->Lock());
    EXPECT_TRUE(looper->IsLocked());
    EXPECT_EQ(looper->CountLocks(), 2);
    EXPECT_EQ(looper->LockingThread(), find_thread(nullptr));

    // The attempt needs another thread, because the recursive lock would let this one straight in.
    // IsLocked answers for the calling thread, so it is false over there even while the lock is
    // held here.
    auto tryFromOtherThread = [looper](bigtime_t timeout) {
        status_t status = B_ERROR;
        bool lockedThere = true;
        std::thread other([&] {
            lockedThere = looper->IsLocked();
            status = looper->LockWithTimeout(timeout);
            // Unlock must match a successful lock; after a timeout there is nothing to give back.
            if (status == B_OK)
                looper->Unlock();
        });
        other.join();
        EXPECT_FALSE(lockedThere);
        return status;
    };
    // Timeouts are in microseconds: 20 ms is enough where failure is expected, while the last call
    // allows a full second because it should succeed.
    EXPECT_EQ(tryFromOtherThread(20000), B_TIMED_OUT);
    looper->Unlock();
    EXPECT_EQ(tryFromOtherThread(20000), B_TIMED_OUT) << "one Unlock of two still holds the lock";
    looper->Unlock();
    // Two Locks and two Unlocks bring the count from 2 back to 0, and only then can another thread
    // get in.
    EXPECT_EQ(tryFromOtherThread(1000000), B_OK);
    EXPECT_FALSE(looper->IsLocked());
    looper->Quit();
}

namespace {

// Holds its lock in a handler until released, then quits on its own thread.
class HoldingLooper : public BLooper {
public:
    explicit HoldingLooper(Event* deleted) : BLooper("holding"), fDeleted(deleted) {}
    ~HoldingLooper() override { fDeleted->Notify(); }

    void MessageReceived(BMessage* message) override
    {
        if (message->what != 'hold') {
            BLooper::MessageReceived(message);
            return;
        }
        // By now the dispatch holds the looper's lock, so a thread woken by this event knows that
        // its own Lock will have to wait.
        entered.Notify();
        release.WaitFor();
        // Quit is called with the dispatch's lock still held. The waiting threads must see their
        // Lock fail rather than slip in between the release and the deletion.
        Quit();
    }

    Event entered;
    Event release;

private:
    Event* fDeleted;
};

}  // namespace

TEST(LooperTest, LockingALooperThatIsDeletedMeanwhileFailsSafely)
{
    Deadline deadline("locking a looper that goes");
    Event deleted;
    HoldingLooper* looper = new HoldingLooper(&deleted);
    looper->Run();
    looper->PostMessage('hold');
    ASSERT_TRUE(looper->entered.WaitFor());

    // Threads that wait for the lock while the looper ends and deletes itself.
    std::atomic<int> locked{0};
    Event waiting;
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; i++) {
        waiters.emplace_back([&] {
            // The signal has to come before Lock, since a blocked thread can't report that it is
            // blocked. The snooze in the test covers the short gap between the two.
            waiting.Notify();
            if (looper->Lock()) {
                locked++;
                looper->Unlock();
            }
        });
    }
    ASSERT_TRUE(waiting.WaitFor(3));
    snooze(100000);  // into the wait for the lock
    looper->release.Notify();
    // The waiters use locked, waiting and looper by reference, so they must have ended before
    // these locals go.
    for (std::thread& waiter : waiters)
        waiter.join();
    EXPECT_TRUE(deleted.WaitFor());
    EXPECT_EQ(locked, 0) << "a looper that went while a thread waited for its lock was locked";
}

namespace {

// Folds every queued 'uprc' into the one it handles, as an image window does.
class FoldingLooper : public BLooper {
public:
    FoldingLooper() : BLooper("folding") {}

    void MessageReceived(BMessage* message) override
    {
        if (message->what == 'uprc') {
            // The message being handled has already left the queue, so the union starts with its
            // rectangle and then takes in the queued ones.
            BRect rect = message->FindRect("rect");
            // Index 0 is right on every turn, because the match found before has been removed.
            // Messages with other codes are stepped over and stay queued for their own dispatch.
            while (BMessage* queued = MessageQueue()->FindMessage('uprc', 0)) {
                // The rectangle must be read before the message is deleted two lines down.
                rect = rect | queued->FindRect("rect");
                // RemoveMessage unlinks the message without deleting it, so from here it belongs
                // to this handler.
                MessageQueue()->RemoveMessage(queued);
                delete queued;
            }
            handledRects.push_back(rect);
        } else {
            others.push_back(message->what);
        }
        // Counts dispatches, not folded messages: twenty updates and one other message that were
        // queued together make two notifications.
        received.Notify();
    }

    std::vector<BRect> handledRects;
    std::vector<uint32> others;
    Event received;
};

}  // namespace

TEST(LooperTest, HandlerFoldsExactlyTheMessagesStillQueued)
{
    Deadline deadline("folding queued messages");
    FoldingLooper* looper = new FoldingLooper;
    looper->Run();

    // Held locked, the looper cannot handle anything while the messages queue up.
    looper->Lock();
    for (int i = 0; i < 20; i++) {
        BMessage update('uprc');
        // Rectangles run from (0, 0, 5, 3) for i = 0 to (190, 19, 195, 22) for i = 19, so their
        // union is (0, 0, 195, 22).
        update.AddRect("rect", BRect(i * 10, i, i * 10 + 5, i + 3));
        looper->PostMessage(&update);
        // Lands between the tenth and the eleventh update, so the fold has to reach past a foreign
        // message and leave it in place.
        if (i == 9)
            looper->PostMessage('othr');
    }
    looper->Unlock();
    ASSERT_TRUE(looper->received.WaitFor(2));

    looper->Lock();
    ASSERT_EQ(looper->handledRects.size(), 1u) << "twenty queued updates are handled once";
    BRect all = looper->handledRects[0];
    EXPECT_EQ(all, BRect(0, 0, 195, 22));
    ASSERT_EQ(looper->others.size(), 1u);
    EXPECT_EQ(looper->others[0], (uint32)'othr');
    EXPECT_TRUE(looper->MessageQueue()->IsEmpty());
    looper->Unlock();

    // After the fold the looper goes on taking new updates one at a time.
    BMessage later('uprc');
    later.AddRect("rect", BRect(1, 1, 2, 2));
    looper->PostMessage(&later);
    // WaitFor takes the total since the start: two notifications from the first batch and one for
    // this update.
    ASSERT_TRUE(looper->received.WaitFor(3));
    looper->Lock();
    EXPECT_EQ(looper->handledRects.size(), 2u);
    // Quit is called with the lock held and lets go of it itself, so no Unlock follows.
    looper->Quit();
}

TEST(LooperTest, MessageQueueFindsByCodeAndIndex)
{
    BMessageQueue queue;
    // The queue holds these very pointers, not copies. Whatever is taken out again with
    // RemoveMessage or NextMessage is deleted by the test.
    BMessage* a = new BMessage('aaaa');
    BMessage* b1 = new BMessage('bbbb');
    BMessage* b2 = new BMessage('bbbb');
    queue.AddMessage(a);
    queue.AddMessage(b1);
    queue.AddMessage(b2);
    EXPECT_EQ(queue.CountMessages(), 3);
    // With a code, the index counts just the messages of that code: in aaaa, bbbb, bbbb, index 1
    // of 'bbbb' is b2, the third in the queue.
    EXPECT_EQ(queue.FindMessage('bbbb', 1), b2);
    EXPECT_EQ(queue.FindMessage('bbbb', 2), (BMessage*)nullptr);
    // The int32 cast selects the overload that counts positions over the whole queue, where 1 is
    // b1.
    EXPECT_EQ(queue.FindMessage((int32)1), b1);
    EXPECT_EQ(queue.FindMessage((int32)3), (BMessage*)nullptr);
    queue.RemoveMessage(b1);
    delete b1;
    // NextMessage removes what it returns. Getting a and then b2 shows that taking b1 from the
    // middle left the rest linked in order.
    EXPECT_EQ(queue.NextMessage(), a);
    delete a;
    EXPECT_EQ(queue.NextMessage(), b2);
    delete b2;
    EXPECT_TRUE(queue.IsEmpty());
    EXPECT_EQ(queue.NextMessage(), (BMessage*)nullptr);
}

namespace {

class DetachingLooper : public BLooper {
public:
    DetachingLooper() : BLooper("detaching") {}
    void MessageReceived(BMessage* message) override
    {
        EXPECT_EQ(CurrentMessage(), message);
        EXPECT_TRUE(message->WasDelivered());
        // Detaching hands the message to the caller, so the looper no longer deletes it after the
        // dispatch.
        if (message->what == 'keep')
            kept = DetachCurrentMessage();
        // Reading message->what is still valid after detaching, because kept is the same object
        // and nobody has deleted it.
        EXPECT_EQ(CurrentMessage(), message->what == 'keep' ? (BMessage*)nullptr : message);
        received.Notify();
    }
    BMessage* kept = nullptr;
    Event received;
};

}  // namespace

TEST(LooperTest, DetachedCurrentMessageOutlivesItsDispatch)
{
    Deadline deadline("detaching the current message");
    DetachingLooper* looper = new DetachingLooper;
    looper->Run();
    BMessage message('keep');
    message.AddString("payload", "still here");
    looper->PostMessage(&message);
    // Altering the original after the post would show in the looper's message if the two shared
    // their data.
    message.ReplaceString("payload", "changed after posting");
    looper->PostMessage('next');
    // Once the second message is being handled, the dispatch of 'keep' is over, so kept has really
    // outlived it.
    ASSERT_TRUE(looper->received.WaitFor(2));
    looper->Lock();
    ASSERT_NE(looper->kept, (BMessage*)nullptr);
    EXPECT_STREQ(looper->kept->FindString("payload"), "still here") << "posting copies the message";
    // The test deletes the message because detaching gave up the looper's ownership.
    delete looper->kept;
    // The lock is to be had only between dispatches, so there is no current message now.
    EXPECT_EQ(looper->CurrentMessage(), (BMessage*)nullptr);
    looper->Quit();
}

namespace {

class RefusingLooper : public RecordingLooper {
public:
    RefusingLooper(Event* deleted) : RecordingLooper(deleted, "refusing") {}
    bool QuitRequested() override
    {
        askedOnLoopThread = find_thread(nullptr) == Thread();
        return agree;
    }
    // Atomic because the test's thread sets it while the looper's thread reads it.
    std::atomic<bool> agree{false};
    std::atomic<bool> askedOnLoopThread{false};
};

}  // namespace

TEST(LooperTest, QuitRequestedDecidesAndAnswersAWaitingSender)
{
    Deadline deadline("quit requests");
    Event deleted;
    RefusingLooper* looper = new RefusingLooper(&deleted);
    looper->Run();
    BMessenger messenger(looper);

    BMessage reply;
    // Passing a reply makes SendMessage wait for the answer, so the checks below need no event.
    ASSERT_EQ(messenger.SendMessage(B_QUIT_REQUESTED, &reply), B_OK);
    EXPECT_EQ(reply.what, (uint32)B_REPLY);
    EXPECT_FALSE(reply.FindBool("result"));
    EXPECT_TRUE(looper->askedOnLoopThread);
    // After a refusal the looper lives on and the same messenger still reaches it.
    EXPECT_TRUE(messenger.IsValid());

    looper->agree = true;
    ASSERT_EQ(messenger.SendMessage(B_QUIT_REQUESTED, &reply), B_OK);
    EXPECT_TRUE(reply.FindBool("result"));
    // The answer may arrive before the looper is gone, so the messenger's validity is checked only
    // after its deletion.
    EXPECT_TRUE(deleted.WaitFor()) << "a looper that agrees is deleted by its thread";
    EXPECT_FALSE(messenger.IsValid());
}

namespace {

// Counts into the test's own variables, which outlive the looper.
class CountingLooper : public BLooper {
public:
    CountingLooper(std::atomic<int>* handled, std::atomic<int>* handledWhenDeleted)
        : BLooper("counting"), fHandled(handled), fHandledWhenDeleted(handledWhenDeleted)
    {
    }
    // Saves the count at the moment of deletion. The test starts this value at -1, which no count
    // can be, so a destructor that hasn't run is told apart from one that found 0 messages.
    ~CountingLooper() override { *fHandledWhenDeleted = fHandled->load(); }
    void MessageReceived(BMessage*) override { (*fHandled)++; }

private:
    std::atomic<int>* fHandled;
    std::atomic<int>* fHandledWhenDeleted;
};

}  // namespace

TEST(LooperTest, QuitFromAnotherThreadHandlesWhatIsQueuedThenDeletes)
{
    Deadline deadline("quit from outside");
    std::atomic<int> handled{0};
    std::atomic<int> handledWhenDeleted{-1};
    CountingLooper* looper = new CountingLooper(&handled, &handledWhenDeleted);
    // Locking before Run makes sure that all 50 messages are queued, and none handled, when Quit
    // is called.
    looper->Lock();  // nothing is handled until Quit lets go of the lock
    looper->Run();
    for (int i = 0; i < 50; i++)
        looper->PostMessage('work');
    looper->Quit();
    // Checked without waiting on an event, because Quit called from another thread must itself
    // block until the looper is deleted.
    EXPECT_EQ(handledWhenDeleted, 50) << "Quit returns once the looper, having handled its queue, is deleted";
}

TEST(LooperTest, LooperThatNeverRanQuitsAtOnce)
{
    Event deleted;
    RecordingLooper* looper = new RecordingLooper(&deleted);
    // Nothing will ever handle this message; Quit has to get rid of a looper whose queue isn't
    // empty.
    looper->PostMessage('wait');
    BMessenger messenger(looper);
    EXPECT_TRUE(messenger.IsValid());
    looper->Quit();
    // Count is read without a wait: with no looper thread to end, the deletion is done before Quit
    // returns.
    EXPECT_EQ(deleted.Count(), 1);
    EXPECT_FALSE(messenger.IsValid());
}

namespace {

// Keeps 'mine' for itself and gives the rest to BHandler, which passes it to the next handler,
// here the looper.
class NamedHandler : public BHandler {
public:
    explicit NamedHandler(const char* name) : BHandler(name) {}
    void MessageReceived(BMessage* message) override
    {
        if (message->what == 'mine') {
            received.Notify();
            return;
        }
        BHandler::MessageReceived(message);
    }
    Event received;
};

}  // namespace

TEST(LooperTest, HandlersTakeTheirMessagesAndPassOnTheRest)
{
    Deadline deadline("handlers");
    Event deleted;
    RecordingLooper* looper = new RecordingLooper(&deleted);
    NamedHandler* handler = new NamedHandler("handler");
    NamedHandler* stranger = new NamedHandler("stranger");
    looper->AddHandler(handler);
    EXPECT_EQ(handler->Looper(), looper);
    EXPECT_EQ(handler->NextHandler(), looper);
    EXPECT_EQ(looper->CountHandlers(), 2);
    // The looper is a handler in its own list at index 0, so the first one added gets index 1 and
    // the count is 2.
    EXPECT_EQ(looper->IndexOf(handler), 1);
    looper->Run();

    EXPECT_EQ(looper->PostMessage('mine', handler), B_OK);
    ASSERT_TRUE(handler->received.WaitFor());
    EXPECT_EQ(looper->PostMessage('pass', handler), B_OK);  // not its own: goes on to the looper
    ASSERT_TRUE(looper->received.WaitFor());
    // The stranger was never added to this looper, so the post itself fails and nothing is queued.
    EXPECT_EQ(looper->PostMessage('mine', stranger), B_MISMATCHED_VALUES);

    looper->Lock();
    looper->SetPreferredHandler(handler);
    looper->Unlock();
    BMessage forPreferred('mine');
    // A null handler stands for the preferred one, not for the looper.
    EXPECT_EQ(looper->PostMessage(&forPreferred, nullptr), B_OK);  // the preferred handler
    ASSERT_TRUE(handler->received.WaitFor(2));

    // Unknown to everyone: a waiting sender hears so.
    BMessage reply;
    EXPECT_EQ(BMessenger(stranger).IsValid(), false);
    // The message goes from the handler to the looper and on to the base class, which answers that
    // no one knew it.
    ASSERT_EQ(BMessenger(handler).SendMessage('unkn', &reply), B_OK);
    EXPECT_EQ(reply.what, (uint32)B_MESSAGE_NOT_UNDERSTOOD);
    // The looper has seen 'pass' and 'unkn'; neither 'mine' came this far, because the handler
    // consumed both.
    EXPECT_EQ(looper->Codes().size(), 2u);

    // A deleted handler leaves its looper; messages for it are dropped.
    looper->Lock();
    // Cleared before the handler is deleted, so the looper doesn't keep a dead handler as its
    // preferred one.
    looper->SetPreferredHandler(nullptr);
    // Made while the handler still exists, so that it later has a target whose looper is alive but
    // whose handler is gone.
    BMessenger toHandler(handler);
    // Done under the lock, as the looper can't be in the middle of a dispatch to this handler
    // then.
    delete handler;
    EXPECT_EQ(looper->CountHandlers(), 1);
    looper->Unlock();
    EXPECT_EQ(toHandler.SendMessage('mine'), B_BAD_HANDLER);
    // Belongs to no looper, so the test has to delete it.
    delete stranger;
    looper->PostMessage('stop');
    EXPECT_TRUE(deleted.WaitFor());
}

namespace {

// Intercepts every message, as a window does, and quits on its own terms.
class HookLooper : public BLooper {
public:
    explicit HookLooper(Event* deleted) : BLooper("hooks"), fDeleted(deleted) {}
    ~HookLooper() override { fDeleted->Notify(); }

    void DispatchMessage(BMessage* message, BHandler* handler) override
    {
        // Counted before any branch, so the quit request is included even though it never reaches
        // the base class.
        dispatched++;
        if (message->what == B_QUIT_REQUESTED) {
            Quit();  // handled here, without a reply
            return;
        }
        BLooper::DispatchMessage(message, handler);
    }
    void DispatchFinished() override
    {
        finished++;
        // Works as a running AND: one call without the lock turns it false for good.
        finishedLocked = finishedLocked && IsLocked();
    }
    void MessageReceived(BMessage* message) override
    {
        if (message->what != 'poll')
            return;
        // The queue is empty here because the test sends nothing more until polled is notified, so
        // the call must give up after 20 ms.
        nothingYet = NextLooperMessage(20000) == nullptr;
        // The looper's thread is busy in this handler, so 'late' stays queued until the next line
        // fetches it.
        PostMessage('late');
        BMessage* late = NextLooperMessage(B_INFINITE_TIMEOUT);
        lateArrived = late != nullptr && late->what == 'late';
        // The nested dispatch comes back into MessageReceived with 'late', which returns at the
        // first check and so doesn't poll again.
        DispatchLooperMessage(late);  // nested: counted as a dispatch of its own
        polled.Notify();
    }

    std::atomic<int> dispatched{0};
    std::atomic<int> finished{0};
    std::atomic<bool> finishedLocked{true};
    std::atomic<bool> nothingYet{false};
    std::atomic<bool> lateArrived{false};
    Event polled;

private:
    Event* fDeleted;
};

}  // namespace

TEST(LooperTest, SubclassHooksSeeEveryMessageAndAQuitTheyHandleIsAnswered)
{
    Deadline deadline("looper hooks");
    Event deleted;
    HookLooper* looper = new HookLooper(&deleted);
    looper->Run();
    looper->PostMessage('poll');
    ASSERT_TRUE(looper->polled.WaitFor());
    EXPECT_TRUE(looper->nothingYet) << "waiting inside a handler times out when nothing comes";
    EXPECT_TRUE(looper->lateArrived);

    BMessage reply;
    // Acts as a barrier: its answer can't come before the dispatch of 'poll' has ended. The
    // handler ignores 'sync', yet the waiting sender still gets B_OK.
    ASSERT_EQ(BMessenger(looper).SendMessage('sync', &reply), B_OK);
    ASSERT_TRUE(looper->Lock());  // had only once the last dispatch has finished
    // 'poll', the nested 'late' and 'sync' make 3. The nested one finishes first, inside the
    // dispatch of 'poll'.
    EXPECT_EQ(looper->dispatched, 3);
    EXPECT_EQ(looper->finished, 3) << "after each message, the nested one too";
    EXPECT_TRUE(looper->finishedLocked);
    looper->Unlock();

    // DispatchMessage calls Quit and sends no reply of its own, so the answer checked below has to
    // come from the looper's quitting.
    ASSERT_EQ(BMessenger(looper).SendMessage(B_QUIT_REQUESTED, &reply), B_OK);
    EXPECT_EQ(reply.what, (uint32)B_REPLY);
    EXPECT_TRUE(reply.FindBool("result")) << "the sender learns that the looper quits";
    ASSERT_TRUE(deleted.WaitFor());
}
