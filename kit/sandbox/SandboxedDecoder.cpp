/*
 * Hands an open picture to the decoder server and judges how the decoder fared. Decode makes a
 * data and a status socket pair, sends the far ends along with the request and lets a
 * DecodeSession poll the near ends. Data messages go to the DecodeReceiver, while status messages
 * bring the pid, then the exit status and peak memory. The session sends End when the decoder
 * stalls, is refused or has finished and need not be waited for. Decode then weighs the receiver's
 * state against the exit status to pick a fault or the decode's own result.
 */
#include "SandboxedDecoder.h"

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "Bitmap.h"
#include "DecodeReceiver.h"
#include "DecoderProtocol.h"
#include "DecoderServer.h"

using namespace decoder_protocol;

namespace {

// Longest wait in one poll, so that CPU use and the stall limit are checked even while both
// channels are silent.
const int kTickMilliseconds = 100;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
const bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
const bool kSanitized = true;
#else
const bool kSanitized = false;
#endif
#else
const bool kSanitized = false;
#endif

// Room for the largest bitmap twice over (a codec's own planes and the stream) and
// for the libraries, their threads' stacks and their tables. Sanitizers reserve
// far more address space than they use, so they go unlimited.
uint64 default_address_space()
{
    return kSanitized ? 0 : 2 * kMaxBitmapBytes + (1ull << 30);
}

int64 milliseconds_now()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (int64)now.tv_sec * 1000 + now.tv_nsec / 1000000;
}

// The CPU time a process has used, in clock ticks; -1 once it cannot be read.
int64 cpu_ticks(pid_t pid)
{
    char path[64];
    snprintf(path, sizeof(path), "/proc/%d/stat", (int)pid);
    FILE* file = fopen(path, "re");
    if (file == nullptr)
        return -1;
    char line[1024];
    size_t length = fread(line, 1, sizeof(line) - 1, file);
    fclose(file);
    line[length] = '\0';
    // The name in parentheses may hold spaces; the fields after it do not.
    const char* rest = strrchr(line, ')');
    unsigned long long user = 0;
    unsigned long long system = 0;
    // After the name come the state and ten numbers to skip, then user and system time, fields 14
    // and 15 of the line. Starting from the last parenthesis keeps a name such as "a) b" from
    // shifting them.
    if (rest == nullptr
        || sscanf(rest + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &user, &system) != 2)
        return -1;
    return (int64)(user + system);
}

DecoderFault fault_of(int waitStatus, bool stalled)
{
    // A stalled decoder is killed on request and would otherwise count as crashed, so the stall is
    // looked at first.
    if (stalled)
        return DecoderFault::kStalled;
    // An exit without a signal lands here when its code was not 0 or the receiver never finished.
    if (!WIFSIGNALED(waitStatus))
        return DecoderFault::kCrashed;
    switch (WTERMSIG(waitStatus)) {
        case SIGSYS:
            return DecoderFault::kKilledByFilter;
        case SIGXCPU:
            return DecoderFault::kCpuLimit;
        default:
            return DecoderFault::kCrashed;
    }
}

// One load's two channels and the watch over its decoder.
class DecodeSession {
public:
    DecodeSession(int data, int status, DecodeReceiver* receiver, int32 stallMilliseconds, bool waitForExit)
        : fData(data), fStatus(status), fReceiver(receiver), fStall(stallMilliseconds), fWaitForExit(waitForExit)
    {
    }

    void Run()
    {
        int64 lastProgress = milliseconds_now();
        int64 lastCpu = -1;
        // Both ends are awaited, since messages may still be queued after the exit report.
        while (!fDataEnded || !fExited) {
            // A decoder that reported its end has nothing more to give; its teardown
            // is the server's to wait for.
            if (fReceiver->Finished() && !fReceiver->Refused() && !fWaitForExit) {
                EndDecoder();
                return;
            }
            // poll skips negative descriptors; a channel that has ended would otherwise wake it at
            // once on every turn.
            pollfd polled[2] = {{fDataEnded ? -1 : fData, POLLIN, 0}, {fExited ? -1 : fStatus, POLLIN, 0}};
            int ready = poll(polled, 2, kTickMilliseconds);
            if (ready > 0 && (polled[0].revents != 0) && ReadData())
                lastProgress = milliseconds_now();
            // Without the server no exit report can come, so the loop stops with fExited as it
            // stands.
            if (ready > 0 && polled[1].revents != 0 && !ReadStatus())
                break;
            int64 cpu = fPid > 0 && !fExited ? cpu_ticks(fPid) : -1;
            // A change in CPU time counts as progress just as a message does, so a long silent
            // computation is not a stall. With fStall at 5000, the decoder is ended after more
            // than 5000 ms with neither.
            if (cpu != lastCpu) {
                lastCpu = cpu;
                lastProgress = milliseconds_now();
            }
            if (fReceiver->Refused() || (!fExited && milliseconds_now() - lastProgress > fStall)) {
                fStalled = !fReceiver->Refused();
                // The loop goes on after this to collect the exit; fEndSent keeps later turns from
                // sending End again.
                EndDecoder();
            }
        }
    }

