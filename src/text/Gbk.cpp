#include "text/Gbk.h"

#include <QStringDecoder>
#include <QStringEncoder>

#if __has_include(<iconv.h>)
#include <iconv.h>
#define KORVANE_HAVE_ICONV 1
#endif

#include <cerrno>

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

#ifdef KORVANE_HAVE_ICONV
// Fallback for a Qt without ICU: iconv's CP936. Invalid input is replaced, never dropped.
QString iconvDecode(QByteArrayView bytes)
{
    QString result;
    iconv_t cd = iconv_open("UTF-16LE", "CP936");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return QString::fromLatin1(bytes);
    QByteArray out(bytes.size() * 2 + 4, Qt::Uninitialized);
    auto* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    char* outPtr = out.data();
    size_t outLeft = out.size();
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1))
            break;
        if (errno == E2BIG)
            break;
        // Invalid or truncated sequence: emit U+FFFD for one byte and go on.
        if (outLeft < 2)
            break;
        *outPtr++ = char(0xFD);
        *outPtr++ = char(0xFF);
        outLeft -= 2;
        ++in;
        --inLeft;
    }
    iconv_close(cd);
    const auto produced = (outPtr - out.data()) / 2;
    return QString(reinterpret_cast<const QChar*>(out.constData()), produced);
}

QByteArray iconvEncode(QStringView text)
{
    QByteArray result;
    iconv_t cd = iconv_open("CP936", "UTF-16LE");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return text.toLatin1();
    auto* in = reinterpret_cast<char*>(const_cast<QChar*>(text.data()));
    size_t inLeft = text.size() * 2;
    QByteArray out(text.size() * 2 + 4, Qt::Uninitialized);
    char* outPtr = out.data();
    size_t outLeft = out.size();
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1))
            break;
        if (errno == E2BIG || outLeft < 1)
            break;
        *outPtr++ = '?';
        --outLeft;
        in += 2;
        inLeft -= 2;
    }
    iconv_close(cd);
    out.truncate(outPtr - out.data());
    return out;
}
#endif

} // namespace

bool available()
{
#ifdef KORVANE_HAVE_ICONV
    return true;
#else
    return qtConverters().valid();
#endif
}

namespace {

QString decodeValid(QByteArrayView bytes)
{
    auto& converters = qtConverters();
    if (converters.valid())
        return converters.decoder.decode(bytes);
#ifdef KORVANE_HAVE_ICONV
    return iconvDecode(bytes);
#else
    return QString::fromLatin1(bytes);
#endif
}

} // namespace

QString decode(QByteArrayView bytes)
{
    // A byte 81..FF that starts no double-byte character is invalid in code page 936. The
    // converters would drop a lead byte at the very end and read FF as a private-use character,
    // so such a byte becomes U+FFFD here and the bytes between are converted as they are.
    QString result;
    qsizetype start = 0;
    qsizetype pos = 0;
    while (pos < bytes.size()) {
        const int length = charLength(bytes.data() + pos, bytes.size() - pos);
        if (length == 1 && static_cast<unsigned char>(bytes[pos]) >= 0x81) {
            result += decodeValid(bytes.sliced(start, pos - start));
            result += QChar(QChar::ReplacementCharacter);
            start = pos + 1;
        }
        pos += length;
    }
    if (start == 0)
        return decodeValid(bytes);
    result += decodeValid(bytes.sliced(start));
    return result;
}

QByteArray encode(QStringView text)
{
    auto& converters = qtConverters();
    if (converters.valid())
        return converters.encoder.encode(text);
#ifdef KORVANE_HAVE_ICONV
    return iconvEncode(text);
#else
    return text.toLatin1();
#endif
}

} // namespace korvane::gbk
