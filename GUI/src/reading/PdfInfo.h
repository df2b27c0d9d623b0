#pragma once
// The document information: ten strings. Category and description come only
// from XPS packages; the other eight from a PDF's /Info dictionary (as
// written in the file: dates are PDF date texts, not parsed).

#include <QString>

class PdfInfo {
public:
    QString category;
    QString description;
    QString Title;
    QString Author;
    QString Subject;
    QString Keywords;
    QString Creator;
    QString Producer;
    QString CreationDate;
    QString ModDate;

    void setCategory(const QString& v) { category = v; }
    void setDescription(const QString& v) { description = v; }
    void setTitle(const QString& v) { Title = v; }
    void setAuthor(const QString& v) { Author = v; }
    void setSubject(const QString& v) { Subject = v; }
    void setKeywords(const QString& v) { Keywords = v; }
    void setCreator(const QString& v) { Creator = v; }
    void setProducer(const QString& v) { Producer = v; }
    void setCreationDate(const QString& v) { CreationDate = v; }
    void setModDate(const QString& v) { ModDate = v; }
};
