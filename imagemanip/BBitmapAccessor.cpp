/*
 * Wraps one bitmap pointer and one borrowed invoker. The bitmap is deleted on replacement or
 * destruction only while the ownership flag is set, and change notices go out as copies of the
 * invoker's message.
 */
#include "BBitmapAccessor.h"

#include "Invoker.h"
#include "Message.h"

BBitmapAccessor::BBitmapAccessor(BBitmap* bitmap) : fBitmap(bitmap), fOwnsBitmap(true), fUpdateInvoker(nullptr) {}

BBitmapAccessor::~BBitmapAccessor()
{
    if (fOwnsBitmap)
        delete fBitmap;
}

BBitmap* BBitmapAccessor::GetBitmap()
{
    return fBitmap;
}

void BBitmapAccessor::SetOwnsBitmap(bool ownsBitmap)
{
    fOwnsBitmap = ownsBitmap;
}

void BBitmapAccessor::SetUpdateInvoker(int32 /*what*/, BInvoker* invoker)
{
    fUpdateInvoker = invoker;
}

bool BBitmapAccessor::IsValid()
{
    return fBitmap != nullptr && fBitmap->IsValid();
}

BRect BBitmapAccessor::Bounds()
{
    return fBitmap != nullptr ? fBitmap->Bounds() : BRect();
}

color_space BBitmapAccessor::ColorSpace()
{
    return fBitmap != nullptr ? fBitmap->ColorSpace() : B_NO_COLOR_SPACE;
}

void BBitmapAccessor::SetBitmap(BBitmap* bitmap)
{
    // Without this return, handing in the bitmap already held would delete it and then store the
    // dangling pointer.
    if (bitmap == fBitmap)
        return;
    if (fOwnsBitmap)
        delete fBitmap;
    fBitmap = bitmap;
}

void BBitmapAccessor::NotifyUpdate(BRect changed)
{
    if (fUpdateInvoker == nullptr || fUpdateInvoker->Message() == nullptr)
        return;
    // The rectangle goes into a copy, so "rect" fields don't pile up in the invoker's own message
    // from band to band.
    BMessage update(*fUpdateInvoker->Message());
    update.AddRect("rect", changed);
    fUpdateInvoker->Invoke(&update);
}
