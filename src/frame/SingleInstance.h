#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QLocalServer;

namespace corvane {

// Keeps one Corvane per collection folder: two programs on the same folder
// would race on its tables, and on its archive at exit. The first program
// holds a lock beside the tables for as long as it runs (the kernel drops it
// when the program ends, even by a crash, so no stale lock ever stops a start)
// and listens on a local socket named after the folder's canonical path, on
// which a later start asks it to come to the front.
class SingleInstance : public QObject {
public:
    explicit SingleInstance(const QString& folder, QObject* parent = nullptr);
    ~SingleInstance() override;

    // The folder by its canonical path: the same folder reached through a
    // symbolic link is the same collection.
    QString folder() const { return folder_; }

    // True when no other Corvane runs for the folder; this program then holds
    // the folder and listens for later starts. A folder that cannot hold the
    // lock (read-only, say) never stops a start.
    bool claim();

    // Asks the Corvane that holds the folder to bring its window to the front.
    // False when it could not be reached.
    bool askRunningToShow();

    // What this program does when a later start asks it to come forward.
    void onShowRequest(std::function<void()> show) { show_ = std::move(show); }

    // The name of the local socket for a canonical folder path: short enough
    // for any folder, the same for every start of this user.
    static QString serverName(const QString& canonicalFolder);
    // The lock file's name in the folder.
    static QString lockFileName();

private:
    void acceptConnections();

    QString folder_;
    int lockFd_ = -1;
    QLocalServer* server_ = nullptr;
    std::function<void()> show_;
};

// What a second start says: on screen, and in one line on standard error.
QString alreadyRunningText(const QString& folder);
QString alreadyRunningLine(const QString& folder);

// Brings the program to the front as a user would find it: a message box or
// dialog that waits for an answer, else the main window, restored when it was
// minimised. Nothing while the windows do not exist yet.
void bringProgramToFront();

} // namespace corvane
