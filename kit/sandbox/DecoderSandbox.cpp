#include "DecoderSandbox.h"

#include <errno.h>
#include <fcntl.h>
#include <linux/landlock.h>
#include <sched.h>
#include <seccomp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <initializer_list>

namespace {

// Every file access right of Landlock's ABIs 1 to 3 (13, 14 and 15 rights; the
// system's headers may predate the third). Later ABIs add rights of other kinds.
const uint64 kFileAccessByAbi[] = {0, (1ull << 13) - 1, (1ull << 14) - 1, (1ull << 15) - 1};

int landlock_abi()
{
    long abi = syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
    return abi < 0 ? -1 : (int)abi;
}

// A ruleset that handles every file right and grants none. Returns the ABI used,
// -1 where the kernel has no Landlock (nothing is lost: the filter still forbids opening).
int deny_file_access(const std::string& readableFolder)
{
    int abi = landlock_abi();
    if (abi < 1)
        return -1;
    landlock_ruleset_attr attr = {};
    attr.handled_access_fs = kFileAccessByAbi[abi < 3 ? abi : 3];
    int ruleset = (int)syscall(SYS_landlock_create_ruleset, &attr, sizeof(attr), 0);
    if (ruleset < 0)
        return -1;
    int folder = readableFolder.empty() ? -1 : open(readableFolder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        landlock_path_beneath_attr beneath = {LANDLOCK_ACCESS_FS_READ_FILE, folder};
        syscall(SYS_landlock_add_rule, ruleset, LANDLOCK_RULE_PATH_BENEATH, &beneath, 0);
        close(folder);
    }
    long restricted = syscall(SYS_landlock_restrict_self, ruleset, 0);
    close(ruleset);
    return restricted == 0 ? abi : -1;
}

// The hard limit stands a little above the soft one, so that CPU time running out
// shows as SIGXCPU rather than as a plain kill.
void set_limit(int resource, uint64 value, uint64 slack = 0)
{
    rlimit limit = {(rlim_t)value, (rlim_t)(value + slack)};
    setrlimit(resource, &limit);
}

// The calls decoding makes on what it already holds: memory, threads, time and
// reading the picture. What each addition beyond the obvious is for:
//   rt_sigprocmask, rt_sigaction, set_robust_list, rseq, madvise: glibc's thread
//   start and exit (its first thread installs the cancellation handler);
//   sched_yield, gettid, getpid: locks and thread pools of the codecs;
//   fstat, newfstatat: stdio's first write, and the picture's size;
//   memfd_create, ftruncate, fcntl: the shared pixel memory (sealed);
//   sendmsg on the channel only: the messages and the memfd;
//   tgkill to this process only: abort() raising SIGABRT on itself;
//   prctl(PR_SET_NAME): naming worker threads;
//   sysinfo, uname: libraries sizing caches.
const int kAllowedCalls[] = {
    SCMP_SYS(read),         SCMP_SYS(write),
    SCMP_SYS(pread64),      SCMP_SYS(readv),
    SCMP_SYS(writev),       SCMP_SYS(lseek),
    SCMP_SYS(close),        SCMP_SYS(mmap),
    SCMP_SYS(munmap),       SCMP_SYS(mprotect),
    SCMP_SYS(mremap),       SCMP_SYS(madvise),
    SCMP_SYS(brk),          SCMP_SYS(futex),
    SCMP_SYS(rt_sigreturn), SCMP_SYS(rt_sigprocmask),
    SCMP_SYS(rt_sigaction), SCMP_SYS(sched_getaffinity),
    SCMP_SYS(sched_yield),  SCMP_SYS(clock_nanosleep),
    SCMP_SYS(nanosleep),    SCMP_SYS(clock_gettime),
    SCMP_SYS(getrandom),    SCMP_SYS(exit),
    SCMP_SYS(exit_group),   SCMP_SYS(set_robust_list),
    SCMP_SYS(rseq),         SCMP_SYS(gettid),
    SCMP_SYS(getpid),       SCMP_SYS(fstat),
    SCMP_SYS(newfstatat),   SCMP_SYS(memfd_create),
    SCMP_SYS(ftruncate),    SCMP_SYS(fcntl),
    SCMP_SYS(sysinfo),      SCMP_SYS(uname),
};

status_t install_filter(int channel, bool landlocked)
{
    scmp_filter_ctx filter = seccomp_init(SCMP_ACT_KILL_PROCESS);
    if (filter == nullptr)
        return B_ERROR;
    int failed = 0;
    for (int call : kAllowedCalls)
        failed |= seccomp_rule_add(filter, SCMP_ACT_ALLOW, call, 0);
    // Threads only: a new process could leave the filter's reach through exec in the parent's stead.
    failed |= seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(clone), 1,
                               SCMP_A0(SCMP_CMP_MASKED_EQ, CLONE_THREAD, CLONE_THREAD));
    // clone3 takes its flags in memory the filter cannot read: glibc falls back to clone.
    failed |= seccomp_rule_add(filter, SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(clone3), 0);
    failed |= seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(sendmsg), 1, SCMP_A0(SCMP_CMP_EQ, (uint64)channel));
    failed |= seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(tgkill), 1, SCMP_A0(SCMP_CMP_EQ, (uint64)getpid()));
    failed |= seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(prctl), 1, SCMP_A0(SCMP_CMP_EQ, PR_SET_NAME));
    for (int call : {SCMP_SYS(open), SCMP_SYS(openat2)})
        failed |= seccomp_rule_add(filter, SCMP_ACT_ERRNO(EACCES), call, 0);
    if (landlocked) {
        const uint64 writing = O_WRONLY | O_RDWR | O_CREAT | O_TRUNC | O_APPEND;
        failed |=
            seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(openat), 1, SCMP_A2(SCMP_CMP_MASKED_EQ, writing, 0));
        for (uint64 flag : {(uint64)O_WRONLY, (uint64)O_RDWR, (uint64)O_CREAT, (uint64)O_TRUNC, (uint64)O_APPEND})
            failed |= seccomp_rule_add(filter, SCMP_ACT_ERRNO(EACCES), SCMP_SYS(openat), 1,
                                       SCMP_A2(SCMP_CMP_MASKED_EQ, flag, flag));
    } else {
        failed |= seccomp_rule_add(filter, SCMP_ACT_ERRNO(EACCES), SCMP_SYS(openat), 0);
    }
    if (failed == 0)
        failed = seccomp_load(filter);
    seccomp_release(filter);
    return failed == 0 ? B_OK : B_ERROR;
}

}  // namespace

status_t enter_decoder_sandbox(const SandboxLimits& limits, int channel, SandboxReport* report)
{
    if (limits.addressSpace != 0)
        set_limit(RLIMIT_AS, limits.addressSpace);
    if (limits.cpuSeconds != 0)
        set_limit(RLIMIT_CPU, limits.cpuSeconds, 2);
    set_limit(RLIMIT_NOFILE, 64);
    set_limit(RLIMIT_CORE, 0);
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
        return B_ERROR;
    report->landlockAbi = deny_file_access(limits.readableFolder);
    status_t status = install_filter(channel, report->landlockAbi >= 1);
    report->filtered = status == B_OK;
    return status;
}
