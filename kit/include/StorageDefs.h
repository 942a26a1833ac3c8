// Limits, open modes and node kinds shared by the storage classes.
//
// The open modes are the platform's values; BFile translates them to the POSIX
// flags of open(2) itself, so they need not equal the Linux O_* constants.
#pragma once

#include "SupportDefs.h"

enum {
    B_READ_ONLY = 0x0000,
    B_WRITE_ONLY = 0x0001,
    B_READ_WRITE = 0x0002,
    B_ACCESS_MODE_MASK = 0x0003,

    B_FAIL_IF_EXISTS = 0x0100,  // with B_CREATE_FILE: refuse an existing entry (B_FILE_EXISTS)
    B_CREATE_FILE = 0x0200,     // create the file when it does not exist
    B_ERASE_FILE = 0x0400,      // cut an existing file to size 0; needs write access
    B_OPEN_AT_END = 0x0800,     // every write goes to the end of the file
};

// Kinds of node, for BDirectory::Contains.
enum node_flavor {
    B_FILE_NODE = 0x01,
    B_SYMLINK_NODE = 0x02,
    B_DIRECTORY_NODE = 0x04,
    B_ANY_NODE = 0x07,
};

// An attribute's type and size in bytes, as BNode::GetAttrInfo reports it.
struct attr_info {
    uint32 type;
    off_t size;
};
