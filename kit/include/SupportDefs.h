// Basic integer types, status codes and type codes shared by every layer of the kit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <sys/types.h>

typedef int8_t int8;
typedef uint8_t uint8;
typedef int16_t int16;
typedef uint16_t uint16;
typedef int32_t int32;
typedef uint32_t uint32;
typedef int64_t int64;
typedef uint64_t uint64;
typedef unsigned char uchar;

typedef int32 status_t;
typedef int64 bigtime_t;
typedef uint32 type_code;
typedef uint32 perform_code;

typedef int32 thread_id;
typedef int32 team_id;
typedef int32 sem_id;
typedef int32 image_id;
typedef int32 port_id;

#include "Errors.h"
#include "TypeConstants.h"

#ifndef B_FOUR_CHAR
// Four-character codes keep the first character in the most significant byte.
#define B_FOUR_CHAR(a, b, c, d) ((uint32)(((uint32)(a) << 24) | ((uint32)(b) << 16) | ((uint32)(c) << 8) | (uint32)(d)))
#endif

#define B_OS_NAME_LENGTH 32
#define B_FILE_NAME_LENGTH 256
#define B_PATH_NAME_LENGTH 1024
#define B_MIME_TYPE_LENGTH 256
#define B_ATTR_NAME_LENGTH 256

#define B_INFINITE_TIMEOUT (INT64_MAX)

template <typename T>
inline T min_c(T a, T b)
{
    return a < b ? a : b;
}
template <typename T>
inline T max_c(T a, T b)
{
    return a > b ? a : b;
}
