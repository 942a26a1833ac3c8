// The locks a decoder process puts on itself once it holds every file it needs
// (the picture, its channel, the translator add-ons and their libraries): resource
// limits, death with the decoder server, no new privileges, Landlock denying every
// file access (where the kernel has Landlock) and a seccomp filter that lets through
// only the calls decoding makes on descriptors already open. A forbidden call ends
// the process (SIGSYS), except opening a file, which fails with EACCES so that
// libraries probing for optional files go on without them. Where Landlock runs, the
// files of one folder (the translators' settings) may still be opened for reading:
// Landlock refuses every other path, the filter every open for writing.
#pragma once

#include <string>

#include "SupportDefs.h"

struct SandboxLimits {
    uint64 addressSpace = 0;     // bytes; 0 leaves it as it is
    uint32 cpuSeconds = 0;       // 0 leaves it as it is
    std::string readableFolder;  // files beneath it stay readable under Landlock; empty: none
};

// What locking in achieved; Landlock is -1 where the kernel lacks it, else its ABI.
struct SandboxReport {
    bool filtered = false;
    int landlockAbi = -1;
};

// The channel is the one socket the decoder may send messages and memfds on.
status_t enter_decoder_sandbox(const SandboxLimits& limits, int channel, SandboxReport* report);
