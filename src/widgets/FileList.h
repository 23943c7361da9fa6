#pragma once
// A file list: the names of one folder's files that match a pattern of one or
// more wildcards separated by ";" ("*.bmp;*.gif", "Rage.exe"), matched without
// regard to case. Hidden files and folders are not listed.

#include <QListWidget>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <vector>

class FileList : public QListWidget
{
    Q_OBJECT
public:
    explicit FileList(QWidget* parent = nullptr);

    // The listed folder in native form; "" before the first setFolder().
    QString folder() const;

    // Lists the folder's matching files. Fails, changing nothing, when the
    // folder does not exist or cannot be read. Listing the folder already
    // shown does not read it again; refresh() does.
    bool setFolder(const QString& folder);

    QString pattern() const;
    // Takes a new pattern and lists the current folder with it.
    void setPattern(const QString& pattern);

    // Reads the folder again; false when it can no longer be read. A folder
    // whose modification time has not moved since it was read (and was not
    // modified in the second before) is not read again.
    bool refresh();

    // The selected entry's index, -1 when no file is selected.
    int selectedIndex() const;
    // The name of an entry (file name without folder); "" when out of range.
    QString fileName(int index) const;

    // True when `name` matches one of the pattern's wildcards, ignoring case.
    bool matches(const QString& name) const;

private:
    // One wildcard of the pattern: "*" + a literal ending (the usual "*.zip")
    // is tested without a regular expression.
    struct Wildcard
    {
        QString suffix;
        QRegularExpression expression;
        bool suffixOnly = false;
    };

    bool fill(const QString& folder);
    bool unchangedSinceFill() const;

    QString folder_;
    QString pattern_;
    std::vector<Wildcard> wildcards_;
    qint64 folderStampMs_ = -1;
    qint64 filledAtMs_ = -1;
};
