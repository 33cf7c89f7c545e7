#pragma once

class QWidget;

// Shows a top-level window with its whole frame, the title bar and borders that the window
// manager puts around it, centred on the available area of its screen. Centring the window
// alone would leave it low by half the title bar.
class WindowCentring
{
public:
    static void showCentred(QWidget *window);
    // Shows a top-level window with its whole frame centred on another window, no larger than
    // the available area of that window's screen and moved inside it, so every part of it,
    // its buttons included, can be reached.
    static void showCentredOn(QWidget *window, const QWidget *other);
};
