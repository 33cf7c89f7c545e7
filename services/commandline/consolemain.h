#pragma once

#include "services/conversion/startedconverter.h"

class StartOptions;

// The program's modes without a window: --convert, --help, --version and the refusal of a
// command line it does not understand. They need no display.
namespace ConsoleMain {

// Runs the mode the options name (any but the window) and returns the exit code: 0 when every
// file was converted (and for --help and --version), 1 when a file failed or nothing could be
// converted, 2 for a usage error. A converter started ahead is the run's first; any other mode
// ends it.
int exec(int &argc, char **argv, const StartOptions &options, StartedConverter started = StartedConverter());

} // namespace ConsoleMain
