#pragma once

#include <QString>
#include <QStringList>

class QCoreApplication;

namespace korvane {

// The file of Qt's own texts for Simplified Chinese (standard buttons, standard dialogs, the
// edit boxes' context menu).
inline constexpr char kQtTranslationFile[] = "qtbase_zh_CN.qm";

// Where Qt's Chinese texts are looked for, in order: a "translations" folder beside the program
// (an installation on Windows carries its own), then Qt's translations folder.
QStringList QtTranslationFolders(const QString& programFolder);

// Installs Qt's Chinese texts into the application whatever the system's locale, so that the
// standard buttons read 确定, 取消, 是 and 否 like the rest of the interface. Without the file Qt's
// English texts stay; that is logged once. Returns whether the texts were installed.
bool InstallQtTranslations(QCoreApplication& application);

} // namespace korvane
