#pragma once
// The PDF object model: a tree of typed values. Containers own their
// children; the only ownership information that travels with an object is
// the caller-owns flag, set on a top-level object that a parser lookup loaded
// for one caller, who then destroys it. Every operation except the destructor
// dispatches on the tag, so there is no virtual interface beyond deletion.

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QVector>

#include <cstdint>

class PdfDevice;

enum PdfObjectType {
    PdfTypeNull = 1,
    PdfTypeBoolean = 2,
    PdfTypeNumber = 3,
    PdfTypeString = 4,
    PdfTypeName = 5,
    PdfTypeArray = 6,
    PdfTypeDictionary = 7,
    PdfTypeStream = 8,
    PdfTypeReference = 9,
};

// Number to integer, truncated toward zero and clamped to the int range
// (NaN gives 0), so a hostile value never reaches undefined conversion.
int pdfTruncToInt(double value);
std::int64_t pdfTruncToInt64(double value);

class PdfObject;

// A rectangle array: exactly four elements read as numbers and normalised
// to x0 <= x1, y0 <= y1; zeros for anything else (references not followed).
void pdfReadRect(const PdfObject* value, float out[4]);

// The one rule for an object a lookup resolved: `resolved`, what resolving
// `original` gave, is the caller's to delete exactly when it is another
// object, loaded for the caller alone (caller-owns flag set).
bool pdfOwnsResolved(const PdfObject* resolved, const PdfObject* original);
// Deletes `resolved` when the caller owns it by that rule; null does nothing.
void pdfReleaseResolved(PdfObject* resolved, const PdfObject* original);

class PdfObject {
public:
    explicit PdfObject(int tag);
    virtual ~PdfObject();
    PdfObject(const PdfObject&) = delete;
    PdfObject& operator=(const PdfObject&) = delete;

    int GetTag() const { return m_tag; }
    int GetObjectNumber() const { return m_objectNumber; }
    int GetGeneration() const { return m_generation; }
    void SetObjectNumber(int number, int generation);
    bool IsCallerOwned() const { return m_callerOwns; }
    void SetCallerOwned(bool owned) { m_callerOwns = owned; }

    // Type tests. IsArray and IsNameOrString accept null.
    static bool IsArray(const PdfObject* obj);
    static bool IsNameOrString(const PdfObject* obj);
    bool IsString() const { return m_tag == PdfTypeString; }
    bool IsNumber() const { return m_tag == PdfTypeNumber; }
    bool IsDictOrStream() const { return m_tag == PdfTypeDictionary || m_tag == PdfTypeStream; }
    bool IsReference() const { return m_tag == PdfTypeReference; }
    bool IsLiteral() const { return m_tag < 0; }

    // Getters on any object; null and wrong types give the default.
    static int GetArraySize(const PdfObject* obj);
    static PdfObject* GetArrayItem(const PdfObject* obj, int i);
    static int GetInt(const PdfObject* obj);
    static double GetReal(const PdfObject* obj);
    static int GetArrayBool(const PdfObject* obj, int i);   // 0, 1, or -1
    static QString GetText(const PdfObject* obj);

    // An element read as a number: numbers give their value, booleans 1 or
    // 0, anything else 0. References are not followed.
    static double NumberValue(const PdfObject* obj);

private:
    int m_tag;
    int m_objectNumber = -1;
    int m_generation = -1;
    bool m_callerOwns = false;
};

class PdfNull : public PdfObject {
public:
    PdfNull() : PdfObject(PdfTypeNull) {}
};

class PdfBoolean : public PdfObject {
public:
    explicit PdfBoolean(bool value) : PdfObject(PdfTypeBoolean), m_value(value) {}
    bool GetValue() const { return m_value; }
private:
    bool m_value;
};

class PdfNumber : public PdfObject {
public:
    explicit PdfNumber(int value) : PdfObject(PdfTypeNumber), m_value(value), m_isInteger(true) {}
    explicit PdfNumber(double value) : PdfObject(PdfTypeNumber), m_value(value) {}
    explicit PdfNumber(float value) : PdfObject(PdfTypeNumber), m_value(value) {}
    double GetValue() const { return m_value; }
    bool IsInteger() const { return m_isInteger; }
private:
    double m_value;
    bool m_isInteger = false;
};

class PdfString : public PdfObject {
public:
    // Copies `length` bytes. A string starting with FE FF is UTF-16BE text
    // (the marker is not part of the text); anything else reads as
    // PDFDocEncoding up to the first zero byte.
    PdfString(const char* bytes, int& length);
    // Raw bytes, all of them, whatever the text shows.
    const char* GetData(int& length) const;
    const QByteArray& GetBytes() const { return m_bytes; }
    QString GetText() const { return m_text; }
    int GetLength() const { return m_bytes.size(); }
    bool IsHex() const { return m_hex; }
    void SetHex(bool hex) { m_hex = hex; }
private:
    QString m_text;
    QByteArray m_bytes;
    bool m_hex = false;
};

