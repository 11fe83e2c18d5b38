#pragma once
// The lp process of the print job under way, where a handler of a signal that
// ends the reader can find it: such a handler ends and reaps it, so that no
// half-sent job is printed and no lp is left behind.
//
// The registry is one lock-free global, the only state here, there because a
// signal handler can reach nothing else; it holds one process, as the reader
// runs one print job at a time.

#include <sys/types.h>

namespace printing {

// For LpPrinter: the lp just started, and the one it is about to reap
// (forgotten while it is still a zombie, so its id cannot have been reused).
void register_running_lp(pid_t pid);
void forget_running_lp();

// Ends the registered lp, if any, and reaps it: SIGTERM, up to 50 ms for it
// to go, then SIGKILL. Async-signal-safe: for a fatal-signal handler only.
void end_running_lp();

}  // namespace printing
