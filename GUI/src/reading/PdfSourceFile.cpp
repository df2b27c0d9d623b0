/*
 * Hands out shared readers over open regular files and reads byte ranges from them, decrypting
 * where the place says so. keep() looks in a process-wide table keyed by device, inode, size and
 * modification time, and either returns a live reader or duplicates the handle and registers a new
 * one. read() checks the range, compares the file with the recorded size and time before and after
 * its positioned reads, and only then decrypts. The table holds weak pointers, so the callers'
 * shared pointers decide how long a descriptor stays open.
 */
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
#include <map>
#include <mutex>
#include <tuple>

namespace {

// A file as it is on disk: device, inode, size, modification time.
using FileIdentity = std::tuple<std::uint64_t, std::uint64_t, std::int64_t, std::int64_t, long>;

FileIdentity identityOf(const struct stat& info)
{
    return {std::uint64_t(info.st_dev), std::uint64_t(info.st_ino), std::int64_t(info.st_size),
            std::int64_t(info.st_mtim.tv_sec), long(info.st_mtim.tv_nsec)};
}

// The sources alive, by the file they read; an entry whose source is gone
// is dropped at the next keep().
std::mutex gKeptMutex;
std::map<FileIdentity, std::weak_ptr<const PdfSourceFile>> gKept;

} // namespace

std::shared_ptr<const PdfSourceFile> PdfSourceFile::keep(int handle, std::shared_ptr<const PdfDecryptor> decryptor)
{
    if (handle < 0)
        return nullptr;
    struct stat seen {};
    if (::fstat(handle, &seen) != 0 || !S_ISREG(seen.st_mode))
        return nullptr;
    const FileIdentity identity = identityOf(seen);
    // Held until the function returns, so two threads keeping the same file cannot both miss the
    // entry and make two sources.
    const std::lock_guard<std::mutex> lock(gKeptMutex);
    for (auto it = gKept.begin(); it != gKept.end();)
        it = it->second.expired() ? gKept.erase(it) : std::next(it);
    if (const auto known = gKept.find(identity); known != gKept.end()) {
        std::shared_ptr<const PdfSourceFile> file = known->second.lock();
        // The pointer can be null despite the sweep above, since the last owner may let go on
        // another thread without taking the mutex.
        if (file && bool(file->m_decryptor) == bool(decryptor) && file->unchanged())
            return file;
    }
    // The duplicate shares its file offset with the caller's handle, which is why read() uses
    // pread; the caller may close its own handle at will.
    const int own = ::fcntl(handle, F_DUPFD_CLOEXEC, 0);
    if (own < 0)
        return nullptr;
    struct stat info {};
    if (::fstat(own, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(own);
        return nullptr;
    }
    // The constructor is private, so make_shared cannot reach it. Once m_handle is set below, the
    // destructor closes the descriptor.
    std::shared_ptr<PdfSourceFile> file(new PdfSourceFile);
    file->m_handle = own;
    file->m_decryptor = std::move(decryptor);
    file->m_size = info.st_size;
    file->m_modifiedSeconds = info.st_mtim.tv_sec;
    file->m_modifiedNanoseconds = info.st_mtim.tv_nsec;
    // If the file was written between the two fstat calls, the source is still returned but not
    // registered under the outdated key.
    if (identityOf(info) == identity)
        gKept[identity] = file;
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
    // Subtracting avoids overflow in offset + length: with a size of 100 and a length of 30,
    // offset 70 passes and 71 fails.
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
        // Zero means the file ended before the range was full; *out then stays empty.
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
