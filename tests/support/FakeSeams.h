/*
 * Test doubles for the network seams: a sender that records messages, a timer and a connection
 * link whose pending callbacks the test completes by hand, and an observer that collects the
 * keeper's status signals. The timer and the link each hold at most one pending callback, and a
 * new start or connectTo replaces it. fire and finish clear the stored callback before calling it,
 * so the callback may start a new wait without losing it, and both return false when nothing is
 * pending.
 */
#pragma once

#include "net/ConnectionKeeper.h"
#include "net/Sender.h"
#include "net/WaitTimer.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>

// Records every message sent; `connected` decides what send returns.
class RecordingSender : public korvane::Sender
{
public:
    bool send(QByteArrayView code, QByteArrayView payload) override
    {
        // Every call is recorded, even while `connected` is false, so a test also sees sends that
        // failed.
        sent.append({code.toByteArray(), payload.toByteArray()});
        return connected;
    }
    QList<std::pair<QByteArray, QByteArray>> sent;
    bool connected = true;
};

// A timer the test fires by hand; `pendingMs` is the wait asked for (-1 when none).
class ManualTimer : public korvane::WaitTimer
{
public:
    void start(int ms, std::function<void()> done) override
    {
        pendingMs = ms;
        m_done = std::move(done);
    }
    void stop() override
    {
        // After stop, fire returns false and pendingMs is back to -1, as if start was never
        // called.
        pendingMs = -1;
        m_done = nullptr;
    }
    bool fire()
    {
        if (!m_done)
            return false;
        auto done = std::move(m_done);
        m_done = nullptr;
        pendingMs = -1;
        done();
        return true;
    }
    int pendingMs = -1;

private:
    std::function<void()> m_done;
};

// A link whose connect attempts the test completes by hand.
class ManualLink : public korvane::KeeperLink
{
public:
    void connectTo(const QByteArray& host, int port, std::function<void(bool)> done) override
    {
        // Every attempt stays listed, including one whose callback a later connectTo replaced
        // before finish.
        attempts.append({host, port});
        m_done = std::move(done);
    }
    bool finish(bool ok)
    {
        if (!m_done)
            return false;
        auto done = std::move(m_done);
        m_done = nullptr;
        done(ok);
        return true;
    }
    bool pending() const { return bool(m_done); }
    QList<std::pair<QByteArray, int>> attempts;

private:
    std::function<void(bool)> m_done;
};

// Records what the keeper announces for the login window.
class KeeperStatus : public QObject
{
public:
    explicit KeeperStatus(korvane::ConnectionKeeper& keeper)
    {
        // Both connections use this object as their context, so Qt drops them when it is
        // destroyed.
        QObject::connect(&keeper, &korvane::ConnectionKeeper::statusTextChanged, this,
                         [this](const QString& text) { statuses.append(text); });
        QObject::connect(&keeper, &korvane::ConnectionKeeper::statusPictureChanged, this,
                         [this](korvane::StatusPicture picture) { pictures.append(picture); });
    }

    QStringList statuses;
    QList<korvane::StatusPicture> pictures;
};
