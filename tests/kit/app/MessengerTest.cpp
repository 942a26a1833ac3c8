// BMessenger and BInvoker: replies, timeouts, and targets that have gone.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "Handler.h"
#include "Invoker.h"
#include "Looper.h"
#include "Message.h"
#include "Messenger.h"
#include "OS.h"
#include "Waiting.h"

using test::Deadline;
using test::Event;

namespace {

// Answers 'ping' with 'pong' carrying the ping's "n" + 1; ignores 'mute'; takes
// replies into `replies`; holds 'hold' until `release` is set.
class Responder : public BLooper {
public:
    // `deleted` may be null; when given, the destructor notifies it, so that Event must outlive
    // the looper.
    explicit Responder(Event* deleted = nullptr) : BLooper("responder"), fDeleted(deleted) {}
    ~Responder() override
    {
        if (fDeleted != nullptr)
            fDeleted->Notify();
    }

    void MessageReceived(BMessage* message) override
    {
        switch (message->what) {
            case 'ping': {
                BMessage pong('pong');
                pong.AddInt32("n", message->FindInt32("n") + 1);
                // The first SendReply takes the one answer this message allows, so the 'late'
                // reply after it is expected to come back as B_DUPLICATE_REPLY.
                lastReplyStatus = message->SendReply(&pong);
                // This status is stored after the first reply has gone out, so a sender woken by
                // 'pong' may run before it is set. A test has to see a later message handled by
                // this looper before it reads the value.
                secondReplyStatus = message->SendReply('late');
                break;
            }
            case 'mute':
                break;
            case 'hold':
                holding.Notify();
                // Polling here keeps the looper's thread inside its handler, so nothing else is
                // dispatched and the reply stays unsent until the test sets `release`.
                while (!release)
                    snooze(1000);
                // The status is stored before `replied` is notified, so a test that has waited for
                // `replied` reads the result of this reply and not the initial B_ERROR.
                lastReplyStatus = message->SendReply('done');
                replied.Notify();
                break;
            case 'pong':
                isReply = message->IsReply();
                // Previous() can be null, in which case previousWhat keeps its old value. Both
                // fields are written before `replies` is notified, so a waiting test sees them
                // complete.
                if (message->Previous() != nullptr)
                    previousWhat = message->Previous()->what;
                replies.Notify();
                break;
            default:
                BLooper::MessageReceived(message);
        }
    }

    // The looper's thread writes these and the test's thread reads them, hence the atomics. They
    // start as B_ERROR, which no test expects, so a handler that never ran can't pass for a
    // success.
    std::atomic<status_t> lastReplyStatus{B_ERROR};
    std::atomic<status_t> secondReplyStatus{B_ERROR};
    std::atomic<bool> release{false};
    std::atomic<bool> isReply{false};
    std::atomic<uint32> previousWhat{0};
    Event holding, replied, replies;

private:
    Event* fDeleted;
};

}  // namespace

TEST(MessengerTest, SynchronousSendWaitsForTheReply)
{
    Deadline deadline("synchronous send");
    Responder* responder = new Responder;
    responder->Run();
    BMessenger messenger(responder);
    ASSERT_TRUE(messenger.IsValid());

    BMessage ping('ping');
    // The handler adds one to "n": 41 goes out and 42 comes back, which shows that the reply was
    // built from this ping.
    ping.AddInt32("n", 41);
    BMessage reply;
    ASSERT_EQ(messenger.SendMessage(&ping, &reply), B_OK);
    EXPECT_EQ(reply.what, (uint32)'pong');
    EXPECT_EQ(reply.FindInt32("n"), 42);
    EXPECT_TRUE(reply.IsReply());
    ASSERT_NE(reply.Previous(), (const BMessage*)nullptr);
    EXPECT_EQ(reply.Previous()->what, (uint32)'ping');

    // A message handled without a reply answers B_NO_REPLY once it is done with.
    ASSERT_EQ(messenger.SendMessage('mute', &reply), B_OK);
    EXPECT_EQ(reply.what, (uint32)B_NO_REPLY);
    // The 'ping' handler has finished by now.
    EXPECT_EQ(responder->lastReplyStatus, B_OK);
    EXPECT_EQ(responder->secondReplyStatus, B_DUPLICATE_REPLY);
    responder->PostMessage(B_QUIT_REQUESTED);
}

