#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace korvane {

class ServerSettings;
class CaptionLabel;

// Edits the server's address and port in config.ini. Opens with the stored texts unchanged.
// Confirm refuses a port outside 1 to 65535 (stop icon, window stays open, nothing written);
// otherwise it writes both texts, reloads the server address into the client state and closes
// (accepted). Cancel closes (rejected) and writes nothing. Meant to be opened non-modally,
// connected or not.
class ServerSettingsWindow : public QDialog
{
    Q_OBJECT

public:
    explicit ServerSettingsWindow(ServerSettings& settings, QWidget* parent = nullptr);

    // What the confirm button does.
    void confirm();

private:
    void buildControls();

    ServerSettings& m_settings;

    CaptionLabel* m_captions = nullptr;     // 透明标签1
    QLineEdit* m_hostEdit = nullptr;        // 编辑框1
    QLineEdit* m_portEdit = nullptr;        // 编辑框2
    QPushButton* m_confirmButton = nullptr; // 按钮3
    QPushButton* m_cancelButton = nullptr;  // 按钮1
};

} // namespace korvane
