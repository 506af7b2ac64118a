#include "handlers/PlanHandler.h"

#include "handlers/HandlerLog.h"
#include "handlers/PlanSchedule.h"
#include "handlers/ServerContext.h"
#include "handlers/StoreWork.h"
#include "net/Payload.h"
#include "net/Router.h"
#include "net/Session.h"
#include "net/SessionRegistry.h"
#include "text/Gbk.h"
#include "text/SplitText.h"
#include "text/Trim.h"
#include "wire/MessageCodes.h"
#include "wire/Permissions.h"

#include <QScopeGuard>

namespace korvane::server {

PlanHandler::PlanHandler(ServerContext& context)
    : m_context(context), m_reminders(context.options.maxRemindersPerMinute, [this] { return m_clock.elapsed(); })
{
    m_clock.start();
}

void PlanHandler::install(Router& router)
{
    router.add(code::kPlanFetch, Access::LoggedIn, [this](Session& s, QByteArrayView p) { read(s, p); });
    router.add(code::kPlanSave, Access::LoggedIn, [this](Session& s, QByteArrayView p) { save(s, p); });
}

QByteArray PlanHandler::ItemsText(const QList<PlanItem>& items)
{
    QList<QByteArray> lines;
    for (const PlanItem& item : items) {
        lines.append(Join(
            {QByteArray::number(item.id), item.deviceText, item.recipients, item.taskType, item.taskTime, item.content},
            kPlanFieldSeparator));
    }
    return Join(lines, kLineSeparator);
}

QList<DeviceRecord> PlanHandler::devicesNamed(QByteArrayView text) const
{
    if (!m_named)
        return m_context.devices.findByText(text);
    const auto known = m_named->constFind(text.toByteArray());
    if (known != m_named->cend())
        return *known;
    return *m_named->insert(text.toByteArray(), m_context.devices.findByText(text));
}

bool PlanHandler::allowed(Session& session, QByteArrayView deviceText, bool change) const
{
    const int level = session.user()->level;
    if (level <= 0 || (change && level == kAuditorLevel))
        return false;
    // A plan is keyed by its device text, and the text may name devices of several units (a
    // name they share): the plan is theirs together, so only a session that may see (or change)
    // every one of them may see (or change) it. A text that names no device is nobody's plan.
    const QList<DeviceRecord> devices = devicesNamed(deviceText);
    if (devices.isEmpty())
        return false;
    for (const DeviceRecord& device : devices) {
        if (!(change ? MayChange(level, device.node) : MayBrowse(level, device.node)))
            return false;
    }
    return true;
}

void PlanHandler::remind(const PlanItem& item, const QDateTime& minute)
{
    const QByteArray text = gbk::encode(u"计划提醒 [") + item.deviceText + gbk::encode(u"] ")
                            + gbk::encode(minute.toString(QStringLiteral("yyyy/M/d hh:mm"))) + "\r\n" + item.content;
    const QList<Session*> targets = m_context.sessions.recipients(item.recipients);
    int shown = 0;
    for (Session* session : targets) {
        if (!m_reminders.take(session))
            continue; // counted, and told in one notice with the others held back
        session->notice(NoticeIcon::Information, QByteArrayView(text));
        ++shown;
    }
    qCInfo(lcHandlers) << "plan item" << item.id << "sent to" << shown << "of" << targets.size() << "sessions";
}

void PlanHandler::remindAnnounced(QByteArrayView announcement)
{
    const qsizetype space = announcement.indexOf(' ');
    bool ok = false;
    const qint64 id = space < 0 ? 0 : announcement.first(space).toLongLong(&ok);
    const QDateTime minute =
        ok ? QDateTime::fromString(QString::fromLatin1(announcement.sliced(space + 1)), Qt::ISODate) : QDateTime();
    const std::optional<PlanItem> item = ok ? m_context.plans.find(id) : std::nullopt;
    if (!item || !minute.isValid())
        return; // deleted in the meantime, or not an announcement of ours
    remind(*item, minute);
}

// "计取": userName [&0&] device text.
void PlanHandler::read(Session& session, QByteArrayView payload)
{
    const QByteArrayView text = PayloadText(payload);
    const qsizetype separator = text.indexOf(kFieldSeparator);
    const QByteArrayView deviceText =
        separator < 0 ? QByteArrayView() : text.sliced(separator + kFieldSeparator.size());
    const qsizetype named = devicesNamed(deviceText).size();
    if (named == 0) {
        session.notice(NoticeIcon::Stop, u"设备不存在,请刷新设备列表");
        return;
    }
    if (!allowed(session, deviceText, false)) {
        if (named > 1)
            session.notice(NoticeIcon::Stop, u"设备名称对应多台设备,请显示设备编号后再查看计划");
        else
            session.notice(NoticeIcon::Stop, u"浏览权限等级不够,不能查看该设备的计划");
        return;
    }
    session.send(code::kPlanFetch, ItemsText(m_context.plans.items(deviceText)));
}

std::variant<PlanChange, QString> PlanHandler::parseItem(QByteArrayView text, Session& session) const
{
    const QList<QByteArrayView> fields = SplitText(text, kPlanFieldSeparator);
    const bool marked = fields.size() == 7 && fields[6] == QByteArrayView(gbk::encode(u"待删除"));
    if (fields.size() != 6 && !marked)
        return QStringLiteral("格式不正确");
    PlanChange change;
    PlanItem& item = change.item;
    item.id = PlainId(fields[0]);
    if (!fields[0].isEmpty() && item.id == 0)
        return QStringLiteral("ID不正确");
    item.deviceText = fields[1].toByteArray();
    item.recipients = fields[2].toByteArray();
    item.taskType = fields[3].toByteArray();
    item.taskTime = fields[4].toByteArray();
    item.content = fields[5].toByteArray();

    if (item.id != 0) {
        const std::optional<PlanItem> stored = m_context.plans.find(item.id);
        if (!stored)
            return QStringLiteral("计划项不存在,请刷新后再试");
        if (!allowed(session, stored->deviceText, true))
            return QStringLiteral("权限等级不够");
    }
    if (marked) {
        change.kind = PlanChange::Kind::Delete;
        return change;
    }
    // A plan of no device would never fire: its reminders go only for devices that exist.
    const qsizetype named = devicesNamed(item.deviceText).size();
    if (named == 0)
        return QStringLiteral("设备不存在");
    // A new or changed item names one device: a name several devices share is ambiguous.
    if (named > 1)
        return QStringLiteral("设备名称对应多台设备,请用设备编号");
    if (!allowed(session, item.deviceText, true))
        return QStringLiteral("权限等级不够");
    if (Trim(item.recipients).isEmpty() || item.recipients.size() > kMaxRecipientsBytes)
        return QStringLiteral("通知人员不正确");
    if (Trim(item.content).isEmpty() || item.content.size() > kMaxContentBytes)
        return QStringLiteral("消息内容为空或过长");
    if (!PlanSchedule::parse(item.taskType, item.taskTime))
        return QStringLiteral("任务类型或任务时间不正确");
    change.kind = item.id == 0 ? PlanChange::Kind::Add : PlanChange::Kind::Update;
    return change;
}

QString PlanHandler::itemsPerDeviceRefusal(const QList<PlanChange>& changes) const
{
    // What the save adds to (or takes from) the items of each device text; a change of an
    // item's device moves it from one to the other.
    QHash<QByteArray, int> delta;
    for (const PlanChange& change : changes) {
        const std::optional<PlanItem> stored =
            change.kind == PlanChange::Kind::Add ? std::nullopt : m_context.plans.find(change.item.id);
        if (stored)
            --delta[stored->deviceText];
        if (change.kind != PlanChange::Kind::Delete)
            ++delta[change.item.deviceText];
    }
    const int most = m_context.options.maxPlanItemsPerDevice;
    for (auto it = delta.cbegin(); it != delta.cend(); ++it) {
        if (it.value() > 0 && m_context.plans.items(it.key()).size() + it.value() > most)
            return QStringLiteral("计划未保存:每台设备最多%1项计划").arg(most);
    }
    return {};
}

// "计添": userName [&0&] items joined by "\r\n". Items without an ID are added, items marked
// "待删除" deleted, the others updated; all of them or none.
void PlanHandler::save(Session& session, QByteArrayView payload)
{
    const QByteArrayView text = PayloadText(payload);
    const qsizetype separator = text.indexOf(kFieldSeparator);
    const QByteArrayView items = separator < 0 ? QByteArrayView() : text.sliced(separator + kFieldSeparator.size());
    if (session.user()->level == kAuditorLevel || session.user()->level <= 0) {
        session.send(code::kPlanSave, gbk::encode(u"计划未保存:当前账号不能修改计划"));
        return;
    }
    // Each item costs a lookup or two and a row: a save of more is refused before any of them.
    const QList<QByteArrayView> lines = SplitText(items, kLineSeparator);
    if (lines.size() > m_context.options.maxPlanItems) {
        session.send(code::kPlanSave,
                     gbk::encode(QStringLiteral("计划未保存:一次最多保存%1项").arg(m_context.options.maxPlanItems)));
        return;
    }
    QList<PlanChange> changes;
    int number = 0;
    m_named.emplace();
    const auto forget = qScopeGuard([this] { m_named.reset(); });
    for (const QByteArrayView line : lines) {
        ++number;
        auto parsed = parseItem(line, session);
        if (const QString* reason = std::get_if<QString>(&parsed)) {
            session.send(code::kPlanSave, gbk::encode(QStringLiteral("计划未保存:第%1项%2").arg(number).arg(*reason)));
            return;
        }
        PlanChange change = std::get<PlanChange>(parsed);
        if (change.kind == PlanChange::Kind::Delete && change.item.id == 0)
            continue; // added and marked before it was ever saved: nothing to delete
        changes.append(change);
    }
    if (const QString refusal = itemsPerDeviceRefusal(changes); !refusal.isEmpty()) {
        session.send(code::kPlanSave, gbk::encode(refusal));
        return;
    }
    m_context.storeWork.run<std::optional<PlanSaveResult>>(
        session,
        [changes, user = session.user()->name](const Database& db) { return PlanStore(db).apply(changes, user); },
        [](Session& s, std::optional<PlanSaveResult> result) {
            if (!result) {
                s.send(code::kPlanSave, gbk::encode(u"计划未保存:服务器保存失败,请刷新后再试"));
                return;
            }
            qCInfo(lcHandlers) << s.peer() << "saved a plan:" << result->added << "added," << result->updated
                               << "updated," << result->deleted << "deleted";
            s.send(code::kPlanSave, gbk::encode(QStringLiteral("计划已保存:新增%1项,修改%2项,删除%3项")
                                                    .arg(result->added)
                                                    .arg(result->updated)
                                                    .arg(result->deleted)));
        });
}

} // namespace korvane::server
