#pragma once
// A folder list: the opened folder's ancestors from the drive root down, the
// opened folder itself, then its subfolders. A double click opens a folder;
// a single click only highlights it. Without a mouse, Right or Space opens
// the highlighted folder and Left or Backspace opens the folder above; Enter
// is left to the window. Setting the path, by the user or by code, emits
// pathChanged() when the path changes.

#include <QListWidget>
#include <QString>

class FolderList : public QListWidget
{
    Q_OBJECT
public:
    explicit FolderList(QWidget* parent = nullptr);

    // The opened folder in native form, without a trailing separator except
    // for a drive root ("/" or "C:\").
    QString path() const;

    // Opens the folder. Fails, changing nothing, when it does not exist or
    // cannot be read.
    bool setPath(const QString& folder);

    // Lists the opened folder again; false when it can no longer be read.
    bool refresh();

    // While held, setPath() and refresh() only check and keep the folder; its
    // entries are listed when the hold ends. A list that nobody sees yet
    // need not read a large folder.
    void holdListing(bool held);
    bool listingHeld() const { return held_; }

    // The full path of a listed entry.
    static QString entryPath(const QListWidgetItem* item);

signals:
    void pathChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void openItem(QListWidgetItem* item);
    bool fill(const QString& folder);
    void setIcons();

    QString path_;
    // The style's folder icons cost an icon-theme lookup and the loading of
    // the image readers: a list that has never been drawn (the one behind
    // the other) goes without them.
    bool iconsWanted_ = false;
    int ancestorCount_ = 0;
    bool held_ = false;
    bool stale_ = false; // the entries do not show path_ yet
};
