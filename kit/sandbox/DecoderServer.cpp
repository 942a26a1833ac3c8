/*
 * Forks a process that turns each request message into one forked decoder, in a poll loop that
 * runs until the request socket closes. A turn of the loop takes a request, kills decoders whose
 * viewer is done and then reaps what has ended. fDecoders ties these steps together: Spawn adds
 * entries, Attend marks them as ending and Reap alone removes them, once the exit has been
 * reported. Ends of channels show only when no process holds a stray copy, so the code closes its
 * copies of the ends it hands on.
 */
#include "DecoderServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <mutex>
#include <vector>

#include "DecoderChild.h"
#include "ConversionWorkers.h"
#include "DecoderProtocol.h"
#include "FileDescriptorIO.h"
#include "TranslatorRoster.h"
#include "SandboxedDecoder.h"

using namespace decoder_protocol;

namespace {

int sServerSocket = -1;
std::mutex sStartLock;

struct RunningDecoder {
    pid_t pid;
    int pidfd;
    int status;  // the server's end of the viewer's status channel
    // Set once the kill is sent. The status channel then leaves the poll list, where a closed peer
    // would wake the loop again and again until the reaping.
    bool ending = false;
};

// Moves the two descriptors to 3 and 4 and closes every one above.
void keep_only(int* first, int* second)
{
    // The copies start at 10 because either source may already be 3 or 4: with first at 4 and
    // second at 3, a direct dup2 onto 3 would overwrite second.
    int a = fcntl(*first, F_DUPFD_CLOEXEC, 10);
    int b = fcntl(*second, F_DUPFD_CLOEXEC, 10);
    dup2(a, 3);
    dup2(b, 4);
    // Drops the two copies and everything else inherited; a decoder holding another's status
    // channel would keep that viewer from seeing it end.
    syscall(SYS_close_range, 5u, ~0u, 0u);
    *first = 3;
    *second = 4;
}

class DecoderServer {
public:
    explicit DecoderServer(int socket) : fSocket(socket) {}

    [[noreturn]] void Run()
    {
        for (;;) {
            std::vector<pollfd> polled = PollList();
            if (poll(polled.data(), polled.size(), -1) < 0)
                continue;
            // Requests still queued are read before a hang-up is acted on.
            if (polled[0].revents & POLLIN)
                TakeRequest();
            else if (polled[0].revents & (POLLHUP | POLLERR))
                Quit();
            for (size_t i = 1; i < polled.size(); i++) {
                if (polled[i].revents != 0)
                    Attend(polled[i].fd);
            }
            // Reaping closes descriptors, so it comes last: until then no number in the polled
            // list can pass to a newer decoder.
            Reap();
        }
    }

private:
    std::vector<pollfd> PollList()
    {
        std::vector<pollfd> list{{fSocket, POLLIN, 0}};
        for (const RunningDecoder& d : fDecoders) {
            list.push_back({d.pidfd, POLLIN, 0});
            if (!d.ending)
                list.push_back({d.status, POLLIN, 0});
        }
        return list;
    }

    void TakeRequest()
    {
        Request request;
        int fds[kMaxDescriptors];
        int count = kMaxDescriptors;
        ssize_t got = receive_message(fSocket, &request, sizeof(request), fds, &count);
        if (got == 0)
            Quit();
        if (got != (ssize_t)sizeof(request) || count != 3 || request.what != kRequest) {
            for (int i = 0; i < count; i++)
                close(fds[i]);
            return;
        }
        // Only status passes to Spawn for good. The other two are closed here, or the viewer would
        // not see its data channel end with the decoder.
        Spawn(request, fds[0], fds[1], fds[2]);
        close(fds[0]);
        close(fds[1]);
    }

    void Spawn(const Request& request, int file, int channel, int status)
    {
        // The add-ons are loaded here, where they stay for the next decoders; only
        // the first bytes are read for it, and no translator code sees them.
        BTranslatorRoster* roster = roster_for(request);
        FileDescriptorIO source(file);
        roster->LoadCandidates(&source, B_TRANSLATOR_BITMAP);
        pid_t pid = fork();
        if (pid == 0) {
            keep_only(&file, &channel);
            run_decoder(request, roster, file, channel);
        }
        // Closing the channel without a Started message is how the viewer learns that no decoder
        // came.
        if (pid < 0) {
            close(status);
            return;
        }
        // The pidfd turns readable when the decoder exits, which wakes poll for Reap.
        RunningDecoder decoder{pid, (int)syscall(SYS_pidfd_open, pid, 0), status};
        Started started;
        started.pid = pid;
        send_message(status, &started, sizeof(started));
        fDecoders.push_back(decoder);
    }

    // A message or the end on a status channel means the viewer is done with that decoder.
    void Attend(int fd)
    {
        for (RunningDecoder& d : fDecoders) {
            if (d.status == fd && !d.ending) {
                End end;
                int fds[kMaxDescriptors];
                int count = kMaxDescriptors;
                receive_message(fd, &end, sizeof(end), fds, &count);
                for (int i = 0; i < count; i++)
                    close(fds[i]);
                // The pid cannot have been reused, since only Reap waits for decoders.
                kill(d.pid, SIGKILL);
                d.ending = true;
            }
        }
    }

    void Reap()
    {
        for (size_t i = 0; i < fDecoders.size();) {
            RunningDecoder& d = fDecoders[i];
            int waitStatus = 0;
            rusage usage = {};
            if (wait4(d.pid, &waitStatus, WNOHANG, &usage) != d.pid) {
                i++;
                continue;
            }
            Exited exited;
            exited.waitStatus = waitStatus;
            // Linux gives ru_maxrss in kilobytes: 2048 becomes 2097152 bytes.
            exited.peakMemory = (uint64)usage.ru_maxrss * 1024;
            send_message(d.status, &exited, sizeof(exited));
            close(d.status);
            if (d.pidfd >= 0)
                close(d.pidfd);
            fDecoders.erase(fDecoders.begin() + (long)i);
        }
    }

    [[noreturn]] void Quit()
    {
        for (const RunningDecoder& d : fDecoders)
            kill(d.pid, SIGKILL);
        _exit(0);
    }

    int fSocket;
    std::vector<RunningDecoder> fDecoders;
};

}  // namespace

int decoder_server_socket()
{
    return sServerSocket;
}

bool decoder_server_running()
{
    return sServerSocket >= 0;
}

status_t start_decoder_server()
{
    std::lock_guard<std::mutex> hold(sStartLock);
    if (sServerSocket >= 0)
        return B_OK;
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0)
        return B_ERROR;
    pid_t program = getpid();
    pid_t pid = fork();
    if (pid < 0) {
        close(ends[0]);
        close(ends[1]);
        return B_ERROR;
    }
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The death signal covers only a parent that dies after the prctl; this catches one that
        // died before.
        if (getppid() != program)
            _exit(0);
        prctl(PR_SET_NAME, "vistrel-decoders");
        signal(SIGPIPE, SIG_IGN);
        int socket = ends[1];
        int unused = dup(socket);
        keep_only(&socket, &unused);
        close(unused);
        // Sized while the processors can still be counted the usual way; decoders inherit it.
        ConversionWorkers::Shared();
        DecoderServer(socket).Run();
    }
    close(ends[1]);
    sServerSocket = ends[0];
    return B_OK;
}
