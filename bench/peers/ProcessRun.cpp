/*
 * Runs a program in a forked child, collects its output through a pipe and takes its exit status
 * and peak memory from wait4. A run that cannot be started or measured keeps the result's default
 * of not ok. FirstNumber and Median then turn the printed times of several runs into one figure.
 */
#include "ProcessRun.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

void ExecChild(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv, int outFd)
{
    int devNull = open("/dev/null", O_RDWR);
    dup2(devNull, STDIN_FILENO);
    dup2(devNull, STDERR_FILENO);
    dup2(outFd, STDOUT_FILENO);
    for (const std::string& entry : extraEnv)
        putenv(strdup(entry.c_str()));
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    // Reached only when execvp fails; _exit skips the parent's exit handlers and buffers copied by
    // fork.
    _exit(127);
}

std::string ReadAll(int fd)
{
    std::string text;
    char buffer[4096];
    ssize_t got;
    while ((got = read(fd, buffer, sizeof(buffer))) > 0)
        text.append(buffer, (size_t)got);
    return text;
}

}  // namespace

ProcessResult RunProcess(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv,
                         const std::string& outputPath)
{
    ProcessResult result;
    int pipeEnds[2];
    if (argv.empty() || pipe(pipeEnds) != 0)
        return result;
    auto start = std::chrono::steady_clock::now();
    pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        int outFd = pipeEnds[1];
        if (!outputPath.empty())
            outFd = open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ExecChild(argv, extraEnv, outFd);
    }
    // While the parent held this end open, ReadAll would never see the end of the output.
    close(pipeEnds[1]);
    // Read before waiting: a child that fills the pipe would block and never exit.
    result.output = ReadAll(pipeEnds[0]);
    close(pipeEnds[0]);
    int status = 0;
    struct rusage usage = {};
    if (child > 0 && wait4(child, &status, 0, &usage) == child) {
        result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Linux gives ru_maxrss in KiB.
        result.peakBytes = (double)usage.ru_maxrss * 1024;
        result.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    return result;
}

double FirstNumber(const std::string& output)
{
    char* end = nullptr;
    double value = strtod(output.c_str(), &end);
    return end == output.c_str() ? NAN : value;
}

double Median(std::vector<double> values)
{
    // NaN marks a run without a figure; it is dropped because it would also break the sort's
    // ordering.
    values.erase(std::remove_if(values.begin(), values.end(), [](double v) { return std::isnan(v); }), values.end());
    if (values.empty())
        return NAN;
    std::sort(values.begin(), values.end());
    size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}
