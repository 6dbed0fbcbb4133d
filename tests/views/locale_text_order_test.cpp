// The grid's text order against Qt's collator: the case-folded text's
// collator key per text, sorted stably; in the C locale, where the order is
// made without the collator's keys, and in two other locales; the texts
// handed over in another order than their positions.

#include "views/locale_text_order.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCollator>
#include <QCollatorSortKey>
#include <QLocale>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

namespace {

// The order as the collator's own keys give it.
std::vector<int> CollatorKeyOrder(const std::vector<std::string>& texts, bool ascending) {
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::vector<QCollatorSortKey> keys;
    for (const std::string& text : texts) keys.push_back(collator.sortKey(QString::fromStdString(text).toCaseFolded()));
    std::vector<int> positions(texts.size());
    std::iota(positions.begin(), positions.end(), 0);
    std::stable_sort(positions.begin(), positions.end(), [&](int a, int b) {
        const int c = keys[static_cast<std::size_t>(a)].compare(keys[static_cast<std::size_t>(b)]);
        return ascending ? c < 0 : c > 0;
    });
    return positions;
}

// The texts at their positions, handed over from the last to the first.
std::vector<int> Order(const std::vector<std::string>& texts, bool ascending) {
    std::vector<TPlacedText> placed;
    for (std::size_t i = texts.size(); i-- > 0;) placed.push_back({texts[i], static_cast<int>(i)});
    return LocaleTextOrder(placed, ascending);
}

// Texts that differ in case only, in accents, in digits and signs, by a NUL
// inside, by bytes that are no UTF-8, by letters whose folding changes their
// length, and empty ones; every text twice in another case, and some in the
// same case, so that ties show their order.
std::vector<std::string> Texts() {
    const std::vector<std::string> base = {"alpha",
                                           "ALPHA",
                                           "Alpha",
                                           "",
                                           "",
                                           "10",
                                           "9",
                                           "100",
                                           "-1",
                                           "+1",
                                           "1.5",
                                           "1,5",
                                           "a b",
                                           "a-b",
                                           "ab",
                                           "a\tb",
                                           "école",
                                           "Ecole",
                                           "ecole",
                                           "ÉCOLE",
                                           "zèta",
                                           "Zeta",
                                           "straße",
                                           "STRASSE",
                                           "Straße",
                                           "ﬁne",
                                           "FINE",
                                           "ΣΊΣΥΦΟΣ",
                                           "σίσυφος",
                                           "İstanbul",
                                           "istanbul",
                                           "ǅ",
                                           "ǆ",
                                           "Ǆ",
                                           "KELVIN",
                                           "\xE2\x84\xAA"
                                           "elvin",
                                           std::string("nul\0a", 5),
                                           std::string("nul\0b", 5),
                                           "nul",
                                           "\xFF\xFE",
                                           "\xC3",
                                           "a\xC3",
                                           "~",
                                           "_",
                                           "Ä",
                                           "a",
                                           "Z",
                                           "z",
                                           "http://www.example.com/A",
                                           "http://www.example.com/a",
                                           "HTTP://WWW.EXAMPLE.COM/",
                                           "日本",
                                           "\xF0\x9F\x98\x80",
                                           " leading",
                                           "trailing "};
    std::vector<std::string> texts = base;
    for (const std::string& t : base) texts.push_back(QString::fromStdString(t).toUpper().toStdString());
    for (std::size_t i = 0; i < base.size(); i += 3) texts.push_back(base[i]);
    return texts;
}

class LocaleTextOrderTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QString::fromLatin1(GetParam()))); }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
};

TEST_P(LocaleTextOrderTest, SameAsTheCollatorsKeysInBothDirections) {
    const std::vector<std::string> texts = Texts();
    for (bool ascending : {true, false}) {
        const std::vector<int> expected = CollatorKeyOrder(texts, ascending);
        EXPECT_EQ(Order(texts, ascending), expected) << GetParam() << (ascending ? " ascending" : " descending");
    }
}

TEST_P(LocaleTextOrderTest, TiesKeepTheirOrderAndFewTextsWork) {
    EXPECT_EQ(Order({}, true), std::vector<int>());
    EXPECT_EQ(Order({"x"}, false), std::vector<int>({0}));
    // Equal but for case: the present order in both directions.
    EXPECT_EQ(Order({"b", "B", "a", "A", "b"}, true), std::vector<int>({2, 3, 0, 1, 4}));
    EXPECT_EQ(Order({"b", "B", "a", "A", "b"}, false), std::vector<int>({0, 1, 4, 2, 3}));
    // Digits compare as text.
    EXPECT_EQ(Order({"9", "10", ""}, true), std::vector<int>({2, 1, 0}));
}

INSTANTIATE_TEST_SUITE_P(Locales, LocaleTextOrderTest, ::testing::Values("C", "de_DE", "tr_TR"));

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
