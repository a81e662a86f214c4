#pragma once
// Handlers for the signals of a crash: SIGSEGV, SIGBUS, SIGFPE and SIGILL.
//
// A handler calls the registered callback once and then ends the process by raising the signal again
// with its default action. Re-raising, rather than exiting with a status, keeps the cause visible to
// whoever waits for the process (the shell, a service manager, a core dump for the developer) and still
// counts as a failure. The callback runs at most once: a crash inside it ends the process with the default
// action at once, and a crash on another thread meanwhile waits for the first to end the process.
//
// Handlers run on an alternate signal stack, so a stack overflow still reaches the callback. The stack
// belongs to a thread: InstallCrashSignalHandlers gives one to the thread that calls it, and a thread
// started later gets one from InstallCrashStackForThisThread.
//
// The callback runs inside a signal handler: it may only use async-signal-safe calls, such as the file
// routines below, which are plain system calls (no stdio, no allocation, no locks).

#include <cstddef>

namespace wx {

// Receives the signal number.
using CrashCallback = void (*)(int signalNumber);

// Registers the callback (a later call replaces it) and installs the handlers once. Returns whether the
// handlers are installed.
bool InstallCrashSignalHandlers(CrashCallback callback);

// Gives the calling thread an alternate signal stack unless it has one; it is released when the thread
// ends. Returns whether the thread has one.
bool InstallCrashStackForThisThread();

// Async-signal-safe file routines for the callback.

// Creates the file, or empties it when it exists, for writing. Returns the descriptor, or -1.
int CrashFileCreate(const char* path);
// Writes all count bytes, going on after partial writes and interruptions. Returns whether all were written.
bool CrashFileWrite(int descriptor, const void* bytes, size_t count);
// Returns whether the file was closed without an error.
bool CrashFileClose(int descriptor);

} // namespace wx
