#include "update/VersionCheck.h"

#include "base/Prompter.h"
#include "base/Records.h"
#include "net/ConnectionKeeper.h"
#include "text/PayloadText.h"

namespace korvane {

VersionCheck::VersionCheck(Records& records, Prompter& prompter, ConnectionKeeper& keeper, QObject* parent)
    : QObject(parent), m_records(records), m_prompter(prompter), m_keeper(keeper)
{}

void VersionCheck::onReply(QByteArrayView payload)
{
    ClientState& state = m_records.state;
    if (PayloadText(payload) == state.localVersion) {
        if (state.versionChecked)
            m_prompter.show(QStringLiteral(u"提示：当前版本为最新版本"), box::kInformation);
        else
            state.versionChecked = true;
        return;
    }
    m_keeper.suspend();
    const int answer =
        m_prompter.show(QStringLiteral(u"提示：发现新版本，请确定是否立即更新？"), box::kOkCancel | box::kInformation);
    if (answer == box::kAnswerOk)
        emit updateRequested();
    else
        emit endRequested();
}

} // namespace korvane
