#pragma once
// The base of every traced worker thread: the tracer names a thread after
// its class (ClassName) and the text it is given.

#include <string>

class TTracedThread {
public:
    virtual ~TTracedThread() = default;
    virtual std::string ClassName() const { return "TThread"; }
};
