/*
 * Picks the family for label text once per process: a named Chinese family if the font database
 * has it, then the system's Chinese sans choice if Qt lists it under Simplified Chinese, then the
 * first Simplified Chinese family, else an empty string with a warning.
 */
#include "labels/LabelFont.h"

#include "labels/LabelsLog.h"

#include <QFontDatabase>

namespace korvane {
namespace {

bool writesChinese(const QString& family)
{
    return !family.isEmpty() && QFontDatabase::families(QFontDatabase::SimplifiedChinese).contains(family);
}

} // namespace

QString LabelFontFamily()
{
    // The static lambda runs once, so the choice, even an empty one, holds for the program's life
    // and fonts installed later are not seen.
    static const QString chosen = [] {
        for (const QString& family : {QStringLiteral(u"微软雅黑"), QStringLiteral("Microsoft YaHei")}) {
            if (QFontDatabase::hasFamily(family))
                return family;
        }
        const QString system = SystemChineseSansFamily();
        if (writesChinese(system))
            return system;
        const QStringList chinese = QFontDatabase::families(QFontDatabase::SimplifiedChinese);
        if (!chinese.isEmpty())
            return chinese.first();
        qCWarning(lcLabels) << "no font with Chinese characters is installed; label texts may show boxes";
        return QString();
    }();
    return chosen;
}

} // namespace korvane
