#include "QPDFParser.h"

#include "InsertedFieldNames.h"
#include "PageRetarget.h"

#include "ContentRun.h"
#include "DeviceConvert.h"
#include "InterpreterState.h"
#include "OriginalImageRead.h"
#include "DocumentFontCache.h"
#include "FieldParents.h"
#include "SplashQPainter.h"
#include "XObjects.h"

#include "DocumentModel.h"
#include "PdfLog.h"
#include "PdfObject.h"
#include "PdfParser.h"
#include "graphics_log.h"
#include "input_bounds.h"

#include <QFileInfo>

#include <atomic>

QPDFParser::QPDFParser(QObject* parent, int attachmentNumber) : QObject(parent), attachmentNumber(attachmentNumber)
{
    m_device = new SplashQPainter(nullptr);
    m_fontCache = new DocumentFontCache;
    m_fieldParents = std::make_unique<FieldParents>();
    // The graphics core's lines join the reader's log, and with it the
    // bound on lines per page, unless someone else already takes them.
    graphics_set_default_log(&pdfLog);
}

QPDFParser::~QPDFParser()
{
    clearFormCache();
    delete m_fontCache;
    delete m_device;
    delete m_reader;
}

void QPDFParser::setDocument(DocumentModel* document)
{
    if (m_document)
        disconnect(this, &QPDFParser::updatePage, m_document, nullptr);
    m_document = document;
    m_device->setDocument(document);
    // The page takes its objects on the document's (GUI) thread: queued from
    // the loader thread, at once when the loop runs on the GUI thread.
    if (document)
        connect(this, &QPDFParser::updatePage, document, &DocumentModel::updatePage);
}

int QPDFParser::normaliseRotation(int rotate)
{
    int r = rotate % 360;
    if (r < 0)
        r += 360;
    return r - r % 90;
}

void QPDFParser::replaceReader(const QString& fileName, const QString& password)
{
    // Object numbers name the fonts, forms and masks of one file only.
    clearFormCache();
    m_fontCache->clear();
    m_keptSoftMasks.clear();
    delete m_reader;
    m_reader = new PdfParser(fileName, password);
    // Named destinations name objects of one file; a road that wants them
    // reads them again (open, importPages).
    m_namedDestinations.clear();
    m_catalogDestinations.clear();
    m_namedDestinationsRead = true;
}

void QPDFParser::clearFormCache()
{
    for (FormXObject* form : std::as_const(m_formCache))
        drop_xobject(form);
    m_formCache.clear();
    m_formCacheBytes = 0;
    qDeleteAll(m_extGStateCache);
    m_extGStateCache.clear();
    qDeleteAll(m_resourceTables);
    m_resourceTables.clear();
    m_originals.clear();
    m_keptPagesText = 0;
    m_fieldParents->clear();
    clearPictures();
    m_optionalContent.forgetRecords();
}

const PreparedPicture* QPDFParser::cachedPicture(int number) const
{
    const auto it = m_pictures.constFind(number);
    return it != m_pictures.constEnd() ? &*it : nullptr;
}

void QPDFParser::cachePicture(int number, const PreparedPicture& picture)
{
    if (number <= 0 || picture.image.isNull())
        return;
    // Drawn again in another state (another opacity or colour): the newer
    // picture takes the place.
    const bool known = m_pictures.contains(number);
    if (!known && m_pictures.size() >= bounds::kMaxCachedPictures)
        return;
    m_pictures.insert(number, picture);
    if (!known)
        m_pictureOrder.append(number);
}

void QPDFParser::releasePagePictures()
{
    // A picture the objects hold costs the cache nothing; one they no longer
    // hold (resampled into its placement, or deleted) is kept only while
    // such pictures stay within the budget, the oldest going first.
    qint64 alone = 0;
    for (const PreparedPicture& p : std::as_const(m_pictures))
        if (p.image.isDetached())
            alone += p.image.sizeInBytes();
    for (qsizetype i = 0; i < m_pictureOrder.size() && alone > bounds::kMaxCachedPictureBytes;) {
        const auto it = m_pictures.find(m_pictureOrder[i]);
        if (it == m_pictures.end() || !it->image.isDetached()) {
            ++i;
            continue;
        }
        alone -= it->image.sizeInBytes();
        m_pictures.erase(it);
        m_pictureOrder.removeAt(i);
    }
}

void QPDFParser::clearPictures()
{
    m_pictures.clear();
    m_pictureOrder.clear();
}

