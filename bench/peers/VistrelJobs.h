// Vistrel's side of each job, run in a child process of the table (one job a
// process, as a user's run is). Each prints the seconds of its inner part on
// standard output (from the source file opened to the last pixel stored, without the
// process start and the loading of the translators) and exits 0 on success; the
// table also times the whole process.
#pragma once

#include <string>

#include "TranslatorRoster.h"

// The roster of the built translators, with settings from a folder of this run.
BTranslatorRoster* Roster();
translator_id TranslatorNamed(const char* name);

// Identify and Translate from the file into a memory bitmap stream (BBitmapStream).
int DecodeJob(const std::string& path);
// The codec alone decoding the file (read into memory first) to rows it drops.
int FloorJob(const std::string& path);
// Translate into the program's loading stream, without or with dithering to the
// system palette while streaming ("stream"), or followed by the whole-bitmap
// dithering ("whole", which reports the dithering alone).
int LoadJob(const std::string& path, const std::string& dithering);
// Translate into the program's loading stream, as LoadJob without dithering, but
// successful whenever a bitmap was made: a file cut short shows as far as it came.
int ShownJob(const std::string& path);
// Reads a picture (a bitmap stream file) into memory and writes it in `format`
// ("jpeg", "png", "webp", "tiff", "bmp") at the settings the peers are given;
// reports the writing alone.
int EncodeJob(const std::string& sourcePath, const std::string& format, const std::string& outPath);
// Opens the file in an image window on the headless screen; prints the seconds from
// 'lnow' to the first and to the last 'uprc' drawn, and to 'bmcr' (the bitmap made).
int OpenJob(const std::string& path);
