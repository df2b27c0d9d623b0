#pragma once
// One cross-reference entry, indexed by object number in the parser's table.
//
//   type   second field                        third field
//    1     file offset of the object           generation
//    2     index inside its object stream      object number of the object stream
//    0     -1                                  0            (free)
//   -1     0                                   0            (no section set it)
//
// An entry is empty while its second and third fields are both 0; only empty
// entries are filled, so the newest section (read first) wins.

#include <cstdint>

class PdfXRefEntry {
public:
    PdfXRefEntry() = default;
    PdfXRefEntry(int type, std::int64_t second, int third) : m_type(type), m_second(second), m_third(third) {}
    virtual ~PdfXRefEntry() = default;

    int GetType() const { return m_type; }
    std::int64_t GetOffset() const { return m_second; }       // type 1
    int GetGeneration() const { return m_third; }             // type 1
    int GetIndex() const { return int(m_second); }            // type 2
    int GetStreamNumber() const { return m_third; }           // type 2
    std::int64_t Second() const { return m_second; }
    int Third() const { return m_third; }
    bool IsEmpty() const { return m_second == 0 && m_third == 0; }

private:
    int m_type = -1;
    std::int64_t m_second = 0;
    int m_third = 0;
};