TEST(MessengerTest, ReplyTimeoutGivesUpAndTheLateReplyGoesNowhere)
{
    Deadline deadline("reply timeout");
    Event deleted;
    Responder* responder = new Responder(&deleted);
    responder->Run();
    BMessenger messenger(responder);

    BMessage hold('hold');
    BMessage reply('none');
    // The delivery may take for ever, but the wait for the reply ends after 50000 microseconds, or
    // 50 ms. `reply` starts as 'none' so that the next check can tell whether a timed out send
    // left it untouched.
    EXPECT_EQ(messenger.SendMessage(&hold, &reply, B_INFINITE_TIMEOUT, 50000), B_TIMED_OUT);
    EXPECT_EQ(reply.what, (uint32)'none');
    // `release` is set only after SendMessage has returned, so the reply is late by construction
    // and not by luck of timing.
    ASSERT_TRUE(responder->holding.WaitFor());
    responder->release = true;
    ASSERT_TRUE(responder->replied.WaitFor());
    EXPECT_EQ(responder->lastReplyStatus, B_BAD_PORT_ID) << "the sender stopped waiting";
    responder->PostMessage(B_QUIT_REQUESTED);
    // `deleted` lives on this stack and the looper's destructor notifies it, so the test must not
    // return before that has happened.
    EXPECT_TRUE(deleted.WaitFor());
}

TEST(MessengerTest, AsynchronousReplyReachesTheReplyHandler)
{
    Deadline deadline("asynchronous reply");
    Responder* responder = new Responder;
    Responder* asker = new Responder;
    responder->Run();
    asker->Run();
    BMessage ping('ping');
    ping.AddInt32("n", 1);
    // Here the second argument is a handler and not a reply message: the call returns without the
    // answer, and 'pong' is dispatched later on the asker's own thread.
    ASSERT_EQ(BMessenger(responder).SendMessage(&ping, asker), B_OK);
    ASSERT_TRUE(asker->replies.WaitFor());
    EXPECT_TRUE(asker->isReply);
    EXPECT_EQ(asker->previousWhat, (uint32)'ping');
    responder->PostMessage(B_QUIT_REQUESTED);
    asker->PostMessage(B_QUIT_REQUESTED);
}

namespace {

// Sends a synchronous message to itself from inside its own handler. The only thread that could
// handle 'echo' is the one waiting for its answer.
class SelfSender : public BLooper {
public:
    SelfSender() : BLooper("self sender") {}
    void MessageReceived(BMessage* message) override
    {
        if (message->what == 'self') {
            BMessage reply;
            status = BMessenger(this).SendMessage('echo', &reply);
            done.Notify();
        }
    }
    // Starts as B_OK, so the expected B_MESSAGE_TO_SELF can only come from the send itself.
    std::atomic<status_t> status{B_OK};
    Event done;
};

}  // namespace

TEST(MessengerTest, SynchronousSendToOwnLooperFailsInsteadOfHanging)
{
    Deadline deadline("send to self");
    SelfSender* looper = new SelfSender;
    looper->Run();
    looper->PostMessage('self');
    ASSERT_TRUE(looper->done.WaitFor());
    EXPECT_EQ(looper->status, B_MESSAGE_TO_SELF);
    looper->PostMessage(B_QUIT_REQUESTED);
}

