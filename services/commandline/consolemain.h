#pragma once

class StartOptions;

// The program's modes without a window: --convert, --help, --version and the refusal of a
// command line it does not understand. They need no display.
namespace ConsoleMain {

// Runs the mode the options name (any but the window) and returns the exit code: 0 when every
// file was converted (and for --help and --version), 1 when a file failed or nothing could be
// converted, 2 for a usage error.
int exec(int &argc, char **argv, const StartOptions &options);

} // namespace ConsoleMain
