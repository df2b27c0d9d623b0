#include "PdfParser.h"

#include "PdfLog.h"
#include "PdfTokenizer.h"

PdfParser::PdfParser(const QString& fileName, const QString& password)
    : m_fileName(fileName), m_password(password)
{
    // A file that cannot be opened leaves the device an empty memory device.
    if (!m_device.SetFileName(fileName)) return;
    m_tokenizer = new PdfTokenizer(&m_device);
    m_ok = ReadDocument();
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
    delete m_trailer;
    delete m_tokenizer;
    qDeleteAll(m_objectStreams);
    // m_decryptor is only ever set by the security handler, which owns its
    // release; the reader core never creates one.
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
    return ParseXRef();
}
