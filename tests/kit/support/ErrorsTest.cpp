/*
 * Checks the numeric values of some status codes and the conversion from errno: listed errors must
 * give an exact code, others just a negative one.
 */
#include <cerrno>

#include <gtest/gtest.h>

#include "SupportDefs.h"

namespace {

TEST(ErrorsTest, CodesHaveThePlatformValues)
{
    EXPECT_EQ(0, B_OK);
    EXPECT_EQ(-1, B_ERROR);
    // The literal is unsigned, so it is cast to the signed 32-bit type, where its top bit makes it
    // negative.
    EXPECT_EQ((int32)0x80000000, B_NO_MEMORY);
    EXPECT_EQ((int32)0x8000000D, B_NO_INIT);
}

TEST(ErrorsTest, ErrnoMapsToTheClosestCode)
{
    const struct {
        int error;
        status_t status;
    } cases[] = {
        {0, B_OK},
        {ENOENT, B_ENTRY_NOT_FOUND},
        {EACCES, B_PERMISSION_DENIED},
        {ENOMEM, B_NO_MEMORY},
        {EEXIST, B_FILE_EXISTS},
        {ENOTDIR, B_NOT_A_DIRECTORY},
        {EISDIR, B_IS_A_DIRECTORY},
        {ENOSPC, B_DEVICE_FULL},
        {ETIMEDOUT, B_TIMED_OUT},
        {EINVAL, B_BAD_VALUE},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.status, status_from_errno(c.error)) << "errno " << c.error;
}

TEST(ErrorsTest, UnmappedErrnoIsStillAFailure)
{
    for (int error : {ECHILD, ENOTTY, EPROTO, 4000})
        EXPECT_LT(status_from_errno(error), 0) << "errno " << error;
}

}  // namespace
