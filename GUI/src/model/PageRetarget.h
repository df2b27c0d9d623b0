#pragma once
// GoTo targets follow their pages through page operations.
//
// A GoTo action (of a bookmark, a link, a form field) names its page by its
// number from 1. When pages are inserted, imported, moved or deleted, every
// target is carried to its page's new number, so that it keeps naming the
// same page (the page, not its place: the operations find the pages by
// their ids, PageModel::pageId). A target on a page that is gone becomes
// none (page -1): the action stays with its holder, a bookmark keeps its
// title and a link its box, a click on it shows no page, and the PDF writer
// leaves the GoTo action out of the file (the entry or link is written
// without it). A target that named no page of the document before the
// operation names none after it either.
//
// Named destinations are read into the GoTo actions that use them when a
// file opens, so they follow their pages the same way.

#include "PdfAction.h"
#include "PdfBookmark.h"
#include "PdfShape.h"

#include <QList>
#include <QVector>

class PageModel;

// newNumber[n - 1] is the new number of the page that had number n, or -1
// when that page is gone.
using PageRenumbering = QVector<int>;

// The renumbering from the page ids in their old order to their new order.
// Ids present only in `after` (new pages) take no part.
PageRenumbering renumberingByIds(const QVector<int>& before, const QVector<int>& after);

// True when the renumbering changes nothing.
bool isIdentity(const PageRenumbering& renumbering);

// The target of a GoTo action (page from 1) after the renumbering.
int retargetedPage(int page, const PageRenumbering& renumbering);

// Each carries every GoTo target it holds; true when one changed.
bool retargetActions(QVector<pdf_action_t>& actions, const PageRenumbering& renumbering);
bool retargetBookmark(pdf_bookmarks& bookmark, const PageRenumbering& renumbering);
bool retargetOutline(QVector<pdf_outline_item_t>& items, const PageRenumbering& renumbering);
// A field's own actions and those of the field above it (parentActions).
bool retargetObjects(QList<PdfShape>& objects, const PageRenumbering& renumbering);
// The page's objects and the copies its undo and redo steps keep.
bool retargetPage(PageModel& page, const PageRenumbering& renumbering);

// A page turned `angle` degrees clockwise (90, 180, 270), `width` and
// `height` its size after the turn: every GoTo view on it (its left and
// top, page units) names the same spot of the turned page, as the page's
// objects do (PdfShape::rotate); a view kept as read turns whole
// (turnedView). A view without a place (left and top 0) stays so. True when
// one changed.
struct PageTurn {
    int page = 0;   // from 1
    int angle = 0;
    double width = 0;
    double height = 0;
};
bool turnActions(QVector<pdf_action_t>& actions, const PageTurn& turn);
bool turnPageTargets(PageModel& page, const PageTurn& turn);
bool turnOutline(QVector<pdf_outline_item_t>& items, const PageTurn& turn);
