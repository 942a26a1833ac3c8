#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "OS.h"

namespace {

std::atomic<int> sRuns {0};

int32 CountAndReturn(void* data)
{
    sRuns++;
    return *static_cast<int32*>(data);
}

int32 WaitForever(void*)
{
    snooze(200000);
    return 0;
}

int32 ExitEarly(void*)
{
    exit_thread(7);
    return 99;
}

std::string SystemName(thread_id id)
{
    char path[64];
    std::snprintf(path, sizeof(path), "/proc/self/task/%d/comm", (int)id);
    std::ifstream file(path);
    std::string name;
    std::getline(file, name);
    return name;
}

}  // namespace

TEST(Thread, WaitsForResumeAndGivesItsValue)
{
    sRuns = 0;
    int32 value = 1234;
    thread_id id = spawn_thread(CountAndReturn, "LoadBitmap", B_NORMAL_PRIORITY, &value);
    ASSERT_GT(id, 0);
    snooze(20000);
    EXPECT_EQ(sRuns.load(), 0);
    EXPECT_EQ(resume_thread(id), B_OK);
    status_t result = 0;
    EXPECT_EQ(wait_for_thread(id, &result), B_OK);
    EXPECT_EQ(result, 1234);
    EXPECT_EQ(sRuns.load(), 1);
}

TEST(Thread, NameIsVisibleToTheSystemAndFindable)
{
    thread_id id = spawn_thread(WaitForever, "ImageConvert", B_NORMAL_PRIORITY, NULL);
    ASSERT_GT(id, 0);
    resume_thread(id);
    EXPECT_EQ(SystemName(id), "ImageConvert");
    EXPECT_EQ(find_thread("ImageConvert"), id);
    thread_info info;
    ASSERT_EQ(get_thread_info(id, &info), B_OK);
    EXPECT_STREQ(info.name, "ImageConvert");
    EXPECT_EQ(info.team, current_team());
    wait_for_thread(id, NULL);
    EXPECT_EQ(find_thread("ImageConvert"), B_NAME_NOT_FOUND);
}

TEST(Thread, InfoWorksForThreadsTheKitDidNotMake)
{
    thread_id self = find_thread(NULL);
    thread_info info;
    ASSERT_EQ(get_thread_info(self, &info), B_OK);
    EXPECT_EQ(info.thread, self);
    EXPECT_EQ(info.team, current_team());

    thread_id other = -1;
    std::thread plain([&] { other = find_thread(NULL); });
    plain.join();
    EXPECT_NE(other, self);
}

TEST(Thread, ExitThreadSetsTheValue)
{
    thread_id id = spawn_thread(ExitEarly, "exiter", B_LOW_PRIORITY, NULL);
    resume_thread(id);
    status_t result = 0;
    EXPECT_EQ(wait_for_thread(id, &result), B_OK);
    EXPECT_EQ(result, 7);
}

TEST(Thread, UnknownIdsFail)
{
    EXPECT_EQ(resume_thread(-5), B_BAD_THREAD_ID);
    EXPECT_EQ(wait_for_thread(-5, NULL), B_BAD_THREAD_ID);
    EXPECT_LT(spawn_thread(NULL, "x", 10, NULL), 0);
}
