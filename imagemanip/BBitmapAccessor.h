// BBitmapAccessor: the library's accessor over a BBitmap (or over nothing, to
// receive a converter's result). It owns its bitmap until SetOwnsBitmap(false); an
// accessor that does not own its bitmap never deletes it, whoever put it there.
//
// One thread uses an accessor at a time (the worker running the add-on). The update
// invoker stays its caller's; it must outlive the accessor's use.
#pragma once

#include "ImageManip.h"

class BBitmapAccessor : public BitmapAccessor {
public:
    explicit BBitmapAccessor(BBitmap* bitmap);
    ~BBitmapAccessor() override;

    BBitmap* GetBitmap() override;
    void SetOwnsBitmap(bool ownsBitmap) override;
    void SetUpdateInvoker(int32 what, BInvoker* invoker) override;

    bool IsValid() override;
    BRect Bounds() override;
    color_space ColorSpace() override;
    void SetBitmap(BBitmap* bitmap) override;
    void NotifyUpdate(BRect changed) override;

private:
    BBitmap* fBitmap;
    bool fOwnsBitmap;
    BInvoker* fUpdateInvoker;
};
