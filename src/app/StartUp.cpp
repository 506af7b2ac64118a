#include "app/StartUp.h"

#include "accounts/CredentialStore.h"
#include "app/AppLog.h"
#include "app/Client.h"
#include "base/ConfigFile.h"
#include "base/Prompter.h"
#include "base/RunDirectory.h"
#include "base/ServerAddress.h"
#include "base/WindowEndpoint.h"
#include "platform/ShareMenu.h"
#include "sharing/DesktopShareMenu.h"
#include "sharing/HandOff.h"
#include "text/Gbk.h"
#include "text/SplitText.h"
#include "text/TextToInteger.h"
#include "wire/Separators.h"

#include <QDir>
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

    config.write(config::kMainWindow, QByteArray::number(loginWindowToken));
    client.options.load();

    const QByteArray types = config.read(config::kShareTypes);
    const QString program = QFileInfo(executablePath).absoluteFilePath();
    const QString caption = QStringLiteral(u"一键分享");
    QList<QByteArray> extensions;
    for (QByteArrayView type : SplitText(types, separator::kName)) {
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

    const QString storePath = client.run.storePath();
    if (!QFileInfo::exists(storePath))
        CredentialStore::createBlank(storePath, kStorePassword);
    if (client.store.open(storePath, kStorePassword) == CredentialStore::OpenResult::Failed) {
        prompter.show(QStringLiteral(u"打开数据库失败，请联系作者解决!"), box::kOk);
        return Result::EndProcess;
    }
    return Result::Continue;
}

} // namespace korvane
