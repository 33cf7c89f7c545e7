#pragma once

#include <QComboBox>
#include <QIcon>
#include <QString>

class QKeyEvent;
class QWheelEvent;

// Combo1, the colour box: the named colours and the custom entry, each with a small swatch of
// its colour, and last the automatic entry (each file's colour found on its border). The wheel,
// the arrow keys and typing on the closed box move through the named colours only; the two
// entries after them are chosen in the open list. Choosing the custom entry opens the colour chooser, so it is reached
// only by choosing it in the open list, with a click or Enter: the wheel, the arrow keys and
// typing on the closed box stop at the colour before it, and no chooser opens by accident.
class ColourBox : public QComboBox
{
    Q_OBJECT

public:
    explicit ColourBox(QWidget *parent = nullptr);

    // Fills the box with the colour table's entries; customHex is the custom colour, empty
    // when there is none yet.
    void fill(const QString &customHex);
    // Shows the custom colour in the custom entry's label and swatch.
    void showCustomColour(const QString &customHex);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    // A square of the colour with a thin grey edge, so that white shows on white too; none for
    // empty text.
    QIcon swatch(const QString &hex) const;
    // Whether moving through the entries may land on the entries after the named colours.
    void setLastEntriesReachable(bool reachable);
};
