/*
 * Maps the HTTP layer's error numbers to short fixed phrases for log lines.
 */
#include "platform/inet_errors.h"

// The views point to string literals, so they stay valid for the whole run and may be kept without
// a copy.
std::string_view InetErrorText(std::uint32_t error) {
    switch (error) {
        case kInetErrorTimeout:
            return "timed out";
        case kInetErrorInvalidUrl:
            return "invalid URL";
        case kInetErrorUnrecognizedScheme:
            return "scheme not supported";
        case kInetErrorNameNotResolved:
            return "host not found";
        case kInetErrorOperationCancelled:
            return "cancelled";
        case kInetErrorIncorrectHandleState:
            return "request could not be started";
        case kInetErrorCannotConnect:
            return "connection refused";
        case kInetErrorConnectionAborted:
            return "connection aborted";
        case kInetErrorInvalidCa:
            return "certificate not trusted";
        case kInetErrorInvalidServerResponse:
            return "connection closed without an answer";
        case kInetErrorRedirectFailed:
            return "too many redirections";
        // Also reached by 0, which the requests use for success, so callers should ask only after
        // a failure.
        default:
            return "request failed";
    }
}
