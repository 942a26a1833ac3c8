// The folder list over a folder of plain files, with an identify function that
// names its pictures by their contents and counts how often it is asked.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <map>
#include <string>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>
#include <vector>

#include "FolderList.h"
#include "TempFolder.h"

namespace {

// Gives each test a fresh folder and a count of questions by leaf name. The function from Identify
// holds a pointer to the fixture, so a list using it must not outlive the test.
class FolderListTest : public ::testing::Test {
protected:
    // Files whose contents are "picture" are pictures.
    FolderList::IdentifyFunction Identify()
    {
        return [this](const std::string& path) {
            // Counted before the contents are read, so files that turn out to be no picture are
            // counted too. Adding 1 to rfind's result gives the leaf name, and the whole string if
            // there is no slash.
            fAsked[path.substr(path.rfind('/') + 1)]++;
            return fFolder.ReadFile(path.substr(path.rfind('/') + 1)) == "picture";
        };
    }

    void MakePictures(const std::vector<std::string>& names)
    {
        for (const std::string& name : names)
            fFolder.WriteFile(name, "picture");
    }

    // Steps n times and gives the leaf names reached.
    std::vector<std::string> Walk(FolderList& list, FolderList::Direction direction, int steps, bool wrap = true)
    {
        std::vector<std::string> reached;
        for (int i = 0; i < steps; i++) {
            std::string path;
            // A refused step ends the walk, so a result shorter than the steps asked for shows
            // where the list stopped.
            if (!list.Step(direction, wrap, &path))
                break;
            reached.push_back(path.substr(path.rfind('/') + 1));
        }
        return reached;
    }

    // Moves the folder's time on, as a change within the clock's resolution might not.
    void TouchFolder(int secondsAhead)
    {
        // Sets both access and modification time to now plus the given seconds. Within one test
        // each call needs a larger number than the one before, so that the folder's time differs
        // every time.
        struct timeval times[2];
        gettimeofday(&times[0], nullptr);
        times[0].tv_sec += secondsAhead;
        times[1] = times[0];
        utimes(fFolder.Path().c_str(), times);
    }

