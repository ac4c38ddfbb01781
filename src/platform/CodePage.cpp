#include "CodePage.h"

#include <algorithm>
#include <array>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define NORVIX_CODEPAGE_SSE2 1
#endif

namespace norvix::platform::codepage {

namespace {

// Unicode code points of the bytes 0x80 to 0xFF. The five bytes Windows leaves undefined
// (0x81, 0x83, 0x88, 0x90, 0x98) map to the C1 control of the same value, as Windows does.
constexpr std::array<char16_t, 128> upperHalf = {
    0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021, 0x0088, 0x2030, 0x0160, 0x2039,
    0x015A, 0x0164, 0x017D, 0x0179, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A, 0x00A0, 0x02C7, 0x02D8, 0x0141,
    0x00A4, 0x0104, 0x00A6, 0x00A7, 0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x0105, 0x015F, 0x00BB,
    0x013D, 0x02DD, 0x013E, 0x017C, 0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E, 0x0110, 0x0143, 0x0147, 0x00D3,
    0x00D4, 0x0150, 0x00D6, 0x00D7, 0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7, 0x010D, 0x00E9, 0x0119, 0x00EB,
    0x011B, 0x00ED, 0x00EE, 0x010F, 0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};

struct EncodeTable {
    // Indexed by code point for the first 0x300 code points, where most letters lie; the
    // rest (punctuation, the euro sign) are few and found by a scan of the upper half.
    std::array<unsigned char, 0x300> low{};

    constexpr EncodeTable() {
        for (int i = 0; i < 0x80; ++i)
            low[i] = static_cast<unsigned char>(i);
        for (int i = 0; i < 128; ++i)
            if (upperHalf[i] < 0x300)
                low[upperHalf[i]] = static_cast<unsigned char>(0x80 + i);
    }
};

constexpr EncodeTable encodeTable;

// ASCII, nearly all of what the tables and the exports hold, stands for itself in the code
// page; the two helpers below pass a leading run of it on sixteen or eight characters at a
// time where the processor can, and give the run's length (0 without such a processor).

// Bytes below 0x80 widened to characters.
qsizetype widenAscii(const char* in, qsizetype size, QChar* out) {
    qsizetype i = 0;
#ifdef NORVIX_CODEPAGE_SSE2
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= size; i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        if (_mm_movemask_epi8(bytes) != 0) // a byte of the upper half
            break;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi8(bytes, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 8), _mm_unpackhi_epi8(bytes, zero));
    }
#else
    (void)in, (void)size, (void)out;
#endif
    return i;
}

// Characters from 1 to 0x7F narrowed to bytes (NUL is no text: it becomes '?' as any
// character the code page lacks).
qsizetype narrowAscii(const QChar* in, qsizetype size, char* out) {
    qsizetype i = 0;
#ifdef NORVIX_CODEPAGE_SSE2
    const __m128i zero = _mm_setzero_si128();
    const __m128i above = _mm_set1_epi16(static_cast<short>(0xFF80));
    for (; i + 8 <= size; i += 8) {
        const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        const __m128i ascii = _mm_cmpeq_epi16(_mm_and_si128(chars, above), zero);
        const __m128i nul = _mm_cmpeq_epi16(chars, zero);
        if (_mm_movemask_epi8(_mm_andnot_si128(nul, ascii)) != 0xFFFF)
            break;
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(chars, chars));
    }
#else
    (void)in, (void)size, (void)out;
#endif
    return i;
}

} // namespace

QString decode(QByteArrayView bytes) {
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    const qsizetype size = bytes.size();
    for (qsizetype i = 0; i < size;) {
        i += widenAscii(bytes.data() + i, size - i, out + i);
        for (const qsizetype end = std::min(size, i + 16); i < end; ++i) {
            const auto byte = static_cast<unsigned char>(bytes[i]);
            out[i] = byte < 0x80 ? QChar(byte) : QChar(upperHalf[byte - 0x80]);
        }
    }
    return text;
}

