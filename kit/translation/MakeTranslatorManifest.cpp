// Writes the manifest of each translator folder named: MakeTranslatorManifest FOLDER...
// Run by the build over translators/ and by the install over the installed folder.
#include <cstdio>

#include "TranslatorManifest.h"

int main(int argc, char** argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: %s FOLDER...\n", argv[0]);
        return 2;
    }
    int failures = 0;
    for (int i = 1; i < argc; i++) {
        if (translation::write_manifest(argv[i]) != B_OK) {
            fprintf(stderr, "%s: could not write the translator manifest of %s\n", argv[0], argv[i]);
            failures++;
        }
    }
    return failures == 0 ? 0 : 1;
}
