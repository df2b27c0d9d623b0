// The loader's optional content: its one reading (OptionalContentReading.h).

#include "QPDFParser.h"

void QPDFParser::readOptionalContent()
{
    m_optionalContent.read(m_reader);
}

OptionalContentPtr QPDFParser::optionalContentOf(PdfObject* value)
{
    return m_optionalContent.membershipOf(value);
}

OptionalContentPtr QPDFParser::xobjectGroup(PdfObject* entry)
{
    return m_optionalContent.xobjectMembership(entry);
}