PdfObject* QPDFParser::resourceTable(PdfObject* resources, const char* key, std::unique_ptr<PdfObject>& spare)
{
    PdfObject* entry = GetDictValue(resources, key);
    if (!entry)
        return nullptr;
    if (!entry->IsReference())
        return entry->IsDictOrStream() ? entry : nullptr;
    const int number = entry->GetObjectNumber();
    const auto it = m_resourceTables.constFind(number);
    if (it != m_resourceTables.constEnd())
        return *it;
    PdfObject* resolved = m_reader ? m_reader->Resolve(entry) : nullptr;
    if (resolved == entry)
        resolved = nullptr;   // a reference that nothing resolves
    std::unique_ptr<PdfObject> owned(pdfOwnsResolved(resolved, entry) ? resolved : nullptr);
    if (resolved && !resolved->IsDictOrStream())
        resolved = nullptr;
    // A table that is not one is remembered as such, so that it is not
    // parsed again either.
    if (number > 0 && m_resourceTables.size() < bounds::kMaxCachedResourceTables && (owned || !resolved)) {
        m_resourceTables.insert(number, resolved ? owned.release() : nullptr);
        return resolved;
    }
    spare = std::move(owned);
    return resolved;
}

const PdfObject* QPDFParser::cachedExtGState(int number) const
{
    return m_extGStateCache.value(number, nullptr);
}

OriginalImagePtr QPDFParser::cachedOriginal(int number, bool* known) const
{
    const auto it = m_originals.constFind(number);
    *known = it != m_originals.constEnd();
    return *known ? *it : nullptr;
}

void QPDFParser::cacheOriginal(int number, const OriginalImagePtr& original)
{
    if (number > 0 && m_originals.size() < bounds::kMaxCachedOriginals)
        m_originals.insert(number, original);
}

bool QPDFParser::cacheExtGState(int number, PdfObject* parsed)
{
    if (number <= 0 || !parsed || parsed->GetTag() != PdfTypeDictionary || m_extGStateCache.contains(number)
        || m_extGStateCache.size() >= bounds::kMaxCachedExtGStates)
        return false;
    m_extGStateCache.insert(number, parsed);
    return true;
}

ResourceTable::ResourceTable(QPDFParser* loader, PdfObject* resources, const char* key)
{
    if (loader) {
        m_table = loader->resourceTable(resources, key, m_spare);
    } else {
        PdfObject* entry = GetDictValue(resources, key);
        m_table = entry && !entry->IsReference() && entry->IsDictOrStream() ? entry : nullptr;
    }
}

ResourceTable::~ResourceTable() = default;

FormXObject* QPDFParser::cachedForm(int number)
{
    FormXObject* form = m_formCache.value(number, nullptr);
    keep_xobject(form);
    return form;
}

void QPDFParser::cacheForm(FormXObject* form)
{
    if (!form || form->objectNumber <= 0 || m_formCache.contains(form->objectNumber))
        return;
    const long long bytes = form->content.length;
    if (m_formCache.size() >= bounds::kMaxCachedForms || m_formCacheBytes + bytes > bounds::kMaxCachedFormBytes)
        return;
    keep_xobject(form);
    m_formCache.insert(form->objectNumber, form);
    m_formCacheBytes += bytes;
}

int QPDFParser::createReader(const QString& fileName, const QString& password)
{
    replaceReader(fileName, password);
    if (m_reader->IsOk())
        return 0;
    if (m_reader->IsUnsupportedEncryption()) {
        pdfLog("QPDFParser : ERROR unsupported encryption");
        return -1;
    }
    if (m_reader->IsEncrypted()) {
        pdfLog("QPDFParser : ERROR password : ");
        return 1;
    }
    pdfLog(("QPDFParser : ERROR parse file , fileName : " + fileName.toLatin1()).constData());
    return -1;
}

