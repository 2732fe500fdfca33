/*
 * Checks small helpers for text decoding, padding, shuffling, random numbers, fonts, system error
 * text and key derivation against fixed results or a second implementation. The tests call the
 * helpers directly and build no fixture. The one state they share is the C library's random
 * generator, so the tests that draw from it seed it first and do not depend on the order in which
 * they run.
 */
#include "util/Fonts.h"
#include "util/KeyDerivation.h"
#include "util/Shuffle.h"
#include "util/StringUtil.h"
#include "util/SystemError.h"

#include <QFontInfo>
#include <QPasswordDigestor>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

using namespace kivo;

TEST(StringFromDBString, NullEmptyAndSupplementaryCharacters)
{
    // A null pointer and an empty string must stay distinguishable: the first decodes to a null
    // QString, the second to one that is empty but not null.
    EXPECT_TRUE(stringFromDBString(nullptr).isNull());

    const char16_t empty[] = {0};
    const QString decodedEmpty = stringFromDBString(empty);
    EXPECT_FALSE(decodedEmpty.isNull());
    EXPECT_TRUE(decodedEmpty.isEmpty());

    // "é" followed by U+1F339 (a rose) as a surrogate pair, then text after the end marker.
    const char16_t text[] = {0x00E9, 0xD83C, 0xDF39, 0, 'x'};
    // Size counts UTF-16 units, one for the accented letter and two for the rose, while toUcs4
    // joins the pair into one code point. Reading past the zero would make the size 5.
    const QString decoded = stringFromDBString(text);
    EXPECT_EQ(decoded.size(), 3);
    EXPECT_EQ(decoded.toUcs4().size(), 2);
    EXPECT_EQ(decoded.toUcs4().at(1), 0x1F339U);
}

TEST(LeftPadding, Cases)
{
    // `start` is the offset in `pad` of the first padding character, and the pad repeats from
    // there. "x" to length 4 lacks three characters; from offset 1 of "ab" these are b, a, b. Text
    // already at or over the length comes back uncut.
    struct Case {
        const char* text;
        int length;
        const char* pad;
        int start;
        const char* expected;
    } cases[] = {
        {"7", 3, "0", 0, "007"},
        {"a1", 3, "0", 0, "0a1"},
        {"abcd", 3, "0", 0, "abcd"},
        {"", 3, "0", 0, "000"},
        {"x", 4, "ab", 1, "babx"},
        {"abc", 3, "0", 0, "abc"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(stringByPaddingTheLeftToLength(QString::fromUtf8(c.text), c.length, QString::fromUtf8(c.pad), c.start),
                  QString::fromUtf8(c.expected))
            << c.text;
    }
}

TEST(Shuffle, SmallListsAndReplay)
{
    QList<int> none;
    QList<int> one{1};
    ::srandom(1);
    shuffle(none);
    shuffle(one);
    EXPECT_TRUE(none.isEmpty());
    EXPECT_EQ(one, QList<int>{1});

    // A list of two is decided by one draw modulo 2.
    ::srandom(7);
    // Reads the coming draw in advance; seeding again with 7 then hands shuffle the same number.
    // An even draw means the pair is exchanged.
    const bool swap = (static_cast<unsigned long>(::random()) % 2) == 0;
    ::srandom(7);
    QList<int> two{1, 2};
    shuffle(two);
    EXPECT_EQ(two, swap ? QList<int>({2, 1}) : QList<int>({1, 2}));

    // The same generator state replays the same order, and the order is a permutation.
    QList<int> a, b;
    for (int i = 0; i < 50; ++i) {
        a.append(i);
    }
    b = a;
    ::srandom(42);
    shuffle(a);
    ::srandom(42);
    shuffle(b);
    EXPECT_EQ(a, b);
    // Sorting must give back 0 to 49 exactly, which shows that no element was lost or doubled.
    QList<int> sorted = a;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(sorted.at(i), i);
    }
    EXPECT_NE(a, sorted);
}

TEST(RandomBelow, StaysInRange)
{
    ::srandom(3);
    // The bound itself is excluded, so for n = 1 the only result allowed is 0.
    for (std::uint32_t n : {1U, 2U, 3U, 5U, 17U, 1000U}) {
        for (int i = 0; i < 200; ++i) {
            EXPECT_LT(randomBelow(n), n);
        }
    }
}

TEST(Fonts, NamedFontsMapToInstalledFamilies)
{
    const QFont heavy = Fonts::avenirHeavy(20);
    EXPECT_EQ(heavy.pixelSize(), 20);
    EXPECT_EQ(heavy.weight(), QFont::ExtraBold);
    EXPECT_TRUE(Fonts::timesNewRomanItalic(12).italic());
    // QFontInfo tells which family was really matched, not the one asked for, so this test needs
    // Liberation Sans and Lato installed.
    EXPECT_EQ(QFontInfo(Fonts::helveticaNeue(14)).family(), QStringLiteral("Liberation Sans"));
    EXPECT_EQ(QFontInfo(Fonts::avenirMedium(14)).family(), QStringLiteral("Lato"));
}

// The thread-safe text is the C library's own, also for a code it does not know.
TEST(SystemErrorText, SameTextAsTheCLibrary)
{
    for (const int code : {ENOENT, EACCES, ENOSPC, 4711}) {
        SCOPED_TRACE(code);
        // One thread here, so the shared buffer of strerror is safe to read as the reference.
        EXPECT_EQ(systemErrorText(code), QString::fromLocal8Bit(std::strerror(code)));  // NOLINT(concurrency-mt-unsafe)
    }
    EXPECT_TRUE(systemErrorText(4711).contains(QStringLiteral("4711")));
}

TEST(Pbkdf2Sha256, GivesThePublishedKeyAndQtNetworksForEveryLength)
{
    // RFC 7914, section 11: P = "passwd", S = "salt", c = 1, dkLen = 64.
    EXPECT_EQ(kivo::pbkdf2Sha256("passwd", "salt", 1, 64).toHex(),
              "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
              "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783");
    struct Case {
        const char* name;
        QByteArray password;
        QByteArray salt;
        int iterations;
        int bytes;
    };
    // SHA-256 yields 32 bytes a block, so 20 bytes cut the first block short and 33 take a single
    // byte from a second.
    const Case cases[] = {
        {"a staff PIN as stored", "4711", QByteArray(16, '\x5a'), 1000, 32},
        {"shorter than one block", "1234", "salt", 2, 20},
        {"one byte into a second block", "1234", "salt", 3, 33},
        {"an empty password", "", "salt", 5, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(kivo::pbkdf2Sha256(c.password, c.salt, c.iterations, c.bytes).toHex(),
                  QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, c.password, c.salt, c.iterations,
                                                     static_cast<quint64>(c.bytes))
                      .toHex());
    }
}
