#pragma once
// Collects the log lines of some categories while it lives (they are turned
// on for that time, whatever QT_LOGGING_RULES says), so that a test can see
// that a failure left its line. Lines may come from a worker thread (the
// extraction); read `lines` once that work has ended.

#include <QLoggingCategory>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <mutex>
#include <vector>

class LogLines
{
public:
    struct Line
    {
        QString category;
        QtMsgType type;
        QString text;
    };

    explicit LogLines(std::initializer_list<const QLoggingCategory*> categories)
    {
        for (const QLoggingCategory* category : categories) {
            auto& c = const_cast<QLoggingCategory&>(*category);
            kept_.push_back({&c, c.isInfoEnabled(), c.isWarningEnabled()});
            c.setEnabled(QtInfoMsg, true);
            c.setEnabled(QtWarningMsg, true);
            names_ << QString::fromLatin1(c.categoryName());
        }
        current() = this;
        previous_ = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& text) {
            LogLines* lines = current();
            const QString category = QString::fromLatin1(context.category ? context.category : "");
            if (lines && lines->names_.contains(category)) {
                const std::lock_guard guard(lines->mutex_);
                lines->lines.push_back({category, type, text});
            }
        });
    }
    ~LogLines()
    {
        qInstallMessageHandler(previous_);
        current() = nullptr;
        for (const Kept& k : kept_) {
            k.category->setEnabled(QtInfoMsg, k.info);
            k.category->setEnabled(QtWarningMsg, k.warning);
        }
    }
    LogLines(const LogLines&) = delete;
    LogLines& operator=(const LogLines&) = delete;

    // The texts of the lines of one category.
    QStringList of(const QString& category) const
    {
        QStringList texts;
        for (const Line& line : lines) {
            if (line.category == category)
                texts << line.text;
        }
        return texts;
    }

    std::vector<Line> lines;

private:
    struct Kept
    {
        QLoggingCategory* category;
        bool info;
        bool warning;
    };
    static LogLines*& current()
    {
        static LogLines* lines = nullptr;
        return lines;
    }
    std::vector<Kept> kept_;
    std::mutex mutex_;
    QStringList names_;
    QtMessageHandler previous_ = nullptr;
};
