// The Document's font list: lookups, accessors, adders and release. The list
// functions take the font-list lock themselves (DocFont.h), so these may be
// called from the loader thread while the GUI thread reads.

#include "Document.h"

int Document::findFont(const QString& name, const QString& familyName)
{
    return fontListFind(&fonts, name, familyName);
}

int Document::findFontWithKey(const QString& name, const QString& familyName, int key)
{
    return fontListFindWithKey(&fonts, name, familyName, key);
}

int Document::findFontByName(const QString& name)
{
    return fontListFindByName(&fonts, name);
}

DocFontList* Document::fontList()
{
    return &fonts;
}

QString Document::fontName(int index)
{
    return fontListName(&fonts, index);
}

QString Document::fontPostscriptName(int index)
{
    return fontListPostscriptName(&fonts, index);
}

int Document::addEmbeddedFont(const char* data, int length, const QString& name,
                              const QString& familyName, bool used, int key)
{
    return fontListAddEmbedded(&fonts, data, length, name, familyName, used, key);
}

int Document::addMemoryFont(const char* data, int length, const QString& name,
                            const QString& familyName, bool used)
{
    return fontListAddMemory(&fonts, data, length, name, familyName, QString(), used);
}

int Document::addFontFile(const QString& name, const QString& path)
{
    return fontListAddFile(&fonts, name, path);
}

int Document::addQtFont(const QString& name, const QFont& font)
{
    return fontListAddQFont(&fonts, name, font);
}

void Document::freeFonts()
{
    fontListFree(&fonts);
}
