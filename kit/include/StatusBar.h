// BStatusBar: a bar that fills from left to right as a value goes from 0 to the
// maximum, with a line of text above it: the label and the text on the left, the
// trailing text and the trailing label on the right.
//
// Update(delta, text, trailingText) moves the value on by delta (texts that are
// nullptr stay as they were); the value never goes below 0 nor past the maximum, so the
// bar is full when the value reaches the maximum and never draws past it. A maximum
// of 0 or less leaves the bar empty. Reset starts again from 0 with new labels.
#pragma once

#include <string>

#include "View.h"

class BStatusBar : public BView {
public:
    BStatusBar(BRect frame, const char* name, const char* label = nullptr, const char* trailingLabel = nullptr);
    virtual ~BStatusBar();

    virtual void Draw(BRect updateRect);
    virtual void AttachedToWindow();
    virtual void GetPreferredSize(float* width, float* height);
    virtual void ResizeToPreferred();

    virtual void SetBarColor(rgb_color color);
    rgb_color BarColor() const;
    virtual void SetBarHeight(float height);
    float BarHeight() const;

    virtual void SetText(const char* text);
    virtual void SetTrailingText(const char* text);
    virtual void SetMaxValue(float max);
    virtual void Update(float delta, const char* text = nullptr, const char* trailingText = nullptr);
    virtual void Reset(const char* label = nullptr, const char* trailingLabel = nullptr);
    virtual void SetTo(float value, const char* text = nullptr, const char* trailingText = nullptr);

    float CurrentValue() const;
    float MaxValue() const;
    const char* Label() const;
    const char* TrailingLabel() const;
    const char* Text() const;
    const char* TrailingText() const;

    // The bar's rectangle in the view (the frame around the fill included).
    BRect BarFrame() const;

private:
    float TextLineHeight() const;
    float FillWidth(BRect inside) const;
    void DrawTexts();

    std::string fLabel, fTrailingLabel, fText, fTrailingText;
    float fMax, fValue, fBarHeight;
    rgb_color fBarColor;
};
