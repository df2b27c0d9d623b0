// Check boxes and radio buttons keep the faces the file gave them: every
// state of their normal, rollover and down appearances, copied as the file
// stores them, for a save to write back while the user leaves what they show
// alone (QPDFWriter::writeKeptButtonFaces).

#include "QPDFParser.h"

#include "AsReadDictionary.h"
#include "OriginalImageRead.h"

void QPDFParser::keepButtonFaces(pdf_field_prop_t& rec, PdfObject* widget)
{
    // Without an on state the normal appearance names nothing the record
    // can choose: the save draws the faces from the record.
    if (rec.exportValue.isEmpty() || !widget)
        return;
    auto kept = rec.asRead ? std::make_shared<AsReadDictionary>(*rec.asRead) : std::make_shared<AsReadDictionary>();
    kept->toPage = pageSpaceToPage();
    if (!keepWidgetFacesOf(m_reader, widget, kept.get()))
        return;
    pdf_field_prop_t loaded = rec;
    loaded.asRead.reset();
    loaded.rotation = (rec.rotation + shownTurn(kept->toPage)) % 360;
    kept->loaded = std::make_shared<const pdf_field_prop_t>(std::move(loaded));
    rec.asRead = std::move(kept);
}
