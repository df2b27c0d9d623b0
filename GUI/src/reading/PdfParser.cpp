#include "PdfParser.h"

#include "PdfLog.h"
#include "PdfTokenizer.h"
#include "security/PdfDecryptor.h"

PdfParser::PdfParser(const QString& fileName, const QString& password)
    : m_fileName(fileName),
      // A copy of its own, so that the bytes zeroed after use are the
      // parser's, not a buffer shared with the caller.
      m_password(password.constData(), password.size())
{
    // A file that cannot be opened leaves the device an empty memory device.
    if (!m_device.SetFileName(fileName)) return;
    m_tokenizer = new PdfTokenizer(&m_device);
    m_ok = ReadDocument();
    if (m_ok)
        m_sourceFile = PdfSourceFile::keep(m_device.FileHandle(), m_decryptor);
}

PdfParser::PdfParser(const char* data, int length)
{
    if (data && length > 0) {
        int n = length;
        m_device.Write(data, n);
    }
    m_device.Close();
    m_fileSize = m_device.Size();
    m_tokenizer = new PdfTokenizer(&m_device);
}

PdfParser::~PdfParser()
{
    ReleasePages();
    delete m_trailer;
    delete m_tokenizer;
    qDeleteAll(m_objectStreams);
}

bool PdfParser::IsOk() const
{
    return m_device.Size() > 0 && m_ok;
}

bool PdfParser::ReadDocument()
{
    m_fileSize = m_device.Size();
    if (m_fileSize <= 0) return false;
    m_version = m_tokenizer->GetHeaderVersion();
    if (m_version.isEmpty()) return false;
    // A table that cannot be read at all is rebuilt from the objects found
    // in the file; so is a repaired one whose catalog or page tree cannot be
    // reached.
    if (!ParseXRef() && !RebuildXRefByScan()) return false;
    if (!SetupDecryptor()) return false;
    if (ReadCatalogAndPages()) return true;
    // Only a file already found damaged is rebuilt for its catalog or page
    // tree: one whose table stands where startxref says keeps that table.
    if (m_rebuilt || !m_xrefRepaired || !RebuildXRefByScan()) return false;
    // The rebuilt trailer may name an encryption the first one did not.
    if (!m_decryptor && !SetupDecryptor()) return false;
    return ReadCatalogAndPages();
}

void PdfParser::ReleasePages()
{
    for (PdfPageEntry* entry : m_pages) {
        entry->Release();
        delete entry;
    }
    m_pages.clear();
    m_pageIndex.clear();
    m_pageIndexSize = -1;
    m_pageTreeSeen.clear();
    m_pageLimitReached = false;
    delete m_catalog;
    m_catalog = nullptr;
}

bool PdfParser::ReadCatalogAndPages()
{
    ReleasePages();
    // The catalog: the parser keeps it.
    PdfObject* rootValue = m_trailer ? m_trailer->Get("Root") : nullptr;
    PdfObject* root = ResolveLink(rootValue);
    if (!root || root->GetTag() != PdfTypeDictionary) {
        if (root && root != rootValue) delete root;
        pdfLog("PdfParser::ReadDocument: Cannot find the catalog.");
        return false;
    }
    if (root == rootValue) root = m_trailer->Take(QStringLiteral("Root"));   // direct: take it out of the trailer
    root->SetCallerOwned(false);
    m_catalog = root;

    // The page tree.
    PdfObject* pagesValue = static_cast<PdfDictionary*>(m_catalog)->Get("Pages");
    PdfObject* pages = ResolveLink(pagesValue);
    if (!pages || pages->GetTag() != PdfTypeDictionary) {
        pdfReleaseResolved(pages, pagesValue);
        pdfLog("PdfParser::ReadDocument: Cannot find the page tree.");
        return ScannedPagesAllowed() && ReadScannedPages();
    }
    if (pagesValue && pagesValue->IsReference()) m_pageTreeSeen.insert(pagesValue->GetObjectNumber());
    const PageAttributes attributes = GetPageAttributes(pages);
    const bool walked = ParsePageTree(pages, attributes, 1);
    pdfReleaseResolved(pages, pagesValue);
    // A tree that yields no page at all (a corrupt /Kids entry) leaves the
    // pages a scan of the file finds.
    if (m_pages.isEmpty() && ScannedPagesAllowed() && ReadScannedPages())
        return true;
    return walked;
}

bool PdfParser::ScannedPagesAllowed() const
{
    // A file known damaged is rebuilt first: its rebuilt table may reach a
    // page tree the old one could not.
    return m_rebuilt || !m_xrefRepaired;
}
