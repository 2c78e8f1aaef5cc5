/*
 * Ends the process at once with `status`, after flushing both standard streams.
 */
#include "diagnostics/EndProcess.h"

#include <cstdio>
#include <cstdlib>

void endProcess(int status)
{
    std::fflush(stdout);
    std::fflush(stderr);
    // _Exit runs no destructors or atexit handlers, so buffered output is flushed first.
    std::_Exit(status);
}
