/*
 * Does a decoder process's work from entering the sandbox to exit. run_decoder sets the limits,
 * enters the sandbox and only then lets the roster identify and translate the picture. Results
 * leave through the channel as they arise, and Done goes last with the final status. The roster is
 * passed in ready made, and roster_for keeps one per folder list.
 */
#include "DecoderChild.h"

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "DecoderSandbox.h"
#include "FileDescriptorIO.h"
#include "FindDirectory.h"
#include "Path.h"
#include "Message.h"
#include "SharedPixelStream.h"
#include "TranslatorRoster.h"

using namespace decoder_protocol;

namespace {

BTranslatorRoster* roster_for(const Request& request)
{
    std::string folders(request.translatorFolders,
                        strnlen(request.translatorFolders, sizeof(request.translatorFolders)));
    if (folders.empty())
        return BTranslatorRoster::Default();
    BTranslatorRoster* roster = new BTranslatorRoster;
    roster->AddTranslators(folders.c_str());
    return roster;
}

void send_done(int channel, status_t status)
{
    Done done;
    done.status = status;
    send_message(channel, &done, sizeof(done));
}

// Reports the identification before translating, so the receiver has it even if translation fails.
// The same extension goes to both calls, so the translator is chosen and run with the same colour
// space request.
status_t identify_and_translate(BTranslatorRoster* roster, const Request& request, BPositionIO* source, int channel)
{
    BMessage ioExtension('ioEx');
    if (request.wantColorSpace != 0)
        ioExtension.AddInt32(B_TRANSLATOR_EXT_BITMAP_COLOR_SPACE, (int32)request.wantColorSpace);
    Identified identified;
    status_t status = roster->Identify(source, &ioExtension, &identified.info, 0, nullptr, B_TRANSLATOR_BITMAP);
    if (status != B_OK)
        return status;
    send_message(channel, &identified, sizeof(identified));
    if (request.kind == kIdentifyOnly)
        return B_OK;
    SharedPixelStream stream(channel, request.frame);
    status = roster->Translate(source, &identified.info, &ioExtension, &stream, B_TRANSLATOR_BITMAP);
    // Flushes even after a failed translation, and before the caller sends Done, because
    // DecodeReceiver refuses messages that follow it.
    stream.Flush();
    return status;
}

// Where the translators keep their settings, which they read as they translate.
std::string settings_folder()
{
    BPath path;
    if (find_directory(B_USER_SETTINGS_DIRECTORY, &path, false) != B_OK)
        return std::string();
    return std::string(path.Path()) + "/vistrel/translators";
}

}  // namespace

BTranslatorRoster* roster_for(const Request& request)
{
    static std::map<std::string, BTranslatorRoster*> rosters;
    // The length is bounded by the field, so a list that fills it without a terminator is not read
    // past its end.
    std::string folders(request.translatorFolders,
                        strnlen(request.translatorFolders, sizeof(request.translatorFolders)));
    if (folders.empty())
        return BTranslatorRoster::Default();
    // operator[] adds a null entry for a new list, so null marks the first request; assigning
    // through the reference fills the map.
    BTranslatorRoster*& roster = rosters[folders];
    if (roster == nullptr) {
        roster = new BTranslatorRoster;
        roster->AddTranslators(folders.c_str());
    }
    return roster;
}

void run_decoder(const Request& request, BTranslatorRoster* roster, int file, int channel)
{
    // Has the kernel kill this process when its parent goes away, so a decoder does not outlive
    // the server that forked it.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    prctl(PR_SET_NAME, "vistrel-decoder");
    FileDescriptorIO source(file);

    SandboxLimits limits;
    // The path is worked out before the sandbox is entered, as the sandbox needs it to know which
    // folder stays readable.
    limits.readableFolder = settings_folder();
    limits.addressSpace = request.addressSpaceLimit;
    limits.cpuSeconds = request.cpuSeconds;
    SandboxReport report;
    if (enter_decoder_sandbox(limits, channel, &report) != B_OK) {
        // Without the sandbox the picture is not decoded at all; the receiver gets a failure
        // status instead.
        send_done(channel, B_NOT_ALLOWED);
        _exit(1);
    }
    send_done(channel, identify_and_translate(roster, request, &source, channel));
    // No destructors: the roster's add-ons stay mapped until the process is gone.
    _exit(0);
}
