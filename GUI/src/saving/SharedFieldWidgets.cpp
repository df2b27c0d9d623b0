#include "SharedFieldWidgets.h"

#include "PageModel.h"

void SharedFieldWidgets::count(const PageModel& page)
{
    for (const PdfShape& s : page.shapes)
        if (s.interactive && s.isContent && s.props->sharesField)
            ++m_widgets[{s.props->kind, s.props->name}];
}

bool SharedFieldWidgets::writtenTogether(const pdf_field_prop_t& record) const
{
    return record.sharesField && m_widgets.value({record.kind, record.name}) > 1;
}
