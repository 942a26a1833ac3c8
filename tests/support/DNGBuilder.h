// DNGBuilder: small DNG files written by the tests themselves, so camera raw
// reading has fixtures the project can ship and change: a Bayer (RGGB) mosaic of
// 16-bit samples made from a picture, with a colour matrix that makes the camera's
// colours linear sRGB, a neutral white balance, an orientation, and optionally the
// preview a camera stores (plain RGB, in the first directory).
#pragma once

#include <vector>

#include "Picture.h"

namespace test {

struct DNGOptions {
    int orientation = 1;
    bool preview = false;  // the scene at full size as the camera's RGB preview
};

// The scene's 8-bit values are taken as linear light.
std::vector<uint8> build_dng(const Picture& scene, const DNGOptions& options = DNGOptions());

}  // namespace test
