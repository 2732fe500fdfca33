/*
 * Finds pyramid notes by id, by part of their name or by exact name, and the stocked fragrances
 * linked to one. Only the lookup by id translates the note's name, through its consolidated note;
 * the other two return the name stored in the pyramid table itself.
 */
#include "store/PyramidManager.h"

#include "platform/core/LanguageUtil.h"
#include "store/FragranceManager.h"
#include "store/RowLayout.h"

namespace kivo {

namespace {

enum Slot { kFind, kFragrances, kSearch, kByName };

// A row of id, name, last_modified, note_consolidated_id.
const RowLayout<Pyramid> kPyramidRow{&Pyramid::pyramidId, &Pyramid::name, &Pyramid::lastModifiedOn,
                                     &Pyramid::noteConsolidatedId};

}  // namespace

PyramidPtr PyramidManager::findPyramid(qint64 pyramidId)
{
    const QString language = LanguageUtil::userLanguage();
    // The inner join gives no row when the consolidated note is missing, so the result stays null
    // even though the pyramid row exists.
    Statement st = statement(kFind,
                             "select note_consolidated.name, note_consolidated.fr_name, note_consolidated.nl_name, "
                             "note_consolidated.de_name, pyramid.last_modified, pyramid.note_consolidated_id from "
                             "pyramid INNER JOIN note_consolidated ON pyramid.note_consolidated_id = "
                             "note_consolidated.id where pyramid.id = ?");
    st.bindInt32(1, pyramidId);
    PyramidPtr found;
    while (st.step()) {
        found = std::make_shared<Pyramid>();
        found->pyramidId = pyramidId;
        // The four names must be passed in the order selected: base, French, Dutch, German. This
        // choice among columns is why the row is read by hand rather than by a layout.
        found->name = LanguageUtil::chooseText(language, st.columnText(0), st.columnText(1), st.columnText(2),
                                               st.columnText(3));
        found->lastModifiedOn = st.columnDate(4);
        found->noteConsolidatedId = st.columnInt32(5);
    }
    return found;
}

QList<FragrancePtr> PyramidManager::findFragrancesForPyramid(const Pyramid& pyramid)
{
    const QString language = LanguageUtil::userLanguage();
    // There is no distinct, so a fragrance linked to the note twice, say on two levels, is listed
    // twice.
    return readFor(kFragrances,
                   "select f.* from fragrance f, pyramid p, pyramid_fragrance_link pfl where p.id = ? and "
                   "pfl.pyramid_id = p.id and pfl.fragrance_id = f.id and f.stocked = 1",
                   pyramid.pyramidId, FragranceManager::fragranceRows(language));
}

QList<PyramidPtr> PyramidManager::findPyramidsForSearchTerm(const QString& term)
{
    return rowsFor(kSearch,
                   "select id, name, last_modified, note_consolidated_id from pyramid where upper(name) "
                   "like ?001",
                   containing(term.toUpper()), kPyramidRow);
}

PyramidPtr PyramidManager::findPyramidByName(const QString& name)
{
    // If several notes share the name, the last row read is returned.
    return lastRowFor(kByName, "select id, name, last_modified, note_consolidated_id from pyramid where name = ?", name,
                      kPyramidRow);
}

}  // namespace kivo
