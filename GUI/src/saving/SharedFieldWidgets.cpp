#include "SharedFieldWidgets.h"

#include "AsReadDictionary.h"
#include "KeptForm.h"
#include "PageModel.h"
#include "QPDFWriter.h"

namespace {

// A widget read from a file with an object of its own (a link is no field).
const AsReadDictionary* keptFieldWidget(const pdf_field_prop_t& record)
{
    const AsReadDictionary* kept = QPDFWriter::keptWidget(record);
    return kept && kept->objectNumber > 0 && record.kind != pdf_field_prop_t::KindLink ? kept : nullptr;
}

} // namespace

void SharedFieldWidgets::count(const PageModel& page)
{
    for (const PdfShape& s : page.shapes) {
        if (!s.interactive || !s.isContent)
            continue;
        if (s.props->sharesField)
            ++m_widgets[{s.props->kind, s.props->name}];
        const AsReadDictionary* kept = keptFieldWidget(*s.props);
        if (!kept)
            continue;
        const QPair<QTransform, double> place(QPDFWriter::keptWidgetPageUnits(s.unzoomedRect, *kept),
                                              page.pageHeight);
        QVector<QPair<QTransform, double>>& places =
            m_places[{kept->widget->source.get(), {kept->objectNumber, page.sourceCopy}}];
        bool known = false;
        for (const auto& p : std::as_const(places))
            known = known || (qFuzzyCompare(p.first, place.first) && qFuzzyCompare(p.second, place.second));
        if (!known)
            places.append(place);
    }
}

void SharedFieldWidgets::countUnshown(const KeptForm& form)
{
    m_unshownSource = form.source;
    for (const KeptFormField& f : form.unshown)
        if (f.parent > 0)
            m_withUnshown.insert(f.parent);
}

bool SharedFieldWidgets::writtenTogether(const pdf_field_prop_t& record, int copy) const
{
    // One widget object placed apart by two pages: one field, a widget
    // for each place.
    if (const AsReadDictionary* kept = keptFieldWidget(record))
        if (m_places.value({kept->widget->source.get(), {kept->objectNumber, copy}}).size() > 1)
            return true;
    if (!record.sharesField)
        return false;
    if (m_widgets.value({record.kind, record.name}) > 1)
        return true;
    // The field read as a field of widgets keeps one no page shows.
    const AsReadDictionary* read = record.asRead.get();
    return read && !read->copied && read->fieldObject > 0 && read->fieldSource == m_unshownSource
           && m_unshownSource && m_withUnshown.contains(read->fieldObject);
}
