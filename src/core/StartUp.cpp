/*
 * Prepares one start of the program. It reads the window tokens and the server address. If an
 * instance is already running, it passes that instance the handed file or a raise request and ends
 * this process. Otherwise it claims the main-window token, registers the share entries and opens
 * the credential store, creating the store first if it is absent.
 */
#include "core/StartUp.h"

#include "accounts/CredentialStore.h"
#include "base/ConfigFile.h"
#include "base/Prompter.h"
#include "base/Records.h"
#include "base/RunDirectory.h"
#include "base/ServerAddress.h"
#include "base/WindowEndpoint.h"
#include "core/CoreLog.h"
#include "platform/ShareMenu.h"
#include "sharing/DesktopShareMenu.h"
#include "sharing/HandOff.h"
#include "text/Gbk.h"
#include "text/SplitText.h"
#include "text/TextToInteger.h"

#include <QDir>
#include <QFileInfo>

namespace korvane {

StartUp::Result StartUp::run()
{
    ClientState& state = records.state;
    state.configPath = config.path();
    runDirectory.prepareFolders();

    state.handOffWindowToken = TextToInteger(config.read(config::kHandOffWindow));
    state.frontWindowToken = TextToInteger(config.read(config::kMainWindow));
    LoadServerAddress(config, state);

    const HandedFile handed = RecordHandedFile(config, arguments, launchDirectory);

    // A handed file goes to the live hand-off window first, and this process ends even if the
    // hand-off was not acknowledged.
    if (handed.exists && WindowEndpoint::isLive(state.handOffWindowToken)) {
        qCInfo(lcCore) << "handing the file to the running instance";
        if (!SignalHandOff(state.handOffWindowToken))
            qCInfo(lcCore) << "the running instance did not take the file";
        return Result::EndProcess;
    }
    // A start that handed off a file never reaches this question. Whatever the answer, this
    // process ends.
    if (WindowEndpoint::isLive(state.frontWindowToken)) {
        const int answer =
            prompter.show(QStringLiteral(u"程序已运行，是否现在打开窗口？"), box::kOkCancel | box::kQuestion);
        if (answer == box::kAnswerOk && !WindowEndpoint::requestRaise(state.frontWindowToken))
            qCInfo(lcCore) << "the running instance did not answer";
        return Result::EndProcess;
    }

    // This is reached only when no live window holds the token, so this instance's login window
    // takes it over.
    config.write(config::kMainWindow, QByteArray::number(loginWindowToken));
    state.showDeviceNames = config.read(config::kDisplayList) == "y";

    const QByteArray types = config.read(config::kShareTypes);
    const QString program = QFileInfo(executablePath).absoluteFilePath();
    const QString caption = QStringLiteral(u"一键分享");
    QList<QByteArray> extensions;
    // The share types form a "|"-separated list, and empty pieces are skipped: "jpg||png|"
    // registers two entries.
    for (QByteArrayView type : SplitText(types, "|")) {
        if (type.isEmpty())
            continue;
        extensions.append(type.toByteArray());
        // The platform layer takes UTF-8 whatever the system's code page (the Windows side
        // writes the registry through the wide API).
        platform::RegisterShareMenu(gbk::decode(type).toStdString(), caption.toStdString(),
                                    QDir::toNativeSeparators(program).toStdString());
    }
    if (!desktopDataHome.isEmpty())
        DesktopShareMenu::write(desktopDataHome, extensions, caption, program);

    state.localVersion = kLocalVersion;

    const QString storePath = runDirectory.storePath();
    // A missing store is created blank first, so that on a first start the open below has a file
    // to open.
    if (!QFileInfo::exists(storePath))
        CredentialStore::createBlank(storePath, kStorePassword);
    if (store.open(storePath, kStorePassword) == CredentialStore::OpenResult::Failed) {
        prompter.show(QStringLiteral(u"打开数据库失败，请联系作者解决!"), box::kOk);
        return Result::EndProcess;
    }
    return Result::Continue;
}

} // namespace korvane