class PdfName : public PdfObject {
public:
    explicit PdfName(const QString& text) : PdfObject(PdfTypeName), m_text(text) {}
    QString GetText() const { return m_text; }
private:
    QString m_text;
};

class PdfArray : public PdfObject {
public:
    PdfArray() : PdfObject(PdfTypeArray) {}
    ~PdfArray() override;
    PdfObject* At(int i) const;
    int GetSize() const { return int(m_items.size()); }
    double GetNumber(int i) const;
    QString GetText(int i) const;
    void Append(PdfObject* obj);          // takes ownership
    void AppendInt(int value);
    // Hands element i over to the caller and leaves null in its place.
    PdfObject* Take(int i);
private:
    QVector<PdfObject*> m_items;
};

class PdfDictionary : public PdfObject {
public:
    PdfDictionary() : PdfObject(PdfTypeDictionary) {}
    ~PdfDictionary() override;

    // Value under key, else (when altKey is not empty) under altKey; null
    // when absent or when called on something that is not a dictionary.
    PdfObject* Get(const char* key, const char* altKey = "") const;
    void GetRect(const char* key, float out[4]) const;     // zeros unless a 4-element array
    void GetMatrix(const char* key, float out[6]) const;   // identity unless a 6-element array
    bool GetBool(const char* key) const;
    double GetReal(const char* key) const;
    QString GetName(const char* key) const;
    QString GetText(const char* key) const;

    // Stores value under the key, destroying any previous value (unless it
    // is the same object). The dictionary takes the value.
    void Insert(const PdfName* key, PdfObject* value);
    void Set(const QString& key, PdfObject* value);
    // Hands the value under key over to the caller and removes the entry.
    PdfObject* Take(const QString& key);

    const QMap<QString, PdfObject*>& Entries() const { return m_entries; }
    int GetSize() const { return int(m_entries.size()); }

private:
    QMap<QString, PdfObject*> m_entries;
};

class PdfStream : public PdfObject {
public:
    PdfStream() : PdfObject(PdfTypeStream) {}
    explicit PdfStream(std::int64_t dataOffset) : PdfObject(PdfTypeStream), m_dataOffset(dataOffset) {}
    ~PdfStream() override;

    std::int64_t GetDataOffset() const { return m_dataOffset; }
    PdfDictionary* GetDictionary() const { return m_dict; }
    void SetDictionary(PdfDictionary* dict);       // takes ownership
    PdfDictionary* TakeDictionary();               // hands the dictionary over
    PdfDevice* GetDevice() const { return m_data; }
    // Replaces the data device (taking ownership) and destroys the old one
    // unless it is the same device.
    void SetDevice(PdfDevice* device);

    PdfObject* DictGet(const char* key, const char* altKey = "") const;
    void GetRect(const char* key, float out[4]) const;
    void GetMatrix(const char* key, float out[6]) const;
    double GetReal(const char* key) const;
    int GetInt(const char* key, const char* altKey = "") const;
    QString GetText(const char* key) const;

    // Appends the current data (from its start) to `out`; nothing when the
    // stream has no data.
    void GetData(QByteArray& out) const;

    // 1, or the divisor a codec of the filter chain decoded an image at
    // because the picture was past the full-resolution bound: the data then
    // holds ceil(Width / d) x ceil(Height / d) pixels.
    int DecodedReduction() const { return m_decodedReduction; }
    void SetDecodedReduction(int divisor) { m_decodedReduction = divisor > 1 ? divisor : 1; }

    // Object-stream offsets table.
    bool OffsetsRead() const { return m_offsetsRead; }
    void SetOffsets(const QVector<std::int64_t>& offsets);
    std::int64_t GetObjectOffset(int k) const;
    int GetOffsetCount() const { return int(m_offsets.size()); }

private:
    std::int64_t m_dataOffset = 0;
    PdfDictionary* m_dict = nullptr;
    PdfDevice* m_data = nullptr;
    bool m_offsetsRead = false;
    int m_decodedReduction = 1;
    QVector<std::int64_t> m_offsets;
};

class PdfIndirectReference : public PdfObject {
public:
    PdfIndirectReference(int number, int generation) : PdfObject(PdfTypeReference)
    {
        SetObjectNumber(number, generation);
    }
};

// A token that is not a value: -13 a bare keyword (null included), -7 a
// stray "]", -9 a stray ">>".
class PdfLiteral : public PdfObject {
public:
    PdfLiteral(int tag, const QString& text) : PdfObject(tag), m_text(text) {}
    QString GetText() const { return m_text; }
private:
    QString m_text;
};

// Lookups on a dictionary or on a stream's dictionary.
PdfObject* GetDictValue(const PdfObject* obj, const char* key);
void GetDictRect(float out[4], const PdfObject* obj, const char* key);
void GetDictMatrix(float out[6], const PdfObject* obj, const char* key);
double GetDictReal(const PdfObject* obj, const char* key);
int GetDictBool(const PdfObject* obj, const char* key);   // 0, 1, or -1
QByteArray GetDictLatin1(const PdfObject* obj, const char* key);