int QPDFParser::open(const QString& fileName, const QString& password)
{
    m_fileName = fileName;
    m_password = password;
    m_keptContentEntries.clear();
    m_annotationNumber = -1;
    const int r = createReader(fileName, password);
    if (r != 0)
        return r;
    // A file without pages has nothing to show or edit: it fails to open
    // like an unreadable one.
    if (m_reader->GetPageCount() < 1) {
        pdfLog("QPDFParser : ERROR the file has no pages");
        return -1;
    }
    pageMode = m_reader->GetPageMode();
    m_reader->ReadInfo(documentInfo);
    // The groups the file lists are known before the kept catalog holds them.
    readOptionalContent();
    readKeptDocument();
    readPageLabels();
    readOpenAction();
    readEmbeddedFiles();
    readAcroFormFonts();
    for (int i = 0; i < m_reader->GetPageCount(); ++i) {
        m_sourceIndex = i;
        m_targetIndex = i;
        m_rotation = normaliseRotation(m_reader->GetPageRotate(i));
        setupPage(true, i);
    }
    // The destination names and the outline wait for the page loop: the
    // first page is shown without them (see loadPages).
    m_namedDestinationsRead = false;
    m_namedDestinations.clear();
    m_catalogDestinations.clear();
    namedDestinationRows.clear();
    outline.clear();
    m_outlineRead = false;
    m_outlinePageHeight = m_pageHeight;
    m_startIndex = 0;
    return 0;
}

void QPDFParser::setupPage(bool addPage, int index)
{
    float media[4], crop[4];
    m_reader->GetPageMediaBox(m_sourceIndex, media);
    m_reader->GetPageCropBox(m_sourceIndex, crop);
    if (crop[0] == 0 && crop[1] == 0 && crop[2] == 0 && crop[3] == 0)
        for (int k = 0; k < 4; ++k)
            crop[k] = media[k];
    // An absurd box is cut to the largest page side, keeping its origin.
    for (int k = 0; k < 4; ++k)
        if (!(media[k] == media[k]))
            media[k] = 0;
    for (int k = 0; k < 2; ++k) {
        if (media[k] < -bounds::kMaxPageSide || media[k] > bounds::kMaxPageSide
            || media[k + 2] - media[k] > bounds::kMaxPageSide || media[k + 2] > bounds::kMaxPageSide) {
            pdfLog("page MediaBox too large: cut");
            media[k] = qBound(float(-bounds::kMaxPageSide), media[k], float(bounds::kMaxPageSide));
            media[k + 2] = qMin(media[k + 2], media[k] + float(bounds::kMaxPageSide));
            if (media[k + 2] > bounds::kMaxPageSide) media[k + 2] = float(bounds::kMaxPageSide);
        }
    }
    // A negative origin moves the content (and the crop box) so that the box
    // starts at 0; a positive one keeps the content where it is, with the
    // page reaching to the box's far edges.
    const double dx = media[0] < 0 ? -media[0] : 0.0;
    const double dy = media[1] < 0 ? -media[1] : 0.0;
    for (int k = 0; k < 4; ++k)
        m_mediaBox[k] = media[k];
    m_contentMatrix = matrix_translation(float(dx), float(dy));
    const double W = media[2] + dx;
    const double H = media[3] + dy;
    const double cx0 = crop[0] + dx, cy0 = crop[1] + dy, cx1 = crop[2] + dx, cy1 = crop[3] + dy;

    m_pageWidth = W;
    m_pageHeight = H;
    if (m_rotation == 270) {
        // The device turns a 270 page with its sides exchanged.
        m_pageWidth = H;
        m_pageHeight = W;
    }
    // The crop rectangle on the page as shown: the crop box through the page
    // matrix and the device's rotation, the same road every object takes.
    const QRectF cropPixels(cx0, m_pageHeight - cy1, cx1 - cx0, cy1 - cy0);
    const QRectF turned =
        pageRotateRect(cropPixels, m_pageHeight, m_pageWidth, m_rotation);
    m_crop[0] = float(turned.left());
    m_crop[1] = float(turned.top());
    m_crop[2] = float(turned.right());
    m_crop[3] = float(turned.bottom());

    if (addPage && m_document) {
        if (m_rotation == 90)
            m_document->insertPage(m_pageHeight, m_pageWidth, m_crop[0], m_crop[1], m_crop[2], m_crop[3], index);
        else
            m_document->insertPage(m_pageWidth, m_pageHeight, m_crop[0], m_crop[1], m_crop[2], m_crop[3], index);
        keepPageEntries(index);
    }
}

void QPDFParser::beginPageRender()
{
    pageWork = PageWork();
    m_device->beginPage(float(m_pageWidth), float(m_pageHeight), m_rotation);
    m_device->clearObjects(m_targetIndex);
}

void QPDFParser::endPageRender()
{
    m_device->endPage();
}

void QPDFParser::releasePageFonts()
{
    m_fontCache->endPage();
}

