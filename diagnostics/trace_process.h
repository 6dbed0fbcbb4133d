#pragma once
// Starting programs, waiting for them, restarting and ending the own
// process, and the system-modal information box of the diagnostics.
// Programs get an argv split from the parameter string by the Windows
// quoting rules and are started with fork/exec, never through a shell.

#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>

// Starts `file` with the parameters, its folder as working folder, detached
// from us (no zombie is left). True when the program was started. `show` is
// kept for the callers; programs decide themselves how they show.
bool TraceShellExecute(const std::string& file, const std::string& parameters, int show);
// Opens a URL or document with the desktop's handler.
void TraceOpenUrl(const std::string& url);
// Starts the program and waits, in steps of 10 ms, until it ends, the wait
// file (when given) exists, `seconds` (below 1: 15) have passed or the
// application is closing down. The started program is never ended here.
// `started`, when given, gets the program's process id before the program
// runs: the new process waits until it has returned.
void TraceRunAndWait(const std::string& file, const std::string& parameters, int seconds, const std::string& waitFile,
                     int show, const std::function<void(pid_t)>& started = {});
// Ends the own process at once with exit code 0 (no clean-up).
[[noreturn]] void TraceTerminateSelf();

// Starts the program again after a crash and ends the own process: through
// the restart tool "kelrun" beside the program when it exists, else through
// a detached child that waits 1 s and then starts the program.
[[noreturn]] void RestartSelf();
// The parameters RestartSelf passes on: the command line without the
// program path (quoted or bare, any case), trimmed; '' when a double quote
// is left in it.
std::string RestartParameters(std::string_view commandLine, std::string_view programPath);
// The restart tool's parameters: /restart /exe="path" [/param="params"].
std::string RestartToolParameters(std::string_view programPath, std::string_view parameters);
// Starts `file` with the parameters in a new session after `delayMs`,
// detached from us; True when the child was made.
bool StartDetachedAfterDelay(const std::string& file, const std::string& parameters, int delayMs);

// System-modal information box, captioned with the application's name;
// without an event loop the text goes to stderr (through the answer hook).
void TraceMessageBox(std::string_view text);
