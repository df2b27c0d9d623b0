#pragma once
// PDF objects for image tests, written in PDF syntax: a dictionary body
// (without << >>) or an array, read with the content lexer, and an image
// stream of that dictionary over given (already decoded) bytes.
#include "ContentCursor.h"
#include "ContentRun.h"
#include "PdfDevice.h"
#include "PdfObject.h"

#include <QByteArray>

inline PdfObject* parsePdf(const QByteArray& text)
{
    const bool array = text.startsWith('[');
    QByteArray body = array ? text.mid(1) : text + " >>";
    ContentCursor c;
    c.data = body.constData();
    c.length = int(body.size());
    char buf[4096];
    PdfObject* out = nullptr;
    if (array)
        parse_content_array(nullptr, &out, c, buf, int(sizeof buf), 1);
    else
        parse_content_dict(nullptr, &out, c, buf, int(sizeof buf), 1);
    return out;
}

// Caller owns the stream.
inline PdfStream* imageStream(const QByteArray& dict, const QByteArray& data)
{
    auto* s = new PdfStream;
    s->SetDictionary(static_cast<PdfDictionary*>(parsePdf(dict)));
    auto* device = new PdfDevice;
    int n = int(data.size());
    if (n > 0)
        device->Write(data.constData(), n);
    device->Close();
    s->SetDevice(device);
    return s;
}
