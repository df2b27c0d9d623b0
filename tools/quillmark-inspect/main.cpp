// quillmark-inspect: a diagnostic view of what the reader makes of a PDF.
//
//   quillmark-inspect [--password P] COMMAND FILE [N]
//
// Exit status: 0 ok, 1 a password is needed or the one given is wrong, 2 the
// file cannot be read, 3 no such object, 4 bad usage.

#include "PdfSyntax.h"

#include "PdfDevice.h"
#include "PdfInfo.h"
#include "PdfObject.h"
#include "PdfParser.h"
#include "security/PdfDecryptor.h"
#ifdef QUILL_INSPECT_OBJECTS
#include "InspectObjects.h"
#include "InspectRender.h"
#include "InspectOutline.h"
#include "InspectExportImage.h"
#include "InspectPrint.h"
#endif
#ifdef QUILL_INSPECT_SAVE
#include "InspectSave.h"
#include "InspectPagesEdit.h"
#endif
#ifdef QUILL_INSPECT_ZIP
#include "InspectZip.h"
#endif

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <functional>

namespace {

// The commands behind the build switches have their own meaning for 3, such as no such pages for
// save or no such entry for zip.
enum ExitCode { kOk = 0, kPassword = 1, kUnreadable = 2, kNoObject = 3, kUsage = 4 };

// What a table command gets besides the parser. object stays -1 for commands that take no number;
// main sets it before running one that does.
struct Request {
    QString file;
    QString password;
    int object = -1;
};

// Writes by length, so zero bytes in stream data do not end the output early. It adds no newline;
// the text commands append their own.
void writeOut(const QByteArray& bytes)
{
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
}

// Returns the code it is given, so a caller can report and leave in one statement.
int fail(int code, const QByteArray& message)
{
    std::fprintf(stderr, "quillmark-inspect: %s\n", message.constData());
    return code;
}

int cmdTrailer(PdfParser& parser, const Request&)
{
    // main looks at the trailer only when the parser is not OK, so it is tested here as well. The
    // trailer stays with the parser and is not deleted.
    if (!parser.GetTrailer()) return fail(kUnreadable, "no trailer");
    writeOut(pdfSyntax(parser.GetTrailer()) + '\n');
    return kOk;
}

int cmdXref(PdfParser& parser, const Request&)
{
    const PdfXRefTable& table = parser.GetXRef();
    QByteArray out;
    // Each slot of the table gets a line, whatever its type: its index, then the type and the two
    // other fields as stored numbers.
    for (int n = 0; n < table.size(); ++n) {
        const PdfXRefEntry& e = table[n];
        out += QByteArray::number(n) + ' ' + QByteArray::number(e.GetType()) + ' ' +
               QByteArray::number(qint64(e.Second())) + ' ' + QByteArray::number(e.Third()) + '\n';
    }
    writeOut(out);
    return kOk;
}

int cmdObject(PdfParser& parser, const Request& r)
{
    // Unlike the trailer, this object belongs to the caller and is deleted once it has been
    // printed.
    PdfObject* obj = parser.GetObject(r.object);
    if (!obj) return fail(kNoObject, "no object " + QByteArray::number(r.object));
    writeOut(pdfSyntax(obj) + '\n');
    delete obj;
    return kOk;
}

int cmdStream(PdfParser& parser, const Request& r)
{
    PdfObject* obj = parser.GetObject(r.object);
    // A missing object and one of another type give the same answer. The tag test is also what
    // makes the cast to PdfStream below valid; deleting a null pointer does nothing.
    if (!obj || obj->GetTag() != PdfTypeStream) {
        delete obj;
        return fail(kNoObject, "no stream object " + QByteArray::number(r.object));
    }
    QByteArray data;
    static_cast<PdfStream*>(obj)->GetData(data);
    writeOut(data);
    delete obj;
    return kOk;
}

QByteArray number(float v)
{
    // Two decimals in fixed notation, so 612 prints as 612.00.
    return QByteArray::number(double(v), 'f', 2);
}

QByteArray box(const float b[4])
{
    return number(b[0]) + ' ' + number(b[1]) + ' ' + number(b[2]) + ' ' + number(b[3]);
}

// Version (the header's), page count, encryption, then the eight
// information strings in the order ReadInfo reads them (from /Info, else
// from the XMP metadata).
int cmdInfo(PdfParser& parser, const Request&)
{
    QByteArray out = "Version: " + parser.GetVersion().toUtf8() + '\n';
    out += "Pages: " + QByteArray::number(parser.GetPageCount()) + '\n';
    // The decryptor stays with the parser, and a null one is reported as no encryption.
    const PdfDecryptor* d = parser.GetDecryptor();
    if (d) {
        out += "Encrypted: yes (R " + QByteArray::number(d->Revision()) + ", V " + QByteArray::number(d->Version()) + ", "
               + QByteArray::number(d->KeyLengthBits()) + "-bit key)\n";
    } else {
        out += "Encrypted: no\n";
    }
    PdfInfo info;
    parser.ReadInfo(info);
    // These two arrays run in parallel and the loop's 8 is the length of both, so a new string
    // needs a change in all three places. An empty string still gets its line, with nothing after
    // the colon.
    const QString* fields[] = {&info.Title, &info.Author, &info.Subject, &info.Keywords,
                               &info.Creator, &info.Producer, &info.CreationDate, &info.ModDate};
    const char* names[] = {"Title", "Author", "Subject", "Keywords", "Creator", "Producer", "CreationDate", "ModDate"};
    for (int k = 0; k < 8; ++k) out += QByteArray(names[k]) + ": " + fields[k]->toUtf8() + '\n';
    writeOut(out);
    return kOk;
}

// One line per page: number (from 1), MediaBox, CropBox and /Rotate as the
// reader holds them.
int cmdPages(PdfParser& parser, const Request&)
{
    QByteArray out;
    for (int i = 0; i < parser.GetPageCount(); ++i) {
        float media[4], crop[4];
        // The parser counts pages from 0, while the printed number is one higher.
        parser.GetPageMediaBox(i, media);
        parser.GetPageCropBox(i, crop);
        out += QByteArray::number(i + 1) + " MediaBox " + box(media) + " CropBox " + box(crop) + " Rotate "
               + QByteArray::number(parser.GetPageRotate(i)) + '\n';
    }
    writeOut(out);
    return kOk;
}

// A row of the command table. takesObject sets how many arguments main accepts, and needsDocument
// whether a parser that is not OK ends the run or the command may go on with just a trailer.
struct Command {
    const char* name;
    bool takesObject;
    bool needsDocument;     // false: works on any file whose table was read
    std::function<int(PdfParser&, const Request&)> run;
};

// Commands listed here share main's argument check, parser and error handling; the others are
// dispatched earlier and return before the table is searched. The rows are filled by position, so
// the two flags must keep their order.
const Command kCommands[] = {
    {"trailer", false, false, cmdTrailer},
    {"xref", false, false, cmdXref},
    {"object", true, false, cmdObject},
    {"stream", true, false, cmdStream},
    {"info", false, true, cmdInfo},
    {"pages", false, true, cmdPages},
};

// Lists every command whatever the build switches are. One that is not built in falls through to
// the table search in main, is not found there and ends here again.
int usage()
{
    std::fprintf(stderr, "usage: quillmark-inspect [--password P] trailer|xref|info|pages FILE\n"
                         "       quillmark-inspect [--password P] object|stream FILE N\n"
                         "       quillmark-inspect [--password P] objects FILE [--page N]\n"
                         "       quillmark-inspect [--password P] outline FILE\n"
                         "       quillmark-inspect [--password P] render FILE --page N [--dpi D] OUT.png\n"
                         "       quillmark-inspect [--password P] export-image FILE OUTBASE --format bmp|png|jpg|tif "
                         "[--dpi D] [--pages A-B] [--compression 0-4] [--quality Q] [--multipage]\n"
                         "       quillmark-inspect [--password P] print FILE OUT.pdf [--pages A-B]\n"
                         "       quillmark-inspect [--password P] save FILE OUT[.xps] [--pages A-B]\n"
                         "       quillmark-inspect [--password P] pages-edit FILE OUT[.xps] [--insert-blank N] "
                         "[--move A[-B]:D] [--delete A[-B]] [--rotate A[-B]:90|180|270] [--insert-file PDF] ...\n"
                         "       quillmark-inspect [--password P] export FILE OUT --format docx|html\n"
                         "       quillmark-inspect zip list|extract|create ARCHIVE ...\n");
    return kUsage;
}

#ifdef QUILL_INSPECT_OBJECTS
// Reads the render options, which may stand in any order around the output name. args still holds
// the command and the file at 0 and 1, so the loop starts at 2.
int runRender(int argc, char** argv, const QStringList& args, const QString& password)
{
    // 0 stands for a page not given; as pages count from 1, the range test below turns it into a
    // usage error. The default of 72 dpi matches PDF's 72 points to the inch.
    int page = 0;
    double dpi = 72.0;
    QString out;
    for (int i = 2; i < args.size(); ++i) {
        bool ok = true;
        // A flag without a value after it fails this test and, as it begins with "--", is not
        // taken for the output name either, so it ends as a usage error. A second output name does
        // the same.
        if (args[i] == QLatin1String("--page") && i + 1 < args.size())
            page = args[++i].toInt(&ok);
        else if (args[i] == QLatin1String("--dpi") && i + 1 < args.size())
            dpi = args[++i].toDouble(&ok);
        else if (out.isEmpty() && !args[i].startsWith(QLatin1String("--")))
            out = args[i];
        else
            ok = false;
        if (!ok) return usage();
    }
    // The dpi range is written as a negated test so that NaN, which compares false with
    // everything, is refused too.
    if (page < 1 || out.isEmpty() || !(dpi >= 1.0 && dpi <= 2400.0)) return usage();
    return inspectRender(argc, argv, args[1], password, page, dpi, out);
}
#endif

} // namespace

