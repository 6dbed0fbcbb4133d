#include "views/locale_text_order.h"

#include <algorithm>
#include <numeric>
#include <string>

#include <QCollator>
#include <QCollatorSortKey>
#include <QString>

#include "foundation/html_parser_core.h"
#include "foundation/string_case.h"

namespace {

std::size_t Index(int i) { return static_cast<std::size_t>(i); }

QString Folded(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toCaseFolded();
}

bool HasUpperAscii(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

// The C locale's key of the text: plain ASCII folds to its lower-case
// letters, so such a text without capitals is its own key (up to a NUL);
// any other key is made in key and kept in keys.
std::string_view PlainKey(std::string_view text, std::string& key, TMyTextArena& keys) {
    if (IsPlainAscii(text)) {
        const std::string_view shown = text.substr(0, text.find('\0'));
        if (!HasUpperAscii(shown)) return shown;
        key.assign(shown);
        for (char& c : key) c = AsciiLowerChar(c);
    } else {
        key = Folded(text).toUtf8().constData();
    }
    return keys.Add({key});
}

// Where the C locale's collator makes no keys of its own: its sort key is
// the UTF-8 of the case-folded text, compared as a C string (up to the first
// NUL). Those keys are made here.
std::vector<int> PlainKeyOrder(const std::vector<TPlacedText>& texts, bool ascending) {
    const std::size_t count = texts.size();
    struct TKeyed {
        std::string_view key;
        int position;
    };
    std::vector<TKeyed> keyed(count);
    TMyTextArena keys;
    std::string key;
    for (const TPlacedText& t : texts) keyed[Index(t.position)] = {PlainKey(t.text, key, keys), t.position};
    // The position breaks ties, so the sort needs no stability of its own;
    // string_view compares bytes as unsigned values, as a C string compare
    // does.
    const auto sort = [&keyed](auto before) {
        std::sort(keyed.begin(), keyed.end(), [before](const TKeyed& a, const TKeyed& b) {
            const int c = a.key.compare(b.key);
            return c != 0 ? before(c) : a.position < b.position;
        });
    };
    if (ascending)
        sort([](int c) { return c < 0; });
    else
        sort([](int c) { return c > 0; });
    std::vector<int> positions(count);
    for (std::size_t i = 0; i < count; ++i) positions[i] = keyed[i].position;
    return positions;
}

// Any other locale: the collator's key of each text.
std::vector<int> CollatorKeyOrder(const QCollator& collator, const std::vector<TPlacedText>& texts, bool ascending) {
    std::vector<QCollatorSortKey> keys(texts.size(), collator.sortKey(QString()));
    // Folded first, as in the C locale.
    for (const TPlacedText& t : texts) keys[Index(t.position)] = collator.sortKey(Folded(t.text));
    std::vector<int> positions(texts.size());
    std::iota(positions.begin(), positions.end(), 0);
    if (ascending) {
        std::stable_sort(positions.begin(), positions.end(),
                         [&keys](int a, int b) { return keys[Index(a)].compare(keys[Index(b)]) < 0; });
    } else {
        std::stable_sort(positions.begin(), positions.end(),
                         [&keys](int a, int b) { return keys[Index(a)].compare(keys[Index(b)]) > 0; });
    }
    return positions;
}

}  // namespace

std::vector<int> LocaleTextOrder(const std::vector<TPlacedText>& texts, bool ascending) {
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    if (collator.locale().language() == QLocale::C) return PlainKeyOrder(texts, ascending);
    return CollatorKeyOrder(collator, texts, ascending);
}
