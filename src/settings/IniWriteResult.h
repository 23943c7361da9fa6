#pragma once
// The outcome of a write to the settings file: written, nothing to change,
// or failed, with a message for the user that says in plain words what went
// wrong and what to do. Only the windows show it.

#include <QString>

class IniWriteResult
{
public:
    enum class Status { Written, Unchanged, Failed };
    enum class Reason {
        DiskFull,    // no room, or over a file size limit
        NotWritable, // the file or its folder may not be written
        NotRegular,  // a folder, pipe, device or dangling link at the path
        NoFolder,    // the folder that should hold the file is missing
        TooLarge,    // over the size limit, or too many sections to hold
        Unreadable,  // the file is there but cannot be read
        CannotHold,  // the file's 8-bit code page has no character for a text
        Other,
    };

    static IniWriteResult written() { return IniWriteResult(Status::Written); }
    static IniWriteResult unchanged() { return IniWriteResult(Status::Unchanged); }
    // `detail`: the system's error text, or for CannotHold the text.
    static IniWriteResult failed(Reason reason, const QString& file, const QString& detail = {});
    // A failure from a system error number.
    static IniWriteResult fromError(int error, const QString& file);

    Status status() const { return status_; }
    bool ok() const { return status_ != Status::Failed; }
    explicit operator bool() const { return ok(); }
    Reason reason() const { return reason_; }
    const QString& message() const { return message_; }

private:
    explicit IniWriteResult(Status status) : status_(status) {}

    Status status_;
    Reason reason_ = Reason::Other;
    QString message_;
};
