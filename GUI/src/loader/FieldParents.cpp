/*
 * Keeps what is read from parent fields in three hashes keyed by object number, the shares also by
 * widget kind. link parses a reference once and then hands out holders that do not own the object,
 * so these must not be used after clear.
 */
#include "FieldParents.h"

#include "PdfObject.h"
#include "PdfParser.h"
#include "input_bounds.h"

FieldParents::~FieldParents()
{
    clear();
}

HeldObject FieldParents::link(PdfParser* reader, PdfObject* value)
{
    // A direct value has no object number to be kept under.
    if (!reader || !value || !value->IsReference())
        return HeldObject::link(reader, value);
    const int number = value->GetObjectNumber();
    if (PdfObject* kept = m_parents.value(number, nullptr))
        return HeldObject(kept);
    PdfObject* parsed = reader->ResolveLink(value);
    // In these cases nothing is cached and the holder gets the object with its ownership mark
    // unchanged.
    if (number <= 0 || !parsed || !parsed->IsCallerOwned() || m_parents.size() >= bounds::kMaxCachedFieldParents)
        return HeldObject(parsed);
    // The cache owns it from here: a holder of it never deletes it.
    parsed->SetCallerOwned(false);
    m_parents.insert(number, parsed);
    return HeldObject(parsed);
}

// The pointer leads into the hash: use it before the next keepShare or clear.
const KeptFieldShare* FieldParents::share(int number, int kind) const
{
    const auto it = m_shares.constFind(qMakePair(number, kind));
    return it != m_shares.constEnd() ? &*it : nullptr;
}

void FieldParents::keepShare(int number, int kind, const KeptFieldShare& share)
{
    if (number > 0 && m_shares.size() < bounds::kMaxCachedFieldParents)
        m_shares.insert(qMakePair(number, kind), share);
}

const FieldOptions* FieldParents::options(int number) const
{
    const auto it = m_options.constFind(number);
    return it != m_options.constEnd() ? &*it : nullptr;
}

void FieldParents::keepOptions(int number, const FieldOptions& options)
{
    if (number > 0 && m_options.size() < bounds::kMaxCachedFieldParents)
        m_options.insert(number, options);
}

void FieldParents::clear()
{
    // Clearing the hash drops only the pointers, so the objects are deleted first.
    qDeleteAll(m_parents);
    m_parents.clear();
    m_shares.clear();
    m_options.clear();
}