TEST(MessengerTest, MessengersAndInvokersToAGoneLooperFailHarmlessly)
{
    Deadline deadline("gone targets");
    Event deleted;
    Responder* responder = new Responder(&deleted);
    responder->Run();
    BMessenger messenger(responder);
    BInvoker invoker(new BMessage('ping'), responder);
    // Invoking once while the looper lives shows that the invoker was set up properly, so its
    // later failure comes from the looper's end.
    EXPECT_EQ(invoker.Invoke(), B_OK);

    responder->PostMessage(B_QUIT_REQUESTED);
    // Posting the quit request only queues it. The checks below need the looper to be gone, which
    // its destructor reports.
    ASSERT_TRUE(deleted.WaitFor());

    BMessage reply;
    EXPECT_FALSE(messenger.IsValid());
    EXPECT_EQ(messenger.SendMessage('ping'), B_BAD_PORT_ID);
    EXPECT_EQ(messenger.SendMessage('ping', &reply), B_BAD_PORT_ID);
    EXPECT_FALSE(messenger.LockTarget());
    // A value that is neither null nor a real looper, and is never dereferenced: the check below
    // passes only if Target() writes null through the pointer.
    BLooper* looper = (BLooper*)0x1;
    EXPECT_EQ(messenger.Target(&looper), (BHandler*)nullptr);
    EXPECT_EQ(looper, (BLooper*)nullptr);
    EXPECT_EQ(invoker.Invoke(), B_BAD_PORT_ID);
    EXPECT_EQ(BMessenger().SendMessage('ping'), B_BAD_PORT_ID);
}

namespace {

class BlockingLooper : public BLooper {
public:
    explicit BlockingLooper(Event* deleted) : BLooper("blocking"), fDeleted(deleted) {}
    ~BlockingLooper() override { fDeleted->Notify(); }
    void MessageReceived(BMessage* message) override
    {
        if (message->what == 'quit') {
            inside.Notify();
            while (!go)
                snooze(1000);
            // Quitting from within the handler deletes this looper, members included, so nothing
            // here may touch the object afterwards.
            Quit();
        }
    }
    Event inside;
    std::atomic<bool> go{false};

private:
    Event* fDeleted;
};

}  // namespace

TEST(MessengerTest, LockTargetFailsWhenTheLooperGoesWhileWaiting)
{
    Deadline deadline("lock while the target goes");
    Event deleted;
    BlockingLooper* looper = new BlockingLooper(&deleted);
    looper->Run();
    BMessenger messenger(looper);
    looper->PostMessage('quit');
    ASSERT_TRUE(looper->inside.WaitFor());

    // -1 stands for no result yet, so 0 proves that LockTarget() returned and said false.
    std::atomic<int> result{-1};
    std::thread waiter([&] {
        bool locked = messenger.LockTarget();  // the looper is locked by its dispatch
        result = locked ? 1 : 0;
    });
    // Gives the waiter 20 ms to block in LockTarget(). If it starts later than that, it may find
    // the looper already gone, and the expected result is still 0.
    snooze(20000);
    // The last use of `looper`: once `go` is set, it may be deleted at any moment.
    looper->go = true;
    waiter.join();
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(deleted.WaitFor());
}

TEST(MessengerTest, MessengerToALooperAloneGoesToItsPreferredHandler)
{
    Deadline deadline("preferred handler");
    Responder* looper = new Responder;
    struct Preferred : public BHandler {
        void MessageReceived(BMessage* message) override
        {
            if (message->what == 'pref')
                received.Notify();
        }
        Event received;
    } preferred;
    looper->AddHandler(&preferred);
    looper->SetPreferredHandler(&preferred);
    looper->Run();

    status_t status;
    // With a null handler and a looper, the messenger aims at whatever handler the looper prefers.
    // Responder has no case for 'pref', so only the preferred handler can signal its arrival.
    BMessenger toPreferred(nullptr, looper, &status);
    EXPECT_EQ(status, B_OK);
    EXPECT_EQ(toPreferred.SendMessage('pref'), B_OK);
    ASSERT_TRUE(preferred.received.WaitFor());

    BHandler loose;
    // `loose` was never added to a looper, so there is no message queue to reach it through.
    BMessenger bad(&loose, nullptr, &status);
    EXPECT_EQ(status, B_BAD_HANDLER);
    Responder* other = new Responder;
    // `preferred` belongs to `looper`, so naming `other` as its looper contradicts that.
    BMessenger mismatched(&preferred, other, &status);
    EXPECT_EQ(status, B_MISMATCHED_VALUES);
    // `other` never ran, so no loop would handle a posted quit request; it is ended directly.
    other->Quit();

    ASSERT_TRUE(looper->Lock());
    // `preferred` is on the stack, while a looper deletes the handlers it still has when it goes.
    // It must be taken out first, under the looper's lock.
    looper->RemoveHandler(&preferred);
    looper->Quit();
}

