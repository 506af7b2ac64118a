/*
 * Builds the server settings dialog, fills it from the stored settings and hands the edited host
 * and port to ServerSettings on confirm. The constructor fixes the size, creates the controls,
 * then copies the stored texts into the two boxes. confirm passes both texts together to apply and
 * calls accept only when apply returns true, so a refused input leaves the window open with what
 * was typed. Cancel is wired straight to reject.
 */
#include "ui/accounts/ServerSettingsWindow.h"

#include "accounts/ServerSettings.h"
#include "accounts/ServerSettingsInput.h"
#include "base/Prompter.h"
#include "widgets/CaptionLabel.h"
#include "widgets/DesignPlace.h"
#include "widgets/ScreenFit.h"
#include "widgets/SingleLineValidator.h"

#include <QLineEdit>
#include <QPushButton>

namespace korvane {

ServerSettingsWindow::ServerSettingsWindow(ServerSettings& settings, QWidget* parent)
    : QDialog(parent), m_settings(settings)
{
    setObjectName(QStringLiteral("ServerSettingsWindow"));
    setWindowTitle(QStringLiteral(u"设置"));
    setFixedSize(234, 155);
    KeepOnScreen(this);
    buildControls();
    // The boxes must exist before the stored texts can be put in them, so buildControls runs
    // first.
    const ServerSettingsInput stored = m_settings.stored();
    m_hostEdit->setText(stored.host);
    m_portEdit->setText(stored.port);
    // Show a long address from its start.
    m_hostEdit->setCursorPosition(0);
    m_portEdit->setCursorPosition(0);
}

void ServerSettingsWindow::buildControls()
{
    m_captions = placeControl(new CaptionLabel(QStringLiteral(u"服务器地址\r\n\r\n\r\n服务器端口号"), this),
                              "透明标签1", 8, 14, 80, 58);
    m_hostEdit = placeControl(new QLineEdit(this), "编辑框1", 88, 8, 112, 24);
    m_portEdit = placeControl(new QLineEdit(this), "编辑框2", 88, 40, 112, 24);
    m_confirmButton = placeControl(new QPushButton(QStringLiteral(u"确定&E"), this), "按钮3", 32, 88, 64, 24);
    m_cancelButton = placeControl(new QPushButton(QStringLiteral(u"取消&X"), this), "按钮1", 128, 88, 64, 24);
    for (QLineEdit* edit : {m_hostEdit, m_portEdit})
        edit->setValidator(new SingleLineValidator(edit));

    // Enter in a box does nothing; the buttons act only when clicked or pressed with their keys.
    m_confirmButton->setAutoDefault(false);
    m_cancelButton->setAutoDefault(false);
    connect(m_confirmButton, &QPushButton::clicked, this, &ServerSettingsWindow::confirm);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void ServerSettingsWindow::confirm()
{
    const ServerSettingsInput input{m_hostEdit->text(), m_portEdit->text()};
    // apply alone decides the outcome; on false the dialog stays open for another try, and nothing
    // here closes it.
    if (!m_settings.apply(input))
        return;
    accept();
}

} // namespace korvane
