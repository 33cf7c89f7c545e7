#include "services/folders/listingorder.h"

#include <QCollatorSortKey>
#include <QLocale>

#include <algorithm>
#include <vector>

namespace {

// A name with the key the collator compares it by: one key per name, made once, is far
// cheaper than comparing the names themselves over and over while sorting.
struct SortableName
{
    QCollatorSortKey key;
    QString name;
};

int compareNames(const SortableName &first, const SortableName &second)
{
    const int byKey = first.key.compare(second.key);
    return byKey != 0 ? byKey : first.name.compare(second.name);
}

// The collator of the user's language. Without one (the "C" locale of a bare session) Qt's
// collator compares plain character codes and ignores numbers, which no file manager does:
// English rules stand in, which are Unicode's common rules that every language starts from.
QLocale collationLocale()
{
    const QLocale user;
    return user.language() == QLocale::C ? QLocale(QLocale::English, QLocale::UnitedStates) : user;
}

} // namespace

ListingOrder::ListingOrder()
    : m_collator(collationLocale())
{
    m_collator.setCaseSensitivity(Qt::CaseInsensitive);
    m_collator.setNumericMode(true);
}

void ListingOrder::sortNames(QStringList &names) const
{
    if (names.size() < 2)
        return;
    std::vector<SortableName> sortable;
    sortable.reserve(names.size());
    for (const QString &name : std::as_const(names))
        sortable.push_back({m_collator.sortKey(name), name});
    std::sort(sortable.begin(), sortable.end(),
              [](const SortableName &first, const SortableName &second) { return compareNames(first, second) < 0; });
    for (qsizetype i = 0; i < names.size(); ++i)
        names[i] = sortable[std::size_t(i)].name;
}

void ListingOrder::sortFolders(QStringList &folders) const
{
    if (folders.size() < 2)
        return;
    // A folder is compared by its path's names one by one: a folder comes before those below
    // it (its path is the shorter), and two folders part at the first name they differ in.
    struct SortableFolder
    {
        std::vector<SortableName> names;
        QString path;
    };
    std::vector<SortableFolder> sortable;
    sortable.reserve(folders.size());
    for (const QString &path : std::as_const(folders)) {
        SortableFolder folder{{}, path};
        for (const QString &name : path.split(QLatin1Char('/'), Qt::SkipEmptyParts))
            folder.names.push_back({m_collator.sortKey(name), name});
        sortable.push_back(std::move(folder));
    }
    std::stable_sort(sortable.begin(), sortable.end(), [](const SortableFolder &first, const SortableFolder &second) {
        return std::lexicographical_compare(
            first.names.cbegin(), first.names.cend(), second.names.cbegin(), second.names.cend(),
            [](const SortableName &a, const SortableName &b) { return compareNames(a, b) < 0; });
    });
    for (qsizetype i = 0; i < folders.size(); ++i)
        folders[i] = sortable[std::size_t(i)].path;
}