namespace {

class InvokeTarget : public BLooper {
public:
    InvokeTarget() : BLooper("invoke target") {}
    void MessageReceived(BMessage* message) override
    {
        std::lock_guard<std::mutex> guard(mutex);
        codes.push_back(message->what);
        // A message without a label adds an empty string, which keeps `labels` and `codes` the
        // same length and in step.
        labels.push_back(message->FindString("label") ? message->FindString("label") : "");
        received.Notify();
    }
    std::mutex mutex;
    std::vector<uint32> codes;
    std::vector<std::string> labels;
    Event received;
};

}  // namespace

TEST(MessengerTest, InvokerPostsCopiesOfItsMessageOrTheOneGiven)
{
    Deadline deadline("invoker");
    InvokeTarget* target = new InvokeTarget;
    target->Run();

    BInvoker invoker;
    // The order of these steps matters: with neither message nor target the missing message is
    // reported, and only once a message is set does the missing target show.
    EXPECT_EQ(invoker.Invoke(), B_BAD_VALUE) << "no message";
    BMessage* templateMessage = new BMessage('uprc');
    templateMessage->AddString("label", "template");
    invoker.SetMessage(templateMessage);
    EXPECT_EQ(invoker.Command(), (uint32)'uprc');
    EXPECT_EQ(invoker.Invoke(), B_BAD_PORT_ID) << "no target";
    ASSERT_EQ(invoker.SetTarget(target), B_OK);
    EXPECT_EQ(invoker.Messenger(), BMessenger(target));

    EXPECT_EQ(invoker.Invoke(), B_OK);
    // Changes the invoker's own message after the first post. That post must still arrive as
    // "template", which shows that it carried a copy.
    invoker.Message()->ReplaceString("label", "changed");
    // `own` copies the already changed message, so it carries the label "changed" under its new
    // code 'bmcr'.
    BMessage own(*invoker.Message());
    own.what = 'bmcr';
    own.AddPointer("bitmap", &own);
    EXPECT_EQ(invoker.Invoke(&own), B_OK);
    // Null means the invoker's own message, hence 'uprc' again. The kind given holds for this call
    // only, and InvokeKind() is back at B_CONTROL_INVOKED afterwards.
    EXPECT_EQ(invoker.InvokeNotify(nullptr, B_CONTROL_MODIFIED), B_OK);
    EXPECT_EQ(invoker.InvokeKind(), (uint32)B_CONTROL_INVOKED);
    invoker.SetMessage(new BMessage('next'));  // deletes the template

    // Three invocations succeeded, so three arrivals are awaited before the vectors are compared;
    // the two failed ones posted nothing.
    ASSERT_TRUE(target->received.WaitFor(3));
    {
        std::lock_guard<std::mutex> guard(target->mutex);
        EXPECT_EQ(target->codes, (std::vector<uint32>{'uprc', 'bmcr', 'uprc'}));
        EXPECT_EQ(target->labels, (std::vector<std::string>{"template", "changed", "changed"}));
    }
    target->PostMessage(B_QUIT_REQUESTED);
}
