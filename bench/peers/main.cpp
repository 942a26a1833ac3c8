// vistrel_peers: Vistrel side by side with the programs a user would pick instead.
//
//   vistrel_peers pictures FOLDER                   make the test pictures
//   vistrel_peers table FOLDER SCRATCH VIEWER [JOB]  measure everything, print the table
//
// The table runs this same executable for Vistrel's side of each job:
//   decode FILE | floor FILE | load FILE none|stream|whole | shown FILE | encode PPM FORMAT OUT | open FILE
#include <cstdio>
#include <cstdlib>
#include <string>

#include "PeerTable.h"
#include "Pictures.h"
#include "VistrelJobs.h"

namespace {

// Translators from the build folder, their settings from a folder of this run, so
// that a user's own settings never change what is measured.
void PrepareEnvironment()
{
    setenv("TRANSLATORS", VISTREL_BUILD_DIR "/translators", 1);
    setenv("XDG_CONFIG_HOME", VISTREL_BUILD_DIR "/bench/peers-config", 1);
}

int Usage()
{
    fprintf(stderr,
            "usage: vistrel_peers pictures FOLDER\n"
            "       vistrel_peers table FOLDER SCRATCH VIEWER [JOB]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    PrepareEnvironment();
    std::string command = argc > 1 ? argv[1] : "";
    std::string a = argc > 2 ? argv[2] : "", b = argc > 3 ? argv[3] : "", c = argc > 4 ? argv[4] : "";
    if (command == "pictures" && argc == 3)
        return MakePictures(a) ? 0 : 1;
    if (command == "table" && (argc == 5 || argc == 6))
        return RunPeerTable({a, b, c, argc == 6 ? argv[5] : ""}) == 0 ? 0 : 1;
    if (command == "decode" && argc == 3)
        return DecodeJob(a);
    if (command == "floor" && argc == 3)
        return FloorJob(a);
    if (command == "load" && argc == 4)
        return LoadJob(a, b);
    if (command == "shown" && argc == 3)
        return ShownJob(a);
    if (command == "encode" && argc == 5)
        return EncodeJob(a, b, c);
    if (command == "open" && argc == 3)
        return OpenJob(a);
    return Usage();
}
