#pragma once
// The one reading of a document's optional content: which groups its
// default configuration turns off, and whether what an /OC value names (a
// group, or a membership dictionary with its groups under a policy or a
// visibility expression, by reference or given in place) is hidden. Every
// road that asks "is this hidden" gets its answer from records made here
// (OptionalContent.h): the marks of page content, forms, pictures,
// patterns, glyph procedures and appearances, annotations, widgets and
// links with /OC.
//
// Owned by the loader; used on the thread that loads pages.

#include "OptionalContent.h"

#include <QHash>
#include <QSet>
#include <QVector>

#include <optional>

class PdfObject;
class PdfParser;

class OptionalContentReading {
public:
    // Reads the catalog's /OCProperties (its default configuration /D);
    // forgets what an earlier document gave. The lists of groups are read
    // up to bounds::kMaxKeptLayers entries; the groups whose state lies
    // past that are off, as are the memberships over more groups.
    void read(PdfParser* reader);
    // The catalog has /OCProperties: marks and /OC entries are followed.
    bool present() const { return m_present; }

    // The record of an /OC value: a group (/Type /OCG) or a membership
    // (/Type /OCMD), by reference (made once per object) or given in place
    // (within bounds::kMaxDirectMembershipsPerPage a page). Its `group` is
    // the value kept for a save, `hidden` the answer; `outer` is null. Null
    // for a value that names neither, or without /OCProperties.
    OptionalContentPtr membershipOf(PdfObject* value);
    // The /OC of the XObject a resource table's entry names; null when it
    // has none.
    OptionalContentPtr xobjectMembership(PdfObject* entry);
    // The records of the groups /OCProperties lists (/OCGs, up to
    // bounds::kMaxKeptLayers), in order, each off as the default
    // configuration sets it: what a save lists for this file's groups
    // beside another file's. Empty without /OCProperties.
    QVector<OptionalContentPtr> listedGroups();
    // The records made so far are dropped (they name objects of one file).
    void forgetRecords()
    {
        m_byNumber.clear();
        m_xobjects.clear();
    }
    // A page starts: the count of memberships given in place starts again.
    void startPage() { m_directRead = 0; }

private:
    // Off in the default configuration; a group whose state lies past the
    // bound of the lists read (m_undecidedOff) is off unless listed /ON.
    bool groupOff(int number) const
    {
        return m_off.contains(number) || (m_undecidedOff && !m_on.contains(number));
    }
    // Whether a membership dictionary (resolved) hides its content.
    bool membershipHidden(PdfObject* membership);
    // The value of a visibility expression; none when it is malformed,
    // nested past bounds::kMaxVisibilityDepth or holds more than
    // bounds::kMaxVisibilityTerms terms in all (*budget counts them down).
    std::optional<bool> expressionVisible(PdfObject* expression, int depth, int* budget);
    OptionalContentPtr made(PdfObject* value, PdfObject* resolved);

    PdfParser* m_reader = nullptr;
    bool m_present = false;
    QSet<int> m_off;
    QSet<int> m_on;
    bool m_undecidedOff = false;
    QHash<int, OptionalContentPtr> m_byNumber;
    QHash<int, OptionalContentPtr> m_xobjects;
    int m_directRead = 0;
    bool m_directLogged = false;
};
