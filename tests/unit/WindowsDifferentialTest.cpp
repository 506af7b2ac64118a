// Holds our configuration file, GBK codec and digest to what Windows answers for the same
// inputs. The Windows answers are recorded under Wine by scripts/test-windows.sh (which also
// checks that a fresh run still gives them) in tests/data/windows/.
#include "DifferentialCases.h"
#include "base/ConfigFile.h"
#include "text/DigestText.h"
#include "text/Gbk.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace korvane;
using namespace korvane::differential;

std::string ReadData(const char* name)
{
    QFile file(QStringLiteral(KORVANE_TEST_DATA_DIR "/windows/") + QString::fromLatin1(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll().toStdString();
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines = SplitAt(text, '\n');
    if (!lines.empty() && lines.back().empty())
        lines.pop_back();
    return lines;
}

QByteArrayView View(const std::string& bytes)
{
    return QByteArrayView(bytes.data(), qsizetype(bytes.size()));
}

// A value as a caller of the Windows function sees it: the C string up to the first zero byte.
std::string AsCString(const std::string& answer)
{
    return answer.substr(0, answer.find('\0'));
}

TEST(WindowsDifferential, ConfigFileAnswersAsPrivateProfileStrings)
{
    const QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::vector<std::string> windows = Lines(ReadData("profile-answers.txt"));
    std::size_t answer = 0;
    for (const ProfileStep& step : ParseProfileSteps(ReadData("profile-cases.txt"))) {
        const QString path = QDir(folder.path()).filePath(QString::fromStdString(step.file));
        if (step.kind == ProfileStep::File) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(step.content.data(), qint64(step.content.size()));
            continue;
        }
        ConfigFile config(path);
        std::string ours;
        if (step.kind == ProfileStep::Read)
            ours = config.read(View(step.section), View(step.key), View(step.value)).toStdString();
        else
            ours = config.write(View(step.section), View(step.key), View(step.value)) ? "written" : "refused";
        ASSERT_LT(answer, windows.size()) << "no Windows answer recorded for: " << step.line;
        const std::string theirs = windows[answer++];
        const std::string prefix = step.line + " => [";
        ASSERT_EQ(theirs.rfind(prefix, 0), 0u) << "recorded answers are for other cases: " << theirs;
        const std::string windowsValue =
            AsCString(Unescape(theirs.substr(prefix.size(), theirs.size() - prefix.size() - 1)));
        EXPECT_EQ(Escape(ours), Escape(windowsValue)) << step.line;
    }
    EXPECT_EQ(answer, windows.size());
}

// The UTF-16 code units of `text` as Windows writes them in the table, "-" for an invalid one.
std::string Units(const QString& text)
{
    if (text.contains(QChar(0xFFFD)))
        return "-";
    std::string out;
    for (const QChar unit : text) {
        char hex[8];
        std::snprintf(hex, sizeof(hex), "%04X", unsigned(unit.unicode()));
        out += (out.empty() ? "" : "+") + std::string(hex);
    }
    return out;
}

TEST(WindowsDifferential, GbkDecodesEveryDoubleByteSequenceAsCodePage936)
{
    ASSERT_TRUE(gbk::available());
    const std::vector<std::string> windows = Lines(ReadData("gbk-answers.txt"));
    ASSERT_EQ(windows.size(), 1u + 0x7E);
    // A byte 0x80..0xFF alone.
    const std::vector<std::string> singles = SplitAt(windows[0], ' ');
    ASSERT_EQ(singles.size(), 129u);
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
        const char bytes[] = {char(byte)};
        EXPECT_EQ(Units(gbk::decode(QByteArrayView(bytes, 1))), singles[std::size_t(byte - 0x7F)]) << std::hex << byte;
    }
    int compared = 0;
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        const std::vector<std::string> answers = SplitAt(windows[std::size_t(lead - 0x80)], ' ');
        ASSERT_EQ(answers.size(), 191u);
        std::size_t at = 1;
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            if (trail == 0x7F)
                continue;
            const char bytes[] = {char(lead), char(trail)};
            const QString decoded = gbk::decode(QByteArrayView(bytes, 2));
            EXPECT_EQ(Units(decoded), answers[at]) << std::hex << lead << " " << trail;
            // What decodes encodes back to the same two bytes.
            if (answers[at] != "-") {
                EXPECT_EQ(gbk::encode(decoded), QByteArray(bytes, 2)) << std::hex << lead << " " << trail;
            }
            ++at;
            ++compared;
        }
    }
    EXPECT_EQ(compared, 126 * 190);
}

TEST(WindowsDifferential, DigestTextAnswersAsCryptoApiMd5)
{
    const std::vector<std::string> windows = Lines(ReadData("md5-answers.txt"));
    ASSERT_EQ(windows.size(), std::size_t(kDigestInputs));
    for (std::uint32_t i = 0; i < kDigestInputs; ++i) {
        const std::string input = DigestInput(i);
        EXPECT_EQ(std::to_string(i) + " " + DigestText(View(input)).toStdString(), windows[i]);
    }
}

} // namespace
