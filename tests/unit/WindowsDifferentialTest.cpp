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

// The codec's two backends: Qt's converter (ICU on Linux), and the platform's converter that
// takes its place where Qt has none (code page 936 on Windows, whose Qt has no ICU). The table
// above holds the one in use to Windows; iconv's CP936, the platform's converter on Linux, lacks
// the user-defined areas, so there only what holds for both backends is checked.
struct GbkBackend
{
    const char* name;
    QString (*decode)(QByteArrayView);
    QByteArray (*encode)(QStringView);
};

class GbkBackends : public testing::TestWithParam<GbkBackend>
{};

// Only the characters a backend cannot convert are replaced, U+FFFD when decoding and '?' when
// encoding; nothing around them is lost or changed.
TEST_P(GbkBackends, ReplaceOnlyWhatCannotConvert)
{
    const GbkBackend backend = GetParam();
    const struct
    {
        QByteArray gbk;
        QString text;
    } decodes[] = {
        {QByteArray("\xd6\xd0\xce\xc4"), QStringLiteral(u"中文")},
        {QByteArray("a\xd6\xd0\xff"
                    "b"),
         QStringLiteral(u"a中\ufffdb")},
        {QByteArray("x\xd6"), QStringLiteral(u"x\ufffd")}, // a lead byte at the end
    };
    for (const auto& row : decodes)
        EXPECT_EQ(backend.decode(row.gbk), row.text) << row.gbk.toHex().toStdString();
    // A cell of the user-defined areas, a symbol and a character, each decoded alone and between
    // other text: one character, the same in both places.
    for (const QByteArray& cell :
         {QByteArray("\xa2\xa0"), QByteArray("\xfe\xfe"), QByteArray("\xa1\xa1"), QByteArray("\xb0\xb8")}) {
        const QString alone = backend.decode(cell);
        EXPECT_EQ(alone.size(), 1) << cell.toHex().toStdString();
        EXPECT_EQ(backend.decode("\xd6\xd0" + cell + "x"), QStringLiteral(u"中") + alone + u'x')
            << cell.toHex().toStdString();
    }
    const struct
    {
        QString text;
        QByteArray gbk;
    } encodes[] = {
        {QStringLiteral(u"设备档案"), QByteArray("\xc9\xe8\xb1\xb8\xb5\xb5\xb0\xb8")},
        {QStringLiteral(u"中\U0001F600文"), QByteArray("\xd6\xd0?\xce\xc4")}, // one '?' for the pair
        {QStringLiteral(u"a\u0E01b"), QByteArray("a?b")},                     // Thai is not in GBK
    };
    for (const auto& row : encodes)
        EXPECT_EQ(backend.encode(row.text), row.gbk) << row.text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Gbk, GbkBackends,
                         testing::Values(GbkBackend{"Qt", gbk::decode, gbk::encode},
                                         GbkBackend{"Platform", gbk::decodeThroughPlatform,
                                                    gbk::encodeThroughPlatform}),
                         [](const testing::TestParamInfo<GbkBackend>& info) { return std::string(info.param.name); });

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
