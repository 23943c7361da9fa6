#pragma once
// The main window with its start operation counted instead of run.

#include "browser/Form_Main.h"

class CountingMain : public Form_Main
{
public:
    using Form_Main::Form_Main;
    void Button_Run_Click() override { ++runs; }
    int runs = 0;
};
