#pragma once
// What the start flow needs from whoever shows it: a warning to show, a
// yes/no question to ask and a question with several answers. The window
// connects them to its message boxes; a test records them. An empty function
// shows nothing and answers no (or the last answer, which is the cancel).

#include <QString>
#include <QStringList>

#include <functional>

struct LaunchPrompts
{
    std::function<void(const QString& text)> warn;
    std::function<bool(const QString& question)> ask;
    // Gives the index of the chosen answer; the last answer is the cancel.
    std::function<int(const QString& question, const QStringList& answers)> choose;
};
