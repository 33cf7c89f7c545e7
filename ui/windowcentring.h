#pragma once

class QWidget;

// Shows a top-level window with its whole frame, the title bar and borders that the window
// manager puts around it, centred on the available area of its screen. Centring the window
// alone would leave it low by half the title bar.
class WindowCentring
{
public:
    static void showCentred(QWidget *window);
};
