/*
 * Decides whether the share window may send: CheckShareSend turns the ticked boxes into a
 * recipients text and a count, or into a refusal, and question words the confirmation from that
 * count.
 */
#include "sharing/ShareSend.h"

namespace korvane {

QString ShareSendCheck::question() const
{
    return QStringLiteral(u"请确认是否对 ") + QString::number(count) + QStringLiteral(u" 个用户，分享文件消息");
}

ShareSendCheck CheckShareSend(const QByteArray& content, const QByteArray& fileId, const QList<QByteArray>& names,
                              const QList<bool>& ticked)
{
    ShareSendCheck check;
    QList<QByteArray> chosen;
    // Indexes beyond the shorter of the two lists are ignored.
    for (qsizetype i = 0; i < names.size() && i < ticked.size(); ++i) {
        if (ticked[i])
            chosen.append(names[i]);
    }
    if (content.isEmpty()) {
        check.refusal = QStringLiteral(u"发送消息内容不能为空");
        return check;
    }
    if (fileId.size() <= 3) {
        check.refusal = QStringLiteral(u"文件ID格式错误,检查文件上传是否成功");
        return check;
    }
    if (chosen.isEmpty()) {
        check.refusal = QStringLiteral(u"未选择接收消息的人员");
        return check;
    }
    check.count = int(chosen.size());
    // Ticking a and c of a, b, c gives "a|c" with count 2; ticking all three gives "@all" with
    // count 3.
    check.recipients = chosen.size() == names.size() ? QByteArray("@all") : chosen.join('|');
    return check;
}

} // namespace korvane
