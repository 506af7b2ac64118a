/*
 * Runs the start-up steps in an order that matters: folders first, then the tokens of a previous
 * instance's windows and the server address, then the handed file, before any check for a running
 * instance. A live hand-off window takes the file and ends this process; otherwise a live main
 * window leads to an offer to raise it. Only when neither is live does this instance write its
 * login token, load options, write the share entries and open the credential store.
 */
#include "app/StartUp.h"

#include "accounts/CredentialStore.h"
#include "app/AppLog.h"
#include "app/Client.h"
#include "app/ShareMenus.h"
#include "base/ConfigFile.h"
#include "base/Prompter.h"
#include "base/RunDirectory.h"
#include "base/ServerAddress.h"
#include "base/WindowEndpoint.h"
#include "sharing/HandOff.h"
#include "text/TextToInteger.h"

#include <QFileInfo>

namespace korvane {

StartUp::Result StartUp::run()
{
    ConfigFile& config = client.config;
    Prompter& prompter = client.prompter;
    client.run.prepareFolders();

    const int handOffWindowToken = TextToInteger(config.read(config::kHandOffWindow));
    const int frontWindowToken = TextToInteger(config.read(config::kMainWindow));
    LoadServerAddress(config, client.session);

    // Read before the checks below, so a second start can pass the file on; without an existing
    // file the hand-off branch is skipped even if the hand-off window is live.
    const HandedFile handed = RecordHandedFile(config, arguments, launchDirectory);

    if (handed.exists && WindowEndpoint::isLive(handOffWindowToken)) {
        qCInfo(lcApp) << "handing the file to the running instance";
        if (!SignalHandOff(handOffWindowToken))
            qCInfo(lcApp) << "the running instance did not take the file";
        return Result::EndProcess;
    }
    if (WindowEndpoint::isLive(frontWindowToken)) {
        const int answer =
            prompter.show(QStringLiteral(u"程序已运行，是否现在打开窗口？"), box::kOkCancel | box::kQuestion);
        if (answer == box::kAnswerOk && !WindowEndpoint::requestRaise(frontWindowToken))
            qCInfo(lcApp) << "the running instance did not answer";
        return Result::EndProcess;
    }

    // Written only after both checks have passed, so that a later start finds this instance's
    // login window rather than the token read above.
    config.write(config::kMainWindow, QByteArray::number(loginWindowToken));
    client.options.load();

    ShareMenus::of(config, executablePath).write(desktopDataHome);

    const QString storePath = client.run.storePath();
    // A missing store is created blank first, so on a first run open() has a file to open; a
    // Failed open ends the process after the message.
    if (!QFileInfo::exists(storePath))
        CredentialStore::createBlank(storePath, kStorePassword);
    if (client.store.open(storePath, kStorePassword) == CredentialStore::OpenResult::Failed) {
        prompter.show(QStringLiteral(u"打开数据库失败，请联系作者解决!"), box::kOk);
        return Result::EndProcess;
    }
    return Result::Continue;
}

} // namespace korvane
