#pragma once
// A PDF object resolved through the loader's reader for one step of work:
// when the lookup loaded a new object (caller-owned), it is deleted with the
// holder; an object that was not a reference is only borrowed.

#include "PdfObject.h"
#include "PdfParser.h"

class ResolvedObject {
public:
    ResolvedObject(PdfParser* parser, PdfObject* object)
        : m_object(parser && object ? parser->Resolve(object) : object)
    {
        settle(object);
    }
    // The same for a look at the dictionary alone: a stream comes without
    // its data, which is neither read nor decoded (PdfParser::ResolveLink).
    enum DictionaryOnly { dictionaryOnly };
    ResolvedObject(PdfParser* parser, PdfObject* object, DictionaryOnly)
        : m_object(parser && object ? parser->ResolveLink(object) : object)
    {
        settle(object);
    }
    ~ResolvedObject()
    {
        if (m_owned)
            delete m_object;
    }
    ResolvedObject(const ResolvedObject&) = delete;
    ResolvedObject& operator=(const ResolvedObject&) = delete;

    PdfObject* get() const { return m_object; }
    PdfObject* operator->() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }
    // Hands an object the holder would delete to the caller (null when it
    // was only borrowed); the holder keeps pointing at it without owning it.
    PdfObject* release()
    {
        if (!m_owned)
            return nullptr;
        m_owned = false;
        return m_object;
    }

private:
    void settle(PdfObject* object)
    {
        if (object && object->IsReference() && m_object == object)
            m_object = nullptr;   // a reference that nothing resolves
        m_owned = pdfOwnsResolved(m_object, object);
    }

    PdfObject* m_object = nullptr;
    bool m_owned = false;
};
