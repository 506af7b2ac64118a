#pragma once

#include <QByteArrayView>
#include <QFile>
#include <QObject>
#include <QString>

namespace korvane {

class Dispatcher;
class Prompter;
class RunDirectory;
class Sender;

// The download of a client update: "更新" announces the size and starts the staging file
// "up.tem" in the run directory, each "传送" piece is appended and the next one asked for,
// "更完" brings the digest of the whole file and "更错" says there is none.
//
// The staging file is not trusted before its digest matches: it is created anew for each
// download, readable and writable by this user only, and nothing runs or moves it before the
// comparison. After a match the file must still be a program for this platform, and the
// executable's folder must be writable, before the restart script replaces the executable.
class UpdateDownload : public QObject
{
    Q_OBJECT

public:
    UpdateDownload(const RunDirectory& run, Sender& sender, Prompter& prompter, QObject* parent = nullptr);

    // Routes "更新", "传送", "更完" and "更错".
    void installRoutes(Dispatcher& dispatcher);

    // The executable the update replaces (the running one unless a test says otherwise).
    void setExecutable(const QString& path) { m_executable = path; }
    // The client was installed by the package manager, which alone may replace it: an update
    // is then not downloaded, the user is told to update the package instead.
    void setInstalledByPackage(bool installed) { m_installedByPackage = installed; }
    QString stagingPath() const;

    // Asks the server for the update ("更新"). The replies are taken only after this: a server
    // cannot start a download, or a restart, that the user did not agree to. An installed
    // client asks for nothing: it says to use the package manager, and the update is over.
    void request();
    bool active() const { return m_active; }
    // Asks again for a download that is active (the connection was lost and is back): the
    // download starts over from its first piece, in the same window, without asking the user.
    void requestAgain();
    // The reply handlers.
    void onStart(QByteArrayView payload);
    void onPiece(QByteArrayView payload);
    void onDone(QByteArrayView payload);
    void onError();
    // The user gave up the download: later replies are not taken, and the staging file of a
    // download not handed to the restart script is removed.
    void stop();
    // Closes the staging file, if one is open.
    void closeStaging();

    qint64 received() const { return m_received; }
    qint64 total() const { return m_total; }
    int percentage() const;

signals:
    // The size text of a download that starts ("文件大小：1.5MB").
    void sizeAnnounced(const QString& text);
    // The percentage received changed (also 100 at "更完").
    void progressed(int percent);
    // The update is over, successful or not: the update window closes and the client ends.
    void finished();

private:
    // Hands the checked download to the restart script; says why when it cannot.
    void replaceProgram();
    // Closes and removes the staging file.
    void discardStaging();

    const RunDirectory& m_run;
    Sender& m_sender;
    Prompter& m_prompter;
    QString m_executable;
    bool m_installedByPackage = false;
    QFile m_staging;
    bool m_active = false;
    qint64 m_received = 0;
    qint64 m_total = 0;
};

} // namespace korvane
