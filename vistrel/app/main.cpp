#include "ImageManip.h"
#include "MyApplication.h"
#include "TranslatorRosterAccess.h"

int main()
{
    Image_Init(nullptr);
    {
        MyApplication application;
        application.Run();
        Image_Shutdown();
        delete GetDefaultTranslatorRoster();
    }
    return 0;
}