// Takes the password out of the arguments, then tries the commands that do their own opening of
// files, and last the table commands, which share the parser made below.
int main(int argc, char** argv)
{
    Request request;
    QStringList args;
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        // The option may stand anywhere. Removing it here leaves the command at args[0] and the
        // file at args[1] in either case. If it is repeated, the last one counts.
        if (a == QLatin1String("--password")) {
            if (++i >= argc) return usage();
            request.password = QString::fromLocal8Bit(argv[i]);
        } else {
            args << a;
        }
    }
    if (args.size() < 2) return usage();
#ifdef QUILL_INSPECT_ZIP
    // mid(1) drops the command name, so the action, such as list, becomes the first argument of
    // inspectZip.
    if (args[0] == QLatin1String("zip")) return inspectZip(args.mid(1));
#endif
#ifdef QUILL_INSPECT_SAVE
    if (args[0] == QLatin1String("save")) {
        const int r = inspectSave(argc, argv, args.mid(1), request.password);
        // A 4 from these commands means bad usage, and the text is printed here; export-image and
        // print below have their result returned as it is.
        return r == 4 ? usage() : r;
    }
    if (args[0] == QLatin1String("pages-edit")) {
        const int r = inspectPagesEdit(argc, argv, args.mid(1), request.password);
        return r == 4 ? usage() : r;
    }
    if (args[0] == QLatin1String("export")) {
        const int r = inspectExport(argc, argv, args.mid(1), request.password);
        return r == 4 ? usage() : r;
    }
