/*
 * Reads the recommendations of a fragrance, optionally for one gender, and keeps one row for each
 * recommended fragrance. The queries do the ranking and distinctRecommendations does the thinning,
 * so the two depend on each other: without the order by clause, the row kept would no longer be
 * the best one.
 */
#include "store/RecommendationManager.h"

#include "store/RowLayout.h"

#include <QSet>

namespace kivo {

namespace {

enum Slot { kAll, kByGender };

// Builds the rows in order, keeping the first (best) row of every recommended
// fragrance.
QList<RecommendationPtr> distinctRecommendations(Statement& st)
{
    QList<RecommendationPtr> result;
    QSet<qint64> seen;
    // The table's columns; sub_family_id has none.
    const RowLayout<Recommendation> row{&Recommendation::parentFragranceId,
                                        &Recommendation::recommendationFragranceId,
                                        &Recommendation::familyId,
                                        &Recommendation::noteId,
                                        &Recommendation::subNoteId,
                                        &Recommendation::line,
                                        &Recommendation::priority,
                                        &Recommendation::genderId};
    // Rows arrive best first, so the first sight of an id is the one to keep. For ids 7, 9, 7 the
    // result is 7, 9, and the second 7 is dropped.
    while (st.step()) {
        RecommendationPtr r = row.read(st);
        if (!seen.contains(r->recommendationFragranceId)) {
            seen.insert(r->recommendationFragranceId);
            result.append(std::move(r));
        }
    }
    return result;
}

}  // namespace

QList<RecommendationPtr> RecommendationManager::findRecommendationsforFragrance(const Fragrance& fragrance)
{
    // The subquery gives the id back when the fragrance has recommendations and null otherwise,
    // which matches nothing and leaves the list empty. The join drops recommendations whose
    // fragrance is not in the fragrance table.
    return readFor(kAll,
                   "select r.* from recommendation r, fragrance f where r.parent_fragrance_id = (select "
                   "parent_fragrance_id from recommendation where parent_fragrance_id = ?) and "
                   "r.recommendation_fragrance_id = f.id order by r.line asc, r.priority asc, f.name",
                   fragrance.fragranceId, distinctRecommendations);
}

QList<RecommendationPtr> RecommendationManager::findRecommendationsforFragrance(const Fragrance& fragrance,
                                                                                qint64 filterByGender)
{
    Statement st = statement(kByGender,
                             "select r.* from recommendation r, fragrance f where r.parent_fragrance_id = (select "
                             "parent_fragrance_id from recommendation where parent_fragrance_id = ?) and "
                             "r.recommendation_fragrance_id = f.id and r.gender = ? order by r.line asc, "
                             "r.priority asc, f.name");
    st.bindInt32(1, fragrance.fragranceId);
    st.bindInt32(2, filterByGender);
    return distinctRecommendations(st);
}

}  // namespace kivo
