#include "PdfLog.h"

#include <QByteArray>
#include <QDebug>

void pdfLog(const char* message)
{
    if (!message) return;
    QByteArray line;
    for (const char* p = message; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c >= 0x20 && c < 0x7F) {
            line.append(char(c));
        } else {
            static const char hex[] = "0123456789ABCDEF";
            line.append("\\x");
            line.append(hex[c >> 4]);
            line.append(hex[c & 15]);
        }
    }
    qDebug().noquote() << QString::fromLatin1(line);
}
