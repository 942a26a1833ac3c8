// The shared roster: made once even when many threads ask at the same time, found
// through TRANSLATORS or beside the executable, and made anew after it is deleted.
// It is process-wide, so these tests have an executable of their own.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <thread>
#include <vector>

#include "TranslatorRoster.h"

namespace {

int32 translator_count(BTranslatorRoster* roster)
{
    translator_id* ids;
    int32 count = -1;
    roster->GetAllTranslators(&ids, &count);
    delete[] ids;
    return count;
}

TEST(DefaultRoster, ManyThreadsGetTheOneRoster)
{
    unsetenv("TRANSLATORS");
    std::vector<BTranslatorRoster*> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); i++)
        threads.emplace_back([&seen, i] { seen[i] = BTranslatorRoster::Default(); });
    for (std::thread& thread : threads)
        thread.join();
    for (BTranslatorRoster* roster : seen)
        EXPECT_EQ(roster, seen[0]);
    // The test executable lives in tests/ of the build: translators/ is its sibling.
    EXPECT_EQ(translator_count(seen[0]), 12);
    delete seen[0];
}

TEST(DefaultRoster, TheEnvironmentNamesTheFolders)
{
    std::string build = VISTREL_BUILD_DIR;
    setenv("TRANSLATORS", ("/nonexistent:" + build + "/translators").c_str(), 1);
    BTranslatorRoster* roster = BTranslatorRoster::Default();
    EXPECT_EQ(translator_count(roster), 12);
    delete roster;

    setenv("TRANSLATORS", "/nonexistent", 1);
    roster = BTranslatorRoster::Default();
    EXPECT_EQ(translator_count(roster), 0);
    delete roster;
    unsetenv("TRANSLATORS");
}

}  // namespace
