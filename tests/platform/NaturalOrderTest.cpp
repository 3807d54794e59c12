#include "platform/NaturalOrder.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

using namespace pixolt;

// Each row is in order; every name before a later one compares less, and the
// row shuffled sorts back to itself.
TEST(NaturalOrder, NamesSortAsPeopleReadThem) {
    const std::vector<QStringList> rows = {
        // Numbers by value, wherever they stand.
        {"b1.png", "b2.png", "b10.png", "b22.png", "b33.png", "b35.png", "b100.png"},
        {"IMG_9.jpg", "IMG_10.jpg", "IMG_10a.jpg", "IMG_11.jpg"},
        {"2020-1-5.png", "2020-1-12.png", "2020-2-1.png", "2021-1-1.png"},
        {"v1.9.png", "v1.10.png", "v2.0.png"},
        // Longer than any integer type holds.
        {"x99999999999999999999.png", "x100000000000000000000.png"},
        // Letters by the alphabet first, case only between names equal but
        // for it (lower case first, as the desktop's file managers show them).
        {"a.png", "B.png", "c.png"},
        {"photo.png", "Photo.png", "PHOTOS.png"},
        {"Ёж.png", "ёжик.png", "ель.png", "жук.png", "ЯБЛОКО.png", "яблоко2.png", "яблоко10.png"},
        {"cafe.png", "café.png", "cafes.png"},
        // Equal values stay apart, and in a fixed order.
        {"p01.png", "p1.png", "p2.png", "p010.png"},
        // A name that begins another comes before it.
        {"b", "b.png", "b0.png", "b1", "b1.png"},
        // Blanks and punctuation before digits before letters.
        {"a b.png", "a_b.png", "a-b.png", "a.png", "a1.png", "ab.png"},
    };
    std::mt19937 random(7);
    for (const QStringList& row : rows) {
        for (qsizetype i = 0; i < row.size(); ++i) {
            EXPECT_EQ(NaturalCompare(row[i], row[i]), 0) << row[i].toStdString();
            for (qsizetype k = i + 1; k < row.size(); ++k) {
                EXPECT_LT(NaturalCompare(row[i], row[k]), 0)
                    << row[i].toStdString() << " < " << row[k].toStdString();
                EXPECT_GT(NaturalCompare(row[k], row[i]), 0)
                    << row[k].toStdString() << " > " << row[i].toStdString();
            }
        }
        QStringList shuffled = row;
        std::shuffle(shuffled.begin(), shuffled.end(), random);
        std::sort(shuffled.begin(), shuffled.end(),
                  [](const QString& a, const QString& b) { return NaturalCompare(a, b) < 0; });
        EXPECT_EQ(shuffled, row);
    }
}

// Names in bytes: two that read the same once decoded (each byte that is no
// UTF-8 becomes U+FFFD) are still two, in a fixed order.
TEST(NaturalOrder, NamesInBytesNeverTie) {
    const QByteArray latin1("caf\xe9.png");
    const QByteArray other("caf\xe8.png");
    ASSERT_EQ(QFile::decodeName(latin1), QFile::decodeName(other));
    EXPECT_TRUE(NaturalLess(other, latin1));
    EXPECT_FALSE(NaturalLess(latin1, other));
    EXPECT_FALSE(NaturalLess(latin1, latin1));
    EXPECT_TRUE(NaturalLess("b2.png", "b10.png"));
    EXPECT_TRUE(NaturalLess("a.png", "B.png"));

    // The keys for sorting many names order them as the names compare.
    const QByteArray names[] = {"b10.png", "b2.png", "B2.png", "p01.png", "p1.png", other, latin1};
    for (const QByteArray& x : names)
        for (const QByteArray& y : names)
            EXPECT_EQ(NaturalKeyLess(MakeNaturalKey(x), MakeNaturalKey(y)), NaturalLess(x, y))
                << x.constData() << " / " << y.constData();
}
