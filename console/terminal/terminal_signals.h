#pragma once
// The signal side of the terminal platform. Every signal whose default action
// ends the process (SIGTERM, SIGHUP, SIGINT, SIGQUIT, the crash signals, the
// user, timer, resource-limit and I/O signals, the real-time ones) is caught
// by one handler that, with async-signal-safe calls only, puts the terminal
// back as it was found, runs the cleanup main registered (ending a running
// lp), and ends the process by the same signal with its default action. It
// acts at once, whatever the program is doing: a blocked write to lp, a wait
// for lp to finish or the decoding of a huge chapter line are not waited for.
// A signal that was ignored when the program started stays ignored.
//
// install_terminal_signal_handlers() and reraise() are for main and are also
// declared in terminal_platform.h; the rest is for the platform itself.

#include <termios.h>

#include <string_view>
#include <vector>

namespace console {

// Installs the handler above and a flag-only handler for SIGWINCH (no
// SA_RESTART, so a blocked read or sleep returns to follow the resize).
void install_terminal_signal_handlers();

// The signals the handler above is installed for.
std::vector<int> fatal_signals();

// Ends the process by `sig` with its default action, as if the handler had
// never been there; returns only for 0 or a signal whose default is to ignore.
void reraise(int sig);

// What the handler runs after restoring the terminal; it must use
// async-signal-safe calls only. nullptr for none.
void set_fatal_signal_cleanup(void (*cleanup)());

// True once after each SIGWINCH.
bool take_resize_signal();

// What the handler needs to give the terminal back: its descriptor, the
// settings it had before the program took it, and the bytes that leave the
// alternate screen, show the cursor and reset the attributes. Held until
// disarm_terminal_restore(); writing them twice does no harm, so the handler
// may also run while the platform restores the terminal itself.
void arm_terminal_restore(int fd, const termios& saved, std::string_view reset_sequence);
void disarm_terminal_restore();

}  // namespace console
