#pragma once
// An alternate signal stack for the calling thread. Alternate stacks belong
// to one thread each, and a thread whose own stack has overflowed can run
// the fatal-signal handler only on one of them.
//
// Created and destroyed on the same thread. A thread that already has an
// alternate stack at least as large keeps it, and nothing is installed.
// The destructor puts back what the thread had before, as long as this
// stack is still the installed one.

#include <signal.h>

#include <cstddef>

class TSignalStack {
public:
    // Room for the fatal-signal report, which builds its texts on it.
    static constexpr std::size_t kSize = 1024 * 1024;

    TSignalStack();
    ~TSignalStack();
    TSignalStack(const TSignalStack&) = delete;
    TSignalStack& operator=(const TSignalStack&) = delete;

    // Whether this object installed a stack of its own.
    bool Installed() const { return mapping_ != nullptr; }

private:
    void* mapping_ = nullptr;  // guard page + stack
    std::size_t mappingSize_ = 0;
    stack_t previous_{};
};