    test::TempFolder fFolder;
    std::map<std::string, int> fAsked;
};

TEST_F(FolderListTest, StepsInNaturalOrderAndWrapsBothWays)
{
    MakePictures({"img10.png", "img2.png", "IMG1.jpg", "b.gif"});
    fFolder.WriteFile("notes.txt", "words");
    FolderList list(fFolder.Path("img2.png"), Identify());

    // The order is b.gif, IMG1.jpg, img2.png, img10.png: numbers count by value and case is
    // ignored. notes.txt comes after img10.png and is passed over before the wrap to b.gif.
    EXPECT_EQ(Walk(list, FolderList::kNext, 5),
              (std::vector<std::string>{"img10.png", "b.gif", "IMG1.jpg", "img2.png", "img10.png"}));
    EXPECT_EQ(Walk(list, FolderList::kPrevious, 2), (std::vector<std::string>{"img2.png", "IMG1.jpg"}));
    EXPECT_EQ(list.CurrentPath(), fFolder.Path("IMG1.jpg"));
}

TEST_F(FolderListTest, WithoutWrappingStopsAtTheEnds)
{
    MakePictures({"a.png", "b.png", "c.png"});
    FolderList list(fFolder.Path("b.png"), Identify());
    // Three steps are asked for and one is made. The refused step leaves c.png current, at index 2
    // counted from 0.
    EXPECT_EQ(Walk(list, FolderList::kNext, 3, false), (std::vector<std::string>{"c.png"}));
    EXPECT_EQ(list.CurrentPath(), fFolder.Path("c.png"));
    EXPECT_EQ(list.IndexOfCurrent(), 2);
    EXPECT_EQ(Walk(list, FolderList::kPrevious, 5, false), (std::vector<std::string>{"b.png", "a.png"}));
    EXPECT_EQ(list.IndexOfCurrent(), 0);
    EXPECT_EQ(list.CountFiles(), 3);
}

TEST_F(FolderListTest, IdentifiesOnlyTheFilesSteppedTo)
{
    std::vector<std::string> names;
    for (int i = 0; i < 200; i++)
        names.push_back("p" + std::to_string(i) + ".png");
    MakePictures(names);
    FolderList list(fFolder.Path("p100.png"), Identify());
    list.StartListing();
    EXPECT_EQ(Walk(list, FolderList::kNext, 2), (std::vector<std::string>{"p101.png", "p102.png"}));
    // The second step back lands on p100.png, which is why the starting file appears in the counts
    // below; opening the list did not ask about it. The other 197 files must be missing from the
    // map altogether.
    EXPECT_EQ(Walk(list, FolderList::kPrevious, 2), (std::vector<std::string>{"p101.png", "p100.png"}));
    // p101 is asked once: the answer is kept while the file is unchanged.
    EXPECT_EQ(fAsked, (std::map<std::string, int>{{"p100.png", 1}, {"p101.png", 1}, {"p102.png", 1}}));
}

TEST_F(FolderListTest, PassesOverWhatIsNoPicture)
{
    MakePictures({"1.png", "5.png"});
    // Has a picture's name, so only asking about its contents rules it out. The hidden file below
    // is the reverse: its contents would pass.
    fFolder.WriteFile("2.png", "not a picture after all");
    fFolder.MakeFolder("3 folder");
    ASSERT_EQ(symlink("nowhere", fFolder.Path("4 dangling.png").c_str()), 0);
    ASSERT_EQ(mkfifo(fFolder.Path("4 fifo.png").c_str(), 0644), 0);
    fFolder.WriteFile(".hidden.png", "picture");
    FolderList list(fFolder.Path("1.png"), Identify());

    EXPECT_EQ(Walk(list, FolderList::kNext, 2), (std::vector<std::string>{"5.png", "1.png"}));
    // A pipe has to be ruled out before the question, as opening it to read would block for want
    // of a writer.
    EXPECT_EQ(fAsked.count("4 fifo.png"), 0u);
    EXPECT_EQ(fAsked.count(".hidden.png"), 0u);
}

TEST_F(FolderListTest, AloneOrEmptyThereIsNowhereToGo)
{
    MakePictures({"only.png"});
    fFolder.WriteFile("other.txt", "text");
    FolderList alone(fFolder.Path("only.png"), Identify());
    std::string path = "untouched";
    // Wrapping round to the current picture itself does not count as a step, and a refused step
    // leaves the caller's path unchanged.
    EXPECT_FALSE(alone.Step(FolderList::kNext, true, &path));
    EXPECT_FALSE(alone.Step(FolderList::kPrevious, true, &path));
    EXPECT_EQ(path, "untouched");

    // The folder does not exist, which gives an empty list and no error.
    FolderList gone(fFolder.Path("missing/x.png"), Identify());
    EXPECT_FALSE(gone.Step(FolderList::kNext, true, &path));
    EXPECT_EQ(gone.CountFiles(), 0);
}

TEST_F(FolderListTest, SeesFilesAddedAndRemovedWhileBrowsing)
{
    MakePictures({"a.png", "c.png", "e.png"});
    FolderList list(fFolder.Path("a.png"), Identify());
    list.StartListing();
    EXPECT_EQ(Walk(list, FolderList::kNext, 1), (std::vector<std::string>{"c.png"}));

    MakePictures({"d.png"});
    unlink(fFolder.Path("e.png").c_str());
    TouchFolder(5);
    // From c.png the walk meets the new d.png, finds e.png gone and wraps to a.png. Both steps
    // share one new reading, which makes two with the first.
    EXPECT_EQ(Walk(list, FolderList::kNext, 2), (std::vector<std::string>{"d.png", "a.png"}));
    EXPECT_EQ(list.CountReadings(), 2);

    // The current picture itself goes: its neighbours are still found by its name.
    unlink(fFolder.Path("a.png").c_str());
    TouchFolder(10);
    // a.png is gone but still marks the place to go on from, so the next name after it is c.png.
    EXPECT_EQ(Walk(list, FolderList::kNext, 1), (std::vector<std::string>{"c.png"}));
    unlink(fFolder.Path("c.png").c_str());
    TouchFolder(15);
    // Nothing comes before the removed c.png any more, so the step back wraps to the end, d.png.
    EXPECT_EQ(Walk(list, FolderList::kPrevious, 1), (std::vector<std::string>{"d.png"}));
    EXPECT_EQ(list.CountReadings(), 4);
}

// A file removed without the folder's time changing yet (the same clock tick) is
// still passed over: every file is looked at when stepping reaches it.
TEST_F(FolderListTest, RemovedFileIsPassedOverBeforeTheFolderIsReadAgain)
{
    MakePictures({"a.png", "b.png", "c.png"});
    FolderList list(fFolder.Path("a.png"), Identify());
    // Makes the list read the folder now, while b.png still exists; the removal below then goes
    // unseen by that reading.
    ASSERT_EQ(list.CountFiles(), 3);
    struct stat before;
    stat(fFolder.Path().c_str(), &before);
    unlink(fFolder.Path("b.png").c_str());
    // Puts back the times the folder had before the removal, so that it looks unchanged. The
    // single reading expected below shows that b.png was passed over by looking at the file
    // itself.
    struct timespec times[2] = {before.st_atim, before.st_mtim};
    utimensat(AT_FDCWD, fFolder.Path().c_str(), times, 0);

    EXPECT_EQ(Walk(list, FolderList::kNext, 1), (std::vector<std::string>{"c.png"}));
    EXPECT_EQ(list.CountReadings(), 1);
}

TEST_F(FolderListTest, ChangedFileIsAskedAgain)
{
    MakePictures({"a.png", "b.png"});
    fFolder.WriteFile("c.png", "text");
    FolderList list(fFolder.Path("a.png"), Identify());
    // Going back from a.png wraps to c.png first, which is refused as text, and then reaches
    // b.png.
    EXPECT_EQ(Walk(list, FolderList::kPrevious, 1), (std::vector<std::string>{"b.png"}));
    fFolder.WriteFile("c.png", "picture");
    // The refusal kept for c.png must be dropped once the file has changed, or this step would
    // pass it over and wrap to a.png.
    EXPECT_EQ(Walk(list, FolderList::kNext, 1), (std::vector<std::string>{"c.png"}));
}

TEST_F(FolderListTest, SlideshowEntryBecomesTheCurrentPicture)
{
    MakePictures({"1.png", "2.png", "3.png", "4.png"});
    FolderList list(fFolder.Path("1.png"), Identify());
    // Moves the current place without a step, so the next one starts from 3.png and not from the
    // file the list was opened with.
    list.SetCurrent(fFolder.Path("3.png"));
    EXPECT_EQ(list.IndexOfCurrent(), 2);
    EXPECT_EQ(Walk(list, FolderList::kNext, 1), (std::vector<std::string>{"4.png"}));
}

}  // namespace
