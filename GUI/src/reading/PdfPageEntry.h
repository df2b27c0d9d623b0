#pragma once
// One leaf page of the page tree as the parser found it: the page dictionary
// (owned) with its boxes and rotation, inheritance already applied.

class PdfObject;

class PdfPageEntry {
public:
    // Takes the page dictionary; its object number is read from it.
    PdfPageEntry(PdfObject* page, const float mediaBox[4], const float cropBox[4], int rotation);
    ~PdfPageEntry();
    PdfPageEntry(const PdfPageEntry&) = delete;
    PdfPageEntry& operator=(const PdfPageEntry&) = delete;

    // Destroys the page dictionary.
    void Release();

    int objectNumber = -1;          // -1 when built without a page
    PdfObject* page = nullptr;
    float mediaBox[4];              // x0 y0 x1 y1, normalised
    float cropBox[4];               // all zero when no node of the chain has one
    int rotation = 0;               // /Rotate as found; not normalised
};
