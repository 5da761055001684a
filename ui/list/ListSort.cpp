#include "list/ListSort.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>

namespace {

// A cell's value as it sorts: numbers before text in a number column (a
// year such as "199x" is text), each kind among its own.
struct TSortKey {
    bool IsText = false;
    qint64 Number = 0;
    std::int32_t TextKey = 0; // index into the collation keys
};

} // namespace

std::vector<std::int32_t> SortedOrder(std::int32_t Rows, TListColumn Column,
                                      const std::function<QString(std::int32_t)>& TextOf,
                                      Qt::SortOrder Direction,
                                      const std::function<void()>& Breathe) {
    // The "C" locale's collation is the order of code points, capitals
    // before every small letter, digits one by one; its users get the
    // common order of Unicode instead.
    QLocale Locale;
    if (Locale.language() == QLocale::C)
        Locale = QLocale(QLocale::English, QLocale::UnitedStates);
    QCollator Collator(Locale);
    Collator.setNumericMode(true);
    std::vector<QCollatorSortKey> TextKeys;
    std::vector<TSortKey> Keys;
    std::vector<std::int32_t> Filled, Empty;
    QString Previous;
    Keys.reserve(static_cast<std::size_t>(Rows));
    Filled.reserve(static_cast<std::size_t>(Rows));
    for (std::int32_t I = 0; I < Rows; ++I) {
        if (Breathe)
            Breathe();
        const QString Text = TextOf(I);
        TSortKey Key;
        if (Text.isEmpty()) {
            Empty.push_back(I);
        } else {
            bool IsNumber = false;
            if (IsNumberColumn(Column))
                Key.Number = Text.toLongLong(&IsNumber);
            if (!IsNumber) {
                Key.IsText = true;
                // Files listed from one folder or album follow each other:
                // a text like the one before shares its key.
                if (TextKeys.empty() || Text != Previous) {
                    TextKeys.push_back(Collator.sortKey(Text));
                    Previous = Text;
                }
                Key.TextKey = static_cast<std::int32_t>(TextKeys.size() - 1);
            }
            Filled.push_back(I);
        }
        Keys.push_back(Key);
    }
    std::uint32_t Compared = 0;
    const auto Before = [&](std::int32_t A, std::int32_t B) {
        if (Breathe && ++Compared % 1024 == 0)
            Breathe();
        const TSortKey& KeyA = Keys[static_cast<std::size_t>(A)];
        const TSortKey& KeyB = Keys[static_cast<std::size_t>(B)];
        if (KeyA.IsText != KeyB.IsText)
            return KeyB.IsText;
        if (!KeyA.IsText)
            return KeyA.Number < KeyB.Number;
        return TextKeys[static_cast<std::size_t>(KeyA.TextKey)].compare(
                   TextKeys[static_cast<std::size_t>(KeyB.TextKey)]) < 0;
    };
    if (Direction == Qt::AscendingOrder)
        std::stable_sort(Filled.begin(), Filled.end(), Before);
    else
        std::stable_sort(Filled.begin(), Filled.end(),
                         [&](std::int32_t A, std::int32_t B) { return Before(B, A); });
    Filled.insert(Filled.end(), Empty.begin(), Empty.end());
    return Filled;
}
