#include "store/FragranceList.h"

#include "store/FragranceManager.h"
#include "store/NoteConsolidatedManager.h"

#include <QHash>

#include <cstdlib>
#include <functional>
#include <optional>
#include <utility>

namespace kivo {

namespace {

// Rows read at a time, and how many such pages are held: a grid shows about
// two rows of four tiles, so this is many screens around the rows in sight.
constexpr int kPageRows = 32;
constexpr int kHeldPages = 8;

}  // namespace

// The pages of a list read so far, and how to read the list: its size,
// the rows from a place, and the whole list at once.
class FragranceList::Pages {
public:
    using Count = std::function<int()>;
    using Read = std::function<QList<FragrancePtr>(int offset, int count)>;
    using ReadAll = std::function<QList<FragrancePtr>()>;

    Pages(Count count, Read read, ReadAll all) : count_(std::move(count)), read_(std::move(read)), all_(std::move(all))
    {
    }

    int size()
    {
        if (!size_) {
            size_ = count_();
        }
        return *size_;
    }

    FragrancePtr at(int index)
    {
        const int page = index / kPageRows;
        auto held = pages_.constFind(page);
        if (held == pages_.constEnd()) {
            dropFarFrom(page);
            held = pages_.insert(page, read_(page * kPageRows, kPageRows));
        }
        return held->value(index % kPageRows);
    }

    QList<FragrancePtr> all() { return all_(); }

private:
    // Makes room for one more page by letting go of the one farthest from `page`.
    void dropFarFrom(int page)
    {
        if (pages_.size() < kHeldPages) {
            return;
        }
        int farthest = pages_.constBegin().key();
        for (auto it = pages_.constBegin(); it != pages_.constEnd(); ++it) {
            if (std::abs(it.key() - page) > std::abs(farthest - page)) {
                farthest = it.key();
            }
        }
        pages_.remove(farthest);
    }

    Count count_;
    Read read_;
    ReadAll all_;
    std::optional<int> size_;
    QHash<int, QList<FragrancePtr>> pages_;
};

FragranceList::FragranceList(QList<FragrancePtr> rows) : rows_(std::move(rows)) {}

template <auto Count, auto ReadAt, auto ReadAll, typename Manager, typename Key>
FragranceList FragranceList::paged(Manager& manager, const Key& key, const QString& language)
{
    Manager* service = &manager;
    FragranceList list;
    list.pages_ = std::make_shared<Pages>(
        [service, key] { return (service->*Count)(key); },
        [service, key, language](int offset, int count) { return (service->*ReadAt)(key, language, offset, count); },
        [service, key, language] { return (service->*ReadAll)(key, language); });
    return list;
}

FragranceList FragranceList::ofFamily(FragranceManager& fragrances, const Family& family, const QString& language)
{
    return paged<&FragranceManager::countFragrancesForFamily, &FragranceManager::findFragrancesForFamilyAt,
                 &FragranceManager::findFragrancesForFamily>(fragrances, family, language);
}

FragranceList FragranceList::ofStyle(FragranceManager& fragrances, const FragranceStyle& style,
                                     const QString& language)
{
    return paged<&FragranceManager::countFragrancesForFragranceStyle,
                 &FragranceManager::findFragrancesForFragranceStyleAt,
                 &FragranceManager::findFragrancesForFragranceStyle>(fragrances, style, language);
}

FragranceList FragranceList::ofNote(NoteConsolidatedManager& notes, const NoteConsolidated& note,
                                    const QString& language)
{
    return paged<&NoteConsolidatedManager::countFragrancesForNoteConsolidated,
                 &NoteConsolidatedManager::findFragrancesForNoteConsolidatedAt,
                 &NoteConsolidatedManager::findFragrancesForNoteConsolidated>(notes, note, language);
}

int FragranceList::size() const
{
    return pages_ ? pages_->size() : int(rows_.size());
}

FragrancePtr FragranceList::at(int index) const
{
    if (index < 0 || index >= size()) {
        return nullptr;
    }
    return pages_ ? pages_->at(index) : rows_.at(index);
}

QList<FragrancePtr> FragranceList::toList() const
{
    if (!pages_) {
        return rows_;
    }
    // One reading of the whole list, rather than page after page.
    return pages_->all();
}

}  // namespace kivo
