// The side-by-side table: every job on every picture, Vistrel and the peers run in
// turn, round after round, in this one run; medians, ratios and each goal printed
// as met or NOT MET. Rows are printed as Markdown as soon as they are measured.
#pragma once

#include <string>

struct TableOptions {
    std::string pictures;  // folder made by MakePictures
    std::string scratch;   // folder for the encoders' output
    std::string viewer;    // the vistrel executable, for start-up
    std::string only;      // run only the jobs whose names start with these, comma-separated ("" for all)
};

// Returns the number of goals not met.
int RunPeerTable(const TableOptions& options);
