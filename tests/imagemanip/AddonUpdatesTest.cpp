// The changed rows a manipulator reports while it works: a looper stands in for the
// image window and collects the 'uprc' messages the accessor's invoker posts.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "AddonTestSupport.h"
#include "ImportImageManip.h"
#include "Invoker.h"
#include "Looper.h"
#include "Message.h"

namespace {

const uint32 kUpdate = 'uprc';
const uint32 kAllPosted = 'done';
// A lost message makes a test fail after this time instead of hanging.
const auto kDeadline = std::chrono::seconds(20);

// Messages arrive on the looper's own thread while the test reads from another, so every field is
// used only under fLock.
class UpdateCollector : public BLooper {
public:
    UpdateCollector() : BLooper("update collector") {}

    void MessageReceived(BMessage* message) override
    {
        std::lock_guard<std::mutex> hold(fLock);
        if (message->what == kUpdate) {
            BRect rect;
            if (message->FindRect("rect", &rect) == B_OK)
                fRects.push_back(rect);
            else
                fWithoutRect++;
            // FindInt32 returns 0 when the field is missing, so a message that lost its tag still
            // leaves an entry, and one that differs from 42.
            fTags.push_back(message->FindInt32("tag"));
        } else if (message->what == kAllPosted) {
            fDone = true;
            fChanged.notify_all();
        } else {
            BLooper::MessageReceived(message);
        }
    }

    // Everything posted before this call has been received; false after the deadline.
    bool WaitForAll()
    {
        {
            // The flag is cleared before the message is posted; cleared afterwards, it could wipe
            // out an answer that had already come and the wait would run to the deadline.
            std::lock_guard<std::mutex> hold(fLock);
            fDone = false;
        }
        // A looper handles its messages in the order they were posted, so once this one is handled
        // all earlier updates have been stored.
        PostMessage(kAllPosted);
        std::unique_lock<std::mutex> hold(fLock);
        // The condition is tested before sleeping as well, so an answer that came before the wait
        // began is not missed.
        return fChanged.wait_for(hold, kDeadline, [this] { return fDone; });
    }

    // The caller gets a copy, which stays as it is while further updates come in.
    std::vector<BRect> Rects()
    {
        std::lock_guard<std::mutex> hold(fLock);
        return fRects;
    }
    std::vector<int32> Tags()
    {
        std::lock_guard<std::mutex> hold(fLock);
        return fTags;
    }
    int32 WithoutRect()
    {
        std::lock_guard<std::mutex> hold(fLock);
        return fWithoutRect;
    }

private:
    std::mutex fLock;
    std::condition_variable fChanged;
    std::vector<BRect> fRects;
    std::vector<int32> fTags;
    int32 fWithoutRect = 0;
    bool fDone = false;
};

// Runs the manipulator with an update invoker aimed at a collector, as the image
// window's manipulate worker does, and gives the rectangles reported.
class ManipulatorUpdates : public ::testing::Test {
protected:
    void SetUp() override
    {
        fCollector = new UpdateCollector;
        fCollector->Run();
    }
    void TearDown() override
    {
        // Quit must be called with the looper locked and deletes the object itself, so there is no
        // delete here.
        if (fCollector->Lock())
            fCollector->Quit();
    }

    std::vector<BRect> Run(const std::string& name, BBitmap* picture)
    {
        // The invoker takes over this message and deletes it. The tag has nothing to do with the
        // rectangles; it shows that the invoker's own fields arrive with each report.
        BMessage* update = new BMessage(kUpdate);
        update->AddInt32("tag", 42);
        BInvoker invoker(update, fCollector);
        AccessorPtr accessor = MakeAccessor(picture);
        accessor->SetUpdateInvoker(0, &invoker);
        EXPECT_EQ(Image_Manipulate(AddonNamed(name), accessor.get(), nullptr, false), B_OK) << name;
        // The accessor is released while the invoker it was given still exists.
        accessor.reset();
        EXPECT_TRUE(fCollector->WaitForAll()) << "updates did not arrive in time";
        // These are all rectangles since SetUp, not just this run's, so a test that calls Run more
        // than once has to drop the earlier ones.
        return fCollector->Rects();
    }

