// korvane-share-entries FOLDER PROGRAM: writes the share action's desktop files into FOLDER, a
// data folder laid out like /usr/share, for the file types the client shares when its
// configuration names none, running PROGRAM. The package installs them for every user; an
// installed client then writes none of its own.
#include "base/ConfigKeys.h"
#include "sharing/DesktopShareMenu.h"
#include "text/SplitText.h"

#include <QCoreApplication>
#include <QTextStream>

using namespace korvane;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 3) {
        err << "usage: korvane-share-entries FOLDER PROGRAM\n";
        return 2;
    }
    QList<QByteArray> extensions;
    for (QByteArrayView type : SplitText(config::kShareTypes.fallback, "|")) {
        if (!type.isEmpty())
            extensions.append(type.toByteArray());
    }
    const QList<DesktopShareMenu::Entry> entries =
        DesktopShareMenu::write(arguments[1], extensions, QStringLiteral(u"一键分享"), arguments[2]);
    if (entries.isEmpty()) {
        err << "no file types to share\n";
        return 1;
    }
    for (const DesktopShareMenu::Entry& entry : entries) {
        if (entry.outcome == DesktopShareMenu::Outcome::Failed
            || entry.outcome == DesktopShareMenu::Outcome::LeftAlone) {
            err << "could not write " << entry.path << '\n';
            return 1;
        }
    }
    return 0;
}
