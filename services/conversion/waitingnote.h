#pragma once

#include <QString>

class RunProgress;

// What the progress bar tells while one conversion takes long. The wait is counted in passes
// of 100 milliseconds: from pass 50 (about five seconds) the bar's text gets "Please wait.. "
// and a counter, and at pass 50 and every 150 passes after it the bar creeps forward by a
// small step, up to a cap, so a long conversion does not look stuck.
namespace WaitingNote {

inline constexpr int FirstPass = 50;
inline constexpr int CreepEvery = 150;

// 100 / files / 10 to the nearest whole number, an exact half to the even neighbour:
// 1 file 10, 3 files 3, 4 files 2, 20 files or more 0.
int creepStep(int fileCount);
// 100 / files + start value - step, rounded the same way.
int creepCap(int fileCount, int startValue);
// The bar's value at a creep pass: the start value plus a step per creep so far, at most the cap.
double creepValue(int passes, int fileCount, int startValue);
// The base text, ", " when the base text is not empty, "Please wait.. " and passes - 50.
QString text(const QString &baseText, int passes);
// Where the note begins in a text that text() made: at its ", ", or at "Please wait.. " when
// the base text was empty; the text's length when the text ends in no note.
qsizetype noteStart(const QString &text);

// Shows the note for this pass (nothing before pass 50) and moves the value at creep passes.
void showPass(RunProgress &progress, const QString &baseText, int startValue, int fileCount, int passes);
// Puts back the base text, or the idle text when it is empty.
void showEnd(RunProgress &progress, const QString &baseText);

} // namespace WaitingNote