    UpdateCollector* fCollector;
};

const char* const kManipulators[] = {"Invert",        "Greyscale",   "Flip Horizontal",
                                     "Flip Vertical", "Rotate 180°", "Brightness & Contrast",
                                     "Blur",          "Sharpen"};

bool Covered(const std::vector<BRect>& rects, int32 x, int32 y)
{
    for (const BRect& rect : rects) {
        if (rect.Contains(BPoint(x, y)))
            return true;
    }
    return false;
}

// A picture of several bands: every manipulator announces more than one part, each
// inside the picture, and every pixel it changed lies in a part it announced.
TEST_F(ManipulatorUpdates, EveryChangedPixelIsAnnouncedBandByBand)
{
    const int32 width = 300, height = 2000;  // about 2.4 MB of pixels
    for (const char* name : kManipulators) {
        SCOPED_TRACE(name);
        auto picture = MakeRandomPicture(width, height, B_RGB32, 7);
        const std::vector<uint32> before = PixelsOf(picture.get());
        // The collector goes on collecting from one manipulator to the next. This count marks
        // where the new run's rectangles begin, so that old ones cannot cover for parts it failed
        // to report.
        const size_t already = fCollector->Rects().size();
        std::vector<BRect> rects = Run(name, picture.get());
        rects.erase(rects.begin(), rects.begin() + already);
        const std::vector<uint32> after = PixelsOf(picture.get());

        EXPECT_GE(rects.size(), 2u) << "reported in bands as it goes, not once at the end";
        for (const BRect& rect : rects)
            EXPECT_TRUE(BRect(0, 0, width - 1, height - 1).Contains(rect) && rect.IsValid());
        int32 missed = 0;
        for (int32 y = 0; y < height; y++) {
            for (int32 x = 0; x < width; x++) {
                // Pixels that happen to keep their value need no report, and a report may cover
                // more than what changed.
                if (before[y * width + x] != after[y * width + x] && !Covered(rects, x, y))
                    missed++;
            }
        }
        EXPECT_EQ(missed, 0) << "changed pixels outside every reported rectangle";
    }
}

TEST_F(ManipulatorUpdates, BandsComeFromTheTopDownAndCarryTheInvokersMessage)
{
    auto picture = MakeRandomPicture(256, 3000, B_RGBA32, 3);
    const std::vector<BRect> rects = Run("Invert", picture.get());
    ASSERT_GE(rects.size(), 2u);
    // The bands must join without gap or overlap. Edges are inclusive, so 3000 rows end at 2999
    // and each band starts one row below the last row of the band before.
    EXPECT_EQ(rects.front().top, 0);
    EXPECT_EQ(rects.back().bottom, 2999);
    for (size_t i = 1; i < rects.size(); i++)
        EXPECT_EQ(rects[i].top, rects[i - 1].bottom + 1) << "band " << i;
    for (int32 tag : fCollector->Tags())
        EXPECT_EQ(tag, 42);
    EXPECT_EQ(fCollector->WithoutRect(), 0);
}

TEST_F(ManipulatorUpdates, RectanglesAreInTheBitmapsOwnCoordinates)
{
    BBitmap picture(BRect(10, 20, 12, 21), B_RGB32);
    const std::vector<BRect> rects = Run("Flip Vertical", &picture);
    ASSERT_FALSE(rects.empty());
    // The union starts from a real rectangle, since an empty starting one could affect the result.
    BRect all = rects.front();
    for (const BRect& rect : rects)
        all = all | rect;
    EXPECT_EQ(all, BRect(10, 20, 12, 21));
}

TEST_F(ManipulatorUpdates, NoInvokerMeansNoReports)
{
    auto picture = MakeRandomPicture(8, 8, B_RGB32, 1);
    AccessorPtr accessor = MakeAccessor(picture.get());
    EXPECT_EQ(Image_Manipulate(AddonNamed("Invert"), accessor.get(), nullptr, false), B_OK);
    // Waiting first gives a report that should not exist the time to arrive; without it the list
    // could be empty just because it was read too early.
    EXPECT_TRUE(fCollector->WaitForAll());
    EXPECT_TRUE(fCollector->Rects().empty());
}

}  // namespace
