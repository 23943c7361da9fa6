#pragma once
// What the start flow needs from whoever shows it: a warning to show and a
// yes/no question to ask. The window connects them to its message boxes; a
// test records them. An empty function shows nothing and answers no.

#include <QString>

#include <functional>

struct LaunchPrompts
{
    std::function<void(const QString& text)> warn;
    std::function<bool(const QString& question)> ask;
};
