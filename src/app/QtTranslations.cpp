/*
 * Loads Qt's own Chinese texts. It tries a translations folder beside the program first, then Qt's
 * installed folder.
 */
#include "app/QtTranslations.h"

#include "app/AppLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

namespace korvane {

QStringList QtTranslationFolders(const QString& programFolder)
{
    // The folder beside the program comes first, so a copy shipped with the program wins over
    // Qt's.
    return {QDir(programFolder).filePath(QStringLiteral("translations")),
            QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
}

bool InstallQtTranslations(QCoreApplication& application)
{
    const QString file = QString::fromLatin1(kQtTranslationFile);
    const QStringList folders = QtTranslationFolders(QCoreApplication::applicationDirPath());
    for (const QString& folder : folders) {
        // The translator is parented to the application, so an installed one lives as long as the
        // application does; one that fails is deleted at once.
        auto* translator = new QTranslator(&application);
        if (translator->load(file, folder) && QCoreApplication::installTranslator(translator)) {
            qCDebug(lcApp) << "Qt's Chinese texts from" << translator->filePath();
            return true;
        }
        delete translator;
    }
    // A failure here is not fatal: only a warning is logged.
    qCWarning(lcApp).noquote() << "Qt's Chinese texts" << file << "were found in none of" << folders.join(u", ")
                               << "- standard buttons keep their English texts";
    return false;
}

} // namespace korvane
