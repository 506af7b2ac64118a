#pragma once

// The real client's windows against the demo server: logging in and opening a unit.
#include "ClientUiFixture.h"
#include "base/Session.h"
#include "ui/browser/MainWindow.h"

#include <QLineEdit>
#include <QListView>
#include <QTreeWidget>
#include <QtTest>

// Logs in as `user` (the connection must be up) and shows the devices of the demo unit
// 锅炉车间. Returns the main window, or null when a step did not come within ten seconds.
inline korvane::MainWindow* LogInAndOpenDemoUnit(ClientUi& ui, const QString& user = QStringLiteral("admin01"))
{
    ui.login->findChild<QLineEdit*>(QStringLiteral(u"编辑框_用户名"))->setText(user);
    ui.login->findChild<QLineEdit*>(QStringLiteral(u"编辑框_密码"))->setText(QStringLiteral("korvane1"));
    ui.login->login();
    if (!QTest::qWaitFor([&] { return ui.windows->main() != nullptr; }, 10000))
        return nullptr;
    korvane::MainWindow* main = ui.windows->main();
    auto* tree = main->findChild<QTreeWidget*>(QStringLiteral(u"树型框1"));
    const auto unit = [tree] {
        return tree->findItems(QStringLiteral(u"锅炉车间"), Qt::MatchExactly | Qt::MatchRecursive);
    };
    if (!QTest::qWaitFor([&] { return !unit().isEmpty(); }, 10000))
        return nullptr;
    tree->setCurrentItem(unit().first());
    auto* list = main->findChild<QListView*>(QStringLiteral(u"超表1"));
    if (!QTest::qWaitFor([&] { return list->model()->rowCount() > 0; }, 10000))
        return nullptr;
    return main;
}

// The device of the index last received whose id is `deviceId` (an empty entry when none).
inline korvane::DeviceEntry IndexedDevice(const ClientUi& ui, QByteArrayView deviceId)
{
    const korvane::DeviceIndex& index = ui.client->session.deviceIndex();
    const qsizetype entry = index.findById(deviceId);
    return entry < 0 ? korvane::DeviceEntry{} : index.entry(entry);
}