    bool HasExited() const { return fExited; }
    bool EndedByItself() const { return fExited || (fReceiver->Finished() && !fReceiver->Refused()); }
    bool Stalled() const { return fStalled; }
    int WaitStatus() const { return fWaitStatus; }
    uint64 PeakMemory() const { return fPeakMemory; }

private:
    // True when a message came.
    bool ReadData()
    {
        alignas(8) char buffer[sizeof(Request)];
        int fds[kMaxDescriptors];
        int count = kMaxDescriptors;
        ssize_t got = receive_message(fData, buffer, sizeof(buffer), fds, &count);
        if (got == 0 || (got < 0 && got != -2)) {
            fDataEnded = true;
            return false;
        }
        // A result of -2 does not end the channel: the receiver is given an empty message and the
        // session polls on.
        if (got == -2) {
            fReceiver->Receive("", 0, nullptr, 0);
            return false;
        }
        fReceiver->Receive(buffer, (size_t)got, fds, count);
        return true;
    }

    // False when the server is gone.
    bool ReadStatus()
    {
        alignas(8) char buffer[64];
        int fds[kMaxDescriptors];
        int count = kMaxDescriptors;
        ssize_t got = receive_message(fStatus, buffer, sizeof(buffer), fds, &count);
        for (int i = 0; i < count; i++)
            close(fds[i]);
        if (got <= 0)
            return false;
        uint32 what = 0;
        memcpy(&what, buffer, sizeof(what));
        // Tag and size must both fit; other messages are ignored and the watch goes on.
        if (what == kStarted && got == (ssize_t)sizeof(Started)) {
            Started started;
            memcpy(&started, buffer, sizeof(started));
            fPid = started.pid;
        } else if (what == kExited && got == (ssize_t)sizeof(decoder_protocol::Exited)) {
            decoder_protocol::Exited exited;
            memcpy(&exited, buffer, sizeof(exited));
            fWaitStatus = exited.waitStatus;
            fPeakMemory = exited.peakMemory;
            fExited = true;
        }
        return true;
    }

    void EndDecoder()
    {
        if (fEndSent)
            return;
        End end;
        send_message(fStatus, &end, sizeof(end));
        fEndSent = true;
    }

    int fData;
    int fStatus;
    DecodeReceiver* fReceiver;
    int32 fStall;
    bool fWaitForExit;
    // 0 until Started arrives; cpu_ticks is not asked before that.
    pid_t fPid = 0;
    bool fDataEnded = false;
    bool fExited = false;
    bool fStalled = false;
    bool fEndSent = false;
    int fWaitStatus = 0;
    uint64 fPeakMemory = 0;
};

Request make_request(const DecodeOptions& options)
{
    Request request;
    request.kind = options.identifyOnly ? kIdentifyOnly : kIdentifyAndTranslate;
    request.frame = options.frame;
    request.wantColorSpace = options.wantColorSpace;
    request.addressSpaceLimit =
        options.limits.addressSpace != 0 ? options.limits.addressSpace : default_address_space();
    request.cpuSeconds = options.limits.cpuSeconds;
    strncpy(request.translatorFolders, options.translatorFolders.c_str(), sizeof(request.translatorFolders) - 1);
    return request;
}

}  // namespace

SandboxedDecoder::SandboxedDecoder() = default;
SandboxedDecoder::~SandboxedDecoder() = default;

status_t SandboxedDecoder::Decode(int fd, const DecodeOptions& options, DecodeListener* listener)
{
    int server = decoder_server_socket();
    if (server < 0)
        return B_NO_INIT;
    if (options.translatorFolders.size() >= kMaxFolderList)
        return B_NAME_TOO_LONG;
    int data[2];
    int status[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, data) != 0)
        return B_ERROR;
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, status) != 0) {
        close(data[0]);
        close(data[1]);
        return B_ERROR;
    }
    Request request = make_request(options);
    int handed[3] = {fd, data[1], status[1]};
    ssize_t sent = send_message(server, &request, sizeof(request), handed, 3);
    // These copies must go, or the sockets would stay open here and the end of the decoder or
    // server would never show.
    close(data[1]);
    close(status[1]);
    if (sent != (ssize_t)sizeof(request)) {
        close(data[0]);
        close(status[0]);
        return B_NO_INIT;
    }
    DecodeReceiver receiver(this, options.frame, listener);
    DecodeSession session(data[0], status[0], &receiver, options.limits.stallMilliseconds, options.waitForExit);
    session.Run();
    close(data[0]);
    close(status[0]);

    fWaitStatus = session.WaitStatus();
    fPeakMemory = session.PeakMemory();
    // With an exit report only exit code 0 is clean; without one, the receiver's finished state
    // decides.
    bool clean =
        session.HasExited() ? WIFEXITED(fWaitStatus) && WEXITSTATUS(fWaitStatus) == 0 : session.EndedByItself();
    // A refusal comes before the wait status, which may show only the kill that the refusal
    // brought about.
    if (receiver.Refused())
        fFault = DecoderFault::kUntrustedMessage;
    else if (!clean || !receiver.Finished())
        fFault = fault_of(fWaitStatus, session.Stalled());
    if (fFault != DecoderFault::kNone)
        return B_ILLEGAL_DATA;
    return receiver.Status();
}
