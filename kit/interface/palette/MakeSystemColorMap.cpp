// Writes the system colour map as a C++ table: MakeSystemColorMap OUTPUT.
// Run by the build; GraphicsDefs.cpp includes what it writes.
#include <cstdio>

#include "SystemPalette.h"

namespace {

void write_bytes(FILE* out, const uint8* bytes, int count)
{
    for (int i = 0; i < count; i++)
        fprintf(out, "%u,%s", bytes[i], i % 32 == 31 ? "\n" : "");
}

bool write_table(FILE* out, const color_map& map)
{
    fprintf(out, "// Made by MakeSystemColorMap; do not edit.\nconst color_map kSystemColorMap = {\n%d,\n{\n",
            (int)map.id);
    for (const rgb_color& c : map.color_list)
        fprintf(out, "{%u, %u, %u, %u},\n", c.red, c.green, c.blue, c.alpha);
    fprintf(out, "},\n{\n");
    write_bytes(out, map.inversion_map, 256);
    fprintf(out, "},\n{\n");
    write_bytes(out, map.index_map, 32768);
    fprintf(out, "}};\n");
    return !ferror(out);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: %s OUTPUT\n", argv[0]);
        return 2;
    }
    static color_map map;
    system_palette::compute_color_map(&map);
    FILE* out = fopen(argv[1], "w");
    if (out == nullptr) {
        perror(argv[1]);
        return 1;
    }
    bool written = write_table(out, map);
    if (fclose(out) != 0 || !written) {
        perror(argv[1]);
        return 1;
    }
    return 0;
}