int QPDFParser::loadPageContent(int pageIndex)
{
    m_content.clear();
    QList<PdfObject*> list;
    m_reader->GetPageContents(pageIndex, list);
    for (PdfObject*& obj : list) {
        const bool stream = obj && obj->GetTag() == PdfTypeStream;
        if (stream)
            static_cast<PdfStream*>(obj)->GetData(m_content);
        // The stream goes before its line end is added: the decoded bytes of
        // a page's one stream are then held by m_content alone and take the
        // line end in place, where the stream's share of them would have the
        // append copy the whole content first.
        delete obj;
        obj = nullptr;
        if (stream)
            m_content.append('\n');
    }
    int result = 0;
    PdfObject* resources = m_reader->GetPageResources(pageIndex);
    ContentCursor cursor;
    cursor.data = m_content.constData();
    cursor.length = int(m_content.size());
    // The page's content lies inside no mark but its own.
    DocumentModel::setBuildOptionalContent(nullptr);
    m_optionalContent.startPage();
    InterpreterState* state = create_interpreter_state(this, m_reader, m_contentMatrix);
    // A page without resources (none of its own, none inherited) still runs
    // its content: paths and colours need none.
    PdfDictionary noResources;
    PdfObject* used = resources ? resources : &noResources;
    {
        ResourceTable fonts(this, used, "Font");
        result = run_content_buffer(this, state, used, fonts.get(), cursor);
    }
    destroy_interpreter_state(this, state);
    DocumentModel::setBuildOptionalContent(nullptr);
    if (resources && resources->IsCallerOwned())
        delete resources;
    m_content.clear();
    return result;
}

void QPDFParser::loadPageAnnotations(int pageIndex)
{
    m_device->annotationPass = true;
    readPageAnnotations(pageIndex);
    m_device->annotationPass = false;
}

void QPDFParser::loadPages()
{
    const int count = m_reader ? m_reader->GetPageCount() : 0;
    int i = m_startIndex < 0 ? 0 : m_startIndex;
    m_sourceIndex = i;
    const int first = i;
    // The page's objects are built into this list, ours until they are
    // delivered; the page itself is the GUI thread's. Every page is built in
    // the same list, which keeps its room from page to page.
    QList<PdfShape> objects;
    while (i < count) {
        // What the first page did without, read once it is handed over
        // (outside any page's share of the log): the names the other pages'
        // links go to (unless a link of the first page needed them), and
        // the outline the side panel fills from.
        if (i > first)
            readOutlineForLoop();
        const PdfLogPage pageLog;
        m_targetIndex = i;
        if (m_abort.load()) {
            clearPictures();
            readOutlineForLoop();
            emit Exit();
            return;
        }
        m_rotation = normaliseRotation(m_reader->GetPageRotate(i));
        setupPage(false, i);
        DocumentModel::setBuildTarget(i, &objects);
        beginPageRender();
        m_annotationNumber = -1;
        const long long cutsBefore = graphics_cut_count();
        loadPageContent(i);
        // Past a bound of its content the page is kept as the file has it,
        // never saved cut.
        if (pageContentCut(cutsBefore) && !m_abort.load())
            keepPageWhole(i);
        loadPageAnnotations(i);
        endPageRender();
        DocumentModel::setBuildTarget(i, nullptr);
        releasePageFonts();
        releasePagePictures();
        if (m_abort.load()) {
            clearPictures();
            readOutlineForLoop();
            emit Exit();
            return;
        }
        if (m_document)
            m_document->deliverBuilt(i, objects);
        else
            objects.clear();
        emit updatePage(i);
        ++i;
        m_sourceIndex = i;
    }
    // The pictures are the pages' now.
    clearPictures();
    // A loop that ran no page still gives the outline.
    readOutlineForLoop();
    emit Exit();
}

