// MyFilePanel: the application's open panel. It opens several files at once, sends
// them to the application as a refs-received message and hides itself when done;
// each time it has been hidden it tells the application ('ophd'), whose quit rule
// then decides whether the program ends.
#pragma once

#include "FilePanel.h"

class MyFilePanel : public BFilePanel {
public:
    MyFilePanel();

    virtual void WasHidden();
};
