// Running one program as a child process and measuring it as a user would: the wall
// time from fork to exit, and the child's maximum resident size (the figure
// /usr/bin/time prints, taken from wait4). What the child prints on standard output
// is kept, so a job of our own can report the time of its inner part.
#pragma once

#include <string>
#include <vector>

struct ProcessResult {
    bool ok = false;       // exited with status 0
    double seconds = 0;    // wall time
    double peakBytes = 0;  // maximum resident size
    std::string output;    // standard output
};

// Runs argv[0] (searched in PATH) with `extraEnv` ("NAME=value") added to this
// process's environment; standard input and error are /dev/null. With `outputPath`,
// standard output goes to that file instead of `output`.
ProcessResult RunProcess(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv = {},
                         const std::string& outputPath = "");

// The first number a job of ours printed (its inner time in seconds), or NaN.
double FirstNumber(const std::string& output);

double Median(std::vector<double> values);
