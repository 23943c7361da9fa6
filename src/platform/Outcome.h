#pragma once
// The one form in which an operation that can fail tells how it went: a
// status (done, nothing to change, failed), a cause that callers and tests can
// branch on (with the system's error number where the system gave one), and
// a message for the user in plain words. The core only returns it; a window
// decides whether the message becomes a box.
//
// OutcomeOf<T> adds the value a successful operation hands back.

#include <QString>
#include <QtGlobal>

#include <optional>
#include <utility>

class Outcome
{
public:
    enum class Status { Done, Unchanged, Failed };
    enum class Cause {
        None,          // nothing failed
        DiskFull,      // no room, over a quota or a file size limit
        NotWritable,   // the file or its folder may not be written
        NotRegular,    // a folder, pipe, device or link stands where a file should
        NoFolder,      // the folder that should hold the file is missing
        Missing,       // nothing stands at the name
        Exists,        // the name is taken
        Blocked,       // something else than a real folder stands on the way
        TooLarge,      // over a size limit
        Unreadable,    // it is there but cannot be read
        CannotHold,    // the 8-bit code page has no character for a text
        HeldByAnother, // another process holds it
        Unavailable,   // the system offers no way to do it here
        Damaged,       // the data is not what it claims to be
        Refused,       // refused on purpose (unsafe, or not allowed now)
        Cancelled,     // the user stopped it
        Other,
    };

    static Outcome done() { return Outcome(Status::Done); }
    static Outcome unchanged() { return Outcome(Status::Unchanged); }
    static Outcome failed(Cause cause, QString message, int systemError = 0)
    {
        Outcome outcome(Status::Failed);
        outcome.cause_ = cause;
        outcome.message_ = std::move(message);
        outcome.systemError_ = systemError;
        return outcome;
    }
    // A failure from a system error number: the cause it stands for, and the
    // system's words for it as the message, or the caller's.
    static Outcome fromSystemError(int systemError);
    static Outcome fromSystemError(int systemError, QString message)
    {
        return failed(causeOfSystemError(systemError), std::move(message), systemError);
    }
    static Cause causeOfSystemError(int systemError);
    // The system's own text for an error number ("No space left on device").
    static QString systemErrorText(int systemError);

    Status status() const { return status_; }
    bool ok() const { return status_ != Status::Failed; }
    bool failed() const { return status_ == Status::Failed; }
    explicit operator bool() const { return ok(); }
    Cause cause() const { return cause_; }
    int systemError() const { return systemError_; }
    const QString& message() const { return message_; }

    // One line for a log: the cause's name, the system error, the message.
    QString logText() const;
    static const char* causeName(Cause cause);

    // The same failure told in the words of the caller, which knows what the
    // user was doing; cause and error number stay.
    Outcome reworded(QString message) const
    {
        Outcome outcome = *this;
        outcome.message_ = std::move(message);
        return outcome;
    }

private:
    explicit Outcome(Status status) : status_(status) {}

    Status status_;
    Cause cause_ = Cause::None;
    int systemError_ = 0;
    QString message_;
};

template <typename T>
class OutcomeOf
{
public:
    // A success with its value.
    OutcomeOf(T value) : outcome_(Outcome::done()), value_(std::move(value)) {}
    // A failure (an outcome that is ok carries no value: use the value form).
    OutcomeOf(Outcome failure) : outcome_(std::move(failure)) { Q_ASSERT(outcome_.failed()); }

    bool ok() const { return value_.has_value(); }
    explicit operator bool() const { return ok(); }
    const Outcome& outcome() const { return outcome_; }
    Outcome::Cause cause() const { return outcome_.cause(); }
    int systemError() const { return outcome_.systemError(); }
    const QString& message() const { return outcome_.message(); }

    T& value() & { return *value_; }
    const T& value() const& { return *value_; }
    T&& value() && { return std::move(*value_); }
    T* operator->() { return &*value_; }
    const T* operator->() const { return &*value_; }
    T& operator*() & { return *value_; }
    const T& operator*() const& { return *value_; }

private:
    Outcome outcome_;
    std::optional<T> value_;
};
