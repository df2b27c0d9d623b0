/*
 * Builds a text key from a soft mask's object number or its plain entries, and uses it to find or
 * store the mask's copy in a table. An empty key bypasses the table both ways.
 */
#include "KeptSoftMasks.h"

#include "OriginalImageRead.h"
#include "PdfObject.h"
#include "input_bounds.h"

namespace {

// A plain value as text into `key`; false for a value that is not plain.
bool plainValue(QByteArray& key, const PdfObject* v, bool inList)
{
    if (!v)
        return false;
    switch (v->GetTag()) {
    case PdfTypeReference:
        key += 'R' + QByteArray::number(v->GetObjectNumber()) + '.' + QByteArray::number(v->GetGeneration());
        return true;
    case PdfTypeName:
        key += '/' + PdfObject::GetText(v).toUtf8();
        return true;
    case PdfTypeNumber:
    case PdfTypeBoolean:
        // 17 significant digits bring a double back exactly, so two different numbers cannot share
        // a key.
        key += QByteArray::number(PdfObject::NumberValue(v), 'g', 17);
        return true;
    case PdfTypeArray: {
        // Refusing a list within a list also keeps the recursion one level deep.
        if (inList)
            return false;
        key += '[';
        const int n = PdfObject::GetArraySize(v);
        for (int i = 0; i < n; ++i) {
            if (!plainValue(key, PdfObject::GetArrayItem(v, i), true))
                return false;
            key += ' ';
        }
        key += ']';
        return true;
    }
    default:
        return false;
    }
}

// The key a mask is remembered by; empty when it is not remembered.
QByteArray maskKey(const PdfObject* value)
{
    if (value->GetObjectNumber() > 0)
        return 'O' + QByteArray::number(value->GetObjectNumber()) + '.' + QByteArray::number(value->GetGeneration());
    if (value->GetTag() != PdfTypeDictionary)
        return QByteArray();
    // A direct dictionary holding just /G 12 0 R gives "D/G R12.0 "; the leading D keeps such keys
    // apart from the O keys of numbered objects.
    QByteArray key("D");
    const auto& entries = static_cast<const PdfDictionary*>(value)->Entries();
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        key += '/' + it.key().toUtf8() + ' ';
        if (!plainValue(key, it.value(), false))
            return QByteArray();
        key += ' ';
    }
    return key;
}

} // namespace

// Keys hold object numbers but nothing of the reader, so clear() must come before a call with
// another reader.
OriginalImagePtr KeptSoftMasks::copyOf(PdfParser* reader, PdfObject* value)
{
    if (!value)
        return nullptr;
    const QByteArray key = maskKey(value);
    if (!key.isEmpty()) {
        const auto found = m_copies.constFind(key);
        if (found != m_copies.cend())
            return *found;
    }
    OriginalImagePtr copy = keptValueOf(reader, value);
    // A null copy is stored too, so a failed mask is not tried again.
    if (!key.isEmpty() && m_copies.size() < bounds::kMaxKeptSoftMaskCopies)
        m_copies.insert(key, copy);
    return copy;
}