#endif
#ifdef QUILL_INSPECT_OBJECTS
    if (args[0] == QLatin1String("export-image")) return inspectExportImage(argc, argv, args.mid(1), request.password);
    if (args[0] == QLatin1String("print")) return inspectPrint(argc, argv, args.mid(1), request.password);
    // objects FILE [--page N]: the loader's view (exit 0, 1 password, 2 unreadable).
    if (args[0] == QLatin1String("objects")) {
        // 0 tells inspectObjects that no page was chosen, so an explicit page below 1 is refused
        // rather than passed on.
        int page = 0;
        if (args.size() == 4 && args[2] == QLatin1String("--page")) {
            bool ok = false;
            page = args[3].toInt(&ok);
            if (!ok || page < 1) return usage();
        } else if (args.size() != 2) {
            return usage();
        }
        return inspectObjects(argc, argv, args[1], request.password, page);
    }
    // render FILE --page N [--dpi D] OUT.png: the page painted as shown.
    if (args[0] == QLatin1String("render"))
        return runRender(argc, argv, args, request.password);
    if (args[0] == QLatin1String("outline"))
        return args.size() == 2 ? inspectOutline(argc, argv, args[1], request.password) : usage();
#endif
    const Command* command = nullptr;
    for (const Command& c : kCommands)
        if (args[0] == QLatin1String(c.name)) command = &c;
    // The null test must come first, since command is dereferenced for the count: "object FILE N"
    // makes three arguments, "info FILE" two.
    if (!command || args.size() != (command->takesObject ? 3 : 2)) return usage();
    request.file = args[1];
    if (command->takesObject) {
        bool ok = false;
        request.object = args[2].toInt(&ok);
        // Only the form of the number is checked here; one that names no object is answered by the
        // command itself with 3, not 4.
        if (!ok) return usage();
    }

    // The parser outlives the command's run, so the trailer and decryptor that commands borrow
    // from it stay valid.
    PdfParser parser(request.file, request.password);
    if (!parser.IsOk()) {
        const PdfDecryptor* d = parser.GetDecryptor();
        // Tested before the password, since no password would help with an unsupported scheme.
        // What remains is an encrypted file without authentication, which gives 1, and then
        // damage: with a broken page tree but a trailer, "object" still runs while "pages" gives
        // 2.
        if (parser.IsUnsupportedEncryption())
            return fail(kUnreadable, "unsupported encryption in " + request.file.toLocal8Bit());
        if (parser.IsEncrypted() && (!d || !d->IsAuthenticated()))
            return fail(kPassword, "password needed or wrong for " + request.file.toLocal8Bit());
        // A file without a usable catalog or page tree still shows its objects.
        if (command->needsDocument || !parser.GetTrailer())
            return fail(kUnreadable, "cannot read " + request.file.toLocal8Bit());
    }
    return command->run(parser, request);
}
