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

FragranceList FragranceList::ofFamily(const Family& family, const QString& language)
{
    auto manager = std::make_shared<FragranceManager>();
    FragranceList list;
    list.pages_ = std::make_shared<Pages>(
        [manager, family] { return manager->countFragrancesForFamily(family); },
        [manager, family, language](int offset, int count) {
            return manager->findFragrancesForFamilyAt(family, language, offset, count);
        },
        [manager, family, language] { return manager->findFragrancesForFamily(family, language); });
    return list;
}

FragranceList FragranceList::ofNote(const NoteConsolidated& note, const QString& language)
{
    auto manager = std::make_shared<NoteConsolidatedManager>();
    FragranceList list;
    list.pages_ = std::make_shared<Pages>(
        [manager, note] { return manager->countFragrancesForNoteConsolidated(note); },
        [manager, note, language](int offset, int count) {
            return manager->findFragrancesForNoteConsolidatedAt(note, language, offset, count);
        },
        [manager, note, language] { return manager->findFragrancesForNoteConsolidated(note, language); });
    return list;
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
