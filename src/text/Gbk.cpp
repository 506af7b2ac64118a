#include "text/Gbk.h"

#include "platform/GbkCodePage.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <string_view>

namespace korvane::gbk {
namespace {

// Qt built with ICU knows "GBK" by name; converters are cheap to create but not to look up,
// so one pair per thread is kept.
struct QtConverters
{
    QStringDecoder decoder{"GBK", QStringConverter::Flag::Stateless};
    QStringEncoder encoder{"GBK", QStringConverter::Flag::Stateless};
    bool valid() const { return decoder.isValid() && encoder.isValid(); }
};

QtConverters& qtConverters()
{
    thread_local QtConverters converters;
    return converters;
}

std::string_view View(QByteArrayView bytes)
{
    return {bytes.data(), std::size_t(bytes.size())};
}

// A Qt without ICU (Qt for Windows is built without it) converts through the platform: code
// page 936 on Windows, iconv's CP936 elsewhere. The platform converts strictly, so a text it
// refuses is converted again character by character, and only the characters it refuses are
// replaced: U+FFFD when decoding, '?' when encoding.
QString platformDecode(QByteArrayView bytes)
{
    if (const auto utf8 = platform::GbkToUtf8(View(bytes)))
        return QString::fromUtf8(utf8->data(), qsizetype(utf8->size()));
    QString result;
    for (qsizetype pos = 0; pos < bytes.size();) {
        const int length = charLength(bytes.data() + pos, bytes.size() - pos);
        const auto one = platform::GbkToUtf8(View(bytes.sliced(pos, length)));
        if (one)
            result += QString::fromUtf8(one->data(), qsizetype(one->size()));
        else
            result += QChar(QChar::ReplacementCharacter);
        pos += length;
    }
    return result;
}

QByteArray platformEncode(QStringView text)
{
    const QByteArray utf8 = text.toUtf8();
    if (const auto bytes = platform::Utf8ToGbk(View(utf8)))
        return QByteArray(bytes->data(), qsizetype(bytes->size()));
    QByteArray result;
    for (qsizetype pos = 0; pos < text.size();) {
        const qsizetype length =
            text[pos].isHighSurrogate() && pos + 1 < text.size() && text[pos + 1].isLowSurrogate() ? 2 : 1;
        const auto one = platform::Utf8ToGbk(View(text.sliced(pos, length).toUtf8()));
        if (one)
            result += QByteArray(one->data(), qsizetype(one->size()));
        else
            result += '?';
        pos += length;
    }
    return result;
}

QString decodeValid(QByteArrayView bytes)
{
    auto& converters = qtConverters();
    if (converters.valid())
        return converters.decoder.decode(bytes);
    return platformDecode(bytes);
}

// A byte 81..FF that starts no double-byte character is invalid in code page 936. The
// converters would drop a lead byte at the very end and read FF as a private-use character,
// so such a byte becomes U+FFFD here and the bytes between are converted by `convert`.
template <typename Convert>
QString decodeWith(QByteArrayView bytes, Convert convert)
{
    QString result;
    qsizetype start = 0;
    qsizetype pos = 0;
    while (pos < bytes.size()) {
        const int length = charLength(bytes.data() + pos, bytes.size() - pos);
        if (length == 1 && static_cast<unsigned char>(bytes[pos]) >= 0x81) {
            result += convert(bytes.sliced(start, pos - start));
            result += QChar(QChar::ReplacementCharacter);
            start = pos + 1;
        }
        pos += length;
    }
    if (start == 0)
        return convert(bytes);
    result += convert(bytes.sliced(start));
    return result;
}

} // namespace

bool available()
{
    // "中" converted by the platform, asked once.
    static const bool platformConverts = platform::Utf8ToGbk("\xe4\xb8\xad") == std::string("\xd6\xd0");
    return qtConverters().valid() || platformConverts;
}

QString decode(QByteArrayView bytes)
{
    return decodeWith(bytes, decodeValid);
}

QByteArray encode(QStringView text)
{
    auto& converters = qtConverters();
    if (converters.valid())
        return converters.encoder.encode(text);
    return platformEncode(text);
}

QString decodeThroughPlatform(QByteArrayView bytes)
{
    return decodeWith(bytes, platformDecode);
}

QByteArray encodeThroughPlatform(QStringView text)
{
    return platformEncode(text);
}

} // namespace korvane::gbk
