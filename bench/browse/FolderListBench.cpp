// How long the folder list takes to list and sort a folder of 10 000 pictures, from
// nothing to knowing every file's place (no file is identified for that):
//
//   listing and sorting 10 000 files: at most 50 ms
//
// The goal is printed after the runs, from the median of this run's iterations.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "FolderList.h"

namespace {

const int kFiles = 10000;
const double kGoalMilliseconds = 50;

std::string sFolder;
std::vector<double> sMilliseconds;
long sIdentified = 0;

// Names as cameras, phones and people make them, so the natural order has digits,
// cases and ties to sort.
std::string NameOf(int i)
{
    char name[64];
    switch (i % 4) {
        case 0:
            snprintf(name, sizeof(name), "IMG_%04d.JPG", i);
            break;
        case 1:
            snprintf(name, sizeof(name), "img_%d.jpg", i);
            break;
        case 2:
            snprintf(name, sizeof(name), "Holiday %d (edited).png", i / 3);
            break;
        default:
            snprintf(name, sizeof(name), "PXL_20240501_%09d.webp", i * 7919);
            break;
    }
    return name;
}

void MakeFolder()
{
    char pattern[] = "/tmp/vistrel-folder-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        perror("mkdtemp");
        exit(1);
    }
    sFolder = pattern;
    for (int i = 0; i < kFiles; i++)
        std::ofstream(sFolder + "/" + NameOf(i)) << "x";
}

void RemoveFolder()
{
    std::string command = "rm -rf '" + sFolder + "'";
    if (system(command.c_str()) != 0)
        fprintf(stderr, "could not remove %s\n", sFolder.c_str());
}

void BM_ListFolder(benchmark::State& state)
{
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        FolderList list(sFolder + "/" + NameOf(kFiles / 2), [](const std::string&) {
            sIdentified++;
            return true;
        });
        int32 count = list.CountFiles();
        auto end = std::chrono::steady_clock::now();
        double seconds = std::chrono::duration<double>(end - start).count();
        state.SetIterationTime(seconds);
        sMilliseconds.push_back(seconds * 1e3);
        if (count != kFiles)
            state.SkipWithError("the folder did not list whole");
    }
}

BENCHMARK(BM_ListFolder)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);

bool PrintGoal()
{
    if (sMilliseconds.empty())
        return false;
    std::sort(sMilliseconds.begin(), sMilliseconds.end());
    double median = sMilliseconds[sMilliseconds.size() / 2];
    bool met = median <= kGoalMilliseconds && sIdentified == 0;
    printf("\nGoals (from this run):\n");
    printf("  listing and sorting %d files: %.1f ms, %ld files identified (goal <= %.0f ms, none identified): %s\n",
           kFiles, median, sIdentified, kGoalMilliseconds, met ? "met" : "NOT MET");
    return met;
}

}  // namespace

int main(int argc, char** argv)
{
    MakeFolder();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    bool met = PrintGoal();
    benchmark::Shutdown();
    RemoveFolder();
    return met ? 0 : 1;
}
