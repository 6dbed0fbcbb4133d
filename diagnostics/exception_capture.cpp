/*
 * Records where exceptions are thrown and turns a caught or stored one into a TExceptionInfo. The
 * __cxa_throw defined here notes the thrown object and its return addresses in the thread's
 * t_lastThrow, then calls the run time's own. ExceptionInfoFrom uses those addresses only when the
 * noted object is the one it was given, so an exception followed by a newer throw on the same
 * thread yields its class and message without addresses.
 */
#include "diagnostics/exception_capture.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>

#include <cstdlib>
#include <typeinfo>

#include "diagnostics/own_address.h"

namespace {

constexpr int kThrowFrames = 20;

// The last throw of a thread: the thrown object and where it came from.
struct TThrowRecord {
    void* object = nullptr;
    int count = 0;
    std::uint64_t addresses[kThrowFrames] = {};
};

thread_local TThrowRecord t_lastThrow;

using TCxaThrow = void (*)(void*, std::type_info*, void (*)(void*));

TCxaThrow RealCxaThrow() {
    // RTLD_NEXT searches behind this definition; an ordinary lookup could find our own __cxa_throw
    // and recurse.
    static const TCxaThrow real = reinterpret_cast<TCxaThrow>(::dlsym(RTLD_NEXT, "__cxa_throw"));
    return real;
}

// libstdc++ keeps an exception_ptr as the pointer to the thrown object.
void* ThrownObject(const std::exception_ptr& e) {
    static_assert(sizeof(std::exception_ptr) == sizeof(void*));
    void* object = nullptr;
    __builtin_memcpy(&object, static_cast<const void*>(&e), sizeof object);
    return object;
}

std::string MessageOf(const std::exception_ptr& e) {
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        return ex.what();
    } catch (...) {
    }
    return {};
}

}  // namespace

// Every throw passes through here: the throwing thread's return addresses
// are recorded before the C++ run time takes over.
namespace __cxxabiv1 {
extern "C" void __cxa_throw(void* object, std::type_info* type, void (*destructor)(void*)) {
    TThrowRecord& record = t_lastThrow;
    void* frames[kThrowFrames + 1];
    // The extra slot is for frame 0, which is dropped below, so at most 20 addresses reach the
    // array of 20.
    const int n = ::backtrace(frames, kThrowFrames + 1);
    record.object = object;
    record.count = 0;
    // Frame 0 lies in this function; the throw site follows.
    for (int i = 1; i < n; ++i) record.addresses[record.count++] = ReportAddress(frames[i]);
    if (TCxaThrow real = RealCxaThrow()) real(object, type, destructor);
    std::abort();
}
}  // namespace __cxxabiv1

std::uint64_t ReportAddress(const void* address) {
    const std::uint64_t own = NormalizedOwnAddress(address);
    return own != 0 ? own : reinterpret_cast<std::uint64_t>(address);
}

std::string DemangleTypeName(const char* mangled) {
    if (!mangled || !*mangled) return {};
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : mangled;
    std::free(demangled);
    return name;
}

TExceptionInfo ExceptionInfoFrom(const std::exception_ptr& e) {
    TExceptionInfo info;
    if (!e) return info;
    if (const std::type_info* type = e.__cxa_exception_type()) info.ClassName = DemangleTypeName(type->name());
    // libstdc++ rethrows without calling __cxa_throw, so the record still describes the original
    // throw when it is compared below.
    info.Message = MessageOf(e);
    const TThrowRecord& record = t_lastThrow;
    if (record.object && record.object == ThrownObject(e))
        info.Addresses.assign(record.addresses, record.addresses + record.count);
    return info;
}

TExceptionInfo CurrentExceptionInfo() { return ExceptionInfoFrom(std::current_exception()); }

// Must not be inlined, since frame 0 is taken to be this function. With maxFrames 20 and
// skipFrames 1 the buffer has 22 slots, and indexes 2 to 21 give the 20 addresses.
__attribute__((noinline)) std::vector<std::uint64_t> CaptureCallerAddresses(int maxFrames, int skipFrames) {
    std::vector<std::uint64_t> result;
    if (maxFrames <= 0) return result;
    if (skipFrames < 0) skipFrames = 0;
    std::vector<void*> frames(static_cast<std::size_t>(maxFrames + skipFrames + 1));
    const int n = ::backtrace(frames.data(), static_cast<int>(frames.size()));
    for (int i = 1 + skipFrames; i < n; ++i) result.push_back(ReportAddress(frames[static_cast<std::size_t>(i)]));
    return result;
}
