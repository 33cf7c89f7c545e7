#pragma once

#include <QProxyStyle>

// How the window's frames are drawn: the application's style throughout, except that a frame
// is a plain etched outline around its own background colour, with the caption set into its top
// edge. Styles otherwise lay a shade of their own over a frame's inside (Fusion a translucent
// picture), so a white frame would never show clean white.
class FrameStyle : public QProxyStyle
{
    Q_OBJECT

public:
    // Draws everything else as the application's current style does.
    FrameStyle();

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget = nullptr) const override;
};
