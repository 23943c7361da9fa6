#pragma once
// A system library opened on first use rather than at the program's start,
// and the functions taken from it: all of them or none. The first failure
// (the library missing, or a function it lacks) is kept in the system's words
// for the message that names what cannot be done without it. An opened
// library stays loaded: unloading one that may have started threads is not
// safe.

#include <QLibrary>
#include <QString>

#include <initializer_list>

class SharedLibrary
{
public:
    // Opens the first of `fileNames` that loads (all symbols resolved now,
    // kept to itself).
    explicit SharedLibrary(std::initializer_list<const char*> fileNames);
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    // Sets `slot` to the library's function `name`, or to null.
    template <typename Function>
    void resolve(Function& slot, const char* name)
    {
        slot = reinterpret_cast<Function>(function(name));
    }

    // Open, and every function asked for was found.
    bool complete() const { return failure_.isEmpty(); }
    // Why not: "libarchive.so.13: cannot open shared object file: ...", or
    // "libwmf-0.2.so.7 has no wmf_play".
    const QString& failure() const { return failure_; }

private:
    QFunctionPointer function(const char* name);

    QLibrary library_;
    QString failure_;
};
