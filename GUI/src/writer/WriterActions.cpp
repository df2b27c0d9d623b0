// Actions of outline items, links and form fields: one object per action,
// the actions of one trigger chained through /Next, and the
// additional-actions dictionary for every trigger but the plain activation.
#include "QPDFWriter.h"

#include "GoToView.h"
#include "NumberFormat.h"
#include "PdfStrings.h"
#include "security/PdfEncrypt.h"

#include <QtDebug>

#include <cmath>

namespace {

// The triggers that reach a dictionary, activation first; the others go to
// the additional-actions dictionary in this order.
const char* const kTriggers[] = {"A", "D", "E", "X", "Fo", "Bl"};
constexpr int kTriggerCount = 6;

int triggerSlot(const QString& trigger)
{
    for (int i = 0; i < kTriggerCount; ++i)
        if (trigger == QLatin1String(kTriggers[i]))
            return i;
    return -1;
}

// A web address as single bytes: ASCII stays, every other character is
// written as its UTF-8 bytes in %XX form.
QByteArray uriBytes(const QString& uri)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    const QByteArray utf8 = uri.toUtf8();
    out.reserve(utf8.size());
    for (const char ch : utf8) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out += ch;
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// A y in PDF space for a GoTo view: an integer when it is one, else six
// decimals cut toward minus infinity, so that a reader taking the page
// height minus this value and truncating finds the top it was given.
QByteArray viewY(double y)
{
    const double whole = std::round(y);
    if (std::fabs(y - whole) < 1e-6)
        return QByteArray::number(qint64(whole));
    return fixedSix(std::floor(y * 1e6) / 1e6);
}

} // namespace

void QPDFWriter::setPageHeights(const QVector<double>& heights)
{
    const double s = resolution == 72 || resolution <= 0 ? 1.0 : 72.0 / double(resolution);
    if (knownPageHeights.size() < heights.size())
        knownPageHeights.resize(heights.size(), -1.0);
    for (qsizetype i = 0; i < heights.size(); ++i) {
        // A started page keeps its own height.
        if (i >= pageIndex && heights[i] > 0)
            knownPageHeights[i] = heights[i] * s;
    }
}

double QPDFWriter::goToPageHeight(int page) const
{
    if (page >= 1 && page <= knownPageHeights.size() && knownPageHeights[page - 1] > 0)
        return knownPageHeights[page - 1];
    return pageRect[3];
}

void QPDFWriter::writeActions(QString& entries, QVector<pdf_action_t>& actions)
{
    entries.clear();
    if (actions.isEmpty() && !pendingFieldScripts)
        return;
    QVector<int> chains[kTriggerCount];
    bool additional = false;
    for (int i = 0; i < actions.size(); ++i) {
        pdf_action_t& a = actions[i];
        a.nextActionObject = -1;
        // A view on a page the file does not have would name no object.
        const int filePage = a.page - firstPageOffset;
        if (a.kind == QLatin1String("GoTo") && (filePage < 1 || filePage > pageObjects.size())) {
            qWarning("QPDFWriter::writeActions: GoTo page %d is not in the document; action left out", a.page);
            a.objectNumber = -1;
            continue;
        }
        a.objectNumber = nextObjectNumber++;
        const int slot = triggerSlot(a.trigger);
        if (slot < 0)
            continue;
        chains[slot].append(i);
        if (slot > 0)
            additional = true;
    }
    QByteArray additionalText;
    for (int slot = 0; slot < kTriggerCount; ++slot) {
        const QVector<int>& chain = chains[slot];
        for (int k = 0; k + 1 < chain.size(); ++k)
            actions[chain[k]].nextActionObject = actions[chain[k + 1]].objectNumber;
        if (slot > 0 && !chain.isEmpty())
            additionalText += '/' + QByteArray(kTriggers[slot]) + ' '
                              + QByteArray::number(actions[chain.first()].objectNumber) + " 0 R";
    }
    for (const pdf_action_t& a : std::as_const(actions)) {
        if (a.objectNumber < 0)
            continue;
        if (a.kind == QLatin1String("GoTo") && firstPageOffset != 0) {
            pdf_action_t inFile = a;
            inFile.page -= firstPageOffset;
            writeAction(inFile);
        } else {
            writeAction(a);
        }
    }
    if (!chains[0].isEmpty())
        entries = QStringLiteral("/A %1 0 R").arg(actions[chains[0].first()].objectNumber);
    // A field's scripts kept as read join the actions of its record.
    QByteArray scripts;
    int scriptsObject = -1;
    if (pendingFieldScripts) {
        scriptsObject = reserveObjectNumber();
        scripts = keptEntries(pendingFieldScripts, scriptsObject);
        pendingFieldScripts.reset();
    }
    if (additional || !scripts.isEmpty()) {
        const int object = addXrefEntry(scriptsObject, true);
        writeBytes("<<" + additionalText + scripts + ">>\nendobj\n");
        entries += QStringLiteral("/AA %1 0 R").arg(object);
    } else if (scriptsObject > 0) {
        addXrefEntry(scriptsObject, true);
        writeBytes("null\nendobj\n");
    }
    entries += QLatin1Char('\n');
}

