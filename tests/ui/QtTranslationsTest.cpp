// Qt's own texts in Chinese: after the start-up's install, the standard buttons of a question
// read 是, 否, 取消 and 确定 whatever the system's locale.
#include "app/QtTranslations.h"

#include "widgets/MessageBoxPrompter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

using namespace korvane;

class QtTranslationsTest : public QObject
{
    Q_OBJECT

    bool m_installed = false;

private slots:
    // Forces an English default locale so that Chinese button texts can only come from the
    // installed translation. If the translation file is in none of the folders that
    // QtTranslationFolders gives for the executable's directory, the whole test case is skipped.
    // Otherwise it only records whether InstallQtTranslations succeeded, and each row checks that
    // result.
    void initTestCase()
    {
        // An English desktop: the interface is Chinese all the same.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        const QStringList folders = QtTranslationFolders(QCoreApplication::applicationDirPath());
        bool present = false;
        // The || stops checking the remaining folders once one of them holds the file.
        for (const QString& folder : folders)
            present = present || QFileInfo::exists(QDir(folder).filePath(QString::fromLatin1(kQtTranslationFile)));
        if (!present)
            QSKIP(qPrintable(QStringLiteral("%1 is in none of %2: install qt6-translations-l10n (scripts/deps.sh)")
                                 .arg(QString::fromLatin1(kQtTranslationFile), folders.join(u", "))));
        m_installed = InstallQtTranslations(*qApp);
    }

    void standardButtonsReadChinese_data()
    {
        QTest::addColumn<int>("flags");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("yes no cancel") << 51
                                       << QStringList{QStringLiteral(u"是"), QStringLiteral(u"否"),
                                                      QStringLiteral(u"取消")};
        // Each row pairs a flags value with the button texts expected for the buttons its name
        // lists.
        QTest::newRow("ok cancel") << 33 << QStringList{QStringLiteral(u"确定"), QStringLiteral(u"取消")};
        QTest::newRow("ok") << 64 << QStringList{QStringLiteral(u"确定")};
    }
    // Every row must find exactly the expected number of buttons, and each expected text must
    // start one of them. The order of the buttons is not checked.
    void standardButtonsReadChinese()
    {
        QFETCH(int, flags);
        QFETCH(QStringList, texts);
        QVERIFY(m_installed);

        QStringList shown;
        // The prompter's show blocks in the message box's own event loop, so this zero-delay timer
        // runs inside that loop. It records every button's text and then clicks the first button,
        // which ends the loop and lets show return. If no modal QMessageBox is active, it records
        // nothing, and the size comparison below fails.
        QTimer::singleShot(0, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            for (QAbstractButton* button : box->buttons())
                shown.append(button->text());
            box->buttons().first()->click();
        });
        MessageBoxPrompter prompter;
        prompter.show(QStringLiteral(u"是否保存对设备的更改？"), flags);

        QCOMPARE(shown.size(), texts.size());
        for (const QString& text : texts) {
            bool found = false;
            for (const QString& button : shown)
                found = found || button.startsWith(text);
            QVERIFY2(found, qPrintable(QStringLiteral("no button reads %1 among %2").arg(text, shown.join(u", "))));
        }
    }
};

QTEST_MAIN(QtTranslationsTest)
#include "QtTranslationsTest.moc"
