#include "PdfSourceFile.h"

#include "PdfLog.h"
#include "input_bounds.h"
#include "security/PdfDecryptor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <climits>

std::shared_ptr<const PdfSourceFile> PdfSourceFile::keep(int handle, std::shared_ptr<const PdfDecryptor> decryptor)
{
    if (handle < 0)
        return nullptr;
    const int own = ::fcntl(handle, F_DUPFD_CLOEXEC, 0);
    if (own < 0)
        return nullptr;
    struct stat info {};
    if (::fstat(own, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(own);
        return nullptr;
    }
    std::shared_ptr<PdfSourceFile> file(new PdfSourceFile);
    file->m_handle = own;
    file->m_decryptor = std::move(decryptor);
    file->m_size = info.st_size;
    file->m_modifiedSeconds = info.st_mtim.tv_sec;
    file->m_modifiedNanoseconds = info.st_mtim.tv_nsec;
    return file;
}

PdfSourceFile::~PdfSourceFile()
{
    if (m_handle >= 0)
        ::close(m_handle);
}

bool PdfSourceFile::unchanged() const
{
    struct stat info {};
    return ::fstat(m_handle, &info) == 0 && info.st_size == m_size && info.st_mtim.tv_sec == m_modifiedSeconds
           && info.st_mtim.tv_nsec == m_modifiedNanoseconds;
}

QByteArray PdfSourceFile::read(const PdfStreamPlace& place) const
{
    QByteArray bytes;
    read(place, &bytes);
    return bytes;
}

bool PdfSourceFile::read(const PdfStreamPlace& place, QByteArray* out) const
{
    out->clear();
    if (place.offset < 0 || place.length < 0 || place.length > bounds::kMaxDecodedStreamBytes
        || place.length > INT_MAX || place.offset > m_size - place.length)
        return false;
    if (!unchanged()) {
        if (!m_changeLogged.exchange(true))
            pdfLog("PdfSourceFile::read: the file has changed since it was opened.");
        return false;
    }
    QByteArray bytes(qsizetype(place.length), Qt::Uninitialized);
    std::int64_t done = 0;
    while (done < place.length) {
        const ssize_t got = ::pread(m_handle, bytes.data() + done, size_t(place.length - done), off_t(place.offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        done += got;
    }
    // Read while it was being written over: the bytes cannot be trusted.
    if (!unchanged())
        return false;
    if (place.encrypted && !bytes.isEmpty()) {
        if (!m_decryptor)
            return false;
        // An encrypted stream of nothing still holds its initial vector and
        // padding: it decrypts to no bytes.
        const int plain = m_decryptor->DecryptData(place.objectNumber, place.generation,
                                                   reinterpret_cast<unsigned char*>(bytes.data()), int(bytes.size()),
                                                   PdfCryptTarget::Stream);
        bytes.truncate(std::max(plain, 0));
    }
    *out = std::move(bytes);
    return true;
}