void appendUtf8(QByteArrayView bytes, std::string& out) {
    for (const char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        if (value < 0x80) {
            out.push_back(byte);
            continue;
        }
        // Every character of the upper half lies below U+FFFF: two or three bytes.
        const char16_t code = upperHalf[value - 0x80];
        if (code < 0x800) {
            out.push_back(char(0xC0 | (code >> 6)));
        } else {
            out.push_back(char(0xE0 | (code >> 12)));
            out.push_back(char(0x80 | ((code >> 6) & 0x3F)));
        }
        out.push_back(char(0x80 | (code & 0x3F)));
    }
}

char encodeChar(QChar character) {
    char16_t code = character.unicode();
    if (code == 0x0218)
        code = 0x015E; // Ș
    else if (code == 0x0219)
        code = 0x015F; // ș
    else if (code == 0x021A)
        code = 0x0162; // Ț
    else if (code == 0x021B)
        code = 0x0163; // ț
    if (code == 0)
        return 0;
    if (code < 0x300)
        return static_cast<char>(encodeTable.low[code]);
    for (int i = 0; i < 128; ++i)
        if (upperHalf[i] == code)
            return static_cast<char>(0x80 + i);
    return 0;
}

bool canEncode(QChar character) {
    return encodeChar(character) != 0;
}

qsizetype firstUnencodable(QStringView text) {
    for (qsizetype i = 0; i < text.size(); ++i)
        if (!canEncode(text[i]))
            return i;
    return -1;
}

QByteArray encode(QStringView text) {
    QByteArray bytes(text.size(), Qt::Uninitialized);
    encodeInto(text, bytes.data());
    return bytes;
}

void encodeInto(QStringView text, char* out) {
    const QChar* in = text.data();
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size;) {
        i += narrowAscii(in + i, size - i, out + i);
        for (const qsizetype end = std::min(size, i + 8); i < end; ++i) {
            const char16_t code = in[i].unicode();
            if (code > 0 && code < 0x80) {
                out[i] = static_cast<char>(code);
                continue;
            }
            const char byte = encodeChar(in[i]);
            out[i] = byte != 0 ? byte : '?';
        }
    }
}

qsizetype encodeUtf8Into(QStringView text, char* out) {
    const QChar* in = text.data();
    const qsizetype size = text.size();
    char* const begin = out;
    for (qsizetype i = 0; i < size;) {
        const qsizetype ascii = narrowAscii(in + i, size - i, out);
        i += ascii;
        out += ascii;
        for (const qsizetype end = std::min(size, i + 8); i < end; ++i) {
            char32_t code = in[i].unicode();
            if (code < 0x80) {
                *out++ = static_cast<char>(code);
                continue;
            }
            if (code < 0x800) {
                *out++ = static_cast<char>(0xC0 | (code >> 6));
                *out++ = static_cast<char>(0x80 | (code & 0x3F));
                continue;
            }
            if (code >= 0xD800 && code <= 0xDFFF) {
                const char32_t low = i + 1 < size ? in[i + 1].unicode() : 0;
                if (code <= 0xDBFF && low >= 0xDC00 && low <= 0xDFFF) {
                    // Four bytes for the two characters of the pair.
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                    ++i;
                    *out++ = static_cast<char>(0xF0 | (code >> 18));
                    *out++ = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
                    *out++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
                    *out++ = static_cast<char>(0x80 | (code & 0x3F));
                    continue;
                }
                code = 0xFFFD;
            }
            *out++ = static_cast<char>(0xE0 | (code >> 12));
            *out++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            *out++ = static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return out - begin;
}

TextFileEncoding textFileEncoding() {
#ifdef Q_OS_WIN
    return TextFileEncoding::Windows1250;
#else
    return TextFileEncoding::Utf8;
#endif
}

} // namespace norvix::platform::codepage
