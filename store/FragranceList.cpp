#include "store/FragranceList.h"

#include "store/FragranceManager.h"

#include <QHash>

#include <cstdlib>
#include <optional>
#include <utility>

namespace kivo {

namespace {

// Rows read at a time, and how many such pages are held: a grid shows about
// two rows of four tiles, so this is many screens around the rows in sight.
constexpr int kPageRows = 32;
constexpr int kHeldPages = 8;

}  // namespace

// The pages of a family's list read so far.
class FragranceList::Pages {
public:
    Pages(const Family& family, QString language) : family_(family), language_(std::move(language)) {}

    int size()
    {
        if (!size_) {
            size_ = manager_.countFragrancesForFamily(family_);
        }
        return *size_;
    }

    FragrancePtr at(int index)
    {
        const int page = index / kPageRows;
        auto held = pages_.constFind(page);
        if (held == pages_.constEnd()) {
            dropFarFrom(page);
            held = pages_.insert(page, manager_.findFragrancesForFamilyAt(family_, language_, page * kPageRows,
                                                                          kPageRows));
        }
        return held->value(index % kPageRows);
    }

    QList<FragrancePtr> all() { return manager_.findFragrancesForFamily(family_, language_); }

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

    Family family_;
    QString language_;
    FragranceManager manager_;
    std::optional<int> size_;
    QHash<int, QList<FragrancePtr>> pages_;
};

FragranceList::FragranceList(QList<FragrancePtr> rows) : rows_(std::move(rows)) {}

FragranceList FragranceList::ofFamily(const Family& family, const QString& language)
{
    FragranceList list;
    list.pages_ = std::make_shared<Pages>(family, language);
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
