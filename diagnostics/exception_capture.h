#pragma once
// What an error report knows about an exception: its class (the demangled
// dynamic type), its message and up to 20 code addresses captured where it
// was thrown. Throws pass through our __cxa_throw, which records the return
// addresses of the throwing thread before handing on to the C++ run time;
// addresses inside the own program are normalised (0x100000000 + offset).

#include <cstdint>
#include <exception>
#include <string>
#include <vector>

struct TExceptionInfo {
    std::string ClassName;
    std::string Message;
    // The exception address first, then the callers, as recorded at the throw.
    std::vector<std::uint64_t> Addresses;
};

// Inside a catch block: the exception being handled. The addresses are
// those of the calling thread's last throw when that threw this object.
TExceptionInfo CurrentExceptionInfo();
// The same for a stored exception (for example one carried to another thread).
TExceptionInfo ExceptionInfoFrom(const std::exception_ptr& e);

// The demangled form of a type name from the run time ('' stays '').
std::string DemangleTypeName(const char* mangled);
// The return addresses of the calling thread's stack, normalised, starting
// with the one in the caller of this function after skipping `skipFrames`
// more; at most `maxFrames`.
std::vector<std::uint64_t> CaptureCallerAddresses(int maxFrames, int skipFrames = 0);
// The address as reports show it: normalised inside the own program, else as it is.
std::uint64_t ReportAddress(const void* address);