void QPDFWriter::writeAction(const pdf_action_t& r)
{
    const int n = r.objectNumber;
    addXrefEntry(n, true);
    writeBytes("<</Type /Action/S /");
    writeName(r.kind);
    if (r.kind == QLatin1String("JavaScript")) {
        writeBytes("/JS");
        writeString(r.script, n);
    } else if (r.kind == QLatin1String("URI")) {
        writeBytes("/URI");
        writeLiteralBytes(uriBytes(r.uri), n);
    } else if (r.kind == QLatin1String("Hide")) {
        writeBytes(r.hide ? "/H true /T[" : "/H false /T[");
        for (const QString& f : r.fields)
            writeString(f, n);
        writeBytes("]");
    } else if (r.kind == QLatin1String("GoTo")) {
        // A view of a page of this document: the page's object, the top
        // turned into PDF space with that page's height.
        const int page = qBound(1, r.page, int(pageObjects.size()));
        // A view as read and left so is written whole, whatever its fit.
        DestinationView view;
        if (goToView(r, &view)) {
            writeBytes("/D ");
            writeDestinationArray(NamedDestinationRow{QByteArray(), page, view});
            if (r.nextActionObject >= 0)
                xprintf("/Next %d 0 R", r.nextActionObject);
            writeBytes(">>\nendobj\n");
            return;
        }
        xprintf("/D [%d 0 R /XYZ %d ", pageObjects[page - 1], r.left);
        writeBytes(viewY(goToPageHeight(page) - double(r.top)));
        writeBytes(" " + fixedSix(r.zoom / 100.0) + " ]");
    } else if (r.kind == QLatin1String("Named")) {
        writeBytes("/N /");
        writeName(r.name);
    } else if (r.kind == QLatin1String("GoToR")) {
        // A place in another file: the file, and its destination as read
        // (a name, or a page of that file from 0 with the view's numbers).
        writeBytes("/F <</Type /Filespec/F ");
        writeString(r.file, n);
        writeBytes("/UF ");
        writeString(r.file, n);
        writeBytes(">>/D ");
        if (!r.destination.isEmpty()) {
            writeString(r.destination, n);
        } else {
            xprintf("[%d /", qMax(0, r.remotePage - 1));
            writeName(r.view.isEmpty() ? QStringLiteral("Fit") : r.view);
            for (const double v : r.viewParams)
                writeBytes(std::isfinite(v) ? " " + fixedSix(v) : QByteArray(" null"));
            writeBytes("]");
        }
    } else if (r.kind == QLatin1String("Launch")) {
        writeBytes("/F <</Type /Filespec/F ");
        writeString(r.file, n);
        writeBytes("/UF ");
        writeString(r.file, n);
        writeBytes(">>/NewWindow true");
    } else if (r.kind == QLatin1String("SubmitForm")) {
        xprintf("/Flags %d /F <</Type /Filespec/FS /URL/F", r.submitFlags);
        writeString(r.file, n);
        writeBytes("/UF ");
        writeString(r.file, n);
        writeBytes(">>");
        // The fields the user chose are the ones submitted.
        if (!r.fields.isEmpty()) {
            writeBytes("/Fields [");
            for (const QString& f : r.fields)
                writeString(f, n);
            writeBytes("]");
        }
    } else if (r.kind == QLatin1String("ResetForm")) {
        xprintf("/Flags %d/Fields [", r.resetFlags);
        for (const QString& f : r.fields)
            writeString(f, n);
        writeBytes("]");
    }
    if (r.nextActionObject >= 0)
        xprintf("/Next %d 0 R", r.nextActionObject);
    writeBytes(">>\nendobj\n");
}

void QPDFWriter::writeLiteralBytes(QByteArray bytes, int objectNumber)
{
    if (encryptor)
        encryptor->Encrypt(objectNumber, 0, bytes);
    writeBytes("(" + escapeLiteralBytes(bytes) + ")");
}
