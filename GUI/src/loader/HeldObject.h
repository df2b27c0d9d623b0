#pragma once
// Ownership of objects the reader hands out: a lookup that resolved a
// reference returns an object the caller owns (caller-owns flag set), a
// direct value belongs to its container. HeldObject deletes what it holds at
// the end of its scope exactly when the caller owns it. Whether it owns the
// object is decided when it takes it: a held direct value may already be gone
// with its container when the holder ends, so the end never looks at it.

#include "PdfObject.h"
#include "PdfParser.h"

class HeldObject {
public:
    HeldObject() = default;
    // Takes an object a lookup returned (GetNames, GetPageAnnots, ...).
    explicit HeldObject(PdfObject* obj) : m_obj(obj), m_owned(obj && obj->IsCallerOwned()) {}
    // Resolves one reference level of value (a direct value is held as is).
    HeldObject(PdfParser* reader, PdfObject* value)
        : m_obj(reader ? reader->Resolve(value) : value), m_owned(m_obj && m_obj->IsCallerOwned()) {}
    // Resolves one link of a walk (/Parent, /Kids, /Next, /First): a stream
    // is held as its dictionary alone, its data never decoded.
    static HeldObject link(PdfParser* reader, PdfObject* value)
    {
        return HeldObject(reader ? reader->ResolveLink(value) : value);
    }
    ~HeldObject() { release(); }
    HeldObject(const HeldObject&) = delete;
    HeldObject& operator=(const HeldObject&) = delete;
    HeldObject(HeldObject&& other) noexcept : m_obj(other.m_obj), m_owned(other.m_owned)
    {
        other.m_obj = nullptr;
        other.m_owned = false;
    }
    HeldObject& operator=(HeldObject&& other) noexcept
    {
        if (this != &other) {
            release();
            m_obj = other.m_obj;
            m_owned = other.m_owned;
            other.m_obj = nullptr;
            other.m_owned = false;
        }
        return *this;
    }

    PdfObject* get() const { return m_obj; }
    explicit operator bool() const { return m_obj != nullptr; }
    int tag() const { return m_obj ? m_obj->GetTag() : PdfTypeNull; }
    bool isDict() const { return tag() == PdfTypeDictionary; }
    bool isDictOrStream() const { return m_obj && m_obj->IsDictOrStream(); }
    bool isArray() const { return tag() == PdfTypeArray; }
    PdfArray* array() const { return isArray() ? static_cast<PdfArray*>(m_obj) : nullptr; }
    // The value under key of a dictionary or stream dictionary, unresolved.
    PdfObject* entry(const char* key) const { return GetDictValue(m_obj, key); }
    // Object number, -1 for a direct object.
    int number() const { return m_obj ? m_obj->GetObjectNumber() : -1; }

private:
    void release()
    {
        if (m_owned)
            delete m_obj;
        m_obj = nullptr;
        m_owned = false;
    }
    PdfObject* m_obj = nullptr;
    bool m_owned = false;
};

// Text of a string or name under key of a dictionary or stream ("" otherwise).
inline QString dictText(const PdfObject* dict, const char* key)
{
    const QString t = PdfObject::GetText(GetDictValue(dict, key));
    return t.isNull() ? QStringLiteral("") : t;
}

// Name under key ("" when the value is not a name).
inline QString dictName(const PdfObject* dict, const char* key)
{
    const PdfObject* v = GetDictValue(dict, key);
    return v && v->GetTag() == PdfTypeName ? PdfObject::GetText(v) : QStringLiteral("");
}
