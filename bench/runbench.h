#pragma once

#include "support/scripteddialogs.h"
#include "ui/form1.h"

#include <QString>
#include <QStringList>

// What the two run benchmarks share: their command line (--into FOLDER --list FILE
// [--jobs K], FILE holding one path per line) and the main window, offscreen, set to convert
// the listed files into that folder with the colour White. Every box is answered at once.
class RunBench
{
public:
    // Before the application starts: the offscreen platform and the converter built beside the
    // benchmark, unless others were named.
    static void prepareEnvironment();

    enum class Window { Hidden, Shown };

    RunBench();

    // Reads the command line, starts the window and fills in the choices and the list; false,
    // with the usage printed, when the command line is incomplete.
    bool setUp(const char *usage, Window window);
    // True when the run ended with "Done." and no file failed; otherwise prints what the
    // boxes said.
    bool endedDone() const;

    ScriptedDialogs dialogs;
    Form1 form;
    int jobs = 0;
    QString into;
    QStringList files;

private:
    bool readArguments(const char *usage);
    void prepareWindow(Window window);
};
