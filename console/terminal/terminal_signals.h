#pragma once
// The signal side of the terminal platform. Terminating signals only set a
// flag that the platform turns into PlatformStop at its next wait; crash
// signals put the terminal back as it was (best effort, with async-signal-safe
// calls only) and then end the process with the default action.
//
// install_terminal_signal_handlers() and reraise() are for main and are also
// declared in terminal_platform.h; the rest is for the platform itself.

#include <termios.h>

#include <string_view>

namespace console {

// Handlers for SIGTERM, SIGHUP, SIGINT, SIGQUIT (flag only, no SA_RESTART, so
// a blocked read or sleep returns), SIGWINCH (flag only) and the crash
// signals SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT.
void install_terminal_signal_handlers();

// Ends the process by `sig` with its default action, as if the handler had
// never been there; returns only for a signal whose default is to ignore.
void reraise(int sig);

// The terminating signal received so far, or 0.
int pending_stop_signal();

// True once after each SIGWINCH.
bool take_resize_signal();

// What the crash handler needs to give the terminal back: its descriptor, the
// settings it had before the program took it, and the bytes that leave the
// alternate screen, show the cursor and reset the attributes. Held until
// disarm_crash_restore().
void arm_crash_restore(int fd, const termios& saved, std::string_view reset_sequence);
void disarm_crash_restore();

}  // namespace console
