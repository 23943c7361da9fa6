#pragma once
// The program's own command line, read before any window exists: --help and
// --version answer on the terminal, any option the program and the toolkit
// do not know is refused, and a plain start goes on to the window.

#include <string>

struct ArgumentsReply
{
    bool startWindow = true; // a plain start (toolkit options allowed): open the window
    int exitCode = 0;        // otherwise the process's exit code
    std::string out;         // text for standard output
    std::string err;         // text for standard error
};

// Reads argv (argv[0] is the program). Toolkit options such as -platform,
// -style or -session are left for QApplication, which reads them itself.
ArgumentsReply readProgramArguments(int argc, const char* const* argv);

// Prints the reply's texts and returns its exit code.
int printReply(const ArgumentsReply& reply);
