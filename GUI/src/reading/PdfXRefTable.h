#pragma once
// The cross-reference table of one file: an entry per object number, from 0
// to size() - 1. Numbers no section describes read as the empty entry (type
// -1). Numbers below the dense limit live in a vector; numbers above it (a
// subsection far beyond the file's plausible object count) live in a hash,
// so memory follows the entries actually read, not the highest number.

#include "PdfXRefEntry.h"

#include <QHash>
#include <QVector>

#include <cstdint>

class PdfXRefTable {
public:
    qsizetype size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    // Entry n; the empty entry for a number outside the table or not described.
    const PdfXRefEntry& at(qsizetype n) const
    {
        if (n >= 0 && n < m_dense.size()) return m_dense[n];
        if (n >= 0 && n < m_size && !m_sparse.isEmpty()) {
            auto it = m_sparse.constFind(n);
            if (it != m_sparse.constEnd()) return it.value();
        }
        return emptyEntry();
    }
    const PdfXRefEntry& operator[](qsizetype n) const { return at(n); }

    // Grows the table to hold numbers below n; storage is allocated only up
    // to the dense limit.
    void grow(qsizetype n)
    {
        if (n <= m_size) return;
        m_size = n;
        const qsizetype dense = qMin(n, m_denseLimit);
        if (dense > m_dense.size()) {
            if (dense > m_dense.capacity()) m_dense.reserve(qMax(dense, 2 * m_dense.capacity()));
            m_dense.resize(dense);
        }
    }
    // Sets entry n when it is still empty (a newer section did not describe
    // it); n must be below size().
    void setIfEmpty(qsizetype n, const PdfXRefEntry& entry)
    {
        if (n < 0 || n >= m_size) return;
        if (n < m_dense.size()) {
            if (m_dense[n].IsEmpty()) m_dense[n] = entry;
            return;
        }
        auto it = m_sparse.find(n);
        if (it == m_sparse.end()) m_sparse.insert(n, entry);
        else if (it.value().IsEmpty()) it.value() = entry;
    }
    // Numbers from `limit` on are kept in the hash.
    void setDenseLimit(qsizetype limit) { m_denseLimit = limit; }
    void clear()
    {
        m_dense.clear();
        m_sparse.clear();
        m_size = 0;
    }
    // Entries given storage, dense and sparse together.
    qsizetype storedEntries() const { return m_dense.size() + m_sparse.size(); }

private:
    static const PdfXRefEntry& emptyEntry()
    {
        static const PdfXRefEntry empty;
        return empty;
    }

    QVector<PdfXRefEntry> m_dense;
    QHash<qsizetype, PdfXRefEntry> m_sparse;
    qsizetype m_size = 0;
    qsizetype m_denseLimit = 0;
};
