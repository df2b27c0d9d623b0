/*
 * Owns one page dictionary beside copies of its boxes; Release nulls the pointer, so the
 * destructor's repeat call after it deletes nothing.
 */
#include "PdfPageEntry.h"

#include "PdfObject.h"

PdfPageEntry::PdfPageEntry(PdfObject* page_, const float media[4], const float crop[4], int rotation_)
    : objectNumber(page_ ? page_->GetObjectNumber() : -1), page(page_), rotation(rotation_)
{
    for (int k = 0; k < 4; ++k) {
        mediaBox[k] = media[k];
        cropBox[k] = crop[k];
    }
}

PdfPageEntry::~PdfPageEntry()
{
    Release();
}

void PdfPageEntry::Release()
{
    delete page;
    page = nullptr;
}
