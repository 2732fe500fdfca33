/*
 * Reads one main note by id; the layout skips the four name columns, and the translation picks the
 * name from positions 0 to 3 by language.
 */
#include "store/NoteManager.h"

#include "platform/core/LanguageUtil.h"

namespace kivo {

NotePtr NoteManager::findNote(qint64 noteId, const QString& /*language*/)
{
    const SkipColumn name;  // read as a translation
    return lookup(0, "select name, fr_name, nl_name, de_name, sort_order, last_modified from note where id = ?",
                  &Note::noteId, noteId,
                  RowLayout<Note>{name, name, name, name, &Note::sortOrder, &Note::lastModifiedOn}.withTranslation(
                      &Note::noteName, LanguageUtil::userLanguage(), {0, 1, 2, 3}));
}

}  // namespace kivo
