/*
 * Carries the page numbers in GoTo actions and bookmarks along when pages change places, and
 * target positions along when a page is turned. Both changes reach an object's own and parent
 * actions, the copies in undo and redo steps, and the outline entries. Each call works on the
 * values as they now stand, so running one change twice over the same holder would apply it twice.
 */
#include "PageRetarget.h"

#include "GoToView.h"
#include "PageModel.h"

#include <QHash>

#include <utility>

// The index is the old page less one, the value the new page from 1, or -1 when the id is gone.
// Ids 7, 8, 9 before and 9, 7 after give 2, -1, 1. An id repeated in after takes its last place,
// as insert overwrites.
PageRenumbering renumberingByIds(const QVector<int>& before, const QVector<int>& after)
{
    QHash<int, int> place;
    place.reserve(after.size());
    for (int i = 0; i < after.size(); ++i)
        place.insert(after[i], i + 1);
    PageRenumbering out(before.size(), -1);
    for (int i = 0; i < before.size(); ++i)
        out[i] = place.value(before[i], -1);
    return out;
}

// Pages added at the end do not show here, since the table has entries for the old pages alone; an
// empty table counts as identity.
bool isIdentity(const PageRenumbering& renumbering)
{
    for (int i = 0; i < renumbering.size(); ++i) {
        if (renumbering[i] != i + 1)
            return false;
    }
    return true;
}

// With a table of 2, -1, 1, page 3 becomes 1, while page 2 and a page 4 past the table both become
// -1.
int retargetedPage(int page, const PageRenumbering& renumbering)
{
    if (page < 1)
        return page;   // no target, or the zero record
    return page <= renumbering.size() ? renumbering[page - 1] : -1;
}

namespace {

bool isGoTo(const pdf_action_t& a)
{
    return a.kind == QLatin1String("GoTo");
}

// A target already carried to -1 no longer counts, so a later renumbering leaves it lost.
bool holdsTarget(const QVector<pdf_action_t>& actions)
{
    for (const pdf_action_t& a : actions) {
        if (isGoTo(a) && a.page >= 1)
            return true;
    }
    return false;
}

// A widget's own actions and those of the field above it (a radio group's,
// say) that a save writes there again.
bool objectHoldsTarget(const PdfShape& s)
{
    return holdsTarget(s.props->actions) || holdsTarget(s.props->parentActions);
}

bool retargetObject(PdfShape& s, const PageRenumbering& renumbering)
{
    bool changed = false;
    // Writing access to props may take a private copy of a shared record, so each list is tested
    // through const access before it is touched.
    if (holdsTarget(std::as_const(s).props->actions))
        changed |= retargetActions(s.props->actions, renumbering);
    if (holdsTarget(std::as_const(s).props->parentActions))
        changed |= retargetActions(s.props->parentActions, renumbering);
    return changed;
}

} // namespace

bool retargetActions(QVector<pdf_action_t>& actions, const PageRenumbering& renumbering)
{
    if (!holdsTarget(actions))
        return false;
    bool changed = false;
    for (pdf_action_t& a : actions) {
        if (!isGoTo(a))
            continue;
        const int page = retargetedPage(a.page, renumbering);
        if (page != a.page) {
            a.page = page;
            changed = true;
        }
    }
    return changed;
}

bool retargetBookmark(pdf_bookmarks& bookmark, const PageRenumbering& renumbering)
{
    // The page a click shows follows the entry's GoTo actions; it is carried
    // the same way.
    bool changed = retargetActions(bookmark.actions, renumbering);
    const int page = retargetedPage(bookmark.page, renumbering);
    if (page != bookmark.page) {
        bookmark.page = page;
        changed = true;
    }
    return changed;
}

bool retargetOutline(QVector<pdf_outline_item_t>& items, const PageRenumbering& renumbering)
{
    bool changed = false;
    for (pdf_outline_item_t& item : items)
        changed |= retargetBookmark(item.bookmark, renumbering);
    return changed;
}

bool retargetObjects(QList<PdfShape>& objects, const PageRenumbering& renumbering)
{
    bool changed = false;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        // Read first: most objects share the empty record and stay shared.
        if (!objectHoldsTarget(std::as_const(objects)[i]))
            continue;
        changed |= retargetObject(objects[i], renumbering);
    }
    return changed;
}

bool retargetPage(PageModel& page, const PageRenumbering& renumbering)
{
    bool changed = retargetObjects(page.shapes, renumbering);
    // An undo step puts its copies back as they were kept: they must name
    // the pages as the objects do.
    for (QVector<page_undo_t>* stack : {&page.undoStack, &page.redoStack}) {
        for (page_undo_t& step : *stack) {
            for (PdfShape& s : step.shapes) {
                if (objectHoldsTarget(std::as_const(s)))
                    changed |= retargetObject(s, renumbering);
            }
        }
    }
    return changed;
}

bool turnActions(QVector<pdf_action_t>& actions, const PageTurn& turn)
{
    bool changed = false;
    for (pdf_action_t& a : actions) {
        // turn.page must be in the numbering the actions hold at this moment, which matters when
        // pages are renumbered as well.
        if (!isGoTo(a) || a.page != turn.page)
            continue;
        // A view as read turns whole: a rectangle stays one, a line across
        // the page becomes a line down it after a quarter turn.
        DestinationView view;
        if (goToView(a, &view)) {
            if (turn.angle != 90 && turn.angle != 180 && turn.angle != 270)
                continue;
            setGoToView(a, turnedView(view, pageTurnMap(turn.angle, turn.width, turn.height)));
            changed = true;
            continue;
        }
        // Both at 0 count as no position here; a quarter turn on a width of 800 would otherwise
        // make up a left of 800.
        if (a.left == 0 && a.top == 0)
            continue;
        // Kept aside because left is overwritten before top is worked out from it. At 90 with a
        // width of 800, left 100 and top 200 become left 600 and top 100.
        const int x = a.left, y = a.top;
        if (turn.angle == 90) {
            a.left = turn.width - y;
            a.top = x;
        } else if (turn.angle == 180) {
            a.left = turn.width - x;
            a.top = turn.height - y;
        } else if (turn.angle == 270) {
            a.left = y;
            a.top = turn.height - x;
        } else {
            continue;
        }
        changed = true;
    }
    return changed;
}

namespace {

bool turnObject(PdfShape& s, const PageTurn& turn)
{
    bool changed = false;
    if (holdsTarget(std::as_const(s).props->actions))
        changed |= turnActions(s.props->actions, turn);
    if (holdsTarget(std::as_const(s).props->parentActions))
        changed |= turnActions(s.props->parentActions, turn);
    return changed;
}

} // namespace

// The page given holds the actions and need not be the turned one; turn.page picks the targets.
bool turnPageTargets(PageModel& page, const PageTurn& turn)
{
    bool changed = false;
    for (qsizetype i = 0; i < page.shapes.size(); ++i)
        if (objectHoldsTarget(std::as_const(page.shapes)[i]))
            changed |= turnObject(page.shapes[i], turn);
    for (QVector<page_undo_t>* stack : {&page.undoStack, &page.redoStack})
        for (page_undo_t& step : *stack)
            for (PdfShape& s : step.shapes)
                if (objectHoldsTarget(std::as_const(s)))
                    changed |= turnObject(s, turn);
    return changed;
}

// A bookmark's own page number stays, as a turn moves no page.
bool turnOutline(QVector<pdf_outline_item_t>& items, const PageTurn& turn)
{
    bool changed = false;
    for (pdf_outline_item_t& item : items)
        changed |= turnActions(item.bookmark.actions, turn);
    return changed;
}
