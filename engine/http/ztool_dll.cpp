/*
 * Compares the hash of the decoder library loaded in this process with the one recorded at build
 * time, and ends the process when they differ. The path lookup feeds the file hash, and the check
 * decides on the result. The error goes to stderr first, and to a message box only where one can
 * appear.
 */
#include "engine/http/ztool_dll.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

#include "foundation/crc32.h"
#include "foundation/developer_log.h"
#include "foundation/file_io.h"
#include "foundation/file_paths.h"
#include "foundation/module_startup.h"
#include "platform/answer_hook.h"

namespace {

constexpr const char* kWrongVersionText = "Error: Wrong version of ZTOOL.DLL";
constexpr const char* kApplicationTitle = "QV-Brokvine";

bool HasDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        // A variable that is set but empty counts as no display.
        const char* v = std::getenv(name);
        if (v != nullptr && *v != '\0') return true;
    }
    return false;
}

// True when something (the message-box layer) answers requests; the default
// answer only writes to stderr, which we already did.
bool MessageBoxHookInstalled() {
    // The hook is read by swapping in an empty one, so it must be put back before anything sends a
    // request.
    TAnswerHook current = SetAnswerHook({});
    const bool installed = static_cast<bool>(current);
    SetAnswerHook(std::move(current));
    return installed;
}

[[noreturn]] void ShowWrongVersionAndEnd() {
    std::fprintf(stderr, "%s\n", kWrongVersionText);
    std::fflush(stderr);
    if (HasDisplay() && MessageBoxHookInstalled()) {
        TMessageRequest request;
        request.caption = kApplicationTitle;
        request.text = kWrongVersionText;
        request.kind = TMessageKind::Info;
        request.systemModal = true;
        AskAnswerHook(request);
    }
    // Outside the condition, so the process ends with or without a box; a [[noreturn]] function
    // must not return.
    TerminateSelf();
}

}  // namespace

std::string LoadedZtoolPath() {
    Dl_info info{};
    // The address of the library's own function names the file it came from.
    if (dladdr(reinterpret_cast<void*>(&ZtoolDLL_DecompressBrotli), &info) != 0 &&
        info.dli_fname != nullptr && *info.dli_fname != '\0') {
        return info.dli_fname;
    }
    return ProgramDir() + "libztool.so";
}

std::string ZtoolFileHash(const std::string& fileName) {
    std::string bytes;
    // Whatever a failed read left behind is dropped, so an unreadable file hashes like an empty
    // one.
    if (!LoadFileTo(bytes, fileName)) bytes.clear();
    return SmallTextHashStr(bytes);
}

bool CheckHelperDllVersion() {
    const std::string hash = ZtoolFileHash(LoadedZtoolPath());
    if (hash == ExpectedZtoolHash()) return true;
    // Must come before the next call, which does not return.
    if (DevMachine()) DebugLog("ZTOOL hash: " + hash);
    ShowWrongVersionAndEnd();
}
