#include "SharedFieldWidgets.h"

#include "AsReadDictionary.h"
#include "KeptForm.h"
#include "PageModel.h"

void SharedFieldWidgets::count(const PageModel& page)
{
    for (const PdfShape& s : page.shapes)
        if (s.interactive && s.isContent && s.props->sharesField)
            ++m_widgets[{s.props->kind, s.props->name}];
}

void SharedFieldWidgets::countUnshown(const KeptForm& form)
{
    m_unshownSource = form.source;
    for (const KeptFormField& f : form.unshown)
        if (f.parent > 0)
            m_withUnshown.insert(f.parent);
}

bool SharedFieldWidgets::writtenTogether(const pdf_field_prop_t& record) const
{
    if (!record.sharesField)
        return false;
    if (m_widgets.value({record.kind, record.name}) > 1)
        return true;
    // The field read as a field of widgets keeps one no page shows.
    const AsReadDictionary* read = record.asRead.get();
    return read && !read->copied && read->fieldObject > 0 && read->fieldSource == m_unshownSource
           && m_unshownSource && m_withUnshown.contains(read->fieldObject);
}