int QPDFParser::importPages(const QString& fileName, const QString& password, int from, int to, int insertAfter)
{
    const int r = createReader(fileName, password);
    if (r != 0)
        return r;
    m_reader->ReadInfo(documentInfo);
    readOptionalContent();
    readNamedDestinations();
    // The new pages' fields take the defaults of their own file's form.
    readAcroFormFonts();
    const int count = m_reader->GetPageCount();
    if (m_document) {
        m_document->endOpenEdits();
        // The new pages bring the groups their marks name, off as their
        // file turns them off, and that file's configuration of them.
        if (qMax(0, from) < qMin(to, count) && m_optionalContent.present()) {
            InsertedLayers layers;
            layers.groups = m_optionalContent.listedGroups();
            layers.parts = keptLayerPartsOf(m_reader, m_reader->GetCatalog());
            layers.label = layers.parts && !layers.parts->name.isEmpty() ? layers.parts->name
                                                                         : QFileInfo(fileName).fileName();
            if (!layers.groups.isEmpty())
                m_document->addInsertedLayers(layers);
        }
    }
    const QVector<int> before = m_document ? m_document->pageIds() : QVector<int>();
    m_targetIndex = insertAfter;
    for (m_sourceIndex = qMax(0, from); m_sourceIndex < to && m_sourceIndex < count; ++m_sourceIndex) {
        const PdfLogPage pageLog;
        ++m_targetIndex;
        m_rotation = normaliseRotation(m_reader->GetPageRotate(m_sourceIndex));
        setupPage(true, m_targetIndex);
        beginPageRender();
        m_annotationNumber = -1;
        loadPageContent(m_sourceIndex);
        loadPageAnnotations(m_sourceIndex);
        endPageRender();
        releasePageFonts();
        releasePagePictures();
    }
    clearPictures();
    if (m_document) {
        // The document's targets follow their pages past the new ones. The
        // new pages' own targets name pages of the other file: a page
        // imported with them is named at its new place, any other page of
        // that file is no target here.
        m_document->retargetDestinations(before);
        const int first = qMax(0, from);
        PageRenumbering imported(count, -1);
        for (int k = first; k < to && k < count; ++k)
            imported[k] = insertAfter + 2 + (k - first);
        // The new pages are a copy of their own of what they were read
        // from, with fields apart from the document's.
        static std::atomic<int> insertions{0};
        const int copy = ++insertions;
        for (int i = insertAfter + 1; i <= m_targetIndex; ++i) {
            if (PageModel* page = m_document->pageModel(i)) {
                retargetPage(*page, imported);
                page->sourceCopy = copy;
            }
        }
        keepInsertedFieldsApart(*m_document, insertAfter + 1, m_targetIndex);
        m_document->layoutPages(true);
    }
    return 0;
}

int QPDFParser::importPageContent(const QString& fileName, int pageIndex, int targetIndex)
{
    replaceReader(fileName, QString());
    if (!m_reader->IsOk() || pageIndex < 0 || pageIndex >= m_reader->GetPageCount())
        return -1;
    readOptionalContent();
    // The target page's open edit is committed before objects join the page.
    if (m_document)
        m_document->endOpenEdits();
    // A counter unique in the process names this import's fonts.
    static std::atomic<unsigned> importCounter{0};
    importContent = true;
    importSuffix = QByteArray::number(++importCounter, 16);
    m_targetIndex = targetIndex;
    m_sourceIndex = pageIndex;
    m_rotation = normaliseRotation(m_reader->GetPageRotate(pageIndex));
    computePageBox();
    const PdfLogPage pageLog;
    beginPageRender();
    m_annotationNumber = -1;
    loadPageContent(pageIndex);
    loadPageAnnotations(pageIndex);
    endPageRender();
    releasePageFonts();
    clearPictures();
    return 0;
}

int QPDFParser::openForPageCount(const QString& fileName, const QString& password)
{
    replaceReader(fileName, password);
    if (!m_reader->IsOk())
        return m_reader->IsEncrypted() ? kPageCountProtected : -1;
    return m_reader->GetPageCount();
}

int QPDFParser::readStreamData(char* buffer, int length, PdfObject* obj)
{
    if (!obj || !buffer || length < 0)
        return -1;
    PdfObject* target = obj->IsReference() && m_reader ? m_reader->Resolve(obj) : obj;
    int result = -1;
    if (target && target->GetTag() == PdfTypeStream) {
        QByteArray data;
        static_cast<PdfStream*>(target)->GetData(data);
        // At most the bytes the stream has; the rest of the buffer is zero.
        const qsizetype copied = qMin<qsizetype>(length, data.size());
        memcpy(buffer, data.constData(), size_t(copied));
        memset(buffer + copied, 0, size_t(length - copied));
        result = 0;
    }
    pdfReleaseResolved(target, obj);
    return result;
}

int QPDFParser::loadStreamBuffer(ContentCursor& cursor, PdfObject* obj)
{
    if (!obj || obj->GetTag() != PdfTypeStream)
        return -1;
    QByteArray data;
    static_cast<PdfStream*>(obj)->GetData(data);
    char* copy = new char[size_t(data.size()) + 1];
    memcpy(copy, data.constData(), size_t(data.size()));
    cursor = ContentCursor();
    cursor.data = copy;
    cursor.length = int(data.size());
    return 0;
}
