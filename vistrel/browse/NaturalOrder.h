// The order people expect of file names: runs of digits compare as numbers
// ("img2" before "img10"), letters without regard to case ("b" between "A" and
// "C"). Names equal under these rules ("a01" and "A1") are put in the byte order of
// the names, so the order is total and the same on every run.
#pragma once

#include <string>

class NaturalOrder {
public:
    // Below zero when a comes before b, zero when a and b are the same name,
    // above zero otherwise.
    static int Compare(const std::string& a, const std::string& b);

    bool operator()(const std::string& a, const std::string& b) const { return Compare(a, b) < 0; }

private:
    static int CompareFolded(const std::string& a, const std::string& b);
};
