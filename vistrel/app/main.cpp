#include "ImageManip.h"
#include "MyApplication.h"
#include "SandboxedDecoder.h"
#include "TranslatorRosterAccess.h"

int main()
{
    // Forked while the program still has one thread; it waits idle until a load asks for a decoder.
    start_decoder_server();
    Image_Init(nullptr);
    {
        MyApplication application;
        application.Run();
        Image_Shutdown();
        delete GetDefaultTranslatorRoster();
    }
    return 0;
}
