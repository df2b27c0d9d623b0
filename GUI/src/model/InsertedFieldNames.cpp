/*
 * Works in three stages over the whole document: it gathers the field names used outside the
 * inserted range, picks a replacement for each inserted name that collides, then writes the
 * replacements into widgets and actions. The first two stages only read, so an early return leaves
 * the document untouched. The finished map drives the last stage, which lets an action be
 * corrected even when its field lies on a later page.
 */
#include "InsertedFieldNames.h"

#include "DocumentModel.h"
#include "PageModel.h"

#include <QHash>
#include <QSet>

namespace {

bool namedField(const PdfShape& s)
{
    // The flags are tested before props is read, so the order of the conditions matters.
    return s.interactive && s.isContent && s.props->kind != pdf_field_prop_t::KindLink && !s.props->name.isEmpty();
}

void renameInActions(QVector<pdf_action_t>& actions, const QHash<QString, QString>& renamed)
{
    for (pdf_action_t& a : actions)
        for (QString& name : a.fields) {
            const auto it = renamed.constFind(name);
            if (it != renamed.constEnd())
                name = *it;
        }
}

bool namesRenamed(const QVector<pdf_action_t>& actions, const QHash<QString, QString>& renamed)
{
    for (const pdf_action_t& a : actions)
        for (const QString& name : a.fields)
            if (renamed.contains(name))
                return true;
    return false;
}

} // namespace

void keepInsertedFieldsApart(DocumentModel& document, int first, int last)
{
    const int count = document.pageCount();
    // An empty document also stops here, since first >= 0 is then never below the count.
    if (first < 0 || last < first || first >= count)
        return;
    last = qMin(last, count - 1);
    QSet<QString> used;
    for (int i = 0; i < count; ++i) {
        if (i >= first && i <= last)
            continue;
        for (const PdfShape& s : document.pageModel(i)->shapes)
            if (namedField(s))
                used.insert(s.props->name);
    }
    if (used.isEmpty())
        return;
    // The new names, one per field name of the new pages.
    QHash<QString, QString> renamed;
    // Names of the new pages count as taken too. With "a" outside and both "a" and "a#2" inserted,
    // "a" becomes "a#3" rather than merging with the inserted "a#2".
    QSet<QString> taken = used;
    for (int i = first; i <= last; ++i)
        for (const PdfShape& s : document.pageModel(i)->shapes)
            if (namedField(s))
                taken.insert(s.props->name);
    for (int i = first; i <= last; ++i) {
        for (const PdfShape& s : document.pageModel(i)->shapes) {
            // The last test makes later widgets of a field reuse the first one's new name.
            if (!namedField(s) || !used.contains(s.props->name) || renamed.contains(s.props->name))
                continue;
            QString name;
            for (int n = 2;; ++n) {
                name = s.props->name + QLatin1Char('#') + QString::number(n);
                if (!taken.contains(name))
                    break;
            }
            taken.insert(name);
            // A new name is never itself a key of the map, because keys come from used and taken
            // includes used. Replacing names therefore cannot chain.
            renamed.insert(s.props->name, name);
        }
    }
    if (renamed.isEmpty())
        return;
    for (int i = first; i <= last; ++i) {
        for (PdfShape& s : document.pageModel(i)->shapes) {
            const PdfShape& read = s;
            // Looser than namedField, since a link or a nameless widget may still carry actions
            // that name a renamed field.
            if (!read.interactive || !read.isContent)
                continue;
            if (namedField(read) && renamed.contains(read.props->name))
                s.props->name = renamed.value(read.props->name);
            if (namesRenamed(read.props->actions, renamed))
                renameInActions(s.props->actions, renamed);
            if (namesRenamed(read.props->parentActions, renamed))
                renameInActions(s.props->parentActions, renamed);
        }
    }
}
