// SandboxedDecoder: identifying and translating a picture file in a decoder process
// that cannot open files, make sockets or start programs.
//
// The program calls start_decoder_server() first thing in main, before any thread or
// display connection exists: it forks the decoder server, a small process that
// waits for requests and forks one decoder per load (so a load starts in a fork, not
// an exec). Without a server, Decode fails with B_NO_INIT.
//
// Decode hands the server only the file's descriptor. The decoder loads the
// translators that may read the file (by its first bytes, through the roster), locks
// itself in (no new privileges, Landlock where the kernel has it, a seccomp filter,
// limits on memory and CPU time, death with its parent) and translates into pixel
// memory it shares with the viewer: the DecodedPicture maps it, and the listener
// hears of the header and of every run of rows as they arrive. A decoder that
// crashes, is killed by its filter or its limits, or makes no progress (no rows, no
// CPU time) for the stall time is ended; the rows that arrived stay, and the status
// is B_ILLEGAL_DATA as for a damaged file. Every message the decoder sends is checked
// against the memory mapped; one that does not fit ends the decoder.
//
// One SandboxedDecoder serves one load on one thread; loads on several threads run
// side by side, each in its own decoder.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "TranslationDefs.h"
#include "TranslatorFormats.h"

// Forks the decoder server; harmless to call again. B_OK when it runs.
status_t start_decoder_server();
bool decoder_server_running();

struct DecodeLimits {
    uint64 addressSpace = 0;          // bytes of address space; 0: twice the bitmap limit and a margin
    uint32 cpuSeconds = 300;          // CPU time over all the decoder's threads
    int32 stallMilliseconds = 10000;  // no rows and no CPU time for this long ends it
};

struct DecodeOptions {
    bool identifyOnly = false;
    int32 frame = 0;
    uint32 wantColorSpace = 0;      // 0, or B_CMAP8 as the reader's colour space request
    std::string translatorFolders;  // empty: the roster's default folders
    DecodeLimits limits;
    // Decode returns once the decoder reports its end; with this set it waits until
    // the decoder has gone too, so that DecoderPeakMemory and WaitStatus are known.
    bool waitForExit = false;
};

enum class DecoderFault {
    kNone,
    kCrashed,          // ended by a signal of its own making (segmentation fault, abort ...)
    kKilledByFilter,   // made a call its filter forbids
    kCpuLimit,         // used up its CPU time
    kStalled,          // made no progress for the stall time
    kUntrustedMessage  // sent a message that does not fit what was mapped
};

// The pixels a decoder wrote, in memory shared with it until it ends.
class DecodedPicture {
public:
    DecodedPicture(const TranslatorBitmap& header, uint32 width, uint32 height, void* bits, size_t length);
    ~DecodedPicture();

    const TranslatorBitmap& Header() const { return fHeader; }
    uint32 Width() const { return fWidth; }
    uint32 Height() const { return fHeight; }
    void* Bits() const { return fBits; }
    size_t Length() const { return fLength; }
    // How many distinct rows have been written, and whether one has.
    uint32 RowsArrived() const { return fRowsArrived; }
    bool RowArrived(uint32 row) const { return row < fHeight && fArrived[row] != 0; }
    void MarkRows(uint32 first, uint32 count);

    DecodedPicture(const DecodedPicture&) = delete;
    DecodedPicture& operator=(const DecodedPicture&) = delete;

private:
    TranslatorBitmap fHeader;
    uint32 fWidth;
    uint32 fHeight;
    void* fBits;
    size_t fLength;
    std::vector<uint8> fArrived;
    uint32 fRowsArrived = 0;
};

// Told on the decoding thread, as the messages come.
class DecodeListener {
public:
    virtual ~DecodeListener() = default;
    virtual void HeaderArrived(DecodedPicture* picture) { (void)picture; }
    virtual void RowsArrived(DecodedPicture* picture, uint32 first, uint32 count)
    {
        (void)picture;
        (void)first;
        (void)count;
    }
};

class SandboxedDecoder {
public:
    SandboxedDecoder();
    ~SandboxedDecoder();

    // Identifies and (unless identifyOnly) translates the file open on fd, which stays
    // the caller's. Returns the translation's status: the decoder's own, or
    // B_ILLEGAL_DATA when it failed (Fault says how), B_NO_INIT without a server.
    status_t Decode(int fd, const DecodeOptions& options, DecodeListener* listener = nullptr);

    bool Identified() const { return fIdentified; }
    const translator_info& Info() const { return fInfo; }
    DecodedPicture* Picture() const { return fPicture.get(); }
    std::unique_ptr<DecodedPicture> TakePicture() { return std::move(fPicture); }
    DecoderFault Fault() const { return fFault; }
    int WaitStatus() const { return fWaitStatus; }
    uint64 DecoderPeakMemory() const { return fPeakMemory; }

private:
    friend class DecodeReceiver;
    bool fIdentified = false;
    translator_info fInfo = {};
    std::unique_ptr<DecodedPicture> fPicture;
    DecoderFault fFault = DecoderFault::kNone;
    int fWaitStatus = 0;
    uint64 fPeakMemory = 0;
};
